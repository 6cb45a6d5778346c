/*
 * Checks the life of the temporary file a save writes beside its target: the form of its name, its
 * mode and lock while open, the rename over the target, and the clearing of what a dead save left
 * behind. The lock ties these together, since a temporary still held by a save is spared however
 * old it is. Several tests change the umask, which belongs to the whole process, and put it back
 * before they end.
 */
#include "platform/fs/savetemporary.h"
#include "platform/fs/tests/savemode_check.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::fs;

namespace {

struct SaveTemporaryFolder : ::testing::Test
{
    std::string folder;
    SaveTemporaryFolder()
    {
        char pattern[] = "/tmp/savetemporaryXXXXXX";
        folder = ::mkdtemp(pattern);
    }
    ~SaveTemporaryFolder() override
    {
        // With an error_code remove_all reports a failed removal here instead of throwing out of a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string path(const std::string& name) const { return folder + "/" + name; }
    // lstat looks at the name itself, so a symlink counts as present whatever has become of its
    // target.
    bool present(const std::string& name) const
    {
        struct stat st {};
        return lstat(path(name).c_str(), &st) == 0;
    }
};

bool isSaveTemporary(const std::string& name)
{
    return isSaveTemporaryName(name);
}

} // namespace

TEST(SaveTemporaryName, OnlyTheFormASaveMakesIsRecognised)
{
    // A name passes with a non-empty target name, a dot, six letters or digits and then the suffix
    // at the very end. So a1B2c fails for its five characters, a1-2c3 for the dash, and an
    // underscore does not stand in for the dot.
    const struct
    {
        const char* name;
        bool temporary;
    } cases[] = {
        { "Defaults.xml.a1B2c3.brisel-save", true },
        { "b.Zz9yy8.brisel-save", true },
        { ".a1B2c3.brisel-save", false }, // no target name
        { "Defaults.xml.a1B2c.brisel-save", false },
        { "Defaults.xml.a1-2c3.brisel-save", false },
        { "Defaults.xml_a1B2c3.brisel-save", false },
        { "Defaults.xml.a1B2c3", false },
        { "Defaults.xml.a1B2c3.brisel-save.txt", false },
        { "notes.brisel-save", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSaveTemporaryName(c.name), c.temporary) << c.name;
}

TEST_F(SaveTemporaryFolder, ASaveTemporaryIsBesideItsTargetInTheModeOfANewFileAndLockedWhileOpen)
{
    std::string temporary;
    // A fixed mask makes the expected mode certain: 0666 without the bits of 022 is 0644.
    const mode_t before = umask(022);
    const int fd = createSaveTemporary(path("Defaults.xml"), temporary);
    umask(before);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(temporary.rfind(path("Defaults.xml."), 0), 0u) << temporary;
    EXPECT_TRUE(isSaveTemporaryName(std::filesystem::path(temporary).filename().string())) << temporary;
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // A flock belongs to the open file description, so a second open of the same file competes
    // with the first even within one process.
    const int other = ::open(temporary.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "the save holds its lock";
    ::close(fd);
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "closing lets it go";
    ::close(other);
}

TEST_F(SaveTemporaryFolder, AMissingFolderGivesNoTemporaryAndSaysWhy)
{
    std::string temporary;
    EXPECT_EQ(createSaveTemporary(path("none/Defaults.xml"), temporary), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(temporary.empty());
}

// Only what a killed save of this user left goes: old enough, a regular file
// with the form of a temporary, and locked by no save.
TEST_F(SaveTemporaryFolder, OnlyStaleUnlockedTemporariesOfOursAreRemoved)
{
    constexpr int64_t kAge = 60;
    enum Kind { File, Locked, Folder, Link };
    const struct
    {
        const char* name;
        Kind kind;
        int64_t age;
        bool stays;
    } cases[] = {
        { "Defaults.xml.a1B2c3.brisel-save", File, kAge + 600, false },
        { "Key Commands.xml.q1w2e3.brisel-save", File, kAge, false },
        { "Defaults.xml.Zz9yy8.brisel-save", File, kAge - 5, true }, // may have just been made
        { "Defaults.xml.Lk5dd1.brisel-save", Locked, kAge + 600, true }, // a save is writing it
        { "Defaults.xml.a1B2c3", File, kAge + 600, true },
        { "Defaults.xml", File, kAge + 600, true },
        { "kit.abcdef.brisel-save", Folder, kAge + 600, true },
        { "link.abcdef.brisel-save", Link, kAge + 600, true },
    };
    // One clock reading serves both the file times and the calls, so ages are exact: the file of
    // 60 seconds is just old enough and goes, the one of 55 stays.
    const int64_t now = int64_t(time(nullptr));
    int locked = -1;
    for (const auto& c : cases) {
        const std::string p = path(c.name);
        if (c.kind == Folder) {
            ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
        } else if (c.kind == Link) {
            ASSERT_EQ(symlink(path("Defaults.xml").c_str(), p.c_str()), 0);
        } else {
            const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(fd, 0);
            if (c.kind == Locked) {
                ASSERT_EQ(flock(fd, LOCK_EX), 0);
                // Kept open beyond the loop, because closing the descriptor would drop the lock.
                locked = fd;
            } else {
                ::close(fd);
            }
        }
        // Set after the file is made, since creating it stamps the current time.
        // AT_SYMLINK_NOFOLLOW ages the link itself; without it the call would restamp
        // Defaults.xml.
        const timespec times[2] = { { time_t(now - c.age), 0 }, { time_t(now - c.age), 0 } };
        ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << c.name;
    }
    // The unlocked files of 660 and 60 seconds go. The locked one is as old as the first, but goes
    // only in the second call, after its descriptor is closed.
    EXPECT_EQ(removeStaleTemporaries(folder, isSaveTemporary, now, kAge), 2);
    for (const auto& c : cases)
        EXPECT_EQ(present(c.name), c.stays) << c.name;
    EXPECT_TRUE(present("Defaults.xml")) << "a link's target is no temporary";
    ::close(locked);
    EXPECT_EQ(removeStaleTemporaries(folder, isSaveTemporary, now, kAge), 1) << "its save has gone";
}

TEST_F(SaveTemporaryFolder, AFolderThatCannotBeListedRemovesNothing)
{
    EXPECT_EQ(removeStaleTemporaries(path("none"), isSaveTemporary, int64_t(time(nullptr)), 0), 0);
    EXPECT_EQ(removeStaleTemporaries("", isSaveTemporary, int64_t(time(nullptr)), 0), 0);
}

TEST(SaveTemporaryMask, TheCreationMaskIsReadWithoutChangingIt)
{
    const mode_t before = umask(027);
    EXPECT_EQ(creationMask(), 027u);
    // umask returns the mask it replaces, so this line both shows that 027 was still in force and
    // restores the old one.
    EXPECT_EQ(umask(before), mode_t(027));
}

// A saved file is one of the user's files like any other: the mode of the
// file it replaces, else the one new files get; a folder or a missing file
// in its place is no file to take a mode from.
TEST_F(SaveTemporaryFolder, ASaveTakesTheModeOfTheFileItReplacesElseTheOneOfANewFile)
{
    const std::string target = path("Defaults.xml");
    // Runs once per round. The rename puts the temporary itself in the target's place, so the mode
    // seen afterwards is the one the temporary was given.
    savemode::expectSaveModes(target, [&](int) {
        std::string temporary;
        const int fd = createSaveTemporary(target, temporary);
        if (fd < 0)
            return false;
        // A failed write stops before the rename, which leaves the target as it was.
        const bool placed = ::write(fd, "x", 1) == 1 && ::rename(temporary.c_str(), target.c_str()) == 0;
        ::close(fd);
        return placed;
    });
    // Under 077 a new file gets 0600 and a new folder 0700, so the answer for the folder cannot
    // have been taken from the folder's own mode.
    const mode_t before = umask(077);
    std::filesystem::create_directories(path("folder"));
    EXPECT_EQ(saveFileMode(path("folder")), 0600u);
    EXPECT_EQ(saveFileMode(path("missing")), 0600u);
    umask(before);
}
