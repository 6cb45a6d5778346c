/*
 * Tests UWindowManager: its workspaces, the menus and commands that switch them, the organizer
 * panel, and the ways its content is stored as settings file, project attributes and binary data.
 * ManagerFixture replaces the project's workspaces with numbered ones, so indexes and names are
 * known. Workspaces are addressed by an index from 0 in the code but shown and commanded by a
 * number from 1. Commands have to be enabled before menus and messages work, and disabling them
 * empties the menus again. The binary tests build byte sequences by hand to check what the loader
 * refuses, and that a refusal leaves the layouts held before.
 */
#include "platform/sys/tests/childwait.h"
#include "windows_test_support.h"

#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/files/fnpath.h"
#include "framework/files/fsimplearchive.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/windows/uwindowmanagerpanel.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/values/uvalue.h"
#include "framework/xml/fsettings.h"
#include "platform/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class ManagerFixture : public WindowsFixture
{
protected:
    // Workspaces "W1" ... "Wn" in place of the project's, the first active.
    void makeWorkspaces(int32_t count)
    {
        // makeWorkspaces(2) gives "W1" at index 0 and "W2" at index 1. None of them has been
        // captured, so they hold no states.
        UWindowLayoutList list;
        for (int32_t i = 0; i < count; ++i) {
            auto* layout = new UWindowLayout;
            layout->setName((std::string("W") + std::to_string(i + 1)).c_str());
            layout->setFlag(UWindowLayout::kWorkspace, true);
            list.push_back(layout);
        }
        manager->resetWorkspaces(&list);
    }

    std::vector<std::string> titles(UMenu* menu)
    {
        std::vector<std::string> result;
        for (int32_t i = 0; i < menu->countItems(); ++i)
            result.push_back(menu->getItem(i)->getTitle());
        return result;
    }

    // A document window with its own menu bar holding the window menu.
    UMenuBar* windowMenuBar()
    {
        // A menu bar the controller already has is used as it is; otherwise a holder window is
        // opened to carry a new one.
        if (gController->getMenuBar())
            return gController->getMenuBar();
        auto* bar = new UMenuBar;
        bar->createWindowsMenu();
        auto* holder = new UDocWindow(FTypes::Rect(0, 0, 100, 100), UWindow::kWindowStyle, "holder");
        holder->setMenuBar(bar);
        // The holder keeps its own reference to the bar, so the returned pointer is good for as
        // long as the holder keeps it.
        bar->release();
        holder->show();
        return bar;
    }

    std::vector<std::string> alertTexts()
    {
        // The dialog script records different kinds of requests; the alerts are picked out in the
        // order they were asked.
        std::vector<std::string> texts;
        for (const auto& asked : platform::dialogs::script::asked())
            if (asked.what == platform::dialogs::script::Asked::What::Alert)
                texts.push_back(asked.alert.message);
        return texts;
    }
};

TEST_F(ManagerFixture, ANewManagerHasOnlyAutoInstantiateSet)
{
    UWindowManager fresh;
    EXPECT_EQ(fresh.getFlags(), UWindowManager::kAutoInstantiate);
    // Without workspaces the index is -1, and lookups outside the list answer with a placeholder
    // name or -1 instead of failing.
    EXPECT_EQ(fresh.getActiveWorkspaceIndex(), -1);
    EXPECT_STREQ(fresh.getWorkspaceName(0), "Not found");
    EXPECT_EQ(fresh.getWorkspaceID(3), -1);
}

TEST_F(ManagerFixture, TheWindowMenuTitleShowsTheActiveWorkspaceAndItsLock)
{
    UMenuBar* bar = windowMenuBar();
    makeWorkspaces(2);
    manager->enableCommands();
    ASSERT_TRUE(manager->activateWorkspace(1));
    ASSERT_TRUE(manager->toggleWorkspaceLock(1));
    // Index 1 is shown as 2, and the point after the number marks the lock.
    EXPECT_STREQ(bar->getWindowsMenu()->getTitle(), "Window (2.)");
    ASSERT_TRUE(manager->toggleWorkspaceLock(1));
    EXPECT_STREQ(bar->getWindowsMenu()->getTitle(), "Window (2)");
    manager->disableCommands();
    // With the commands off the title loses its suffix altogether, though workspace 1 is still
    // active.
    EXPECT_STREQ(bar->getWindowsMenu()->getTitle(), "Window");
}

TEST_F(ManagerFixture, TheWorkspacesMenuListsNineAndEndsWithMore)
{
    makeWorkspaces(10);
    manager->enableCommands();
    UMenu* menu = manager->createWorkspacesMenu();
    std::vector<std::string> items = titles(menu);
    // Four items at the top, nine workspaces and "More...". The workspaces start at index 4, so
    // "(9) - W9" is at 12 and "More..." at 13; W10 is not listed.
    ASSERT_EQ(items.size(), 4u + 9u + 1u);
    EXPECT_EQ(items[0], "Lock Active Workspace");
    EXPECT_EQ(items[1], "New Workspace");
    EXPECT_EQ(items[2], "Organize...");
    EXPECT_EQ(items[4], "(1) - W1");
    EXPECT_EQ(items[12], "(9) - W9");
    EXPECT_EQ(items.back(), "More...");
    // "More..." has the same tag as "Organize...", so both lead to the organizer.
    EXPECT_EQ(menu->getItem(13)->getTag(), UWindowManager::kTagOrganize);
    EXPECT_TRUE(menu->getItem(4)->isChecked());
    EXPECT_FALSE(menu->getItem(5)->isChecked());

    // Commands off: the menu is emptied and disabled.
    manager->disableCommands();
    EXPECT_EQ(menu->countItems(), 0);
    EXPECT_FALSE(menu->isEnabled());
    menu->release();
}

TEST_F(ManagerFixture, ActivatingTheActiveUnlockedWorkspaceChangesNothing)
{
    WindowsTestFactory* alpha = addFactory("Alpha");
    makeWorkspaces(2);
    UWindowLayout* active = manager->getActiveWorkspace();
    alpha->open(FTypes::Rect(100, 100, 300, 300));
    // Opening and setting up may have marked the manager as modified; clearing it here ties the
    // later check to the activation alone.
    manager->clearModified();
    EXPECT_FALSE(manager->activateWorkspace(0));
    EXPECT_EQ(manager->getActiveWorkspace(), active);
    // Alpha is open, yet no state was captured, because the call returned before storing anything.
    EXPECT_EQ(active->countStates(), 0);
    EXPECT_FALSE(manager->isModified());
    EXPECT_EQ(documentWindows().size(), 1u);
}

TEST_F(ManagerFixture, SwitchingWorkspacesStoresTheArrangementAndRestoresTheOther)
{
    WindowsTestFactory* alpha = addFactory("Alpha");
    WindowsTestFactory* beta = addFactory("Beta");
    makeWorkspaces(2);
    alpha->open(FTypes::Rect(100, 100, 300, 300));
    // The second workspace was never captured: it is not applied, the windows stay.
    ASSERT_TRUE(manager->activateWorkspace(1));
    pump();
    EXPECT_EQ(documentWindows(), (std::vector<std::string> { "Alpha" }));
    // The first one holds the arrangement it left, with the screen size.
    EXPECT_EQ(manager->getWorkspace(0)->countStates(), 1);
    EXPECT_EQ(manager->getWorkspace(0)->getScreenWidth(), 1920);
    // The desktop is changed while the second workspace is active, so Beta belongs to that one and
    // is captured when it is left.
    findWindow("Alpha")->close();
    beta->open(FTypes::Rect(200, 200, 400, 400));
    ASSERT_TRUE(manager->activateWorkspace(0));
    pump();
    EXPECT_EQ(documentWindows(), (std::vector<std::string> { "Alpha" }));
    // By now the second workspace has been filled, so this time it is applied: Beta returns and
    // Alpha goes.
    ASSERT_TRUE(manager->activateWorkspace(1));
    pump();
    EXPECT_EQ(documentWindows(), (std::vector<std::string> { "Beta" }));
    EXPECT_EQ(manager->getActiveWorkspaceIndex(), 1);
    // The capture state holds just during a switch and must be off when it is over.
    EXPECT_FALSE(manager->isWorkspaceCapture());
}

TEST_F(ManagerFixture, ALockedActiveWorkspaceRestoresItsStoredArrangement)
{
    WindowsTestFactory* alpha = addFactory("Alpha");
    WindowsTestFactory* beta = addFactory("Beta");
    makeWorkspaces(1);
    alpha->open(FTypes::Rect(100, 100, 300, 300));
    // Locking the active workspace captures the windows as they are.
    ASSERT_TRUE(manager->toggleWorkspaceLock(0));
    EXPECT_TRUE(manager->getActiveWorkspace()->isLocked());
    EXPECT_EQ(manager->getActiveWorkspace()->countStates(), 1);
    beta->open(FTypes::Rect(200, 200, 400, 400));
    // The index is already active, but with the lock on the call succeeds and applies the stored
    // arrangement. Beta is missing from it and closes.
    ASSERT_TRUE(manager->activateWorkspace(0));
    pump();
    EXPECT_EQ(documentWindows(), (std::vector<std::string> { "Alpha" }));
}

TEST_F(ManagerFixture, WorkspaceCommandsFindWorkspacesByNumberOrID)
{
    makeWorkspaces(3);
    manager->enableCommands();
    // Sends a command by name, as a message carrying the action. The action is on the stack and
    // outlives the message, and the manager's answer is passed back.
    auto interpret = [this](const char* name) {
        GAction action("Workspaces", name);
        FMessage message("Interpret");
        message.setObject("Action", &action, 0);
        return manager->receiveMessage(&message);
    };
    // Without layout IDs the number counts from 1, so 3 selects index 2.
    EXPECT_EQ(interpret("Workspace 3"), 1);
    EXPECT_EQ(manager->getActiveWorkspaceIndex(), 2);
    // No number: the first workspace.
    EXPECT_EQ(interpret("Workspace"), 1);
    EXPECT_EQ(manager->getActiveWorkspaceIndex(), 0);
    manager->setUseLayoutIDs(true);
    // Now the number is compared with the IDs: index 1 gets ID 3, so "Workspace 3" leads there and
    // no longer to index 2.
    manager->setWorkspaceID(1, 3);
    interpret("Workspace 3");
    EXPECT_EQ(manager->getActiveWorkspaceIndex(), 1);
    // No workspace has the ID 7, so the active one stays.
    interpret("Workspace 7");
    EXPECT_EQ(manager->getActiveWorkspaceIndex(), 1);

    FMessage select("MenuSelect");
    // Menu tags go by position even while IDs are in use: first tag plus 2 is index 2.
    select.setInt("Tag", UWindowManager::kTagFirstWorkspace + 2);
    EXPECT_EQ(manager->receiveMessage(&select), 1);
    EXPECT_EQ(manager->getActiveWorkspaceIndex(), 2);
    manager->disableCommands();
    // With the commands off, the two messages are refused with different answers: 0 for Interpret
    // and -1 for MenuSelect.
    EXPECT_EQ(interpret("Workspace 1"), 0);
    EXPECT_EQ(manager->receiveMessage(&select), -1);
}

TEST_F(ManagerFixture, TheOrganizerRefusesToRemoveTheActiveWorkspace)
{
    makeWorkspaces(3);
    auto* panel = new UWindowManagerPanel;
    UMatrixView* list = panel->getWorkspaceList();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(panel->getLayoutList(), nullptr);
    EXPECT_EQ(list->getRowCount(), 3);
    EXPECT_TRUE(list->isSelected(0));
    // Adds the third row to the selection; the first, the active workspace, is still selected from
    // the start.
    list->select(2);
    panel->getValue(UWindowManagerPanel::kRemoveWorkspace)->setValueNotify(1);
    EXPECT_EQ(alertTexts(), (std::vector<std::string> { "The active workspace cannot be removed!" }));
    // The other selected workspace went all the same.
    EXPECT_EQ(manager->getWorkspaceCount(), 2);
    // W1 was refused and W3 removed, which leaves W2 at index 1.
    EXPECT_STREQ(manager->getWorkspaceName(1), "W2");
    EXPECT_EQ(list->getRowCount(), 2);
    panel->close();
}

TEST_F(ManagerFixture, TheLayoutListTitleFollowsTheProjectLayoutsOption)
{
    auto* panel = new UWindowManagerPanel;
    ASSERT_NE(panel->getLayoutsTitle(), nullptr);
    EXPECT_STREQ(panel->getLayoutsTitle()->getName(), "Workspace Presets (Global)");
    // The press goes through the panel's value, so both the manager's option and the title have to
    // follow from the notification.
    panel->getValue(UWindowManagerPanel::kProjectLayouts)->setValueNotify(1);
    EXPECT_TRUE(manager->usesProjectLayouts());
    EXPECT_STREQ(panel->getLayoutsTitle()->getName(), "Workspace Presets (in Project)");
    panel->close();
}

TEST_F(ManagerFixture, TheSettingsFileRoundTripsLayoutsAndOptions)
{
    WindowsTestFactory* alpha = addFactory("Alpha");
    alpha->open(FTypes::Rect(100, 120, 500, 420));
    ASSERT_EQ(manager->newLayout(false), 0);
    ASSERT_EQ(manager->newLayout(false), 1);
    // The second layout gets an ID and a lock of its own, so a mix-up of the two in the file would
    // show.
    manager->getLayout(1)->setID(4);
    manager->toggleLayoutLock(1);
    manager->setUseLayoutIDs(true);
    manager->setAutoInstantiate(false);
    ASSERT_TRUE(saveSettingsXml(UWindowManager::kSettingsName, UWindowManager::kSettingsRoot, manager, false));

    FNPath* path = newSettingsPath(UWindowManager::kSettingsName, FNPath::kPreferencesFolder, false);
    ASSERT_NE(path, nullptr);
    FTypes::String file;
    path->getFullPath(file);
    path->release();
    // The path is quoted for the shell, as it may contain spaces.
    std::string lint = "xmllint --noout '" + std::string(file.text()) + "' 2>/dev/null";
    // The check for well-formed XML runs where xmllint is installed and is left out elsewhere.
    if (childwait::shell("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(childwait::shell(lint), 0) << file.text();
    }

    UWindowManager back;
    ASSERT_TRUE(loadSettingsXml(UWindowManager::kSettingsName, UWindowManager::kSettingsRoot, &back));
    // A new manager starts with kAutoInstantiate set; that it is missing here shows the file
    // replaced the default.
    EXPECT_EQ(back.getFlags() & UWindowManager::kOptions, UWindowManager::kUseLayoutIDs);
    ASSERT_EQ(back.getGlobalLayouts().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        UWindowLayout* a = manager->getGlobalLayouts()[i];
        UWindowLayout* b = back.getGlobalLayouts()[i];
        EXPECT_STREQ(a->getName(), b->getName());
        EXPECT_EQ(a->getID(), b->getID());
        EXPECT_EQ(a->isLocked(), b->isLocked());
        EXPECT_EQ(a->getZOrder(), b->getZOrder());
        ASSERT_EQ(b->countStates(), 1);
        EXPECT_STREQ(b->getState(0)->getFactoryId(), "Alpha");
        // The frames are compared between the two managers and not with fixed numbers, so the test
        // covers the round trip alone.
        FTypes::Rect ra, rb;
        FString na, nb;
        ASSERT_TRUE(a->getWindowRect(0, ra, na));
        ASSERT_TRUE(b->getWindowRect(0, rb, nb));
        EXPECT_EQ(ra, rb);
    }

    // A file without the options keeps them as they are.
    FAttributes bare;
    UWindowManager other;
    other.loadAttributes(bare);
    EXPECT_TRUE(other.autoInstantiates());
}

TEST_F(ManagerFixture, ProjectsKeepTheActiveWorkspaceIndex)
{
    makeWorkspaces(3);
    manager->activateWorkspace(2);
    FAttributes project;
    ASSERT_TRUE(manager->storeWorkspaces(project));

    UWindowManager back;
    ASSERT_TRUE(back.loadWorkspaces(project));
    EXPECT_EQ(back.getWorkspaceCount(), 3);
    EXPECT_EQ(back.getActiveWorkspaceIndex(), 2);
    EXPECT_STREQ(back.getWorkspaceName(1), "W2");

    FAttributes* spaces = project.getAttributes("Workspaces");
    ASSERT_NE(spaces, nullptr);
    // Without the stored index the workspaces still load, but none of them is active.
    spaces->remove("Active Workspace Index");
    UWindowManager none;
    ASSERT_TRUE(none.loadWorkspaces(project));
    EXPECT_EQ(none.getActiveWorkspaceIndex(), -1);

    FAttributes empty;
    // Attributes without workspaces are refused, and the three loaded just before are kept.
    EXPECT_FALSE(none.loadWorkspaces(empty));
    EXPECT_EQ(none.getWorkspaceCount(), 3);
}

// The manager's binary form in memory.
std::vector<uint8_t> managerBytes(const UWindowManager& manager)
{
    auto* stream = new FMemoryStream;
    {
        // The inner scope ends the archive before the stream's bytes are copied.
        FSimpleArchive archive(stream, true);
        EXPECT_TRUE(manager.store(archive));
    }
    std::vector<uint8_t> bytes(stream->getData(), stream->getData() + stream->getSize());
    stream->release();
    return bytes;
}

bool managerLoad(UWindowManager& manager, const std::vector<uint8_t>& bytes)
{
    auto* stream = new FMemoryStream;
    // An empty vector may have a null data pointer, so nothing is written for it and the load
    // meets an empty stream.
    if (!bytes.empty())
        stream->writeRaw(bytes.data(), int64_t(bytes.size()));
    // Writing leaves the position at the end; the archive has to read from the beginning.
    stream->rewind();
    bool read = false;
    {
        FSimpleArchive archive(stream, false);
        read = manager.load(archive);
    }
    stream->release();
    return read;
}

void putInt32(std::vector<uint8_t>& bytes, int32_t value)
{
    // Goes through the stream's own writer, so the bytes have the order the loader reads.
    auto* stream = new FMemoryStream;
    stream->writeInt32(value);
    bytes.insert(bytes.end(), stream->getData(), stream->getData() + stream->getSize());
    stream->release();
}

TEST_F(ManagerFixture, TheBinaryFormRoundTripsAndRefusesBadCounts)
{
    WindowsTestFactory* alpha = addFactory("Alpha");
    alpha->open(FTypes::Rect(100, 120, 500, 420));
    manager->newLayout(false);
    manager->newLayout(false);
    manager->setUseProjectLayouts(false);
    manager->setUseLayoutIDs(true);
    std::vector<uint8_t> bytes = managerBytes(*manager);

    UWindowManager back;
    ASSERT_TRUE(managerLoad(back, bytes));
    ASSERT_EQ(back.getGlobalLayouts().size(), 2u);
    EXPECT_TRUE(back.usesLayoutIDs());
    EXPECT_EQ(back.getGlobalLayouts()[1]->countStates(), 1);

    // Cut short inside the second layout: refused, the layouts held before stay.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 20);
    EXPECT_FALSE(managerLoad(back, cut));
    EXPECT_EQ(back.getGlobalLayouts().size(), 2u);

    // A layout claiming 1001 states.
    std::vector<uint8_t> many;
    // The sequence starts like a real one, so the loader gets as far as the state count before it
    // finds a reason to refuse.
    putInt32(many, UWindowManager::kVersion);
    many.push_back(0);
    many.push_back(0); // options
    putInt32(many, 0);
    putInt32(many, 1);
    putInt32(many, 5);
    putInt32(many, 0); // an empty name
    putInt32(many, 1001);
    // 8008 zero bytes follow the count, so the loader does not simply run into the end of the data
    // right after it.
    many.resize(many.size() + 1001 * 8, 0);
    EXPECT_FALSE(managerLoad(back, many));
    EXPECT_EQ(back.getGlobalLayouts().size(), 2u);

    // Another version is skipped and answers true.
    std::vector<uint8_t> other;
    // Nothing follows the version number, and the load still answers true, so it stops after the
    // version and leaves the layouts alone.
    putInt32(other, 2);
    EXPECT_TRUE(managerLoad(back, other));
    EXPECT_EQ(back.getGlobalLayouts().size(), 2u);
}

TEST_F(ManagerFixture, ALayoutWithMoreZOrderEntriesThanStatesIsRefused)
{
    UWindowLayout layout;
    layout.setName("Z");
    auto* stream = new FMemoryStream;
    {
        FSimpleArchive archive(stream, true);
        ASSERT_TRUE(layout.store(archive));
    }
    // Version, name, no states, then a z-order count of 1.
    std::vector<uint8_t> bytes(stream->getData(), stream->getData() + stream->getSize());
    stream->release();
    // The last 14 bytes are the z-order count, 4 bytes, and 10 bytes that follow it. They are cut
    // off, a count of 1 and one entry 0 are written instead, and the 10 bytes are put back, so the
    // count is the one thing that does not fit: there are no states for the entry to point to.
    std::vector<uint8_t> head(bytes.begin(), bytes.end() - 14);
    putInt32(head, 1);
    putInt32(head, 0);
    head.insert(head.end(), bytes.end() - 10, bytes.end());
    auto* input = new FMemoryStream;
    input->writeRaw(head.data(), int64_t(head.size()));
    input->rewind();
    UWindowLayout back;
    {
        FSimpleArchive archive(input, false);
        EXPECT_FALSE(back.load(archive));
    }
    input->release();
}

TEST_F(ManagerFixture, ADestroyedWorkspacesMenuLeavesTheManagersList)
{
    UMenu* menu = manager->createWorkspacesMenu();
    UMenu* kept = manager->createWorkspacesMenu();
    EXPECT_EQ(manager->countWorkspaceMenus(), 2);
    // The manager keeps no reference of its own: this release destroys the menu, and the menu then
    // has to leave the list, or the next refill would reach a dead object.
    menu->release();
    EXPECT_EQ(manager->countWorkspaceMenus(), 1);
    // The manager still refills the one left.
    makeWorkspaces(2);
    manager->enableCommands();
    // Four items at the top and two workspaces; with fewer than ten there is no "More...".
    EXPECT_EQ(kept->countItems(), 6);
    kept->release();
    EXPECT_EQ(manager->countWorkspaceMenus(), 0);
}

TEST_F(ManagerFixture, TheWindowMenuCarriesTheWorkspacesSubmenu)
{
    auto* bar = new UMenuBar;
    bar->createWindowsMenu();
    UMenu* windowMenu = bar->getWindowsMenu();
    bool found = false;
    // The submenu is looked up by title, so its place in the window menu may change without
    // breaking the test.
    for (int32_t i = 0; i < windowMenu->countItems(); ++i)
        if (UMenu* sub = windowMenu->getItem(i)->getSubMenu(); sub && std::string(sub->getTitle()) == "Workspaces")
            found = true;
    EXPECT_TRUE(found);
    EXPECT_EQ(manager->countWorkspaceMenus(), 1);
    // The bar owns the window menu and its submenu, so releasing it also takes the submenu off the
    // manager's list.
    bar->release();
    EXPECT_EQ(manager->countWorkspaceMenus(), 0);
}

// Does not use the fixture, because the test has to release the application itself and look at
// what is left afterwards.
TEST(WindowManagerShutdown, NoManagerIsLeftAfterTheApplicationGoes)
{
    AppTestEnvironment environment;
    auto* app = new UApplication(1, "ShutdownTest");
    // instance() creates the manager on demand, while existing() just reports it; the second check
    // therefore cannot bring it back to life.
    UWindowManager::instance();
    ASSERT_NE(UWindowManager::existing(), nullptr);
    app->release();
    EXPECT_EQ(UWindowManager::existing(), nullptr);
}

} // namespace
