/*
 * Checks that the cross hair cursor's settings stay the same seen from four sides: the static
 * settings, the values of the preference, the stored forms and the toggle command. Values reach
 * the settings through apply or the editor's OK, while loading and toggling change the settings
 * and the values follow. The first fixture needs no application; the second starts one, with a
 * preference manager, to open the real editor window.
 */
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gpreferenceeditor.h"
#include "framework/editor/gpreferencemanager.h"
#include "framework/editor/ucrosshairpreference.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/controls/ucolorcell.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/controls/ucrosshaircursor.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/xml/fattributes.h"
#include "platform/dialogs/dialogs.h"

#include <gtest/gtest.h>

namespace {

// The settings are static and outlive a test, so they are reset on both sides of each one.
class CrossHairTest : public ::testing::Test
{
protected:
    void SetUp() override { UCrossHairCursor::resetSettings(); }
    void TearDown() override { UCrossHairCursor::resetSettings(); }
};

// "CanInterpret" answers 1 and leaves the cursor off; "Interpret" flips it, so sending the same
// message twice goes on and off again. A foreign action or a message without one gets 0 and
// changes nothing.
TEST_F(CrossHairTest, ToggleCommandActsOnInterpretOnly)
{
    UCrossHairPreference pref;
    auto* enabled = cmCast<UValue>(pref.findValue("enabled"));
    ASSERT_NE(enabled, nullptr);
    GAction toggle(UCrossHairPreference::kCommandCategory, UCrossHairPreference::kCommandName);
    GAction other("Preferences", "Something Else");
    FMessage can("CanInterpret");
    can.setObject("Action", &toggle, 0);
    EXPECT_EQ(pref.receiveMessage(&can), 1);
    EXPECT_FALSE(UCrossHairCursor::isEnabled());
    FMessage doIt("Interpret");
    doIt.setObject("Action", &toggle, 0);
    EXPECT_EQ(pref.receiveMessage(&doIt), 1);
    EXPECT_TRUE(UCrossHairCursor::isEnabled());
    // The value shown on the page has to move with the setting, or the page would show the old
    // state.
    EXPECT_EQ(enabled->getValue(), 1);
    EXPECT_EQ(pref.receiveMessage(&doIt), 1);
    EXPECT_FALSE(UCrossHairCursor::isEnabled());
    FMessage foreign("Interpret");
    foreign.setObject("Action", &other, 0);
    EXPECT_EQ(pref.receiveMessage(&foreign), 0);
    FMessage bare("Interpret");
    EXPECT_EQ(pref.receiveMessage(&bare), 0);
    EXPECT_FALSE(UCrossHairCursor::isEnabled());
}

TEST_F(CrossHairTest, AColourCellOfThePageOpensTheChooserAndAConfirmedColourSetsItsValue)
{
    namespace script = platform::dialogs::script;
    script::reset();
    UCrossHairPreference pref;
    auto* mask = cmCast<UColorValue>(pref.findValue("maskColor"));
    ASSERT_NE(mask, nullptr);
    // A known start colour, so that the test can see which colour the chooser was opened with.
    mask->setColor(UColor::fromRGB(0x112233));
    // As the page's "colorcell" shows the value: a click tells the value's target.
    auto* cell = new UColorCell(FTypes::Rect(0, 0, 20, 12), mask, UColorCell::kClick, 0);
    // Reads the colour from the value at the time of the call, so the same helper serves before
    // and after each click.
    auto shown = [&] {
        UColor c;
        mask->getColor(c);
        return c.getRGB();
    };
    // The chooser works with 16 bits per channel and the value with 8: 0xAAAA, 0xBBBB and 0xCCCC
    // become 0xAABBCC. For the same reason the start colour is shifted right by 8 below.
    script::answerColor(0xAAAA, 0xBBBB, 0xCCCC);
    cell->onMouseDown(FTypes::Point(2, 2));
    EXPECT_EQ(shown(), 0xAABBCCu);
    const auto asked = script::asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].what, script::Asked::What::Color);
    EXPECT_EQ(asked[0].color.red >> 8, 0x11) << "the chooser starts at the cell's colour";
    EXPECT_EQ(asked[0].color.blue >> 8, 0x33);
    // Cancelled: the value keeps its colour.
    script::answerCancel();
    cell->onMouseDown(FTypes::Point(2, 2));
    EXPECT_EQ(shown(), 0xAABBCCu);
    // A cancelled chooser was still opened, so the count goes to 2 although the colour stayed.
    EXPECT_EQ(script::asked().size(), 2u);
    // A cell without a colour value asks nothing.
    FMessage bare("ColorCell Selected");
    // The message is answered with 1 even without a value, and the count of 2 shows that no
    // chooser came up.
    EXPECT_EQ(pref.receiveMessage(&bare), 1);
    EXPECT_EQ(script::asked().size(), 2u);
    cell->release();
    script::reset();
}

TEST_F(CrossHairTest, PreferenceAppliesItsValuesAndStoresTheSettings)
{
    UCrossHairPreference pref;
    EXPECT_EQ(pref.findValue("nothing"), nullptr);
    {
        // Without values the settings themselves are stored.
        FAttributes list;
        pref.storeAttributes(list);
        int32_t v = 0;
        EXPECT_TRUE(list.getInt("MaskWidth", v));
        EXPECT_EQ(v, 2);
        EXPECT_TRUE(list.getInt("UserMaskColor", v));
        EXPECT_EQ(v, 0xFFFFFF);
    }
    auto* width = cmCast<UIntValue>(pref.findValue("maskWidth"));
    auto* mask = cmCast<UColorValue>(pref.findValue("maskColor"));
    auto* style = cmCast<UIntValue>(pref.findValue("lineStyle"));
    ASSERT_TRUE(width && mask && style);
    pref.resetToDefaults();
    // The range of the value decides here: a default of 2 is cut to 1, and apply then carries that
    // 1 to the settings.
    EXPECT_EQ(style->getValue(), 1) << "2 is held as 1 by the range";
    width->setValue(3);
    // Setting a value does not reach the cursor by itself; apply copies the values into the
    // settings.
    pref.apply();
    EXPECT_EQ(UCrossHairCursor::getMaskWidth(), 3);
    EXPECT_EQ(UCrossHairCursor::getMaskColor(), 0xAAFFAAu);
    EXPECT_EQ(UCrossHairCursor::getLineStyle(), 1);

    FAttributes list;
    // The other direction: the list changes the settings, and the width value, 3 until now, is
    // brought to 1 with them.
    list.setIntAttribute("Enabled", 1);
    list.setIntAttribute("MaskWidth", 1);
    list.setIntAttribute("UserLineColor", 0x123456);
    EXPECT_TRUE(pref.loadAttributes(list));
    EXPECT_TRUE(UCrossHairCursor::isEnabled());
    EXPECT_EQ(width->getValue(), 1) << "the values follow the settings";
    EXPECT_EQ(UCrossHairCursor::getLineColor(), 0x123456u);
}

TEST_F(CrossHairTest, DefaultsGroupKeepsTheSettings)
{
    ASSERT_NE(gDefaultPool, nullptr);
    UCrossHairPreference pref;
    UCrossHairCursor::setMaskWidth(3);
    UCrossHairCursor::setLineColor(0x102030);
    pref.storeDefaults();
    // Wipes the settings between storing and loading, so the 3 and the colour checked below can
    // only come from the defaults.
    UCrossHairCursor::resetSettings();
    pref.loadDefaults();
    EXPECT_EQ(UCrossHairCursor::getMaskWidth(), 3);
    EXPECT_EQ(UCrossHairCursor::getLineColor(), 0x102030u);
    if (FDefaults* d = gDefaultPool->getDefaults(UCrossHairPreference::kDefaultsGroup, 0, false)) {
        int32_t v = 0;
        // The defaults use the key "Mask Width" with a space, while the attribute list above uses
        // "MaskWidth".
        EXPECT_TRUE(d->getInt("Mask Width", v));
        EXPECT_EQ(v, 3);
    }
}

// Runs with a whole application. A command manager is made only if there is none yet, and the flag
// remembers that, so TearDown does not release one that belongs to somebody else.
class CrossHairPageTest : public AppFixture
{
protected:
    void SetUp() override
    {
        startApp(1, "CrossHairPageTest");
        UCrossHairCursor::resetSettings();
        madeCommands = !gCommandManager;
        // The new object is not stored here; from now on it is reached, and later released,
        // through gCommandManager.
        if (madeCommands)
            new GCommandManager;
        manager = new GPreferenceManager;
        gPreferenceManager = manager;
    }
    void TearDown() override
    {
        // Also cleared here because a failed ASSERT leaves the test early, and the runner would
        // otherwise stay installed for the next test.
        UController::setModalLoopRunner(nullptr);
        manager->release();
        gPreferenceManager = nullptr;
        if (madeCommands)
            gCommandManager->release();
        UCrossHairCursor::resetSettings();
        AppFixture::TearDown();
    }
    bool madeCommands = false;
    GPreferenceManager* manager = nullptr;
};

TEST_F(CrossHairPageTest, ThePageSwitchAndTheCommandChangeOneSetting)
{
    UCrossHairPreference* pref = UCrossHairPreference::install(nullptr);
    ASSERT_NE(pref, nullptr);
    EXPECT_NE(gCommandManager->findCommand(UCrossHairPreference::kCommandCategory, UCrossHairPreference::kCommandName),
              nullptr);
    // The path to an entry is a list of names ended by a null pointer.
    const char* const tools[] = { "Tools", nullptr };
    GTreeEntry* folder = manager->findEntry(tools, false);
    ASSERT_NE(folder, nullptr);
    ASSERT_NE(folder->firstChild(), nullptr);
    EXPECT_TRUE(folder->firstChild()->hasFlag(GTreeEntry::kFolder)) << "a page of its own";

    // The editor shows it as a page; its switch turns the cursor on with OK.
    UController::setModalLoopRunner([pref](UWindow* w) {
        auto* editor = static_cast<GPreferenceEditor*>(w);
        ASSERT_EQ(editor->getPages().size(), 2u);
        editor->selectPage(1);
        EXPECT_STREQ(editor->getTitleText(), "Tools-Cross Hair Cursor");
        ASSERT_NE(editor->getCurrentPage(), nullptr);
        auto* use = static_cast<UValue*>(pref->findValue("enabled"));
        ASSERT_NE(use, nullptr);
        // Changes the value as a click on the switch would; the setting has to wait for OK.
        use->setValueNotify(1);
        EXPECT_FALSE(UCrossHairCursor::isEnabled()) << "only OK takes it over";
        // The control with tag 1 is the OK button, and setting its value to 1 with notification
        // presses it.
        UControl* ok = UModalDialog::findControl(editor, 1);
        ASSERT_NE(ok, nullptr);
        ok->getValue()->setValueNotify(1);
    });
    manager->openEditor("Tools-Cross Hair Cursor");
    UController::setModalLoopRunner(nullptr);
    // The editor has run and closed by now, so the setting made by OK can be checked directly.
    EXPECT_TRUE(UCrossHairCursor::isEnabled());

    // The command toggles the same setting and the switch follows.
    GAction toggle(UCrossHairPreference::kCommandCategory, UCrossHairPreference::kCommandName);
    FMessage doIt("Interpret");
    doIt.setObject("Action", &toggle, 0);
    EXPECT_EQ(pref->receiveMessage(&doIt), 1);
    EXPECT_FALSE(UCrossHairCursor::isEnabled());
    EXPECT_EQ(static_cast<UValue*>(pref->findValue("enabled"))->getValue(), 0);

    FAttributes preset;
    // The manager stores its preferences as groups, and this one appears under the same group name
    // as in the defaults.
    manager->storeAttributes(preset);
    EXPECT_TRUE(preset.contains(UCrossHairPreference::kDefaultsGroup));
}

} // namespace
