#include "files_test_support.h"

#include "framework/files/fnativefilesystem.h"
#include "platform/fs/volumes.h"
#include "platform/launch/launch.h"
#include "platform/sys/tests/childwait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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
    std::string out = runProgram({ "df", "-B1", "--output=avail,size", root });
    std::istringstream lines(out);
    std::string header;
    int64_t dfAvail = -1, dfSize = -1;
    std::getline(lines, header);
    lines >> dfAvail >> dfSize;
    if (dfAvail < 0)
        GTEST_SKIP() << "df gave no figures: " << out;
    FNPath folder(root.c_str(), FPath::kFolder);
    int64_t freeBytes = 0, total = 0;
    ASSERT_TRUE(gFileSystem->getVolumeSpace(&folder, freeBytes, &total));
    EXPECT_EQ(total, dfSize);
    // Other programs write meanwhile: the free space may move a little.
    EXPECT_NEAR(double(freeBytes), double(dfAvail), 256.0 * 1024 * 1024);

    // A missing item is measured on the folder above it.
    FNPath missing = path("no/such/file");
    int64_t again = 0;
    EXPECT_TRUE(gFileSystem->getVolumeSpace(&missing, again, nullptr));
    EXPECT_GT(again, 0);
}

TEST_F(Volumes, FailedSpaceQueryAnswersFalseWithNoFreeSpace)
{
    FNPath nothing(FPath::kFile); // names no item and has no folder above it
    int64_t freeBytes = 12345, total = 99;
    EXPECT_FALSE(gFileSystem->getVolumeSpace(&nothing, freeBytes, &total));
    EXPECT_EQ(freeBytes, 0);
    EXPECT_EQ(total, 0);
    FPath generic("/tmp/x", FPath::kFile);
    freeBytes = 777;
    EXPECT_FALSE(gFileSystem->getVolumeSpace(&generic, freeBytes, nullptr));
    EXPECT_EQ(freeBytes, 777); // another class: untouched
}

TEST_F(Volumes, KindNames)
{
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
    FNPath missing = path("missing/deeper.txt");
    EXPECT_EQ(gFileSystem->getVolumeKind(&missing), gFileSystem->getVolumeKind(&folder));
    FNPath* a = gFileSystem->getVolumeRoot(&missing);
    FNPath* b = gFileSystem->getVolumeRoot(&folder);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(*a == *b);
    EXPECT_TRUE(a->isFolder());
    a->release();
    b->release();

    writeFile("present.txt", "x");
    FNPath gone = path("gone.txt");
    FTypes::String name;
    EXPECT_TRUE(gFileSystem->getVolumeName(&gone, name));
    EXPECT_FALSE(name.isEmpty());
    // The caller's path now names the folder that was asked about.
    EXPECT_EQ(std::string(gone.getNativePath().text()), root);
}

TEST_F(Volumes, WholeDiskNames)
{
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
    if (!FNFileSystem::getDiskId(&folder, id))
        GTEST_SKIP() << "the test folder lies on no block device";
    ASSERT_TRUE(FNFileSystem::getDiskName(&folder, disk));
    std::string expected;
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
    ASSERT_EQ(ftruncate(fileno(f), 5242880), 0);
    fclose(f);
    struct Case
    {
        const char* file;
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
    EXPECT_FALSE(gFileSystem->formatSize(&empty, text, 4));
    EXPECT_FALSE(gFileSystem->formatSize(&missing, text, 4));
}

TEST_F(Volumes, WritableAndHiddenItems)
{
    writeFile("mine.txt", "x");
    writeFile(".dotted", "x");
    FNPath mine = path("mine.txt"), dotted = path(".dotted"), missing = path("missing");
    EXPECT_TRUE(gFileSystem->isWritable(&mine));
    chmod(at("mine.txt").c_str(), 0444);
    EXPECT_FALSE(gFileSystem->isWritable(&mine));
    EXPECT_FALSE(gFileSystem->isWritable(&missing));
    EXPECT_FALSE(gFileSystem->isHidden(&mine));
    EXPECT_TRUE(gFileSystem->isHidden(&dotted));
    EXPECT_TRUE(gFileSystem->isHidden(&missing));
    EXPECT_TRUE(gFileSystem->isHidden(nullptr));
    mine.setFlags(FPath::kInvisible);
    EXPECT_TRUE(gFileSystem->isHidden(&mine));
}

// The desktop services run a recording opener instead of xdg-open.
class DesktopServices : public FilesTestFolder
{
protected:
    void SetUp() override
    {
        FilesTestFolder::SetUp();
        record = at("opened");
        std::string script = at("opener");
        std::ofstream s(script);
        s << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record << ".tmp'\nmv '" << record << ".tmp' '" << record
          << "'\n";
        s.close();
        chmod(script.c_str(), 0755);
        platform::launch::setOpener(script);
    }
    void TearDown() override
    {
        platform::launch::setOpener("");
        FilesTestFolder::TearDown();
    }
    std::string recorded()
    {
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
    EXPECT_EQ(recorded(), root + "\n");
    FNPath missing = path("missing.txt");
    EXPECT_FALSE(FNFileSystem::revealInFinder(&missing));
    EXPECT_FALSE(FNFileSystem::revealInFinder(nullptr));
    FNPath notAFolder = path("doc.txt", FPath::kFolder);
    EXPECT_FALSE(FNFileSystem::revealInFinder(&notAFolder));
}

TEST_F(DesktopServices, OpenWithTheDefaultProgramOrAGivenOne)
{
    writeFile("doc.txt", "x");
    FNPath doc = path("doc.txt");
    ASSERT_TRUE(FNFileSystem::openWith(nullptr, &doc));
    EXPECT_EQ(recorded(), at("doc.txt") + "\n");
    unlink(record.c_str());
    ASSERT_TRUE(FNFileSystem::openWith(at("opener").c_str(), &doc));
    EXPECT_EQ(recorded(), at("doc.txt") + "\n");
    FNPath missing = path("missing.txt");
    EXPECT_FALSE(FNFileSystem::openWith(nullptr, &missing));
    EXPECT_FALSE(FNFileSystem::openWith("relative-program", &doc));
}

TEST_F(Volumes, ResolvingAnAliasFollowsTheLink)
{
    writeFile("target.txt", "x");
    ASSERT_EQ(symlink(at("target.txt").c_str(), at("link").c_str()), 0);
    FNPath link = path("link");
    EXPECT_TRUE(FNFileSystem::resolveAlias(&link));
    EXPECT_EQ(std::string(link.getNativePath().text()), at("target.txt"));
    FNPath plain = path("target.txt");
    EXPECT_FALSE(FNFileSystem::resolveAlias(&plain));
}

} // namespace
