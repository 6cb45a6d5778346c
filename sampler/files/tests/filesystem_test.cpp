/*
 * Exercises the plain file system on real files: existence, folders, copies, streams and dates.
 * The fixture gives each test a new temporary folder and the file system that is current when the
 * test starts. The last test swaps the process-wide file system for its own and has to put the old
 * one back, because later tests share that setting.
 */
#include "framework/core/iprogresshook.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstfilesystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Asks to stop once the first block has been reported.
class FileSystemStopHook : public IProgressHook
{
public:
    bool isCanceled() const override { return reports > 0; }
    void setValue(int32_t n) override
    {
        ++reports;
        last = n;
    }
    int32_t reports = 0;
    // Starts at -1 so that no report at all can be told from a report of 0.
    int32_t last = -1;
};

} // namespace

class PlainFileSystem : public ::testing::Test
{
protected:
    FilesTempFolder dir;
    IVstFileSystem* fs = vstFileSystem();
};

TEST_F(PlainFileSystem, ExistenceAndFolders)
{
    EXPECT_FALSE(fs->exists(VstPath()));
    EXPECT_FALSE(fs->exists(VstPath(dir.file("none").c_str())));
    filesWriteBytes(dir.file("a"), { 1 });
    // With no permissions left, the file must still count as existing: the answer may not depend
    // on being able to open it.
    chmod(dir.file("a").c_str(), 0);
    EXPECT_TRUE(fs->exists(VstPath(dir.file("a").c_str())));
    std::string folder = dir.file("sub");
    EXPECT_TRUE(fs->createFolder(VstPath(folder.c_str())));
    filesWriteBytes(folder + "/keep", { 2 });
    // Creating a folder that is already there succeeds and keeps its content, while a regular file
    // in the way, as below, makes the call fail.
    EXPECT_TRUE(fs->createFolder(VstPath(folder.c_str())));
    EXPECT_EQ(filesReadBytes(folder + "/keep"), (std::vector<unsigned char> { 2 }));
    EXPECT_FALSE(fs->createFolder(VstPath(dir.file("a").c_str())));
    char name[VstPath::kMaxText];
    fs->getDisplayName(name, VstPath("/x/Caf\xC3\xA9.wav"));
    EXPECT_STREQ(name, "/x/Caf\x8E.wav"); // Mac Roman e acute
}

TEST_F(PlainFileSystem, CopiesWholeFilesAndEmptyOnes)
{
    // At the 16384-byte step seen in the stopped copy below, this is three full blocks and a rest
    // of 848 bytes. The pattern repeats every 251 bytes, which does not divide 16384, so a block
    // written in the wrong place would show.
    std::vector<unsigned char> content(50000);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = uint8_t(i % 251);
    filesWriteBytes(dir.file("src"), content);
    filesWriteBytes(dir.file("empty"), {});
    EXPECT_TRUE(copyWithFileSystem(VstPath(dir.file("src").c_str()), VstPath(dir.file("dst").c_str()), 0, nullptr));
    EXPECT_EQ(filesReadBytes(dir.file("dst")), content);
    EXPECT_TRUE(fs->copyFile(VstPath(dir.file("empty").c_str()), VstPath(dir.file("dst2").c_str()), 0, nullptr));
    // Reading a missing file also gives no bytes, so only this check proves that the empty copy
    // was created.
    EXPECT_TRUE(std::filesystem::exists(dir.file("dst2")));
    EXPECT_EQ(std::filesystem::file_size(dir.file("dst2")), 0u);
    EXPECT_FALSE(fs->copyFile(VstPath(dir.file("none").c_str()), VstPath(dir.file("dst3").c_str()), 0, nullptr));
    EXPECT_FALSE(std::filesystem::exists(dir.file("dst3")));
}

TEST_F(PlainFileSystem, AStoppedCopyLeavesTheDestinationAsItWas)
{
    filesWriteBytes(dir.file("src"), std::vector<unsigned char>(100000, 3));
    filesWriteBytes(dir.file("dst"), { 'o', 'l', 'd' });
    FileSystemStopHook hook;
    // The hook cancels after one report, with 16384 of 100000 bytes done. Writing straight into
    // the destination would have destroyed the old three bytes by then.
    EXPECT_FALSE(fs->copyFile(VstPath(dir.file("src").c_str()), VstPath(dir.file("dst").c_str()), 0, &hook));
    EXPECT_EQ(hook.reports, 1);
    EXPECT_EQ(hook.last, 16384);
    EXPECT_EQ(filesReadBytes(dir.file("dst")), (std::vector<unsigned char> { 'o', 'l', 'd' }));
}

TEST_F(PlainFileSystem, StreamsAndDates)
{
    VstFileStream missing;
    VstPath m(dir.file("missing").c_str());
    missing.setPath(&m);
    EXPECT_EQ(fs->openStream(missing, kVstOpenRead), nullptr);
    VstUrl url("archive://tok/x.wav");
    VstFileStream archived(&url);
    EXPECT_EQ(fs->openStream(archived, kVstOpenRead), nullptr);
    filesWriteBytes(dir.file("dated"), { 1 });
    // The first entry is the access time and the second the modification time, both in Unix
    // seconds.
    struct timespec times[2] = { { 1000000000, 0 }, { 1000000000, 0 } };
    utimensat(AT_FDCWD, dir.file("dated").c_str(), times, 0);
    EXPECT_EQ(fs->getModificationDate(VstPath(dir.file("dated").c_str())), int64_t(1000000000) + kMacEpochOffset);
    // An empty path gives plain 0, without the epoch offset added.
    EXPECT_EQ(fs->getModificationDate(VstPath()), 0);
}

TEST_F(PlainFileSystem, AnInstalledFileSystemServesEveryPath)
{
    class Everything : public IVstFileSystem
    {
    public:
        bool exists(const VstPath&) override { return true; }
    };
    Everything all;
    // The object lives on this stack frame, so the previous file system must be restored before
    // the test returns. The check in between is an EXPECT, which carries on after a failure and so
    // cannot skip the restore.
    IVstFileSystem* previous = setVstFileSystem(&all);
    EXPECT_TRUE(VstPath("/surely/not/here").exists());
    setVstFileSystem(previous);
    EXPECT_FALSE(VstPath("/surely/not/here").exists());
    EXPECT_EQ(vstFileSystem(), plainVstFileSystem());
}
