/*
 * Exercises the window manager through saved settings, the organizer panel, the naming dialog and
 * the workspaces menu. The tests start from the manager that WindowsFixture enables and act by
 * setting control values with notification instead of sending mouse events. Dialogs go through a
 * modal loop runner, which a test installs and TearDown clears. EditorShellFixture swaps in an
 * application with commands registered, so that menu items can show keys.
 */
#include "windows_test_support.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/editor/gapplication.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/windows/uwindowmanagerpanel.h"
#include "framework/xml/fsettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ShellFixture : public WindowsFixture
{
protected:
    // The fatal assertion returns from this helper only, so the calling test carries on after a
    // missing control.
    static void press(UView* view, int32_t tag)
    {
        UControl* control = UModalDialog::findControl(view, tag);
        ASSERT_NE(control, nullptr) << tag;
        control->getValue()->setValueNotify(1);
    }
};

TEST_F(ShellFixture, TheDefaultsHooksWriteAndReadTheLayoutsWhileEnabled)
{
    WindowsTestFactory* alpha = addFactory("Alpha");
    alpha->open(FTypes::Rect(100, 100, 300, 300));
    ASSERT_EQ(manager->newLayout(false), 0);
    manager->renameLayout(0, "Kept");
    ASSERT_TRUE(gDefaultPool->restoreAutoSavers());
    ASSERT_TRUE(gDefaultPool->save(true));
    EXPECT_TRUE(settingsFileExists(UWindowManager::kSettingsName));

    // With the layout removed first, the one found after restoring can only have come from the
    // saved defaults.
    manager->removeLayout(0);
    ASSERT_EQ(manager->getLayoutCount(), 0);
    gDefaultPool->restoreAutoSavers();
    ASSERT_EQ(manager->getLayoutCount(), 1);
    EXPECT_STREQ(manager->getLayoutName(0), "Kept");
}

TEST_F(ShellFixture, OpeningThePanelTwiceKeepsOnePanel)
{
    manager->openPanel();
    UWindow* panel = gDesktop->findWindow("UWindowManagerPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(gDesktop->getPanelPlane()->containsWindow(panel));
    EXPECT_STREQ(panel->getName(), "Organize Workspaces");
    manager->openPanel();
    int32_t panels = 0;
    for (UWindow* w : gDesktop->getAllWindows())
        if (w->isKindOf("UWindowManagerPanel"))
            ++panels;
    EXPECT_EQ(panels, 1);
    panel->close();
}

TEST_F(ShellFixture, ActivatingWithNothingSelectedStillClosesThePanelUnlessKeptOpen)
{
    manager->resetWorkspaces(nullptr);
    auto* panel = new UWindowManagerPanel;
    panel->show();
    ASSERT_NE(panel->getLayoutList(), nullptr);
    panel->getLayoutList()->deselectAll();
    panel->getValue(UWindowManagerPanel::kKeepOpen)->setValueNotify(0);
    panel->getValue(UWindowManagerPanel::kRestoreLayout)->setValueNotify(1);
    pump();
    EXPECT_EQ(gDesktop->findWindow("UWindowManagerPanel"), nullptr);
    // Its last keep-open choice went to the defaults.
    int32_t keep = -1;
    // keep starts at -1, so reading 0 proves that a value was stored.
    ASSERT_TRUE(gDefaultPool->getDefaults("Window Manager", 0, true)->getInt("Keep Open", keep));
    EXPECT_EQ(keep, 0);
}

TEST_F(ShellFixture, TheNamingDialogRenamesOnOkAndDiscardsOnCancel)
{
    WindowsTestFactory* alpha = addFactory("Alpha");
    alpha->open(FTypes::Rect(100, 100, 300, 300));
    bool ok = true;
    std::string label;
    // The lambda holds ok and label by reference, so one runner serves both the accepted and the
    // cancelled runs. TearDown clears it before it closes any window, as these locals are gone by
    // then.
    UController::setModalLoopRunner([&](UWindow* w) {
        auto* dialog = cmCast<UNewLayoutDialog>(w);
        ASSERT_NE(dialog, nullptr);
        // The edit's name is the label chosen in the dialog's constructor, which tells a layout
        // dialog from a workspace one.
        label = dialog->getNameEdit()->getName();
        dialog->getNameEdit()->setText("Mixing");
        press(w, ok ? 1 : -1);
        if (w->isVisible())
            gController->endModal(w);
    });
    // The result 1 is not the index of the new layout, which the checks below find at 0.
    EXPECT_EQ(manager->newLayout(true), 1);
    EXPECT_EQ(label, "Layout Name");
    ASSERT_EQ(manager->getLayoutCount(), 1);
    EXPECT_STREQ(manager->getLayoutName(0), "Mixing");
    EXPECT_TRUE(manager->isCurrentLayout(0));

    ok = false;
    EXPECT_EQ(manager->newLayout(true), -1);
    EXPECT_EQ(manager->getLayoutCount(), 1);
    EXPECT_EQ(manager->newWorkspace(true), -1);
    EXPECT_EQ(label, "Workspace Name");
    EXPECT_FALSE(manager->recaptureLayout());
}

class EditorShellFixture : public ShellFixture
{
protected:
    // SetUp calls this before it enables the window manager, so the commands are already
    // registered at that point.
    UApplication* makeApplication() override
    {
        auto* made = new GApplication(1, "WindowsEditorTest");
        if (!gCommandManager) {
            commands = new GCommandManager;
        }
        UWindowManager::registerCommands();
        return made;
    }
    void TearDown() override
    {
        // The base closes the windows and releases the application while the command manager still
        // exists. If one existed beforehand, commands is null and the delete does nothing.
        ShellFixture::TearDown();
        delete commands;
    }
    GCommandManager* commands = nullptr;
};

TEST_F(EditorShellFixture, TheWorkspacesMenuShowsTheKeyCommands)
{
    UWindowLayoutList list;
    for (int32_t i = 0; i < 2; ++i)
        list.push_back(new UWindowLayout);
    manager->resetWorkspaces(&list);
    manager->enableCommands();
    UMenu* menu = manager->createWorkspacesMenu();
    UKeyCode key;
    ASSERT_TRUE(menu->findItemByTag(UWindowManager::kTagNewWorkspace)->getKey(key));
    EXPECT_EQ(key.virtualKey, 24);
    EXPECT_EQ(key.modifiers, 4);
    ASSERT_TRUE(menu->findItemByTag(UWindowManager::kTagFirstWorkspace + 1)->getKey(key));
    EXPECT_EQ(key.virtualKey, 26);
    EXPECT_EQ(key.modifiers, 2);
    // With IDs the key follows the ID; an ID of 0 has none.
    manager->setUseLayoutIDs(true);
    manager->setWorkspaceID(1, 0);
    // The same menu is asked again without being rebuilt, so its key has to follow the current ID.
    EXPECT_FALSE(menu->findItemByTag(UWindowManager::kTagFirstWorkspace + 1)->getKey(key));
    menu->release();
}

} // namespace
