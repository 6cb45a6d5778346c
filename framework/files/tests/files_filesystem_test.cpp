/*
 * Checks the native file system against real files in a test folder, and the shared copy routine
 * against a file system in memory that can fail on demand. A recording progress hook sees what a
 * copy reports and can cancel it midway. Further tests cover name repair, error texts and the base
 * class's default answers. The last part checks gFileSystem, a global shared by the tests, which
 * has to point at the original object again once a newer one is released.
 */
#include "files_test_support.h"

#include "framework/base/cmtime.h"
#include "framework/files/ffilestream.h"
#include "framework/files/fmemorystream.h"
#include "platform/sys/tests/childwait.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/core/iprogresshook.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// POSIX leaves the declaration of this variable to the program. runCmp() passes it on so that the
// child gets the same environment.
extern char** environ;

namespace {

using FileSystem = FilesTestFolder;

// Records what a copy reports; cancels after a number of values when asked.
class RecordingHook : public IProgressHook
{
public:
    // The base version still runs here, so its own state follows the copy; the three setters below
    // replace theirs and merely record.
    void begin() override
    {
        ++begins;
        IProgressHook::begin();
    }
    void setMax(int32_t n) override { max = n; }
    void setText(const char* t) override { text = t; }
    void setValue(int32_t n) override
    {
        values.push_back(n);
        // The flag belongs to the copy or to the caller, and it is null when neither has set one.
        // With cancelAfter at 2, the second value sets it, and the copy has to notice it before
        // reporting a third. Zero never cancels.
        if (cancelAfter > 0 && int32_t(values.size()) >= cancelAfter && cancelFlag)
            *cancelFlag = true;
    }

    int begins = 0;
    int32_t max = -1;
    std::string text;
    std::vector<int32_t> values;
    int32_t cancelAfter = 0;
};

std::string pattern(size_t n)
{
    std::string s(n, 0);
    // The product alone repeats every 256 bytes; i / 251 shifts it, so that blocks of 65536 bytes
    // differ too. A copy that repeats or swaps blocks then fails the comparison. For i = 1 the
    // value is 7919 & 0xFF = 239.
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 7919 + i / 251) & 0xFF);
    return s;
}

// The system's cmp, through posix_spawn and an argument vector.
int runCmp(const std::string& a, const std::string& b)
{
    // The list must end with a null pointer. With -s, cmp prints nothing and answers by exit code:
    // 0 for equal files, 1 for different ones. The -1 returned here stands for a child that could
    // not be started, waited for or did not exit normally.
    const char* argv[] = { "cmp", "-s", a.c_str(), b.c_str(), nullptr };
    pid_t pid;
    if (posix_spawnp(&pid, "cmp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    int status = 0;
    if (!childwait::waitFor(pid, status, "cmp"))
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FileSystem, OpenWriteMakesMissingFoldersAndTruncates)
{
    FNPath p = path("a/b/c/new.txt");
    int32_t error = 0;
    FStream* s = gFileSystem->openWrite(&p, kFileOpenWrite, &error);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->writeRaw("hello", 5), 5);
    EXPECT_TRUE(gFileSystem->closeStream(s));
    EXPECT_EQ(readFile("a/b/c/new.txt"), "hello");

    // The second open has to empty the file first; without that the content would be xello.
    s = gFileSystem->openWrite(&p, kFileOpenWrite);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->writeRaw("x", 1), 1);
    gFileSystem->closeStream(s);
    EXPECT_EQ(readFile("a/b/c/new.txt"), "x");

    FNPath raw = path("raw/file.bin");
    s = gFileSystem->openWrite(&raw, kFileOpenWrite | kFileOpenRaw);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->writeRaw("abc", 3), 3);
    gFileSystem->closeStream(s);
    s = gFileSystem->openRead(&raw, kFileOpenRead | kFileOpenRaw);
    ASSERT_NE(s, nullptr);
    // Zero filled, so the 3 bytes read are followed by a terminator for the string comparison.
    char buffer[8] = {};
    EXPECT_EQ(s->readRaw(buffer, 8), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(gFileSystem->getStreamSize(s), 3);
    gFileSystem->closeStream(s);
}

TEST_F(FileSystem, OpenReadRefusesFoldersAndMissingFiles)
{
    makeFolder("dir");
    FNPath folder = path("dir", FPath::kFolder);
    EXPECT_EQ(gFileSystem->openRead(&folder, kFileOpenRead), nullptr);
    // The path claims to be a file while the disk holds a folder, so the refusal has to come from
    // what is on disk and not from the path's type.
    FNPath dirAsFile = path("dir");
    EXPECT_EQ(gFileSystem->openRead(&dirAsFile, kFileOpenRead), nullptr);
    FNPath missing = path("missing.txt");
    int32_t error = 0;
    EXPECT_EQ(gFileSystem->openRead(&missing, kFileOpenRead, &error), nullptr);
    EXPECT_EQ(error, ENOENT);
    FPath generic("x", "/", 0);
    EXPECT_EQ(gFileSystem->openRead(&generic, kFileOpenRead), nullptr);

    writeFile("rw.txt", "abcdef");
    FNPath rw = path("rw.txt");
    // Opening for reading and writing keeps the content, unlike openWrite(): two bytes are
    // replaced and cdef stays.
    FStream* s = gFileSystem->openRead(&rw, kFileOpenRead | kFileOpenWrite);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->writeRaw("XY", 2), 2);
    gFileSystem->closeStream(s);
    EXPECT_EQ(readFile("rw.txt"), "XYcdef");
}

TEST_F(FileSystem, ACopyEqualsItsSourceByteForByte)
{
    // Not a multiple of the 65536 byte block: four full blocks make 262144, and the last one has
    // 37856 bytes. A copy that writes whole blocks would come out too long.
    std::string content = pattern(300000);
    writeFile("source.bin", content);
    FNPath source = path("source.bin");
    FNPath target = path("deep/copy.bin");
    RecordingHook hook;
    FPath* result = gFileSystem->copyFile(&source, &target, &hook);
    // For a file target the caller's own path comes back, so there is no extra reference to
    // release. A folder target gives a new path instead, which the caller releases.
    ASSERT_EQ(result, &target);
    EXPECT_EQ(readFile("deep/copy.bin"), content);
    EXPECT_EQ(runCmp(at("source.bin"), at("deep/copy.bin")), 0);
    EXPECT_EQ(hook.max, 300000);
    EXPECT_EQ(hook.values.back(), 300000);
    EXPECT_EQ(hook.text, "Copying File: source.bin");
    EXPECT_EQ(hook.getCancelFlag(), nullptr); // the local flag is gone again
    EXPECT_FALSE(hook.isActive());

    // Never over an existing file.
    writeFile("other.bin", "keep");
    FNPath other = path("other.bin");
    EXPECT_EQ(gFileSystem->copyFile(&source, &other), nullptr);
    EXPECT_EQ(readFile("other.bin"), "keep");

    // Into a folder: a new path named like the source.
    makeFolder("into");
    FNPath into = path("into", FPath::kFolder);
    FPath* made = gFileSystem->copyFile(&source, &into);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, &into);
    EXPECT_EQ(readFile("into/source.bin"), content);
    made->release();

    FNPath folderSource = path("into", FPath::kFolder);
    EXPECT_EQ(gFileSystem->copyFile(&folderSource, &target), nullptr);
}

TEST_F(FileSystem, ACancelledCopyLeavesNoTarget)
{
    writeFile("big.bin", pattern(65536 * 4));
    FNPath source = path("big.bin");
    FNPath target = path("big-copy.bin");
    RecordingHook hook;
    // The source has four blocks, so the cancellation falls in the middle of the copy, and the
    // half written target must be deleted.
    hook.cancelAfter = 2;
    EXPECT_EQ(gFileSystem->copyFile(&source, &target, &hook), nullptr);
    EXPECT_FALSE(exists("big-copy.bin"));
    EXPECT_EQ(hook.values.size(), 2u);

    // A caller's own cancel flag stays in place.
    bool mine = false;
    RecordingHook own;
    // With a flag already set, the copy has to watch that one and leave it in place, rather than
    // install its own and clear it at the end.
    own.setCancelFlag(&mine);
    own.cancelAfter = 1;
    EXPECT_EQ(gFileSystem->copyFile(&source, &target, &own), nullptr);
    EXPECT_EQ(own.getCancelFlag(), &mine);
    EXPECT_FALSE(exists("big-copy.bin"));
}

TEST_F(FileSystem, AnEmptyFileIsCopiedWithoutProgress)
{
    writeFile("empty", "");
    FNPath source = path("empty");
    FNPath target = path("empty-copy");
    RecordingHook hook;
    EXPECT_EQ(gFileSystem->copyFile(&source, &target, &hook), &target);
    EXPECT_TRUE(exists("empty-copy"));
    // With nothing to measure, the hook is not even started, though the target is still made and
    // returned.
    EXPECT_EQ(hook.begins, 0);
    EXPECT_TRUE(hook.values.empty());
}

// A file system over memory whose reads can fail and whose size can lie.
class MemoryFileSystem : public FFileSystem
{
public:
    FStream* openWrite(FPath*, int32_t, int32_t*) override
    {
        written = new FMemoryStream;
        // The copy closes its target, which gives up one reference. This second one keeps the
        // written bytes readable afterwards, and the test must release it.
        written->incRef();
        return written;
    }
    FStream* openRead(FPath*, int32_t, int32_t*) override { return new FailingStream(failAfter); }
    bool closeStream(FStream* s) override
    {
        s->release();
        return true;
    }
    // The source always exists. Any other name exists from openWrite() until deleteFile(), so a
    // copy finds its target free at first.
    bool fileExists(FPath* p) override { return strcmp(p->getName(), "source") == 0 || (written && !deleted); }
    bool deleteFile(FPath*) override
    {
        deleted = true;
        return true;
    }
    int64_t getSize(FPath*) override { return size; }

    class FailingStream : public FMemoryStream
    {
    public:
        explicit FailingStream(int32_t failAfter) : left(failAfter) {}
        int64_t readRaw(void* buffer, int64_t n) override
        {
            // The count is tested before it is lowered: with 2, two reads fill the whole buffer
            // and the third returns -1.
            if (left-- <= 0)
                return -1;
            memset(buffer, 'z', size_t(n));
            return n;
        }
        int32_t left;
    };

    FMemoryStream* written = nullptr;
    bool deleted = false;
    int32_t failAfter = 2;
    int64_t size = 65536 * 2;
};

TEST(FileSystemCopy, AReadErrorFailsTheCopy)
{
    MemoryFileSystem fs;
    FPath source("source", "/", 0), destination("destination", "/", 0);
    // Two blocks already make up the stated size of 131072 bytes, yet the third read's error must
    // still fail the copy. Reaching the stated size is therefore not taken as the end of the data.
    EXPECT_EQ(FFileSystem::copyBetween(&fs, &source, &fs, &destination, nullptr, false), nullptr);
    EXPECT_TRUE(fs.deleted);
    ASSERT_NE(fs.written, nullptr);
    EXPECT_EQ(fs.written->getSize(), 65536 * 2);
    fs.written->release();
}

TEST(FileSystemCopy, HugeSizesAreDividedToFitThirtyOneBits)
{
    MemoryFileSystem fs;
    fs.size = 5368709120; // 5 GB
    fs.failAfter = 1;
    FPath source("source", "/", 0), destination("destination", "/", 0);
    RecordingHook hook;
    FFileSystem::copyBetween(&fs, &source, &fs, &destination, &hook, false);
    // 5368709120 / 2 is 2684354560, still above 2147483647, so the size is divided by 3. The first
    // value is 0 and not 21845, which a first block of 65536 / 3 would give.
    EXPECT_EQ(hook.max, 1789569706);
    EXPECT_EQ(hook.values.front(), 0);
    fs.written->release();

    // The base copyFile never overwrites.
    MemoryFileSystem base;
    FPath existing("source", "/", 0);
    // The target is named source, which this file system reports as existing. The qualified call
    // runs the base version directly.
    EXPECT_EQ(base.FFileSystem::copyFile(&source, &existing), nullptr);
}

TEST_F(FileSystem, CountEntries)
{
    makeFolder("tree");
    writeFile("tree/a", "12");
    writeFile("tree/b", "345");
    makeFolder("tree/sub");
    writeFile("tree/sub/c", "6789");
    FNPath folder = path("tree", FPath::kFolder);
    EXPECT_EQ(gFileSystem->countEntries(&folder, true, false), 3);
    EXPECT_EQ(gFileSystem->countEntries(&folder, false, true), 3);
    uint64_t total = 0;
    // With both flags set, a, b, sub and sub/c all count. The bytes are 2 + 3 + 4 = 9, so the
    // folder adds none.
    EXPECT_EQ(gFileSystem->countEntries(&folder, true, true, &total), 4);
    EXPECT_EQ(total, 9u);
    // A link back to the top is counted but the count ends.
    ASSERT_EQ(symlink(at("tree").c_str(), at("tree/sub/loop").c_str()), 0);
    // The link makes a fifth item. The exact number is left open; what matters is that the count
    // returns at all.
    EXPECT_GE(gFileSystem->countEntries(&folder, true, true), 5);
}

TEST_F(FileSystem, RenameAndMove)
{
    writeFile("one.txt", "1");
    writeFile("two.txt", "2");
    FNPath p = path("one.txt");
    // Never over another item, and never into another folder.
    EXPECT_FALSE(gFileSystem->rename(&p, "two.txt"));
    // The path object takes the new name only when the rename succeeds, so after a refusal it
    // still matches the disk.
    EXPECT_STREQ(p.getName(), "one.txt");
    EXPECT_EQ(readFile("two.txt"), "2");
    EXPECT_FALSE(gFileSystem->rename(&p, "../escape.txt"));
    EXPECT_STREQ(p.getName(), "one.txt");
    EXPECT_TRUE(gFileSystem->rename(&p, "three.txt"));
    EXPECT_STREQ(p.getName(), "three.txt");
    EXPECT_EQ(readFile("three.txt"), "1");

    FNPath destination = path("moved/four.txt");
    makeFolder("moved");
    FNPath twoPath = path("two.txt");
    EXPECT_FALSE(gFileSystem->move(&p, &twoPath, true));
    EXPECT_TRUE(gFileSystem->move(&p, &destination, true));
    // A successful move also redirects the source path to the new place.
    EXPECT_EQ(p.getNativePath().text(), at("moved/four.txt"));
    EXPECT_FALSE(exists("three.txt"));
    FNPath gone = path("three.txt");
    EXPECT_FALSE(gFileSystem->move(&gone, &destination, false));
}

TEST_F(FileSystem, DeleteFolderRemovesLinksNotWhatTheyPointAt)
{
    makeFolder("keep");
    writeFile("keep/precious.txt", "p");
    makeFolder("doomed");
    makeFolder("doomed/inner");
    writeFile("doomed/inner/x", "x");
    // One link leads out of the folder and one leads back up into it. Following the first would
    // delete precious.txt, and following the second would go round in circles, so links must be
    // removed as links.
    ASSERT_EQ(symlink(at("keep").c_str(), at("doomed/link").c_str()), 0);
    ASSERT_EQ(symlink(at("doomed").c_str(), at("doomed/inner/cycle").c_str()), 0);
    FNPath doomed = path("doomed", FPath::kFolder);
    EXPECT_FALSE(gFileSystem->deleteFolder(&doomed, false));
    EXPECT_TRUE(gFileSystem->deleteFolder(&doomed, true));
    EXPECT_FALSE(exists("doomed"));
    EXPECT_EQ(readFile("keep/precious.txt"), "p");
}

TEST_F(FileSystem, FoldersExistAndAreMade)
{
    FNPath deep = path("x/y/z", FPath::kFolder);
    EXPECT_FALSE(gFileSystem->folderExists(&deep));
    EXPECT_TRUE(gFileSystem->createFolder(&deep));
    EXPECT_TRUE(exists("x/y/z"));
    FNPath asFile = path("x/y");
    EXPECT_TRUE(gFileSystem->folderExists(&asFile));
    // folderExists() also corrects the path: made as a file, it counts as a folder once one is
    // found on disk. The calls after it see the changed path.
    EXPECT_TRUE(asFile.isFolder());
    EXPECT_TRUE(gFileSystem->fileExists(&asFile));
    FNPath relative("x", FPath::kFolder);
    EXPECT_FALSE(gFileSystem->createFolder(&relative));
    writeFile("plain", "");
    FNPath blocked = path("plain/sub", FPath::kFolder);
    EXPECT_FALSE(gFileSystem->createFolder(&blocked));
}

TEST_F(FileSystem, SizesTimesAndTrash)
{
    writeFile("sized", std::string(1234, 's'));
    FNPath p = path("sized");
    EXPECT_EQ(gFileSystem->getSize(&p), 1234);
    FNPath missing = path("none");
    // A missing file gives 0, the same as an empty one, so the size alone cannot tell whether a
    // file exists.
    EXPECT_EQ(gFileSystem->getSize(&missing), 0);
    CmTime modified, created;
    EXPECT_TRUE(gFileSystem->getTimes(&p, &modified, &created));
    EXPECT_NE(modified.getSeconds(), 0u);
    EXPECT_FALSE(gFileSystem->getTimes(&missing, &modified, &created));

    EXPECT_TRUE(gFileSystem->moveToTrash(&p));
    EXPECT_FALSE(exists("sized"));
    // The trash lies below the home folder inside the test folder. The content goes to files, and
    // the original location is noted under info, from where it could be restored.
    EXPECT_EQ(readFile("home/.local/share/Trash/files/sized"), std::string(1234, 's'));
    std::string info = readFile("home/.local/share/Trash/info/sized.trashinfo");
    EXPECT_NE(info.find("Path=" + at("sized")), std::string::npos);
    EXPECT_FALSE(gFileSystem->moveToTrash(&missing));
}

TEST(FileSystemNames, MakeValidNameAndFolder)
{
    struct Case {
        const char* in;
        char replacement;
        const char* out;
        bool changed;
    } names[] = {
        { "a/b*c?", 0, "a_b_c_", true },
        { "a/b*c?", '-', "a-b-c-", true },
        { "fine.wav", 0, "fine.wav", false },
    };
    for (const Case& c : names) {
        FTypes::String s(c.in);
        EXPECT_EQ(gFileSystem->makeValidName(s, c.replacement), c.changed);
        EXPECT_STREQ(s.text(), c.out);
    }
    FTypes::String longName(1100, 'n');
    EXPECT_TRUE(gFileSystem->makeValidName(longName));
    EXPECT_EQ(longName.length(), 1024);

    FTypes::String folder("/x/*?");
    EXPECT_TRUE(FNFileSystem::makeValidFolder(folder));
    EXPECT_STREQ(folder.text(), "/x/xS");
    FTypes::String dashed("/a*/b?/");
    EXPECT_TRUE(FNFileSystem::makeValidFolder(dashed, '-'));
    EXPECT_STREQ(dashed.text(), "/a-/b-/");
    FTypes::String clean("/ok/");
    EXPECT_FALSE(FNFileSystem::makeValidFolder(clean));

    FNPath p(0);
    p.setName("bad*name");
    p.setFolder("/w?/");
    EXPECT_TRUE(p.makeValid());
    EXPECT_STREQ(p.getName(), "bad_name");
    EXPECT_STREQ(p.getFolder().text(), "/wS/");
}

TEST(FileSystemNames, ErrorTextsAndCodes)
{
    struct Case {
        int32_t errnoValue;
        const char* text;
        int32_t code;
    } cases[] = {
        { 0, "No error occurred.", 0 },
        { EACCES, "This operation is not allowed.", -2006 },
        { ENOENT, "The file/folder could not be found at this location.", -2002 },
        { EIO, "A reading/writing error occurred. This disk is not working normaly.", -2001 },
        { ENOSPC, "This disk is full.", -2004 },
        { EROFS, "This disk is read only.", -2000 },
        { ENAMETOOLONG, "This name is too long.", -2003 },
    };
    for (const Case& c : cases) {
        FTypes::String t;
        FNFileSystem::errorText(c.errnoValue, t);
        EXPECT_STREQ(t.text(), c.text);
        EXPECT_EQ(FNFileSystem::errorCode(c.errnoValue), c.code);
    }
    FTypes::String t;
    // A number outside the table gets a general sentence with the system's own text appended, so
    // the expectation is built with strerror() and does not depend on the platform's wording.
    FNFileSystem::errorText(999, t);
    std::string expected = std::string("An unexpected error occurred. The system's description is: ") + strerror(999);
    EXPECT_EQ(std::string(t.text()), expected);
}

TEST(FileSystemBase, DefaultAnswers)
{
    MemoryFileSystem fs;
    FPath p("x", "/", 0);
    CmTime a, b;
    // The qualified calls reach the base class directly. It reports success for the times but
    // offers no iterator, and the count of a folder is then 0.
    EXPECT_TRUE(fs.FFileSystem::getTimes(&p, &a, &b));
    EXPECT_EQ(fs.FFileSystem::newIterator(&p, false), nullptr);
    EXPECT_EQ(fs.countEntries(&p, true, true), 0);
    EXPECT_FALSE(fs.reservedQuery());
    EXPECT_TRUE(gFileSystem->isKindOf("FFileSystem"));
    EXPECT_TRUE(gFileSystem->isAbsolutePath(&p));
}

} // namespace

#include "framework/core/fhostclasses.h"

namespace {

TEST(FileSystemFront, AFileSystemMadeLaterIsTheFrontWhileItLives)
{
    FNFileSystem* original = gFileSystem;
    ASSERT_NE(original, nullptr);
    CmObject* made = FClassRegistry::createInstance("FNFileSystem");
    ASSERT_NE(made, nullptr);
    // Creating an instance puts it in front as a side effect, and releasing it must bring the
    // original back. Otherwise later tests would use a pointer to a destroyed object.
    EXPECT_EQ(static_cast<CmObject*>(gFileSystem), made);
    CmObject* copy = gFileSystem->clone();
    EXPECT_EQ(static_cast<CmObject*>(gFileSystem), made); // a clone is not the front
    copy->release();
    made->release();
    EXPECT_EQ(gFileSystem, original);
}

TEST(FileSystemFront, PathsByInterfaceIdAreNativePaths)
{
    // The classes have to be registered before an interface id can be turned into an object.
    runStartupRegistrations();
    FUnknown* a = FHostClasses::createInstance(IPath2::iid);
    FUnknown* b = FHostClasses::createInstance(IPath::iid);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(cmCast<FNPath>(a), nullptr);
    // Two requests must give two separate objects, so setting one path leaves the other alone.
    EXPECT_NE(cmCast<FNPath>(a), cmCast<FNPath>(b));
    static_cast<IPath2*>(a)->setPath("/x/y", 0);
    EXPECT_STREQ(cmCast<FNPath>(a)->getName(), "y");
    a->release();
    b->release();
}

} // namespace
