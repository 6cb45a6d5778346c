/*
 * Runs cell editing in a string list, and the edit field of a combo box, with real mouse and key
 * events on a headless backend. A click or key on the list's client opens a text field over the
 * row, keys then go to that field, and Return writes the text back while Escape drops it. The
 * list, not the test, keeps track of the open field, so the tests fetch it with getCellEditor.
 */
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/ucombobox.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kEditingReturn = 4;
constexpr uint8_t kEditingEscape = 6;

// Lower-case letters also get a virtual code counted from 0x91, so 'c' gives 0x93 and 'z' 0xAA;
// other characters get 0.
UKeyCode editingChar(char c)
{
    return UKeyCode(uint8_t(c), c >= 'a' && c <= 'z' ? uint8_t(0x91 + (c - 'a')) : uint8_t(0), 0);
}

// Hears the selection value of a list and any other value it is the target of.
class EditingListener : public CmObject
{
public:
    void update(CmObject* sender, int32_t message) override
    {
        // Other messages are skipped. An entry is the value's tag and text, so "9:2" is a value
        // with tag 9 that stands at 2.
        if (message != kChanged)
            return;
        if (auto* v = cmCast<UValue>(sender)) {
            FTypes::String text;
            v->toString(text);
            heard.push_back(std::to_string(v->getTag()) + ":" + text.text());
        }
    }
    std::vector<std::string> heard;
};

// A string list of five rows in a window on the headless backend.
class ListEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend has to be in place before the window is made, and TearDown releases the
        // window before taking the backend away.
        platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
        window = new UWindow(FTypes::Rect(0, 0, 300, 200), "w", 0);
    }
    void TearDown() override
    {
        window->release();
        platform::ui::setBackend(nullptr);
    }
    UStringList* addList(uint32_t listFlags, uint64_t style = UMatrixView::kRowSelection)
    {
        auto* list = new UStringList(FTypes::Rect(0, 0, 200, 160), style, listFlags, nullptr);
        for (const char* t : { "zero", "one", "two", "three", "four" })
            list->addString(t);
        window->addView(list);
        return list;
    }
    static FTypes::Point rowPoint(UStringList* list, int32_t row)
    {
        // Three pixels below the row's top edge, in the coordinates of the client view that
        // receives the click.
        return FTypes::Point(20, row * list->getRowHeight() + 3);
    }
    // Sends key downs without the matching key ups; a test that needs a key up sends it itself.
    static void type(UView* view, const char* text)
    {
        for (const char* p = text; *p; ++p)
            view->onKeyDown(editingChar(*p));
    }

    UWindow* window = nullptr;
};

TEST_F(ListEditing, AClickOpensAnEditorOverTheRowAndReturnWritesItBack)
{
    UStringList* list = addList(UStringList::kEditOnClick);
    EditingListener listener;
    list->setTarget(&listener, 9);
    list->getClient()->onMouseDown(rowPoint(list, 2));
    auto* editor = cmCast<UTextEdit>(list->getCellEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getParent(), list->getClient());
    EXPECT_EQ(editor->getFrame().top, 2 * list->getRowHeight());
    EXPECT_TRUE(editor->isEditing()) << "the editor has the focus";
    FTypes::String shown;
    editor->getText(shown);
    EXPECT_STREQ(shown.text(), "two");
    // The click has already changed the selection, so earlier notices are dropped to leave just
    // the one caused by the edit.
    listener.heard.clear();
    // The row ends up as "deux" and not "twodeux": the first typed key replaces the text the
    // editor opened with.
    type(editor, "deux");
    editor->onKeyDown(UKeyCode(0, kEditingReturn, 0));
    EXPECT_STREQ(list->getString(2), "deux");
    EXPECT_EQ(list->getCellEditor(), nullptr) << "the editor closes as the focus goes back to the cells";
    EXPECT_EQ(listener.heard, std::vector<std::string>({ "9:2" })) << "the selection is told of the edit";
}

TEST_F(ListEditing, EscapeLeavesTheRowAsItWas)
{
    UStringList* list = addList(UStringList::kEditOnClick);
    list->getClient()->onMouseDown(rowPoint(list, 1));
    auto* editor = cmCast<UTextEdit>(list->getCellEditor());
    ASSERT_NE(editor, nullptr);
    // Changes the text first, so that Escape has something to throw away.
    type(editor, "x");
    editor->onKeyDown(UKeyCode(0, kEditingEscape, 0));
    EXPECT_STREQ(list->getString(1), "one");
    EXPECT_EQ(list->getCellEditor(), nullptr);
}

TEST_F(ListEditing, WithoutEditFlagsOrBeforeADoubleClickNoEditorOpens)
{
    for (uint32_t flags : { 0u, uint32_t(UStringList::kEditOnDoubleClick) }) {
        UStringList* list = addList(flags);
        list->getClient()->onMouseDown(rowPoint(list, 1));
        EXPECT_EQ(list->getCellEditor(), nullptr) << flags;
        EXPECT_EQ(list->getSelectedIndex(), 1) << "the click still selects";
        // Each pass adds its own list at the same place, so the old one leaves the window before
        // the next is made.
        window->removeView(list);
        list->release();
    }
}

TEST_F(ListEditing, ReturnAtTheFocusCellOpensTheDoubleClickEditor)
{
    // Return needs a focus cell to act on, hence kCellFocus. The click puts the focus on row 3
    // without opening the editor.
    UStringList* list = addList(UStringList::kEditOnDoubleClick, UMatrixView::kRowSelection | UMatrixView::kCellFocus);
    list->getClient()->onMouseDown(rowPoint(list, 3));
    ASSERT_EQ(list->getCellEditor(), nullptr);
    EXPECT_TRUE(list->getClient()->onKeyDown(UKeyCode(0, kEditingReturn, 0)));
    auto* editor = cmCast<UTextEdit>(list->getCellEditor());
    ASSERT_NE(editor, nullptr);
    FTypes::String shown;
    editor->getText(shown);
    EXPECT_STREQ(shown.text(), "three");
}

TEST_F(ListEditing, EditTextBindsTheFieldToTheTargetAndTag)
{
    UStringList* list = addList(0);
    EditingListener listener;
    const FTypes::Rect rect(0, 16, 100, 32);
    UView* made = list->editText(rect, "abc", &listener, 7, UTextEdit::kImmediate);
    auto* editor = cmCast<UTextEdit>(made);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(list->getCellEditor(), editor);
    EXPECT_TRUE(editor->isEditing());
    EXPECT_EQ(editor->getFrame(), rect);
    EXPECT_EQ(editor->getOwnFont().getSize(), list->getListFont().getSize());
    EXPECT_STREQ(editor->getOwnFont().getName(), list->getListFont().getName());
    type(editor, "z");
    // The typed "z" has replaced "abc", and the target hears it with tag 7 although Return was not
    // pressed.
    editor->onKeyUp(UKeyCode(0, 22, 0));
    ASSERT_FALSE(listener.heard.empty()) << "an immediate field tells its target as it goes";
    EXPECT_EQ(listener.heard.back(), "7:z");
    // A second editor replaces the first.
    list->editText(rect, "next", &listener, 8, 0);
    // The first field may be gone by now, so its pointer is compared but not followed.
    EXPECT_NE(list->getCellEditor(), made);
}

// The combo box's own edit field.
TEST_F(ListEditing, AComboBoxEditsItsTextValueInAFieldBesideTheButton)
{
    auto* textValue = new UStringValue("start");
    auto* listValue = new UIntValue(2, 6);
    auto* box = new UComboBox(FTypes::Rect(10, 10, 130, 30), 0, textValue, listValue, nullptr, 0);
    window->addView(box);
    auto* field = cmCast<UTextEdit>(box->getEditView());
    ASSERT_NE(field, nullptr);
    // The box is 120 by 20, and the field's frame is in the box's own coordinates, so it starts at
    // 0, 0 and not at 10, 10.
    EXPECT_EQ(field->getFrame(), FTypes::Rect(0, 0, 120 - UComboBox::kButtonWidth, 20));
    EXPECT_EQ(field->getValue(), textValue);
    // This font is a copy, so the field can take on size 17 only through the call on the box.
    UFont font(field->getOwnFont());
    font.setSize(17);
    box->setFont(font);
    EXPECT_EQ(field->getOwnFont().getSize(), 17);
    box->setJustification(UTextDisplay::kJustRight);
    EXPECT_EQ(field->getJustification(), UTextDisplay::kJustRight);
    UWindowServices::get().setFocus(box);
    ASSERT_TRUE(field->isEditing()) << "the box hands its focus to the field";
    type(field, "typed");
    field->onKeyDown(UKeyCode(0, kEditingReturn, 0));
    FTypes::String text;
    textValue->toString(text);
    EXPECT_STREQ(text.text(), "typed");
    window->removeView(box);
    box->release();
    listValue->release();
    textValue->release();
}

} // namespace
