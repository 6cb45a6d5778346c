/*
 * These tests check how the native file system answers about volumes, disks, sizes, access and
 * aliases, and how it hands items to desktop programs or starts applications. Answers are compared
 * with an independent source where there is one, such as df or the platform layer. Programs are
 * replaced by small shell scripts written into the test folder, which leave a record there. As
 * those scripts run in processes of their own, the tests poll for the record before comparing.
 * Settings made outside a fixture, namely the opener and the window layer, are replaced again in
 * TearDown.
 */
#include "files_test_support.h"

#include "framework/files/fnapplication.h"
#include "framework/files/fnativefilesystem.h"
#include "platform/fs/volumes.h"
#include "platform/launch/launch.h"
#include "platform/sys/tests/childwait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

using Volumes = FilesTestFolder;

// The output of a program run to its end.
std::string runProgram(std::vector<std::string> argv)
{
    childwait::Launch launch;
    launch.argv = std::move(argv);
    launch.err = "";
    return childwait::output(launch);
}

TEST_F(Volumes, FreeSpaceOfAFolderAgreesWithDf)
{
    // Sizes are asked for in single bytes, free space before total, which is the order they are
    // read in below.
    std::string out = runProgram({ "df", "-B1", "--output=avail,size", root });
    std::istringstream lines(out);
    std::string header;
    // If df prints nothing, the reads fail and leave -1, which leads to the skip.
    int64_t dfAvail = -1, dfSize = -1;
    std::getline(lines, header);
    lines >> dfAvail >> dfSize;
    if (dfAvail < 0)
        GTEST_SKIP() << "df gave no figures: " << out;
    FNPath folder(root.c_str(), FPath::kFolder);
    int64_t freeBytes = 0, total = 0;
    ASSERT_TRUE(gFileSystem->getVolumeSpace(&folder, freeBytes, &total));
    // The size of the volume does not move while the test runs, so it has to match exactly.
    EXPECT_EQ(total, dfSize);
    // Other programs write meanwhile: the free space may move a little.
    EXPECT_NEAR(double(freeBytes), double(dfAvail), 256.0 * 1024 * 1024);

    // A missing item is measured on the folder above it.
    FNPath missing = path("no/such/file");
    int64_t again = 0;
    // The total is optional: a null pointer leaves it out.
    EXPECT_TRUE(gFileSystem->getVolumeSpace(&missing, again, nullptr));
    EXPECT_GT(again, 0);
}

TEST_F(Volumes, FailedSpaceQueryAnswersFalseWithNoFreeSpace)
{
    FNPath nothing(FPath::kFile); // names no item and has no folder above it
    // Filled with other values first, so that the zeros below must come from the call.
    int64_t freeBytes = 12345, total = 99;
    EXPECT_FALSE(gFileSystem->getVolumeSpace(&nothing, freeBytes, &total));
    EXPECT_EQ(freeBytes, 0);
    EXPECT_EQ(total, 0);
    // A plain FPath is turned away before the results are touched, unlike a native path whose
    // query fails.
    FPath generic("/tmp/x", FPath::kFile);
    freeBytes = 777;
    EXPECT_FALSE(gFileSystem->getVolumeSpace(&generic, freeBytes, nullptr));
    EXPECT_EQ(freeBytes, 777); // another class: untouched
}

TEST_F(Volumes, KindNames)
{
    // A null name marks a kind without one: for 16, 64 and 0 the answer is a null pointer, not an
    // empty text.
    const std::pair<int32_t, const char*> names[] = {
        { 2, "Harddisk" }, { 4, "Removable Drive" }, { 8, "Compact Disc" }, { 32, "Network Drive" },
        { 16, nullptr },   { 64, nullptr },          { 0, nullptr },
    };
    for (auto& [kind, name] : names) {
        const char* got = gFileSystem->getVolumeKindName(kind);
        if (name)
            EXPECT_STREQ(got, name) << kind;
        else
            EXPECT_EQ(got, nullptr) << kind;
    }
}

TEST_F(Volumes, MissingItemsBelongToTheVolumeOfTheirFolder)
{
    FNPath folder(root.c_str(), FPath::kFolder);
    // Two levels are missing here, so the search has to climb past "missing" to reach the test
    // folder.
    FNPath missing = path("missing/deeper.txt");
    EXPECT_EQ(gFileSystem->getVolumeKind(&missing), gFileSystem->getVolumeKind(&folder));
    FNPath* a = gFileSystem->getVolumeRoot(&missing);
    FNPath* b = gFileSystem->getVolumeRoot(&folder);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Each call gives a root of its own, to be released separately, so the paths are compared and
    // not the pointers.
    EXPECT_TRUE(*a == *b);
    EXPECT_TRUE(a->isFolder());
    a->release();
    b->release();

    writeFile("present.txt", "x");
    // getVolumeName may change the path it is given, so this one is not used for anything else.
    FNPath gone = path("gone.txt");
    FTypes::String name;
    EXPECT_TRUE(gFileSystem->getVolumeName(&gone, name));
    EXPECT_FALSE(name.isEmpty());
    // The caller's path now names the folder that was asked about.
    EXPECT_EQ(std::string(gone.getNativePath().text()), root);
}

TEST_F(Volumes, WholeDiskNames)
{
    // The part after the disk number is dropped, so "disk12s3" gives "disk12"; the "s" within the
    // word "disk" does not count. A full "/dev/" path and names without such a part come back as
    // they are.
    const std::pair<const char*, const char*> cases[] = {
        { "/dev/disk2s1", "/dev/disk2s1" }, { "disk3", "disk3" }, { "disk1s2", "disk1" },
        { "disk12s3", "disk12" },           { "", "" },           { "nodigits", "nodigits" },
    };
    for (auto& [id, whole] : cases) {
        FTypes::String out;
        EXPECT_TRUE(FNFileSystem::wholeDiskName(id, out));
        EXPECT_STREQ(out.text(), whole) << id;
    }
    FNPath folder(root.c_str(), FPath::kFolder);
    FTypes::String id, disk;
    // Some file systems, such as those held in memory, have no block device behind them, and then
    // there is no disk to compare.
    if (!FNFileSystem::getDiskId(&folder, id))
        GTEST_SKIP() << "the test folder lies on no block device";
    ASSERT_TRUE(FNFileSystem::getDiskName(&folder, disk));
    std::string expected;
    // wholeDiskOf answers false when there is no partition to strip; the id is then the expected
    // name itself.
    if (!platform::fs::wholeDiskOf(id.text(), expected))
        expected = id.text(); // a whole disk already
    EXPECT_STREQ(disk.text(), expected.c_str());
}

TEST_F(Volumes, FormattedSizes)
{
    writeFile("small.bin", std::string(500, 'x'));
    writeFile("empty.bin", "");
    FILE* f = fopen(at("five.bin").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Setting the length gives 5 * 1024 * 1024 bytes without writing them.
    ASSERT_EQ(ftruncate(fileno(f), 5242880), 0);
    fclose(f);
    struct Case
    {
        const char* file;
        // The largest unit allowed: 1 for bytes, 2 for KB, 4 for MB. 5242880 bytes are 5120 KB
        // when 2 is the limit and 5 MB when it is 4. It is a ceiling and not a demand: 500 bytes
        // stay bytes even with 4.
        int32_t largest;
        const char* text;
    };
    const Case cases[] = {
        { "five.bin", 2, "5120.000 KB" }, { "five.bin", 4, "5.000 MB" }, { "five.bin", 1, "5242880 Bytes" },
        { "small.bin", 4, "500 Bytes" },
    };
    for (const Case& c : cases) {
        FNPath p = path(c.file);
        FTypes::String text;
        EXPECT_TRUE(gFileSystem->formatSize(&p, text, c.largest));
        EXPECT_STREQ(text.text(), c.text) << c.file << " " << c.largest;
    }
    FNPath empty = path("empty.bin"), missing = path("missing.bin");
    FTypes::String text;
    // An empty file is answered like a missing one: there is no size to show.
    EXPECT_FALSE(gFileSystem->formatSize(&empty, text, 4));
    EXPECT_FALSE(gFileSystem->formatSize(&missing, text, 4));
}

TEST_F(Volumes, WritableAndHiddenItems)
{
    writeFile("mine.txt", "x");
    writeFile(".dotted", "x");
    FNPath mine = path("mine.txt"), dotted = path(".dotted"), missing = path("missing");
    EXPECT_TRUE(gFileSystem->isWritable(&mine));
    // Taking the write permission away is the one change between the two checks.
    chmod(at("mine.txt").c_str(), 0444);
    EXPECT_FALSE(gFileSystem->isWritable(&mine));
    EXPECT_FALSE(gFileSystem->isWritable(&missing));
    EXPECT_FALSE(gFileSystem->isHidden(&mine));
    EXPECT_TRUE(gFileSystem->isHidden(&dotted));
    // What cannot be found counts as hidden, and so does a null path.
    EXPECT_TRUE(gFileSystem->isHidden(&missing));
    EXPECT_TRUE(gFileSystem->isHidden(nullptr));
    // The flag belongs to the path object; the file on disk is unchanged and its name has no dot.
    mine.setFlags(FPath::kInvisible);
    EXPECT_TRUE(gFileSystem->isHidden(&mine));
}

// The desktop services run a recording opener instead of xdg-open.
class DesktopServices : public FilesTestFolder
{
protected:
    void SetUp() override
    {
        // The base comes first, as the paths below lie in the folder it sets up.
        FilesTestFolder::SetUp();
        record = at("opened");
        std::string script = at("opener");
        std::ofstream s(script);
        // The script writes its arguments one to a line under a temporary name and then renames
        // the file. The record therefore appears complete, and a poll cannot read half of it.
        s << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record << ".tmp'\nmv '" << record << ".tmp' '" << record
          << "'\n";
        // Closed before it is run: the text must be on disk, and Linux refuses to execute a file
        // still open for writing.
        s.close();
        chmod(script.c_str(), 0755);
        platform::launch::setOpener(script);
    }
    void TearDown() override
    {
        // The opener is set in the launch layer, not in this object, so without this call later
        // tests would still be pointed at the script.
        platform::launch::setOpener("");
        FilesTestFolder::TearDown();
    }
    std::string recorded()
    {
        // Waits about five seconds at most, 500 rounds of 10 ms. On a timeout the text returned
        // matches no expected path, so the comparison fails and says why.
        for (int i = 0; i < 500; ++i) {
            if (exists("opened"))
                return readFile("opened");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "(nothing opened)";
    }
    std::string record;
};

TEST_F(DesktopServices, RevealOpensTheFolderOfAnExistingItemOnly)
{
    writeFile("doc.txt", "x");
    FNPath doc = path("doc.txt");
    ASSERT_TRUE(FNFileSystem::revealInFinder(&doc));
    // The folder is opened, not the document; the line end comes from the script's printf.
    EXPECT_EQ(recorded(), root + "\n");
    FNPath missing = path("missing.txt");
    EXPECT_FALSE(FNFileSystem::revealInFinder(&missing));
    EXPECT_FALSE(FNFileSystem::revealInFinder(nullptr));
    // The path claims to be a folder while the disk holds a file, and that mismatch is refused.
    FNPath notAFolder = path("doc.txt", FPath::kFolder);
    EXPECT_FALSE(FNFileSystem::revealInFinder(&notAFolder));
}

TEST_F(DesktopServices, OpenWithTheDefaultProgramOrAGivenOne)
{
    writeFile("doc.txt", "x");
    FNPath doc = path("doc.txt");
    ASSERT_TRUE(FNFileSystem::openWith(nullptr, &doc));
    EXPECT_EQ(recorded(), at("doc.txt") + "\n");
    // Without this, recorded() would find the first record at once and the second call would go
    // unchecked.
    unlink(record.c_str());
    ASSERT_TRUE(FNFileSystem::openWith(at("opener").c_str(), &doc));
    EXPECT_EQ(recorded(), at("doc.txt") + "\n");
    FNPath missing = path("missing.txt");
    EXPECT_FALSE(FNFileSystem::openWith(nullptr, &missing));
    // The program has to be given by its full path.
    EXPECT_FALSE(FNFileSystem::openWith("relative-program", &doc));
}

// A program that writes its process id into a record and waits to be ended.
class Applications : public FilesTestFolder
{
protected:
    void SetUp() override
    {
        FilesTestFolder::SetUp();
        program = at("program");
        std::ofstream s(program);
        // The id is appended, so each start adds a line. exec keeps the same process, so the
        // recorded id is the one the launcher knows, and a signal to it ends the sleep directly.
        s << "#!/bin/sh\necho $$ >> '" << at("record") << "'\nexec sleep 60\n";
        s.close();
        chmod(program.c_str(), 0755);
    }
    void TearDown() override
    {
        // Ends the processes that startedProcesses has seen; one that has already gone just makes
        // kill fail.
        for (int64_t pid : started)
            kill(pid_t(pid), SIGTERM);
        FNApplication::setWindowActivation(nullptr);
        FilesTestFolder::TearDown();
    }
    // The processes that have written their record, once there are `count`.
    std::vector<int64_t> startedProcesses(size_t count)
    {
        std::vector<int64_t> ids;
        for (int i = 0; i < 500 && ids.size() < count; ++i) {
            // The whole record is read again in each round, so the ids of the round before must
            // go.
            ids.clear();
            std::ifstream in(at("record"));
            for (int64_t id = 0; in >> id;)
                ids.push_back(id);
            if (ids.size() < count)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Noted for TearDown, each id once however often the record is read.
        for (int64_t id : ids)
            if (std::find(started.begin(), started.end(), id) == started.end())
                started.push_back(id);
        // Can hold fewer than count after a timeout, and more if more have started, which lets a
        // caller notice a start that should not have happened.
        return ids;
    }
    std::string program;
    // Filled by startedProcesses alone, so a test should call it after each start or the process
    // is not ended in TearDown.
    std::vector<int64_t> started;
};

// Stands for the window layer: brings a process to the front when it is
// the one it knows.
class ActivationProbe : public FNApplication::IWindowActivation
{
public:
    bool bringProcessToFront(int64_t processId) override
    {
        asked.push_back(processId);
        return processId == withWindow;
    }
    // Zero is the id of no started program, so until a test sets this the probe raises nothing.
    int64_t withWindow = 0;
    std::vector<int64_t> asked;
};

TEST_F(Applications, BringingToFrontStartsAProgramThatDoesNotRunAndRaisesOneThatDoes)
{
    FNApplication app(path("program"));
    EXPECT_EQ(app.getProcessId(), 0);
    ASSERT_TRUE(app.bringToFront());
    // Waits for the script to run and proves that the id held by app is the id of the script's
    // process.
    ASSERT_EQ(startedProcesses(1), std::vector<int64_t> { app.getProcessId() });
    EXPECT_TRUE(app.isRunning());
    // Running, and no window layer: nothing comes up, nothing starts again.
    EXPECT_FALSE(app.bringToFront());
    EXPECT_EQ(app.activate(), FNApplication::kNoWindow);
    ActivationProbe windows;
    FNApplication::setWindowActivation(&windows);
    EXPECT_FALSE(app.bringToFront()) << "a process without a window";
    windows.withWindow = app.getProcessId();
    EXPECT_TRUE(app.bringToFront());
    EXPECT_EQ(app.activate(), 0);
    // Three requests reached the probe: two from bringToFront and one from activate. The calls
    // made before it was set are not among them.
    EXPECT_EQ(windows.asked, std::vector<int64_t>(3, app.getProcessId()));
    // Still one line in the record: failing to raise a running program did not start another.
    EXPECT_EQ(startedProcesses(1).size(), 1u);

    // A new instance is a second process.
    const int64_t first = app.getProcessId();
    ASSERT_TRUE(app.launchNewInstance());
    // app follows the newest process; the first one runs on and is left for TearDown.
    EXPECT_NE(app.getProcessId(), first);
    EXPECT_EQ(startedProcesses(2).size(), 2u);

    // Once the process has ended, the program is started again.
    kill(pid_t(app.getProcessId()), SIGTERM);
    // The signal takes effect a little later, so the end of the process is waited for, again for
    // about five seconds.
    for (int i = 0; i < 500 && app.isRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(app.isRunning());
    // Zero stands for success whether a window was raised or, as here, the program was started.
    EXPECT_EQ(app.activate(), 0);
    EXPECT_EQ(startedProcesses(3).size(), 3u);
    app.clearProcess();
    // Forgetting the process does not lose it for the cleanup: startedProcesses(3) has already
    // noted its id.
    EXPECT_EQ(app.getProcessId(), 0);
}

TEST_F(Applications, AProgramThatCannotStartAnswersSo)
{
    // One name has no file behind it, the other is a text file that exists but cannot be run. Both
    // must give the same answers and leave no process id.
    for (const char* name : { "missing", "record" }) {
        writeFile("record", "not a program");
        FNApplication app(path(name));
        EXPECT_FALSE(app.bringToFront()) << name;
        EXPECT_FALSE(app.launchNewInstance()) << name;
        EXPECT_EQ(app.activate(), FNApplication::kCannotStart) << name;
        EXPECT_EQ(app.getProcessId(), 0) << name;
    }
    EXPECT_FALSE(FNApplication().launchNewInstance()) << "no path";
}

TEST_F(Volumes, ResolvingAnAliasFollowsTheLink)
{
    writeFile("target.txt", "x");
    ASSERT_EQ(symlink(at("target.txt").c_str(), at("link").c_str()), 0);
    FNPath link = path("link");
    // The path is rewritten in place to name the target. For a path that is no link the answer is
    // false.
    EXPECT_TRUE(FNFileSystem::resolveAlias(&link));
    EXPECT_EQ(std::string(link.getNativePath().text()), at("target.txt"));
    FNPath plain = path("target.txt");
    EXPECT_FALSE(FNFileSystem::resolveAlias(&plain));
}

TEST_F(Volumes, AnAliasMadeToAFileOrFolderResolvesToItAndMovesWithIt)
{
    writeFile("target.txt", "x");
    ASSERT_EQ(mkdir(at("folder").c_str(), 0755), 0);
    FNPath file = path("target.txt");
    FNPath folder = path("folder", FPath::kFolder);
    const struct
    {
        const char* alias;
        FNPath* target;
        const char* targetName;
    } cases[] = { { "file alias", &file, "target.txt" }, { "folder alias", &folder, "folder" } };
    for (const auto& c : cases) {
        FNPath alias = path(c.alias);
        ASSERT_TRUE(FNFileSystem::makeAlias(&alias, c.target)) << c.alias;
        EXPECT_TRUE(FNFileSystem::resolveAlias(&alias)) << c.alias;
        EXPECT_EQ(std::string(alias.getNativePath().text()), at(c.targetName)) << c.alias;
    }
    // The alias names its target from its own folder: both moved together, it
    // still leads there.
    ASSERT_EQ(mkdir(at("moved").c_str(), 0755), 0);
    // Link and target move into the same folder. A link holding the full old path would now lead
    // nowhere; one holding just "target.txt" finds moved/target.txt.
    ASSERT_EQ(rename(at("target.txt").c_str(), at("moved/target.txt").c_str()), 0);
    ASSERT_EQ(rename(at("file alias").c_str(), at("moved/file alias").c_str()), 0);
    FNPath moved = path("moved/file alias");
    EXPECT_TRUE(FNFileSystem::resolveAlias(&moved));
    EXPECT_EQ(std::string(moved.getNativePath().text()), at("moved/target.txt"));
    // No alias to a missing item, none over an existing one.
    FNPath missing = path("missing.txt");
    FNPath another = path("another");
    EXPECT_FALSE(FNFileSystem::makeAlias(&another, &missing));
    // The refusal must not leave a dangling link behind.
    EXPECT_FALSE(exists("another"));
    // Made in the loop above and not moved since, so the name is still in use.
    FNPath taken = path("folder alias");
    EXPECT_FALSE(FNFileSystem::makeAlias(&taken, &folder));
}

} // namespace
