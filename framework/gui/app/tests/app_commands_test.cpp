/*
 * Runs the command manager and the undo machinery against a started application, without a real
 * display. Each command test binds keys or creates macros through gCommandManager and then reads
 * the menu items, so it checks what has been copied into the menus and not the manager's own
 * tables. The undo test sets the backend's clock by hand to decide which steps join. The manager
 * is global, so the fixture empties it before and after each test.
 */
#include "app_test_support.h"

#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/commands/gmacrocommand.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"

namespace {

class AppCommands : public AppFixture
{
protected:
    void SetUp() override
    {
        startApp(1);
        // Bindings are looked up by category and name, so commands that start-up registered could
        // change what a test finds.
        gCommandManager->removeAllCommands();
    }
    void TearDown() override
    {
        // The macro switch belongs to the global manager; MacroMenusListTheMacrosWithTheirKeys
        // needs it off at its start.
        gCommandManager->setMacrosEnabled(false);
        gCommandManager->removeAllCommands();
        AppFixture::TearDown();
    }
    static UKeyCode key(const char* text)
    {
        UKeyCode k;
        k.parse(text, false);
        return k;
    }
};

UKeyCode keyOf(UMenuItem* item)
{
    UKeyCode k;
    item->getKey(k);
    return k;
}

TEST_F(AppCommands, MenuItemsShowTheCommandsLastBinding)
{
    GCommand* zoom = gCommandManager->findOrCreateCommand("View", "Zoom");
    auto* bar = new UMenuBar;
    auto* view = new UMenu("View");
    auto* sub = new UMenu("More");
    UMenuItem* item = view->addItem("Zoom", 0, zoom);
    UMenuItem* nested = sub->addItem("Zoom Again", 0, zoom);
    UMenuItem* other = view->addItem("Other", 3, nullptr);
    view->appendMenuItem(sub);
    bar->addMenu(view);
    gController->setMenuBar(bar);

    gCommandManager->addKeyCommand("View", "Zoom", key("Command+1"));
    // The second key is added, not exchanged for the first; the item shows F5 because it is the
    // later of the two.
    gCommandManager->addKeyCommand("View", "Zoom", key("F5"));
    other->setKey(key("F2"));
    gCommandManager->updateMenuShortcuts();
    EXPECT_EQ(keyOf(item), key("F5"));
    EXPECT_EQ(keyOf(nested), key("F5")) << "submenus too";
    EXPECT_EQ(keyOf(other), key("F2")) << "an item that runs no command";

    gCommandManager->removeKeyCommands("View", "Zoom");
    // With no binding left the update must clear the old shortcut; an empty key code packs to 0.
    gCommandManager->updateMenuShortcuts();
    EXPECT_EQ(keyOf(item).pack(), 0u);
}

TEST_F(AppCommands, MacroMenusListTheMacrosWithTheirKeys)
{
    EXPECT_EQ(gCommandManager->createMacroMenu(), nullptr) << "macros are disabled";
    gCommandManager->setMacrosEnabled(true);
    auto* menu = cmCast<UMenu>(gCommandManager->createMacroMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->getTitle(), "Macros");
    EXPECT_TRUE(menu->getFlags() & UMenuItem::kNoMnemonics);
    // The menu exists before its macros do, so these items arrive through the manager's updates.
    // The key is parsed from a small "t" and comes back as 'T'.
    GMacroCommand* macro = gCommandManager->createMacroWithKey("Twice", key("Option+t"));
    gCommandManager->createMacro("Plain", "Plain Title");
    ASSERT_EQ(menu->countItems(), 2);
    EXPECT_EQ(menu->getItem(0)->getTarget(), macro);
    EXPECT_EQ(menu->getItem(0)->getTag(), -1);
    EXPECT_EQ(keyOf(menu->getItem(0)).character, 'T');
    EXPECT_STREQ(menu->getItem(1)->getTitle(), "Plain Title");
    gCommandManager->removeCommand("Macro", "Twice");
    EXPECT_EQ(menu->countItems(), 1);
    // Taken off the manager's list before the release, since the manager changes this menu as
    // macros come and go.
    gCommandManager->removeMacroMenu(menu);
    menu->release();
}

TEST_F(AppCommands, UndoStepsAreTimedOnTheBackendsClock)
{
    struct Adder : GExecutor
    {
        explicit Adder(int32_t* n)
            : n(n)
        {
        }
        void execute() override { ++*n; }
        void undo() override { --*n; }
        // Agrees to every union, so the clock alone decides whether two steps stay apart.
        bool unite(GExecutor*) override { return true; }
        int32_t* n;
    };
    int32_t number = 0;
    auto* processor = new GActionProcessor;
    auto run = [&] {
        auto* executor = new Adder(&number);
        GActionProcessorBase::performExecutor(processor, executor, "Add");
        executor->release();
    };
    ui->setTime(10000);
    run();
    // 799 ms after the first step the second still joins it; at 11599, 800 ms after the second, a
    // new step begins.
    ui->setTime(10799);
    run();
    EXPECT_EQ(processor->getUndoStack().getCount(), 1);
    ui->setTime(11599);
    run();
    EXPECT_EQ(processor->getUndoStack().getCount(), 2);
    processor->release();
}

} // namespace
