/*
 * Tests the preference page that edits which modifier keys trigger an action, together with the
 * settings file behind it. The fixture puts known values into the global modifier pool before each
 * test, because the pool is shared state that outlives a single test. One test rewrites the stored
 * settings text and loads it back. The others open the page on the "Page Test" set, hold keys
 * through the global controller, let the view's idle call pick them up and press the assign
 * button. Edits land in a copy of the set, and the pool's own set changes when the preference
 * applies them.
 */
#include "framework/editor/geditmodifierpreference.h"

#include "framework/editor/gpreferencemanager.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/xml/fsettings.h"
#include "platform/dialogs/dialogs.h"

#include <fstream>
#include <sstream>

namespace {

namespace script = platform::dialogs::script;

class EditModifierPage : public AppFixture
{
protected:
    // The sets are looked up before they are made, so a set left in the pool by an earlier test is
    // reused and not added twice. The values are written on each run, since the tests change them:
    // Copy starts with 4 and Move with 0.
    void SetUp() override
    {
        startApp(1, "EditModifierTest");
        if (!gEditModifierPool.findModifiers("Controls")) {
            auto* controls = new GEditModifiers("Controls");
            controls->setModifiers("Reset to Default Value", 4);
            gEditModifierPool.addModifiers(controls);
        }
        set = gEditModifierPool.findModifiers("Page Test");
        if (!set) {
            set = new GEditModifiers("Page Test");
            gEditModifierPool.addModifiers(set);
        }
        set->setModifiers("Copy", 4);
        set->setModifiers("Move", 0);
        gEditModifierPool.findModifiers("Controls")->setModifiers("Reset to Default Value", 4);
    }
    void TearDown() override
    {
        // The held keys are the process's input state: later tests start with none.
        if (gController)
            gController->setKeyModifiers(0);
        AppFixture::TearDown();
    }
    std::string settingsText()
    {
        FNPath* path = newSettingsPath("Edit Modifiers", FNPath::kPreferencesFolder, false);
        std::ifstream f(path->getNativePath().text());
        path->release();
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    void writeSettings(const std::string& text)
    {
        FNPath* path = newSettingsPath("Edit Modifiers", FNPath::kPreferencesFolder, true);
        std::ofstream(path->getNativePath().text()) << text;
        path->release();
    }
    // Opens the page on the test set with the row selected and the keys held.
    GEditModifierView* openPage(GEditModifierPreference& preference, int32_t row, int32_t held)
    {
        // The view is asked for at 300 wide; a test checks that it comes out at 350.
        auto* view = static_cast<GEditModifierView*>(preference.createView(FTypes::Rect(0, 0, 300, 300)));
        UStringList* list = view->getCategoryList();
        for (int32_t i = 0; i < list->getCount(); ++i)
            if (std::string(list->getString(i)) == "Page Test")
                list->setSelectedIndex(i);
        view->update(list->getSelectionValue(), 1);
        // The old selection is dropped first so that the given row is the single one the assign
        // button acts on.
        view->getTable()->deselectAll();
        view->getTable()->select(row);
        gController->setKeyModifiers(held);
        // The view reads the held keys in its idle call, so this must come after setKeyModifiers.
        // A test that changes the keys later has to call it again before pressing assign.
        view->onIdle(0);
        return view;
    }
    void pressAssign(GEditModifierView* view)
    {
        // The assertion leaves just this helper when it fails; the calling test goes on.
        UControl* button = UModalDialog::findControl(view, GEditModifierView::kAssignTag);
        ASSERT_NE(button, nullptr);
        button->getValue()->setValueNotify(1);
    }
    std::string cell(GEditModifiers* shown, int32_t row)
    {
        FTypes::String text;
        // Column 1 holds the modifier text of the action in the given row.
        PToolActionDef::cellText(shown, 1, row, text);
        return text.text();
    }
    static std::string commandText()
    {
        // The expected text is built by UKeyCode itself, so the comparison does not depend on how
        // the modifier is spelled.
        UKeyCode key;
        key.modifiers = UKeyCode::kCommand;
        FTypes::String text;
        key.toString(text, true, true);
        return text.text();
    }

    GEditModifiers* set = nullptr;
};

TEST_F(EditModifierPage, TheSettingsFileHoldsOneListPerSetAndReadsModifierTexts)
{
    GEditModifierPreference preference;
    preference.storeDefaults();
    std::string text = settingsText();
    EXPECT_NE(text.find("EditModifiers"), std::string::npos) << text;
    EXPECT_NE(text.find("Controls"), std::string::npos) << text;
    EXPECT_NE(text.find("Reset to Default Value"), std::string::npos) << text;
    EXPECT_NE(text.find("Command"), std::string::npos) << text;
    FString name;
    EXPECT_TRUE(preference.getAttributeName(name));
    EXPECT_STREQ(name.text(), "Edit Modifiers");

    // The names are joined with a plus sign and their bits are added: "Shift+Option" gives 3,
    // "Ctrl+Meta" gives 12 and "none" gives 0.
    struct Case
    {
        const char* stored;
        int64_t bits;
    } cases[] = { { "Shift+Option", 3 }, { "Ctrl+Meta", 12 }, { "none", 0 } };
    for (const Case& c : cases) {
        // Each case starts from the text as first stored, because the word "Command" is gone once
        // it has been replaced. The 7 is the length of that word.
        std::string changed = text;
        size_t at = changed.find("Command");
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, 7, c.stored);
        writeSettings(changed);
        preference.loadDefaults();
        EXPECT_EQ(gEditModifierPool.findModifiers("Controls")->getModifiers("Reset to Default Value"), c.bits)
            << c.stored;
    }
    ASSERT_NE(gEditModifierDefaults, nullptr) << "the registered defaults were kept";
    // Loading changes the live pool alone: after the last case its value is 0, while the defaults
    // still hold 4.
    EXPECT_EQ(gEditModifierDefaults->findModifiers("Controls")->getModifiers("Reset to Default Value"), 4);
}

TEST_F(EditModifierPage, AssigningKeysAnotherActionUsesAsksAndOverwriteClearsIt)
{
    GEditModifierPreference preference;
    // Row 1 is Move. Copy already holds 4, which is the Command bit, so assigning the held key to
    // Move collides with it.
    GEditModifierView* view = openPage(preference, 1, UKeyCode::kCommand);
    EXPECT_EQ(view->getFrame().getWidth(), 350) << "never narrower than 350";
    GEditModifiers* shown = view->getDefinition()->getModifiers();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, set) << "the page edits a copy";
    EXPECT_EQ(view->getTable()->getRowCount(), 2);
    EXPECT_EQ(view->getCurrentModifiers(), UKeyCode::kCommand);

    script::answerButton(1);
    pressAssign(view);
    auto asked = script::asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.message, "This modifier combination is used by Copy.\nDo you want to overwrite it?");
    EXPECT_EQ(shown->getModifiers("Copy"), 4) << "Cancel changes nothing";
    EXPECT_EQ(shown->getModifiers("Move"), 0);

    // Button 0 confirms. Command goes from Copy to Move in the page's copy, while the pool's set
    // keeps its old values until applyEdit.
    script::answerButton(0);
    pressAssign(view);
    EXPECT_EQ(cell(shown, 0), "(none)");
    EXPECT_EQ(cell(shown, 1), commandText());
    EXPECT_EQ(set->getModifiers("Move"), 0) << "not applied yet";
    preference.applyEdit();
    EXPECT_EQ(set->getModifiers("Move"), 4);
    EXPECT_EQ(set->getModifiers("Copy"), 0);
    view->release();
    preference.closeEdit();
    EXPECT_EQ(preference.getWorkingCopy(), nullptr);
}

TEST_F(EditModifierPage, AssigningWithoutKeysClearsAndAsksNothing)
{
    GEditModifierPreference preference;
    // With no keys held, Copy goes from 4 to none. Move has no keys either, yet two actions
    // without keys do not count as a conflict.
    GEditModifierView* view = openPage(preference, 0, 0);
    pressAssign(view);
    EXPECT_TRUE(script::asked().empty());
    EXPECT_EQ(cell(view->getDefinition()->getModifiers(), 0), "(none)");

    // The keys the action holds already: nothing asked either.
    gController->setKeyModifiers(UKeyCode::kShift);
    view->onIdle(0);
    // The first press gives Shift to Copy. The second finds Shift held by that same action, which
    // is no conflict.
    pressAssign(view);
    pressAssign(view);
    EXPECT_TRUE(script::asked().empty());
    EXPECT_EQ(view->getDefinition()->getModifiers()->getModifiers("Copy"), UKeyCode::kShift);
    view->release();
    preference.closeEdit();
}

} // namespace
