/*
 * Saves and loads settings files in real folders on disk and checks the values read back, the
 * exact bytes and the names left in the folder. The fixture makes a fresh preferences folder and
 * contents folder for each test and registers both as well-known paths, which is how functions
 * that are given only a settings name end up there. Saves go to the preferences folder, and the
 * contents folder supplies a copy to read as long as no saved one exists. The replace question is
 * answered by a stub that shares its counter, answer and last text with the tests.
 */
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/xml/fsettings.h"
#include "framework/xml/tests/xmltestitem.h"

#include "platform/fs/tests/savemode_check.h"
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads in binary, so the CR line ends arrive unchanged. A file that cannot be opened gives
// "(missing)", which keeps it apart from an empty file, for which the result is "".
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "(missing)";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Sorted, because readdir promises no order and the tests compare whole lists. Names starting with
// a dot are left out, and a folder that cannot be opened gives an empty list.
std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Shared by askStub and the tests. SetUp resets the count and the answer but not lastQuestion,
// which means something only after a question was counted.
int questions = 0;
bool answer = false;
std::string lastQuestion;

// Joins the three texts with '|' so that one comparison checks the message and both button labels.
bool askStub(const char* message, const char* replace, const char* cancel)
{
    ++questions;
    lastQuestion = std::string(message) + "|" + replace + "|" + cancel;
    return answer;
}

class SettingsFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char base[] = "/tmp/settingsXXXXXX";
        ASSERT_NE(mkdtemp(base), nullptr);
        root = base;
        prefs = root + "/prefs";
        contents = root + "/contents";
        mkdir(prefs.c_str(), 0700);
        mkdir(contents.c_str(), 0700);
        // If gFileSystem is set already, the fixture owns none and the reset in TearDown does
        // nothing.
        if (!gFileSystem)
            fileSystem = std::make_unique<FNFileSystem>();
        FNPath p(prefs.c_str(), FPath::kFolder);
        FNPath c(contents.c_str(), FPath::kFolder);
        FNPath::setWellKnownPath(FNPath::kPreferencesFolder, &p);
        FNPath::setWellKnownPath(FNPath::kContentsFolder, &c);
        questions = 0;
        answer = false;
        setSettingsQuestion(nullptr);
    }
    void TearDown() override
    {
        FNPath::setWellKnownPath(FNPath::kPreferencesFolder, nullptr);
        FNPath::setWellKnownPath(FNPath::kContentsFolder, nullptr);
        setSettingsQuestion(nullptr);
        // rmdir refuses a folder that is not empty, so the files go first, then both folders, then
        // the root.
        for (const std::string& folder : { prefs, contents }) {
            for (const std::string& e : entries(folder))
                unlink((folder + "/" + e).c_str());
            rmdir(folder.c_str());
        }
        rmdir(root.c_str());
        fileSystem.reset();
    }

    std::string root, prefs, contents;
    std::unique_ptr<FNFileSystem> fileSystem;
};

} // namespace

TEST_F(SettingsFiles, FirstSaveCreatesTheFileAndNothingElse)
{
    XmlTestItem item(5);
    EXPECT_TRUE(saveSettingsXml("Defaults", "Defaults", &item, false));
    EXPECT_EQ(entries(prefs), std::vector<std::string> { "Defaults.xml" });
    // Byte for byte: lines end in a lone CR and members are indented by three spaces.
    EXPECT_EQ(fileText(prefs + "/Defaults.xml"), "<Defaults>\r   <int name=\"v\" value=\"5\"/>\r</Defaults>\r");
    XmlTestItem back;
    EXPECT_TRUE(loadSettingsXml("Defaults", "Defaults", &back));
    EXPECT_EQ(back.value, 5);
    EXPECT_TRUE(settingsFileExists("Defaults"));
}

TEST_F(SettingsFiles, SavingOverAnExistingFileLeavesNoBackup)
{
    XmlTestItem item(1);
    ASSERT_TRUE(saveSettingsXml("Key Commands", "KeyCommands", &item, false));
    // A leftover "_old" file from before the save has to be gone after it as well, as the list of
    // names below shows.
    writeFile(prefs + "/Key Commands_old.xml", "stale");
    item.value = 2;
    EXPECT_TRUE(saveSettingsXml("Key Commands", "KeyCommands", &item, false));
    EXPECT_EQ(entries(prefs), std::vector<std::string> { "Key Commands.xml" });
    XmlTestItem back;
    EXPECT_TRUE(loadSettingsXml("Key Commands", "KeyCommands", &back));
    EXPECT_EQ(back.value, 2);
}

TEST_F(SettingsFiles, ARefusedOrFailedSaveKeepsTheOldContent)
{
    XmlTestItem item(1);
    ASSERT_TRUE(saveSettingsXml("Usage Profile", "UsageProfile", &item, false));
    const std::string before = fileText(prefs + "/Usage Profile.xml");

    // A static flag, so it acts on every XmlTestItem and has to be cleared before anything else is
    // stored.
    XmlTestItem::refuseStore = true;
    EXPECT_FALSE(saveSettingsXml("Usage Profile", "UsageProfile", &item, false));
    XmlTestItem::refuseStore = false;
    EXPECT_EQ(fileText(prefs + "/Usage Profile.xml"), before);
    EXPECT_EQ(entries(prefs), std::vector<std::string> { "Usage Profile.xml" });

    // A write that fails half-way (a text the reader would refuse).
    FAttributes* list = new FAttributes;
    list->setIntAttribute("first", 1);
    std::string tooLong(3000, 'x');
    list->setString("text", tooLong.c_str(), true);
    EXPECT_FALSE(saveSettingsAttributes("Usage Profile", "UsageProfile", *list, false));
    list->decRef();
    EXPECT_EQ(fileText(prefs + "/Usage Profile.xml"), before);
    EXPECT_EQ(entries(prefs), std::vector<std::string> { "Usage Profile.xml" });
}

TEST_F(SettingsFiles, TheBundleCopyIsReadUntilTheFirstSave)
{
    writeFile(contents + "/archives.xml", "<ArchiveList>\r   <int name=\"v\" value=\"7\"/>\r</ArchiveList>\r");
    XmlTestItem item;
    EXPECT_TRUE(loadSettingsXml("archives", "ArchiveList", &item));
    EXPECT_EQ(item.value, 7);
    // Only the preferences folder counts here: the copy in the contents folder was just read, yet
    // the answer is no.
    EXPECT_FALSE(settingsFileExists("archives"));

    item.value = 8;
    EXPECT_TRUE(saveSettingsXml("archives", "ArchiveList", &item, false));
    XmlTestItem back;
    // Both folders hold the file now, with 7 and 8; the saved one wins.
    EXPECT_TRUE(loadSettingsXml("archives", "ArchiveList", &back));
    EXPECT_EQ(back.value, 8);
    // The 7 is still in the contents folder, so the save did not write there.
    EXPECT_EQ(fileText(contents + "/archives.xml").find("7") != std::string::npos, true);
}

TEST_F(SettingsFiles, TheQuestionIsAskedOnlyWhenAFileWouldBeReplaced)
{
    setSettingsQuestion(askStub);
    XmlTestItem item(1);
    // The question is allowed, but no file exists yet, so the stub is not called.
    EXPECT_TRUE(saveSettingsXml("favorites", "favorites", &item, true));
    EXPECT_EQ(questions, 0);

    item.value = 2;
    answer = false;
    // A declined question makes the save return false, and the file keeps 1.
    EXPECT_FALSE(saveSettingsXml("favorites", "favorites", &item, true));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(lastQuestion, "Do you want to replace favorites?|Replace|Cancel");
    XmlTestItem back;
    EXPECT_TRUE(loadSettingsXml("favorites", "favorites", &back));
    EXPECT_EQ(back.value, 1);

    answer = true;
    EXPECT_TRUE(saveSettingsXml("favorites", "favorites", &item, true));
    EXPECT_TRUE(loadSettingsXml("favorites", "favorites", &back));
    EXPECT_EQ(back.value, 2);

    // Nobody to ask: nothing is replaced.
    setSettingsQuestion(nullptr);
    // The value must differ from the 2 on disk: saving what the file already holds succeeds
    // without a question and would not reach the refusal.
    item.value = 3;
    EXPECT_FALSE(saveSettingsXml("favorites", "favorites", &item, true));
    EXPECT_TRUE(loadSettingsXml("favorites", "favorites", &back));
    EXPECT_EQ(back.value, 2);
}

TEST_F(SettingsFiles, ReadingFailures)
{
    XmlTestItem item(9);
    EXPECT_FALSE(loadSettingsXml("Missing", "Missing", &item));
    EXPECT_EQ(item.value, 9);

    // A well-formed file whose root element has another name than the one asked for.
    writeFile(prefs + "/Window Layouts.xml", "<Other>\r</Other>\r");
    EXPECT_FALSE(loadSettingsXml("Window Layouts", "Layouts", &item));
    writeFile(prefs + "/Window Layouts.xml", "");
    EXPECT_FALSE(loadSettingsXml("Window Layouts", "Layouts", &item));
    // The int is complete but the root is never closed. The load fails as a whole, and the item
    // keeps 9 instead of taking the 3.
    writeFile(prefs + "/Window Layouts.xml", "<Layouts>\r   <int name=\"v\" value=\"3\"/>\r");
    EXPECT_FALSE(loadSettingsXml("Window Layouts", "Layouts", &item));
    EXPECT_EQ(item.value, 9);

    FAttributes* list = new FAttributes;
    writeFile(prefs + "/Edit Modifiers.xml", "<EditModifiers>\r   <int name=\"a\" value=\"3\"/>\r</EditModifiers>\r");
    EXPECT_TRUE(loadSettingsAttributes("Edit Modifiers", "EditModifiers", *list));
    EXPECT_EQ(list->getInt64("a"), 3);
    list->decRef();

    EXPECT_TRUE(removeSettingsFile("Edit Modifiers"));
    EXPECT_FALSE(settingsFileExists("Edit Modifiers"));
    // The file went with the first call, so a second removal reports failure.
    EXPECT_FALSE(removeSettingsFile("Edit Modifiers"));
}

// A save of what the file already holds leaves the file as it is, without a
// question: a start that changed nothing writes no settings file.
TEST_F(SettingsFiles, SavingWhatTheFileHoldsLeavesItUntouched)
{
    XmlTestItem item(4);
    ASSERT_TRUE(saveSettingsXml("Defaults", "Defaults", &item, false));
    const std::string path = prefs + "/Defaults.xml";
    // An access and a modification time far in the past, so that a rewrite shows in st_mtime even
    // if it happens within the same second as the first save.
    const timespec long_ago[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    setSettingsQuestion(askStub);
    // The answer is still false here, so a question would also make this save fail.
    EXPECT_TRUE(saveSettingsXml("Defaults", "Defaults", &item, true));
    EXPECT_EQ(questions, 0);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // A new file moved into place would change the inode, and writing into the old one would
    // change the time. Both have to stay.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtime, before.st_mtime);

    item.value = 5;
    answer = true;
    EXPECT_TRUE(saveSettingsXml("Defaults", "Defaults", &item, true));
    EXPECT_EQ(questions, 1);
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the old one's place";
    EXPECT_EQ(fileText(path), "<Defaults>\r   <int name=\"v\" value=\"5\"/>\r</Defaults>\r");
    EXPECT_EQ(entries(prefs), std::vector<std::string> { "Defaults.xml" });
}

// A save killed on its way leaves its file beside the settings file; a start
// removes it, and leaves alone the file of a save that is still writing.
TEST_F(SettingsFiles, AStartRemovesWhatAKilledSaveLeftButNotASaveStillWriting)
{
    // Shaped like a save's temporary file: the settings file's name, a part that varies and the
    // suffix.
    const std::string killed = prefs + "/Defaults.xml.Ab12Cd.brisel-save";
    writeFile(killed, "<Defaults>\r   <int name=");
    FNPath* temp = nullptr;
    // Opens a save and leaves it unfinished: the stream and the path in temp stay in use until
    // endSettingsFile gets them back below.
    FStream* writing = beginSettingsFile("Key Commands", false, temp);
    ASSERT_NE(writing, nullptr);
    const std::string writingPath = temp->getNativePath().text();
    // The suffix has 12 characters, so finding it at size - 12 means that the name ends with it.
    EXPECT_EQ(writingPath.find(".brisel-save"), writingPath.size() - 12) << writingPath;
    // Both files are made an hour old, so age alone cannot tell the dead save from the one still
    // open.
    const timespec stale[2] = { { time(nullptr) - 3600, 0 }, { time(nullptr) - 3600, 0 } };
    for (const std::string& path : { killed, writingPath })
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), stale, 0), 0) << path;

    // Counts the files removed: the killed one goes, the open one stays.
    EXPECT_EQ(removeStaleSettingsTemporaries(), 1);
    EXPECT_EQ(access(killed.c_str(), F_OK), -1);
    EXPECT_EQ(access(writingPath.c_str(), F_OK), 0);

    const std::string text = "<KeyCommands>\r   <int name=\"v\" value=\"6\"/>\r</KeyCommands>\r";
    EXPECT_EQ(writing->writeRaw(text.data(), int64_t(text.size())), int64_t(text.size()));
    // Finishes the save: the temporary name disappears and the text stands under the settings
    // name.
    EXPECT_TRUE(endSettingsFile(true, "Key Commands", writing, temp));
    EXPECT_EQ(entries(prefs), std::vector<std::string> { "Key Commands.xml" });
    XmlTestItem back;
    EXPECT_TRUE(loadSettingsXml("Key Commands", "KeyCommands", &back));
    EXPECT_EQ(back.value, 6);
}

// A settings file is one of the user's files: the mode a new file gets, and
// the one it had when saved over.
TEST_F(SettingsFiles, ASavedFileHasTheModeOfANewFileOrKeepsItsOwn)
{
    XmlTestItem item(0);
    savemode::expectSaveModes(prefs + "/Defaults.xml", [&](int round) {
        // Each round needs a new value, since a save that changes nothing leaves the file alone
        // and would tell nothing about the mode.
        item.value = round;
        return saveSettingsXml("Defaults", "Defaults", &item, false);
    });
}
