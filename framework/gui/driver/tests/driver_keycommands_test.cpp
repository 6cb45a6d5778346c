/*
 * Plays scripts against the two key-command editors and compares what the application logs with
 * exact lines. The fixture's run hands a script to runApp together with the first words of the
 * lines to keep, so an expectation lists just those kinds of line. Each test selects a command,
 * types or searches, then closes the editor and checks what was stored.
 */
#include "driver_test_support.h"

#include <filesystem>

namespace {

// Scripts over the key-command editors, with the preferences folder in the
// test's own folder.
class DriverKeyCommands : public DriverConfigRun
{
protected:
    std::vector<std::string> run(const std::string& script)
    {
        return runApp(script, { "keyeditor", "selected", "assigned", "asked", "keys", "keyfile", "toggle",
                                "notice", "found" });
    }
};

TEST_F(DriverKeyCommands, BuiltInEditorAsksBeforeItMovesAKeyAndOkSaves)
{
    // Answer 1 declines the question and answer 0 accepts it. After the first press Paste still
    // has Command+V alone; after the second it has both keys.
    auto lines = run("keyeditor builtin\n"
                     "keyselect Edit Paste\n"
                     "keytype Command+C\n"
                     "answer 1\n"
                     "press 1003\n"
                     "keyselected\n"
                     "answer 0\n"
                     "press 1003\n"
                     "keyselected\n"
                     "press 1\n");
    // Kept lines do not follow script order: both questions come after the selected lines,
    // although the presses raised them earlier. Edit/Copy is missing from the keys line because
    // its one key moved to Paste.
    std::vector<std::string> expected {
        "keyeditor builtin",
        "selected Edit/Paste Command+V",
        "assigned Edit - Copy",
        "selected Edit/Paste Command+V",
        "selected Edit/Paste Command+V;Command+C",
        "asked \"Command+C\" is already used as key command by \"Edit->Copy\". | Do you want to reassign this "
        "existing key command?",
        "asked \"Command+C\" is already used as key command by \"Edit->Copy\". | Do you want to reassign this "
        "existing key command?",
        "keys Edit/Paste=Command+V Edit/Paste=Command+C Edit/Undo=Command+Z File/Save=Command+S",
        "keyfile yes",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(DriverKeyCommands, BuiltInSearchSelectsTheChosenCommand)
{
    // The search ignores case, and searchselect counts from zero, so 1 takes the second match,
    // Zoom Out.
    auto lines = run("keyeditor builtin\n"
                     "press 10002\n"
                     "searchtext ZOOM\n"
                     "searchselect 1\n"
                     "press 1\n"
                     "keyselected\n"
                     "press 1\n");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "found 2: View/Zoom In,View/Zoom Out");
    // The trailing space belongs to the format: the key list after it is empty.
    EXPECT_EQ(lines[2], "selected View/Zoom Out ");
}

TEST_F(DriverKeyCommands, TemplateEditorStoresASetThatTheToggleLoads)
{
    // Underscores in script names stand for spaces. The text oom matches inside a word, and the
    // selection goes to Zoom Out and then round to Zoom In again.
    auto lines = run("keyeditor template\n"
                     "keyselect View Zoom_In\n"
                     "keytype Shift+F5\n"
                     "keyvalue assignKeyCommand 1\n"
                     "keysetname Mine\n"
                     "keyvalue storeAlternateSet 1\n"
                     "keyvalue searchText oom\n"
                     "keyvalue search 1\n"
                     "keyvalue ok 1\n"
                     "keytoggle\n");
    std::vector<std::string> expected {
        "keyeditor template",
        "selected View/Zoom In ",
        "assigned ",
        "selected View/Zoom In Shift+F5",
        "selected View/Zoom In Shift+F5",
        "selected View/Zoom Out ",
        "selected View/Zoom In Shift+F5",
        "selected none",
        "keys Edit/Copy=Command+C Edit/Paste=Command+V Edit/Undo=Command+Z File/Save=Command+S "
        "View/Zoom In=Shift+F5",
        "keyfile yes",
        "notice 'Mine' Key Commands Loaded",
        "toggle answers 1",
    };
    EXPECT_EQ(lines, expected);
}

} // namespace
