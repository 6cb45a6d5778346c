/*
 * Drives text displays and edit fields directly and compares bounds, composed text, values and
 * messages. The display tests construct a view on the stack and ask it questions. The edit tests
 * put a field into a window over a headless backend, give it focus so that editing starts, and
 * then hand it key codes. Typed characters first live in the field's inner text control and reach
 * the value on Return, on loss of focus or, in the immediate style, at every keystroke. A
 * recording target behind the value shows which messages were sent and in what order.
 */
#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/uedittextcontrol.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a value's target hears: edit messages by name, changes by value.
class FieldTarget : public CmObject
{
public:
    // Only a change whose sender casts to a value is logged, as text such as "value 12"; other
    // messages and senders leave no entry, so an empty log proves just that no such change and no
    // edit message came.
    void update(CmObject* sender, int32_t message) override
    {
        if (message == kChanged)
            if (auto* v = cmCast<UValue>(sender))
                log.push_back("value " + std::to_string(v->getValue()));
    }
    // Edit messages go into the same log as value changes, which is what lets a test compare their
    // order.
    int32_t receiveMessage(FMessage* m) override
    {
        log.push_back(m->getName());
        return 1;
    }
    std::vector<std::string> log;
};

// An integer value that sends "BeginEdit" and "EndEdit" around an edit.
class BracketedValue : public UIntValue
{
public:
    BracketedValue()
        : UIntValue(0, 100)
    {
        setFlag(kEditMessages, true);
    }
};

// Builds the key code a typed character would carry: '4' gets virtual key 0x84 and 'c' gets 0x93.
// Characters other than digits and lower-case letters keep virtual key 0, and the modifiers are
// zero throughout.
UKeyCode fieldChar(char c)
{
    uint8_t vk = 0;
    if (c >= '0' && c <= '9')
        vk = uint8_t(0x80 + (c - '0'));
    else if (c >= 'a' && c <= 'z')
        vk = uint8_t(0x91 + (c - 'a'));
    return UKeyCode(uint8_t(c), vk, 0);
}

// Return and Escape carry no character, so the field has to recognise them by the virtual key
// alone.
const UKeyCode kFieldReturn(0, 4, 0);
const UKeyCode kFieldEscape(0, 6, 0);

// ---- Text display ----

TEST(TextDisplay, TitledDisplayWithoutWidthTakes100AtTheLeftOrWidthLess20)
{
    struct Case
    {
        int32_t frameWidth;
        int32_t valueWidth;
    };
    // The value takes 100 unless that would leave the title less than 20: a frame of 300 gives
    // 100, while a frame of 110 gives 110 - 20 = 90.
    for (const Case& c : { Case { 300, 100 }, Case { 110, 90 } }) {
        UTextDisplay d(FTypes::Rect(0, 0, c.frameWidth, 20), 0, nullptr, "Title", -1);
        EXPECT_EQ(d.getValueWidth(), c.valueWidth) << c.frameWidth;
        EXPECT_EQ(d.getBounds(), URect(0, 0, c.valueWidth, 20)) << c.frameWidth;
        EXPECT_EQ(d.getJustification(), UTextDisplay::kJustLeft);
    }
    // At the right end with the title left of it.
    UTextDisplay right(FTypes::Rect(0, 0, 300, 20), UTextDisplay::kTitleRight, nullptr, "Title", -1);
    // The value keeps its width of 100 but moves to the right end, so its left edge is 300 - 100 =
    // 200.
    EXPECT_EQ(right.getBounds(), URect(200, 0, 300, 20));
    // No title, nothing computed: the whole frame.
    UTextDisplay plain(FTypes::Rect(0, 0, 300, 20), 0, nullptr, "", -1);
    EXPECT_EQ(plain.getBounds(), URect(0, 0, 300, 20));
}

TEST(TextDisplay, UnitFollowsTheTextAfterOneBlankUnlessHidden)
{
    auto* v = new UIntValue(0, 100);
    v->setValue(12);
    UTextDisplay d(FTypes::Rect(0, 0, 100, 20), UTextDisplay::kHideInactive, v, "", 0);
    d.setUnit("ms");
    FTypes::String text;
    d.composeText(text, *d.getFont(), 100);
    EXPECT_STREQ(text.text(), "12 ms");
    // With the hiding style a disabled value gives an empty text; the unit disappears too instead
    // of being left alone as " ms".
    v->setEnabled(false);
    d.composeText(text, *d.getFont(), 100);
    EXPECT_STREQ(text.text(), "");
    // Gives up the reference from new; the display itself goes out of scope only after this.
    v->release();
}

TEST(TextDisplay, FitStringShortensOnlyTextsOfEightCharactersOrMore)
{
    auto* v = new UStringValue("1234567");
    UTextDisplay d(FTypes::Rect(0, 0, 10, 20), UTextDisplay::kFitString, v, "", 0);
    FTypes::String text;
    // Seven characters come back whole even at a width of 4, because the length limit wins over
    // the lack of room.
    d.composeText(text, *d.getFont(), 4);
    EXPECT_STREQ(text.text(), "1234567");
    v->fromString("a rather long name of a file");
    d.composeText(text, *d.getFont(), 60);
    // How much is kept depends on the font's widths, so the checks cover only the dots and the two
    // outer characters, which shows that the cut is made in the middle.
    EXPECT_NE(text.find("..."), -1) << text.text();
    EXPECT_EQ(text.text()[0], 'a');
    EXPECT_EQ(text.text()[text.length() - 1], 'e');
    v->release();
}

TEST(TextDisplay, DropsReachTheValueOnlyWithTheDropBit)
{
    auto* v = new UIntValue(0, 100);
    auto* dropped = new CmString("42");
    UTextDisplay refusing(FTypes::Rect(0, 0, 100, 20), 0, v, "", 0);
    EXPECT_FALSE(refusing.acceptsDrop(FTypes::Point(), dropped));
    EXPECT_FALSE(refusing.onDragOver(FTypes::Point(), dropped));
    // Even a drop delivered without asking first is refused: the answer is 0 and the value keeps
    // its 0.
    EXPECT_EQ(refusing.onDrop(FTypes::Point(), dropped), 0);
    EXPECT_EQ(v->getValue(), 0);
    UTextDisplay taking(FTypes::Rect(0, 0, 100, 20), UTextDisplay::kAcceptsDrop, v, "", 0);
    EXPECT_TRUE(taking.acceptsDrop(FTypes::Point(), dropped));
    EXPECT_EQ(taking.onDrop(FTypes::Point(), dropped), 2) << "a copy";
    // The dropped string "42" has been converted to the number by the integer value.
    EXPECT_EQ(v->getValue(), 42);
    dropped->release();
    v->release();
}

TEST(TextDisplay, WheelLeavesAPlainDisplayAloneAndItOffersNoValue)
{
    auto* v = new UIntValue(0, 100);
    UTextDisplay d(FTypes::Rect(0, 0, 100, 20), 0, v, "", 0);
    FMessage wheel("Wheel");
    wheel.setInt("Distance", -1);
    wheel.setInt("Axis", 1);
    // An answer of 0 means the display did not handle the wheel, and the value stays where it was.
    EXPECT_EQ(d.receiveMessage(&wheel), 0);
    EXPECT_EQ(v->getValue(), 0);
    EXPECT_FALSE(d.offersValue());
    UTextEdit edit(FTypes::Rect(0, 0, 100, 20), 0, v, "", 0);
    // Display and edit field share the same value here, so the different answer comes from the
    // class and not from the value.
    EXPECT_TRUE(edit.offersValue());
    v->release();
}

TEST(TextDisplay, StyleWordsCountOnlyWhole)
{
    EXPECT_EQ(UTextDisplay::parseStyleWords("border led"), UTextDisplay::kBorder | UTextDisplay::kLed);
    // The word contains "led", but only the flag of the complete word may be set; a substring
    // search would add kLed as well.
    EXPECT_EQ(UTextDisplay::parseStyleWords("ledmixmap"), UTextDisplay::kLedMixMap);
    // A comma separates words just as a blank does.
    EXPECT_EQ(UTextDisplay::parseStyleWords("no-title,fit-string"), UTextDisplay::kNoTitle | UTextDisplay::kFitString);
    EXPECT_EQ(UTextDisplay::parseJustificationWords("right bottom"),
              UTextDisplay::kJustRight | UTextDisplay::kJustBottom);
    // Centring has no bit of its own: the result is 0, with neither a left nor a right flag.
    EXPECT_EQ(UTextDisplay::parseJustificationWords("center"), 0);
}

TEST(FullTextDisplay, ShowsTheWholeTextWithItsUnit)
{
    auto* v = new UStringValue("a rather long name of a file");
    // The frame is only 10 wide and the fitting style is set, yet the full text ignores both and
    // still appends the unit after a blank.
    UFullTextDisplay d(FTypes::Rect(0, 0, 10, 20), UTextDisplay::kTransparent | UTextDisplay::kFitString, v, "", 0);
    d.setUnit("x");
    FTypes::String text;
    d.getFullText(text);
    EXPECT_STREQ(text.text(), "a rather long name of a file x");
    v->release();
}

// ---- Edit fields ----

class EditFieldTest : public ::testing::Test
{
protected:
    // The backend is installed before the window is created and taken away after the window is
    // released, so the window has one for its whole life.
    void SetUp() override
    {
        auto owned = std::make_unique<platform::ui::HeadlessBackend>();
        platform::ui::setBackend(std::move(owned));
        window = new UWindow(FTypes::Rect(0, 0, 300, 200), "w", 0);
        value = new BracketedValue;
        value->setEditBracket(true);
        value->setTarget(&target, 0);
    }
    // The modifiers and the backend are global state; resetting them keeps one test from changing
    // the next.
    void TearDown() override
    {
        window->release();
        value->release();
        UInputState::setKeyModifiers(0);
        platform::ui::setBackend(nullptr);
    }
    // The window takes over the reference from new, so callers don't release the field unless they
    // remove it from the window first.
    UTextEdit* addField(int32_t style, UValue* v)
    {
        auto* field = new UTextEdit(FTypes::Rect(10, 10, 110, 30), style, v, "", 0);
        window->addView(field);
        return field;
    }
    // Calls the field directly, without passing through the window, so the field must already have
    // the focus and be editing.
    void type(UView* field, const char* text)
    {
        for (const char* p = text; *p; ++p)
            field->onKeyDown(fieldChar(*p));
    }

    UWindow* window = nullptr;
    BracketedValue* value = nullptr;
    // As a member it outlives TearDown, so the value never points to a dead target while it is
    // being released there.
    FieldTarget target;
};

TEST_F(EditFieldTest, TypingAndReturnCommitsInsideTheEditBracket)
{
    UTextEdit* field = addField(0, value);
    UWindowServices::get().setFocus(field);
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(UWindowServices::get().getTextInputView(), field);
    type(field, "12");
    EXPECT_EQ(value->getValue(), 0) << "nothing before the commit";
    // Whatever the focus change logged is dropped, so that the first entry checked below belongs
    // to the commit.
    target.log.clear();
    EXPECT_TRUE(field->onKeyDown(kFieldReturn));
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(value->getValue(), 12);
    const auto begin = std::find(target.log.begin(), target.log.end(), "BeginEdit");
    const auto commit = std::find(target.log.begin(), target.log.end(), "value 12");
    const auto end = std::find(target.log.begin(), target.log.end(), "EndEdit");
    // A missing "BeginEdit" or "value 12" is caught as well: find would return the end iterator,
    // which is neither the beginning of a log that holds "EndEdit" nor less than the position of
    // that entry.
    ASSERT_NE(end, target.log.end());
    EXPECT_EQ(begin, target.log.begin());
    EXPECT_LT(commit, end) << "the new value inside the bracket";
    EXPECT_EQ(UWindowServices::get().getTextInputView(), nullptr);
}

TEST_F(EditFieldTest, ReturnOnAnUnchangedTextSendsNothingUnlessAsked)
{
    struct Case
    {
        int32_t style;
        int32_t modifiers;
        bool told;
    };
    for (const Case& c : { Case { 0, 0, false }, Case { UTextEdit::kAlwaysNotify, 0, true },
                           Case { 0, UKeyCode::kShift, true } }) {
        UTextEdit* field = addField(c.style, value);
        UWindowServices::get().setFocus(field);
        ASSERT_TRUE(field->isEditing());
        target.log.clear();
        // The Return key code itself has no modifiers, so the field can learn of Shift only from
        // this global state; it is cleared right after the key.
        UInputState::setKeyModifiers(c.modifiers);
        field->onKeyDown(kFieldReturn);
        UInputState::setKeyModifiers(0);
        EXPECT_EQ(!target.log.empty(), c.told) << c.style << " " << c.modifiers;
        // Removing the view hands its reference back, hence the release; the next case then starts
        // with a fresh field.
        window->removeView(field);
        field->release();
    }
}

TEST_F(EditFieldTest, EscapeRestoresTheOldTextAndTellsNobody)
{
    value->setValue(7);
    UTextEdit* field = addField(0, value);
    UWindowServices::get().setFocus(field);
    // Focus selects the old text, so the typed digits replace it: the result is "99" and not
    // "799".
    type(field, "99");
    FTypes::String text;
    field->getText(text);
    EXPECT_STREQ(text.text(), "99");
    target.log.clear();
    EXPECT_TRUE(field->onKeyDown(kFieldEscape));
    EXPECT_FALSE(field->isEditing());
    // Cancelling sends neither a value change nor an edit bracket, because the value was never
    // touched while typing.
    EXPECT_TRUE(target.log.empty());
    EXPECT_EQ(value->getValue(), 7);
    EXPECT_TRUE(value->isEnabled());
    field->getText(text);
    EXPECT_STREQ(text.text(), "7");
}

TEST_F(EditFieldTest, MaximumLengthDropsTypedCharactersButNotPaste)
{
    auto* text = new UStringValue("");
    UTextEdit* field = addField(0, text);
    field->getCell().setMaxLength(3);
    UWindowServices::get().setFocus(field);
    // The fourth character would exceed the limit of 3 and is dropped, leaving "abc".
    type(field, "abcd");
    EXPECT_STREQ(field->getCell().getControl()->getText(), "abc");
    platform::ui::backend().setClipboardText("XY");
    // 0xA6 is 0x91 + 21, the code that fieldChar would compute for 'v', here combined with the
    // command modifier.
    const UKeyCode paste('v', 0xA6, UKeyCode::kCommand);
    EXPECT_TRUE(field->onKeyDown(paste));
    EXPECT_STREQ(field->getCell().getControl()->getText(), "abcXY");
    text->release();
}

TEST_F(EditFieldTest, ImmediateStyleFollowsEveryKeystroke)
{
    UTextEdit* field = addField(UTextEdit::kImmediate, value);
    UWindowServices::get().setFocus(field);
    field->onKeyDown(fieldChar('4'));
    EXPECT_EQ(value->getValue(), 4);
    field->onKeyDown(fieldChar('2'));
    EXPECT_EQ(value->getValue(), 42);
    // Virtual key 1 deletes backwards: "42" becomes "4", and the value follows at once without a
    // commit.
    field->onKeyDown(UKeyCode(0, 1, 0));
    EXPECT_EQ(value->getValue(), 4);
    // The field claims the release of the delete key, but the release must not edit a second time,
    // so the value stays 4.
    EXPECT_TRUE(field->onKeyUp(UKeyCode(0, 22, 0)));
    EXPECT_EQ(value->getValue(), 4);
}

TEST_F(EditFieldTest, UpArrowStepsARangeValueAndEditsTheSameText)
{
    value->setMode(UValue::kModeRange);
    value->setValue(5);
    UTextEdit* field = addField(0, value);
    UWindowServices::get().setFocus(field);
    // The step goes to the value at once, from 5 to 6, and also into the running text control;
    // otherwise a later commit would write the old "5" back.
    EXPECT_TRUE(field->onKeyDown(UKeyCode(0, 12, 0)));
    EXPECT_EQ(value->getValue(), 6);
    EXPECT_STREQ(field->getCell().getControl()->getText(), "6");
}

TEST_F(EditFieldTest, PasswordShowsOneStarPerByteAndKeepsTheClearText)
{
    auto* secret = new UStringValue("");
    auto* field = new UPasswordDisplay(FTypes::Rect(10, 10, 110, 30), 0, secret, "", 0);
    window->addView(field);
    UWindowServices::get().setFocus(field);
    ASSERT_TRUE(field->getCell().getControl()->isPassword());
    type(field, "abc");
    FTypes::String shown;
    field->getCell().getControl()->getShownText(shown);
    EXPECT_STREQ(shown.text(), "***");
    field->onKeyDown(kFieldReturn);
    FTypes::String clear;
    field->getText(clear);
    EXPECT_STREQ(clear.text(), "abc");
    FTypes::String drawn;
    // After the commit the field returns the clear text, but adding the immediate style makes the
    // same call return stars.
    field->setStyle(field->getStyle() | UTextEdit::kImmediate);
    field->getText(drawn);
    EXPECT_STREQ(drawn.text(), "***");
    secret->release();
}

TEST_F(EditFieldTest, OneFieldEditsAtATime)
{
    UTextEdit* first = addField(0, value);
    auto* other = new UStringValue("x");
    auto* second = new UTextEdit(FTypes::Rect(10, 40, 110, 60), 0, other, "", 0);
    window->addView(second);
    UWindowServices::get().setFocus(first);
    type(first, "33");
    // Moving the focus ends the first field's editing and commits its "33" without a Return; the
    // one current control is then that of the second field.
    UWindowServices::get().setFocus(second);
    EXPECT_FALSE(first->isEditing());
    EXPECT_TRUE(second->isEditing());
    EXPECT_EQ(value->getValue(), 33) << "leaving the field commits";
    EXPECT_EQ(UEditTextControl::getCurrent(), second->getCell().getControl());
    other->release();
}

TEST(EditTextControl, KeysEditTheTextAndTheSelection)
{
    UEditTextControl control(nullptr, FTypes::Rect(0, 0, 100, 20), false);
    control.setText("hello");
    control.selectAll();
    control.handleKey(fieldChar('x'));
    EXPECT_STREQ(control.getText(), "x");
    // Virtual key 7 inserts a blank although its character is 0, which gives "x y" after the next
    // key.
    control.handleKey(UKeyCode(0, 7, 0));
    control.handleKey(fieldChar('y'));
    EXPECT_STREQ(control.getText(), "x y");
    // Key 10 puts the caret at the start and key 22 deletes forwards, so "x y" loses its 'x'.
    control.handleKey(UKeyCode(0, 10, 0));
    control.handleKey(UKeyCode(0, 22, 0));
    EXPECT_STREQ(control.getText(), " y");
    // With Shift, key 9 extends the selection from the caret at 0 to the end at 2; the backward
    // delete below then removes the whole selection and not one character.
    control.handleKey(UKeyCode(0, 9, UKeyCode::kShift));
    EXPECT_EQ(control.getSelectionStart(), 0);
    EXPECT_EQ(control.getSelectionEnd(), 2);
    control.handleKey(UKeyCode(0, 1, 0));
    EXPECT_STREQ(control.getText(), "");
    control.setText("abc");
    control.handleKey(UKeyCode('a', 0x91, UKeyCode::kCommand));
    EXPECT_EQ(control.getSelectionEnd() - control.getSelectionStart(), 3);
    EXPECT_FALSE(control.handleKey(UKeyCode(0, 40, 0))) << "a function key is not the field's";
}

} // namespace
