/*
 * Checks the rules by which keys are tied to commands, and what menus, stored lists and plug-ins
 * then see of them. The CommandBindings tests work mainly on the fixture's manager: they register
 * commands, bind keys, and read the outcome back through lookups and counts, or through the menu
 * items and log the fixture keeps. Where a key or a stored list comes before its command, the
 * order is the point of the test. The name comparison at the end needs no manager, but it switches
 * a process-wide flag and has to put it back.
 */
#include "commands_test_support.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/ftypesstring.h"
#include "framework/xml/fattributes.h"

#include <string>
#include <tuple>

namespace {

// Adds nothing to the base fixture; deriving from it only gives these tests a suite name of their
// own.
class CommandBindings : public CommandsTest
{
};

TEST_F(CommandBindings, TheFirstCommandToClaimAKeyKeepsIt)
{
    manager->findOrCreateCommand("File", "Save");
    manager->findOrCreateCommand("Tools", "Sort");
    EXPECT_TRUE(manager->addKeyCommand("File", "Save", key("Command+S")));
    // The refusal must leave the first binding as it was, so the lookup below still yields Save
    // and the count stays at 1.
    EXPECT_FALSE(manager->addKeyCommand("Tools", "Sort", key("Command+s"))) << "letter case does not matter";
    GKeyCommand* bound = manager->findKeyCommand(key("Command+S"));
    ASSERT_NE(bound, nullptr);
    EXPECT_STREQ(bound->getCommandName(), "Save");
    EXPECT_EQ(manager->countKeyCommands(), 1);

    // Caps Lock gives an upper-case character; it is the same key.
    EXPECT_EQ(manager->findKeyCommand(UKeyCode('S', 0, UKeyCode::kCommand)), bound);
    // The same letter can arrive with no character and only a virtual key. 'S' is 83, so this is
    // virtual key 163, and it has to reach the same binding.
    EXPECT_EQ(manager->findKeyCommand(UKeyCode(0, 'S' + 80, UKeyCode::kCommand)), bound);
    // True here does not mean that a binding was made: an empty key is accepted and ignored, which
    // the unchanged count confirms.
    EXPECT_TRUE(manager->addKeyCommand("Tools", "Sort", UKeyCode())) << "no key: nothing to bind";
    EXPECT_EQ(manager->countKeyCommands(), 1);
}

TEST_F(CommandBindings, AModifierAloneNeverRunsACommand)
{
    CommandsTestResponder app("app", log);
    // The application would take the command if it were asked, so an empty log proves that the key
    // itself stopped the dispatch.
    app.interpretAnswer = 1;
    services.application = &app;
    manager->findOrCreateCommand("Tools", "Shift");
    for (uint8_t vk : { 54, 55, 56 }) {
        // Pairs each virtual key with its own modifier flag: 54 with Shift, 55 with Command, 56
        // with Option.
        UKeyCode alone(0, vk, vk == 54 ? UKeyCode::kShift : vk == 55 ? UKeyCode::kCommand : UKeyCode::kOption);
        // The result is ignored on purpose: whether or not the binding is accepted, handleKey must
        // turn the key down.
        manager->addKeyCommand("Tools", "Shift", alone);
        EXPECT_FALSE(manager->handleKey(alone)) << int(vk);
    }
    EXPECT_TRUE(log.empty());
    // The same command with an ordinary key does run, so the silence above came from the keys and
    // not from the setup.
    ASSERT_TRUE(manager->addKeyCommand("Tools", "Shift", key("F5")));
    EXPECT_TRUE(manager->handleKey(key("F5")));
    EXPECT_EQ(log, std::vector<std::string>({ "app interprets Tools/Shift" }));
}

// Tells apart the cases behind handleKey's answer: a binding whose command is missing and a
// command that is not executable both consume the key, while a command nobody takes and a key with
// no binding let it go on.
TEST_F(CommandBindings, KeysOfMissingOrRefusingCommandsAreConsumed)
{
    manager->addKeyCommand("Gone", "Away", key("F6"));
    EXPECT_TRUE(manager->handleKey(key("F6"))) << "a binding without its command";
    GCommand* quiet = manager->addCommandKey("Tools", "Quiet", key("F7"));
    ASSERT_NE(quiet, nullptr);
    EXPECT_FALSE(manager->handleKey(key("F7"))) << "nobody took it: the key goes on";
    quiet->setExecutable(false);
    EXPECT_FALSE(quiet->isExecutable());
    EXPECT_TRUE(manager->handleKey(key("F7"))) << "not executable answers -1, still consumed";
    EXPECT_FALSE(manager->handleKey(key("F8")));
}

// Loads two bindings before their commands exist, then lets another command take one of the keys
// first. A waiting binding is tried only when its command is registered, and by then the usual
// rule holds that the first claim wins.
TEST_F(CommandBindings, AStoredBindingAppliesAtRegistrationUnlessItsKeyWasTaken)
{
    FAttributes* list = new FAttributes;
    auto* category = new FAttributes;
    category->setString("Name", "Late", true);
    for (const char* name : { "One", "Two" }) {
        auto* command = new FAttributes;
        command->setString("Name", name, true);
        // The second letter picks the key: "One" has 'n' there and gets Command+1, "Two" has 'w'
        // and gets Command+2.
        command->setString("Key", name[1] == 'n' ? "Command+1" : "Command+2", true);
        category->appendSubAttributes("Commands", command);
    }
    list->appendSubAttributes("Categories", category);
    manager->loadAttributes(*list);
    // Only the root is released; the category and command nodes were handed to their parents and
    // the test keeps no claim on them.
    list->decRef();
    EXPECT_EQ(manager->countKeyCommands(), 0);
    EXPECT_EQ(manager->countPendingKeyCommands(), 2);

    // Taker claims Command+2 before Late/Two is registered, so Two comes too late for its stored
    // key, while One still finds Command+1 free.
    manager->findOrCreateCommand("Early", "Taker");
    manager->addKeyCommand("Early", "Taker", key("Command+2"));
    manager->findOrCreateCommand("Late", "One");
    manager->findOrCreateCommand("Late", "Two");
    EXPECT_STREQ(manager->findKeyCommand(key("Command+1"))->getCommandName(), "One");
    EXPECT_STREQ(manager->findKeyCommand(key("Command+2"))->getCommandName(), "Taker");
    EXPECT_EQ(manager->countPendingKeyCommands(), 2) << "the waiting bindings stay in the list";
}

TEST_F(CommandBindings, BuiltInCommandsCannotBeDisabled)
{
    // The last field is the expected user flag. Edit and File each appear with both values, so the
    // category alone does not decide it.
    struct Case
    {
        const char* category;
        const char* name;
        bool user;
    } cases[] = { { "Edit", "Undo", false }, { "File", "Key Commands", false }, { "File", "Export", true },
                  { "Edit", "Select All", true } };
    for (const Case& c : cases) {
        GCommand* command = manager->findOrCreateCommand(c.category, c.name);
        EXPECT_EQ(command->isUserCommand(), c.user) << c.name;
        command->setExecutable(false);
        // Switching off only works on a user command: Undo (user false) must still be executable
        // here, Export (user true) must not.
        EXPECT_EQ(command->isExecutable(), !c.user) << c.name;
        command->setExecutable(true);
        EXPECT_TRUE(command->isExecutable());
    }
    GCommand* plain = manager->findOrCreateCommand("Tools", "Plain");
    // Takes the flag from a command that is not built-in by name, which shows that setExecutable
    // goes by the flag and not by the name.
    plain->clearFlags(GCommand::kUserCommand);
    plain->setExecutable(false);
    EXPECT_TRUE(plain->isExecutable()) << "without the user flag";
}

TEST_F(CommandBindings, MenuItemsShowTheBindingAddedLast)
{
    GCommand* command = manager->findOrCreateCommand("View", "Zoom");
    GCommand* other = manager->findOrCreateCommand("View", "Fit");
    manager->addKeyCommand("View", "Zoom", key("Command+1"));
    manager->addKeyCommand("View", "Zoom", key("F5"));
    manager->addKeyCommand("View", "Fit", key("Command+f"));
    // The third item has no command and carries a key of its own, which the update must leave
    // untouched.
    services.items = { { command, UKeyCode() }, { other, UKeyCode() }, { nullptr, key("F1") } };
    manager->updateMenuShortcuts();
    EXPECT_EQ(services.items[0].key, key("F5"));
    EXPECT_EQ(services.items[1].key.character, 'F') << "shown upper-case";
    EXPECT_EQ(services.items[2].key, key("F1")) << "not a command's item";

    FString text;
    EXPECT_TRUE(manager->getKeyText("View", "Zoom", text));
    // The text lists both keys in the order they were added, while the menu item has room for one
    // and shows the last.
    EXPECT_STREQ(text.text(), "(Command+1, F5)");
    EXPECT_FALSE(manager->getKeyText("View", "None", text));

    manager->setMenuShortcut(other, key("Command+g"));
    EXPECT_EQ(services.items[1].key.character, 'G');
    EXPECT_EQ(services.items[0].key, key("F5"));

    // Renaming has to carry the bindings along: both keys are found under Magnify and none under
    // Zoom. The command was created without a title of its own, and its title follows the new name
    // too.
    manager->renameCommand("View", "Zoom", "Magnify");
    EXPECT_STREQ(command->getTitle(), "Magnify");
    CmLinkedList found;
    EXPECT_TRUE(manager->getKeyCommands("View", "Magnify", found));
    EXPECT_EQ(found.getCount(), 2);
    EXPECT_EQ(static_cast<GKeyCommand*>(found.at(1))->getKey().virtualKey, key("F5").virtualKey);
    EXPECT_FALSE(manager->getKeyCommands("View", "Zoom", found));
}

TEST_F(CommandBindings, ResetGivesEveryCommandItsDefaultKeys)
{
    // Copy and Duplicate both want Command+C, and Duplicate has a second key given by virtual key
    // only. The count passed to addKeyCommands must match the number of rows.
    const GCommandManager::KeyCommandEntry table[] = {
        { "Edit", "Copy", 'c', 0, UKeyCode::kCommand },
        { "Tools", "Duplicate", 'c', 0, UKeyCode::kCommand },
        { "Tools", "Duplicate", 0, 44, 0 },
    };
    manager->addKeyCommands(table, 3);
    // Duplicate keeps both default keys although Copy already holds Command+C: a command's
    // defaults are recorded even when the binding is refused.
    EXPECT_EQ(manager->findCommand("Tools", "Duplicate")->getKeyCount(), 2);
    manager->removeAllKeyCommands();
    // Gives Command+C to the other command, so the reset must really rebuild the bindings and not
    // just fill in those that are absent.
    manager->addKeyCommand("Tools", "Duplicate", key("Command+C"));
    manager->resetKeyCommands();
    EXPECT_STREQ(manager->findKeyCommand(key("Command+C"))->getCommandName(), "Copy");
    EXPECT_STREQ(manager->findKeyCommand(key("F5"))->getCommandName(), "Duplicate");
    // Three defaults make two bindings, because Command+C can belong to only one command.
    EXPECT_EQ(manager->countKeyCommands(), 2);
}

TEST_F(CommandBindings, ALockedRegistryRefusesEveryRegistration)
{
    // Adds the lock to the flags already set instead of replacing them.
    manager->setFlags(manager->getFlags() | GCommandManager::kLocked);
    EXPECT_FALSE(manager->addCategory("X"));
    EXPECT_EQ(manager->findOrCreateCommand("X", "Y"), nullptr);
    EXPECT_FALSE(manager->addKeyCommand("X", "Y", key("F2")));
    EXPECT_EQ(manager->addCommandKey("X", "Y", key("F2")), nullptr);
    // A refused call must not leave a half-made category behind.
    EXPECT_EQ(manager->countCategories(), 0);
}

TEST_F(CommandBindings, TheActionManagerFaceAnswersByIndex)
{
    manager->findOrCreateCommand("File", "Save");
    manager->findOrCreateCommand("Tools", "Sort", "Sort Items");
    void* face = nullptr;
    ASSERT_EQ(manager->queryInterface(IActionManager::iid, &face), kResultOk);
    auto* actions = static_cast<IActionManager*>(face);
    // The interface's count does not govern the manager's life: release answers 1 however often it
    // is called, and the manager must stay usable for the calls that follow.
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(actions->release(), 1);
    EXPECT_EQ(actions->addRef(), 1);
    EXPECT_EQ(actions->getCategoryCount(), 2);
    const char* text = nullptr;
    EXPECT_EQ(actions->getCategoryName(-1, &text), 2);
    EXPECT_EQ(actions->getCategoryName(1, nullptr), 2);
    ASSERT_EQ(actions->getCategoryName(1, &text), 0);
    EXPECT_STREQ(text, "Tools");
    // Positions start at 0, so Tools, the second category, is 1, and its single command Sort is 0.
    EXPECT_EQ(actions->getCategoryIndex("Tools"), 1);
    EXPECT_EQ(actions->getCategoryIndex("None"), -1);
    EXPECT_EQ(actions->getCommandCount(1), 1);
    EXPECT_EQ(actions->getCommandCount(7), -1);
    ASSERT_EQ(actions->getCommandTitle(1, 0, &text), 0);
    EXPECT_STREQ(text, "Sort Items");
    EXPECT_EQ(actions->getCommandIndex(1, "Sort"), 0);
    EXPECT_EQ(actions->getCommandIndex(1, "None"), -1);
    EXPECT_EQ(actions->getCommandIndex(9, "Sort"), 2);

    EXPECT_EQ(actions->registerCommand("Plug", "Make"), 0) << "made when missing";
    GCommand* made = manager->findCommand("Plug", "Make");
    ASSERT_NE(made, nullptr);
    // A command registered through this interface loses the user flag, unlike one made by
    // findOrCreateCommand, so setExecutable(false) has no effect on it.
    EXPECT_FALSE(made->getFlags() & GCommand::kUserCommand);
    EXPECT_STREQ(made->getTitle(), "Make");

    const char* category = nullptr;
    EXPECT_EQ(actions->getLastCommand(&category, &text), 1) << "nothing ran yet";
    // The null check comes before the check for empty texts: nothing has run here either, yet the
    // answer is 2 and not 1.
    EXPECT_EQ(actions->getLastCommand(nullptr, &text), 2);
}

TEST_F(CommandBindings, ACloneOwnsItsKeys)
{
    GCommand source("Tools", "Sort", key("F3"));
    // The clone comes with a reference for the caller, given back by decRef below; the source
    // lives on the stack and needs none.
    GCommand* copy = source.clone();
    copy->addKey(key("F4"));
    // The key added to the copy must not show up here; a shared key list would give 2 for both.
    EXPECT_EQ(source.getKeyCount(), 1);
    EXPECT_EQ(copy->getKeyCount(), 2);
    EXPECT_STREQ(copy->getTitle(), "Sort");
    copy->decRef();
    // An empty key given to the constructor is not stored, so the command starts with no keys and
    // not with one blank key.
    GCommand zero("Tools", "Zero", UKeyCode());
    EXPECT_EQ(zero.getKeyCount(), 0);
}

} // namespace

// Names compare as the framework's texts do: null as empty, letter case as
// the process-wide flag says.
TEST(CommandNames, CompareAsTheFrameworksTexts)
{
    // Two names, then whether they are equal with letter case counted and without.
    const std::tuple<const char*, const char*, bool, bool> cases[] = {
        { nullptr, nullptr, true, true }, { nullptr, "", true, true },   { "", nullptr, true, true },
        { "File", "File", true, true },   { "File", "file", false, true }, { "File", "Files", false, false },
        { "Files", "File", false, false }, { "a", "", false, false },     { nullptr, "a", false, false },
    };
    // The flag belongs to the whole process, so its value is kept and restored below. The checks
    // use EXPECT, which lets the loop run on to the restore after a failure.
    const bool was = FTypes::getCaseSensitiveCompare();
    for (const auto& [a, b, exact, anyCase] : cases) {
        // A null pointer cannot be made into a std::string, so it is spelled out; this also tells
        // it from an empty name in the failure text.
        const std::string shown = std::string(a ? a : "null") + " / " + (b ? b : "null");
        FTypes::setCaseSensitiveCompare(true);
        EXPECT_EQ(commandNamesEqual(a, b), exact) << shown;
        FTypes::setCaseSensitiveCompare(false);
        EXPECT_EQ(commandNamesEqual(a, b), anyCase) << shown;
    }
    FTypes::setCaseSensitiveCompare(was);
}
