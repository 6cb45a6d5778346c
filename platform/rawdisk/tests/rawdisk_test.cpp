/*
 * Checks the raw disk code against small image files in a temporary folder, and checks the name
 * rules and the Linux backend without needing a particular drive. The folder tests write their
 * files first, then build their own ImageFolderBackend on that folder, so they leave the
 * process-wide backend alone. Only the last test swaps that one, and it puts the default back
 * before it ends.
 */
#include "platform/sys/tests/childwait.h"
#include "platform/rawdisk/rawdisk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Gives each test a fresh folder of its own and removes it with its contents afterwards.
class ImageFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/rawdisk-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { childwait::shell("rm -rf '" + folder + "'"); }

    void write(const std::string& name, const std::string& bytes)
    {
        // Binary mode keeps the bytes as given, and the stream closes on return, so the file is
        // complete before a test opens it.
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << bytes;
    }

    std::string folder;
};

TEST_F(ImageFolder, ListsEntriesSortedAndSkipsHiddenOnes)
{
    write("b.img", "x");
    // Written out of order so that the expected list proves the sorting.
    write("a.img", "y");
    write(".hidden", "z");
    platform::rawdisk::ImageFolderBackend backend(folder);
    EXPECT_EQ(backend.deviceNames(), (std::vector<std::string>{"a.img", "b.img"}));
}

TEST_F(ImageFolder, BlockSizeAndCountFollowTheImage)
{
    // The file has 1636 bytes: three full blocks and a tail of 100 bytes that must not count as a
    // fourth.
    write("disk", std::string(512 * 3 + 100, 'd'));
    write("cd", std::string(2352 * 2, 'c'));
    platform::rawdisk::ImageFolderBackend backend(folder);
    backend.setBlockSize("cd", 2352);
    auto disk = backend.open("disk");
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->blockSize(), 512u);
    EXPECT_EQ(disk->blockCount(), 3u);
    auto cd = backend.open("cd");
    ASSERT_TRUE(cd);
    EXPECT_EQ(cd->blockSize(), 2352u);
    EXPECT_EQ(cd->blockCount(), 2u);
    EXPECT_TRUE(backend.isOptical("cd"));
    EXPECT_FALSE(backend.isOptical("disk"));
}

TEST_F(ImageFolder, ReadAtGivesTheBytesAndStopsAtTheEnd)
{
    // Ten bytes are less than one 512-byte block, so the block count is 0, yet reads still work
    // because they go by the file's real end.
    write("disk", "0123456789");
    platform::rawdisk::ImageFolderBackend backend(folder);
    auto disk = backend.open("disk");
    ASSERT_TRUE(disk);
    char buffer[8] = {};
    EXPECT_EQ(disk->readAt(3, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    EXPECT_EQ(disk->readAt(8, buffer, 8), 2);
    // Starting beyond the end is an empty read, not an error.
    EXPECT_EQ(disk->readAt(20, buffer, 8), 0);
}

TEST_F(ImageFolder, EntriesThatAreNotRegularFilesDoNotOpen)
{
    ASSERT_EQ(::mkdir((folder + "/dir").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((folder + "/missing").c_str(), (folder + "/dangling").c_str()), 0);
    // Nothing ever writes to this FIFO, so a blocking read-only open would hang the test instead
    // of failing it.
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
    platform::rawdisk::ImageFolderBackend backend(folder);
    EXPECT_FALSE(backend.open("dir"));
    EXPECT_FALSE(backend.open("dangling"));
    EXPECT_FALSE(backend.open("fifo"));
    EXPECT_FALSE(backend.open("absent"));
}

TEST_F(ImageFolder, OnlyOpticalImagesEject)
{
    write("cd", std::string(2352, 0));
    write("disk", std::string(512, 0));
    platform::rawdisk::ImageFolderBackend backend(folder);
    // Both images are plain files; this setting alone makes "cd" optical. The refused eject of
    // "disk" must leave its count at 0.
    backend.setBlockSize("cd", 2352);
    EXPECT_TRUE(backend.eject("cd"));
    EXPECT_FALSE(backend.eject("disk"));
    EXPECT_EQ(backend.ejectCount("cd"), 1);
    EXPECT_EQ(backend.ejectCount("disk"), 0);
}

TEST(RawDiskNames, DeviceNamesAreSinglePlainComponents)
{
    // The two long digit strings sit on either side of the length limit: 31 characters pass and 32
    // do not.
    struct Case
    {
        const char* name;
        bool valid;
    } cases[] = {
        {"sr0", true}, {"nvme0n1", true}, {"", false}, {".", false}, {"..", false},
        {"a/b", false}, {"../sda", false}, {"has space", false}, {"0123456789012345678901234567890", true},
        {"01234567890123456789012345678901", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::rawdisk::isValidDeviceName(c.name), c.valid) << c.name;
}

TEST(RawDiskLinux, RefusesNamesThatLeaveDev)
{
    auto backend = platform::rawdisk::makeLinuxBackend();
    // Refused by the name check, before any path is opened. The next name is well formed and fails
    // only because there is no such device.
    EXPECT_FALSE(backend->open("../etc/passwd"));
    EXPECT_FALSE(backend->open("no-such-device-here"));
    EXPECT_FALSE(backend->isOptical(".."));
    // Whatever the machine has, listing must not fail or give unsafe names.
    for (const auto& name : backend->deviceNames())
        EXPECT_TRUE(platform::rawdisk::isValidDeviceName(name));
}

TEST(RawDiskLinux, BackendCanBeReplacedAndRestored)
{
    // The folder does not exist, so an empty list shows that the replacement is being asked.
    platform::rawdisk::setBackend(std::make_unique<platform::rawdisk::ImageFolderBackend>("/nonexistent-folder"));
    EXPECT_TRUE(platform::rawdisk::backend().deviceNames().empty());
    // Also keeps the replacement from leaking into tests that run later in the same process.
    platform::rawdisk::setBackend(nullptr);
    EXPECT_FALSE(platform::rawdisk::backend().open("../x"));
}

} // namespace
