/*
 * Checks a text view and a key code field by calling them directly, without a window. The text
 * view is tested for shortening its text, following a string value and copying through a context
 * menu. The key field is tested for which keys it captures, how it stores and announces them, and
 * how it swaps its colours with the focus.
 */
#include "framework/core/fmessage.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/ukeycodeedit.h"
#include "framework/gui/lists/utextview.h"
#include "framework/gui/values/ustringvalue.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TextView, ShortensLongTextsInTheMiddleButNeverShortOnes)
{
    const char* path = "/home/someone/projects/samples/drums/kick-deep-and-long.wav";
    // This style and the one of the plain view below differ only in bit 0x2000, and only views
    // with that bit shorten their text.
    UTextView view(FTypes::Rect(0, 0, 120, 20), path, 0x2001, nullptr);
    FTypes::String shown;
    view.getShownText(shown, 120);
    EXPECT_NE(shown.find("..."), -1) << shown.text();
    EXPECT_EQ(shown.text()[0], '/');
    EXPECT_EQ(std::string(shown.text()).substr(size_t(shown.length() - 3)), "wav");
    UTextView small(FTypes::Rect(0, 0, 5, 20), "1234567", 0x2001, nullptr);
    // Seven characters are too few to shorten, so the text stays whole although a width of 5
    // cannot hold it.
    small.getShownText(shown, 5);
    EXPECT_STREQ(shown.text(), "1234567");
    UTextView plain(FTypes::Rect(0, 0, 120, 20), path, 0x1, nullptr);
    plain.getShownText(shown, 120);
    EXPECT_STREQ(shown.text(), path);
}

TEST(TextView, FollowsItsValueAndIgnoresTheSameText)
{
    auto* v = new UStringValue("first");
    // The change has to go out at once, since the view's name is read directly after fromString.
    v->setImmediateNotify(true);
    UTextView view(FTypes::Rect(0, 0, 120, 20), "", 0x1, v);
    EXPECT_STREQ(view.getName(), "first");
    const int32_t before = view.getRedrawCount();
    view.setName("first");
    // Setting an equal text must not cause a redraw, so the count stays the same.
    EXPECT_EQ(view.getRedrawCount(), before);
    v->fromString("second");
    EXPECT_STREQ(view.getName(), "second");
    v->release();
}

TEST(TextView, EditableViewCopiesItsTextFromTheContextMenu)
{
    platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
    UTextView view(FTypes::Rect(0, 0, 120, 20), "copy me", 0x1001, nullptr);
    auto* menu = new UContextMenu("", nullptr);
    FMessage ask("ContextMenu");
    ask.setObject("ContextMenu", menu, 0);
    // Asking makes the view add its single item to the menu passed in the message; the item is
    // later chosen by its tag, 1.
    EXPECT_EQ(view.receiveMessage(&ask), 2);
    EXPECT_EQ(menu->countItems(), 1);
    FMessage select("MenuSelect");
    select.setInt("Tag", 1);
    EXPECT_EQ(view.receiveMessage(&select), 1);
    EXPECT_EQ(platform::ui::backend().getClipboardText(), "copy me");
    UTextView fixed(FTypes::Rect(0, 0, 120, 20), "x", 0x1, nullptr);
    // Without bit 0x1000 the view ignores the same request with 0.
    EXPECT_EQ(fixed.receiveMessage(&ask), 0);
    menu->release();
    platform::ui::setBackend(nullptr);
}

TEST(KeyCodeEdit, KeepsReservedKeysAndModifiersAloneAndCapturesTheRest)
{
    struct Case
    {
        UKeyCode key;
        bool taken;
    };
    // Key 2 is left alone when bare or with Shift but captured with Option or Command; key 15
    // likewise needs a modifier, while key 4 is taken bare.
    const Case cases[] = {
        { UKeyCode(0, 54, UKeyCode::kShift), false },
        { UKeyCode(0, 55, UKeyCode::kCommand), false },
        { UKeyCode(0, 56, UKeyCode::kOption), false },
        { UKeyCode(0, 2, 0), false },
        { UKeyCode(0, 2, UKeyCode::kShift), false },
        { UKeyCode(0, 15, 0), false },
        { UKeyCode(0, 40, 0), false },
        { UKeyCode(0, 2, UKeyCode::kOption), true },
        { UKeyCode(0, 2, UKeyCode::kCommand), true },
        { UKeyCode(0, 15, UKeyCode::kCommand), true },
        { UKeyCode(0, 4, 0), true },
    };
    for (const Case& c : cases) {
        UKeyCodeEdit field(FTypes::Rect(0, 0, 100, 20), 1);
        // A known key is set first, so a refused key can be seen to leave it unchanged.
        field.setKey(UKeyCode('q', 0, 0));
        EXPECT_EQ(field.onKeyDown(c.key), c.taken) << int(c.key.virtualKey) << " " << int(c.key.modifiers);
        EXPECT_EQ(field.getKey().pack(), c.taken ? c.key.pack() : UKeyCode('q', 0, 0).pack());
    }
}

TEST(KeyCodeEdit, StoresLettersInUpperCaseAndShowsTheKeyText)
{
    UKeyCodeEdit field(FTypes::Rect(0, 0, 100, 20), 1);
    struct Watcher : CmObject
    {
        void update(CmObject*, int32_t message) override { count += message == kChanged; }
        int32_t count = 0;
    } watcher;
    field.addDependent(&watcher);
    EXPECT_TRUE(field.onKeyDown(UKeyCode('a', 0x91, 0)));
    EXPECT_EQ(field.getKey().character, 'A');
    EXPECT_EQ(watcher.count, 1);
    FTypes::String text;
    field.getText(text);
    FTypes::String expected;
    field.getKey().toString(expected, true);
    EXPECT_STREQ(text.text(), expected.text());
    // The watcher is destroyed before the field, being declared later, so it must be detached
    // first.
    field.removeDependent(&watcher);
}

TEST(KeyCodeEdit, FocusAndBlurTwiceBringBackTheColours)
{
    UKeyCodeEdit field(FTypes::Rect(0, 0, 100, 20), 1);
    const UColor brush = field.getCurrentBrush().color;
    const UColor text = field.getFont()->getColor();
    field.onFocus();
    EXPECT_TRUE(field.getCurrentBrush().color.isEqual(text));
    field.onBlur();
    // The second round would show a field that saved its already swapped colours as the originals.
    field.onFocus();
    field.onBlur();
    EXPECT_TRUE(field.getCurrentBrush().color.isEqual(brush));
    EXPECT_TRUE(field.getFont()->getColor().isEqual(text));
}

} // namespace
