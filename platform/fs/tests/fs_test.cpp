/*
 * Tests the folder, metadata, trash, uncached reading and volume functions against the real file
 * system. The PlatformFs fixture points the environment at a scratch folder, so those tests see
 * known paths and leave the user's own folders alone. The volume tests need no fixture: they parse
 * a fixed text or ask the running system, and one skips itself where /tmp has no block device.
 * Environment and application name are state of the whole process, so SetUp sets them anew for
 * each test.
 */
#include "platform/fs/folders.h"
#include "platform/fs/metadata.h"
#include "platform/fs/trash.h"
#include "platform/fs/uncached.h"
#include "platform/fs/volumes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = platform::fs;

namespace {

// A scratch folder with HOME, the XDG folders and TMPDIR inside it.
class PlatformFs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/brisel-fs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char* v : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR" }) {
            const char* old = getenv(v);
            // The flag tells a variable that was unset from one that was set but empty, so that
            // TearDown can restore either state.
            saved.push_back({ v, old ? std::make_pair(std::string(old), true) : std::make_pair(std::string(), false) });
        }
        setenv("HOME", (root + "/home").c_str(), 1);
        // With the three unset, the defaults below HOME apply until a test sets its own.
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CACHE_HOME");
        mkdir((root + "/home").c_str(), 0700);
        mkdir((root + "/tmp").c_str(), 0755);
        setenv("TMPDIR", (root + "/tmp").c_str(), 1);
        // Set each time because a test may change it, as the one with the planted link does.
        fs::setApplicationName("FsTest");
    }
    void TearDown() override
    {
        for (auto& [name, value] : saved) {
            if (value.second)
                setenv(name.c_str(), value.first.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // FTW_DEPTH visits a folder after its contents, as remove needs it empty. FTW_PHYS keeps
        // the walk from following links, so the links the tests make are removed themselves and
        // not what they point to.
        nftw(
            root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    void write(const std::string& path, const std::string& content)
    {
        std::ofstream f(path, std::ios::binary);
        f << content;
    }
    std::string read(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    std::string root;
    std::vector<std::pair<std::string, std::pair<std::string, bool>>> saved;
};

TEST_F(PlatformFs, XdgFolders)
{
    EXPECT_EQ(fs::homeFolder(), root + "/home");
    EXPECT_EQ(fs::configHome(), root + "/home/.config");
    EXPECT_EQ(fs::dataHome(), root + "/home/.local/share");
    setenv("XDG_CONFIG_HOME", (root + "/cfg").c_str(), 1);
    // A relative path in an XDG variable is to be ignored, so the data folder must stay at its
    // default.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(fs::configHome(), root + "/cfg");
    EXPECT_EQ(fs::dataHome(), root + "/home/.local/share");
    // With false the path is only worked out; the failing stat shows that nothing was created.
    // With true the folder appears, open to its owner alone.
    EXPECT_EQ(fs::preferencesFolder(false), root + "/cfg/FsTest");
    struct stat st;
    EXPECT_NE(stat((root + "/cfg/FsTest").c_str(), &st), 0);
    EXPECT_EQ(fs::preferencesFolder(true), root + "/cfg/FsTest");
    ASSERT_EQ(stat((root + "/cfg/FsTest").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(fs::applicationDataFolder(true), root + "/home/.local/share/FsTest");
    EXPECT_EQ(fs::cacheFolder(false), root + "/home/.cache/FsTest");
    // An absolute path replaces the default, and the application's name is still added below it.
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    EXPECT_EQ(fs::cacheFolder(true), root + "/cache/FsTest");
    ASSERT_EQ(stat((root + "/cache/FsTest").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PlatformFs, ThePrivateTemporaryFolderIsOursAlone)
{
    std::string t = fs::privateTempFolder();
    // The name ends in the user's number, so for user 1000 it is "FsTest-1000" and users sharing
    // one temporary folder don't collide.
    EXPECT_EQ(t, root + "/tmp/FsTest-" + std::to_string(geteuid()));
    struct stat st;
    // lstat rather than stat, so that a link to a folder would not pass as a folder.
    ASSERT_EQ(lstat(t.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A second call must accept the folder that the first one made.
    EXPECT_EQ(fs::privateTempFolder(), t);

    // Opened to others behind our back: closed again.
    chmod(t.c_str(), 0777);
    EXPECT_EQ(fs::privateTempFolder(), t);
    ASSERT_EQ(lstat(t.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link planted under the usual name is never followed.
    fs::setApplicationName("Planted");
    std::string planted = root + "/tmp/Planted-" + std::to_string(geteuid());
    // The link leads to a real folder open to everyone, so following it would work without error
    // and go unnoticed but for the checks below.
    mkdir((root + "/elsewhere").c_str(), 0777);
    ASSERT_EQ(symlink((root + "/elsewhere").c_str(), planted.c_str()), 0);
    std::string fresh = fs::privateTempFolder();
    EXPECT_NE(fresh, planted);
    // rfind with position 0 tests for a prefix: the fallback keeps the usual start of the name and
    // differs after it.
    EXPECT_EQ(fresh.rfind(root + "/tmp/Planted-", 0), 0u);
    ASSERT_EQ(lstat(fresh.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PlatformFs, MetadataAndListing)
{
    std::string d = root + "/d";
    mkdir(d.c_str(), 0755);
    write(d + "/file", "12345");
    mkdir((d + "/sub").c_str(), 0755);
    // Link and target let the same path be asked both ways: unfollowed it is a Link, followed it
    // is a File.
    symlink((d + "/file").c_str(), (d + "/link").c_str());
    mkfifo((d + "/pipe").c_str(), 0600);

    fs::ItemInfo info;
    ASSERT_TRUE(fs::getInfo(d + "/file", info, false));
    EXPECT_EQ(info.kind, fs::ItemKind::File);
    EXPECT_EQ(info.size, 5);
    EXPECT_GT(info.modified, 0);
    EXPECT_GT(info.created, 0);
    ASSERT_TRUE(fs::getInfo(d + "/link", info, false));
    EXPECT_EQ(info.kind, fs::ItemKind::Link);
    ASSERT_TRUE(fs::getInfo(d + "/link", info, true));
    EXPECT_EQ(info.kind, fs::ItemKind::File);
    ASSERT_TRUE(fs::getInfo(d + "/pipe", info, false));
    EXPECT_EQ(info.kind, fs::ItemKind::Other);
    EXPECT_FALSE(fs::getInfo(d + "/none", info, false));
    EXPECT_TRUE(fs::isFolder(d + "/sub"));
    EXPECT_FALSE(fs::isFolder(d + "/file"));
    EXPECT_EQ(fs::resolveLink(d + "/link"), d + "/file");
    // A link to itself can never be resolved, so the answer is empty. It is made before the
    // listing and so appears there.
    symlink((d + "/loop").c_str(), (d + "/loop").c_str());
    EXPECT_EQ(fs::resolveLink(d + "/loop"), "");

    std::vector<fs::FolderEntry> entries;
    ASSERT_TRUE(fs::listFolder(d, entries));
    std::vector<std::string> names;
    for (auto& e : entries)
        names.push_back(e.name);
    // A folder is read in no promised order, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    // The pipe is missing on purpose: the listing leaves out what is neither file, folder nor
    // link.
    EXPECT_EQ(names, (std::vector<std::string> { "file", "link", "loop", "sub" }));
    EXPECT_FALSE(fs::listFolder(d + "/none", entries));
    EXPECT_TRUE(fs::hasEntries(d));
    // A new folder still holds "." and "..", which must not count as entries.
    EXPECT_FALSE(fs::hasEntries(d + "/sub"));
    EXPECT_TRUE(fs::makeFolders(d + "/a/b/c", 0755));
    EXPECT_TRUE(fs::isFolder(d + "/a/b/c"));
    // A file stands where a parent folder would be needed, so this must fail.
    EXPECT_FALSE(fs::makeFolders(d + "/file/x", 0755));
}

TEST(PlatformFsVolumes, MountInfoLines)
{
    // The fifth field is the mount point; type and source follow the lone dash. The first line has
    // an optional field before the dash and the others have none, so the dash can't be found by
    // counting fields.
    const char* text = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                       "23 22 0:21 / /proc rw - proc proc rw\n"
                       "24 22 0:40 / /mnt/nas rw - nfs4 server:/export rw\n"
                       "25 22 8:17 / /media/My\\040Stick rw - vfat /dev/sdb1 rw\n"
                       "broken line\n";
    std::vector<fs::Volume> v = fs::parseMountInfo(text);
    // Five lines go in, and the one without the needed fields is dropped without ending the parse.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].root, "/");
    EXPECT_EQ(v[0].type, "ext4");
    EXPECT_EQ(v[0].source, "/dev/sda2");
    EXPECT_EQ(v[1].kind, fs::VolumeKind::Virtual);
    EXPECT_EQ(v[2].kind, fs::VolumeKind::Network);
    // The kernel writes a space as \040, octal for 32, and the parser has to turn it back.
    EXPECT_EQ(v[3].root, "/media/My Stick");

    // From here on the running system is asked, so the checks hold for any machine and name no
    // device or size.
    EXPECT_FALSE(fs::listVolumes().empty());
    fs::Volume rootVolume;
    EXPECT_TRUE(fs::volumeOf("/tmp", rootVolume));
    uint64_t freeBytes = 0, total = 0;
    EXPECT_TRUE(fs::volumeSpace("/tmp", freeBytes, total));
    EXPECT_GT(total, 0u);
    EXPECT_LE(freeBytes, total);
    EXPECT_FALSE(fs::volumeSpace("/no/such/place", freeBytes, total));
}

TEST_F(PlatformFs, TrashKeepsTheItemAndItsRecord)
{
    std::string item = root + "/doomed file.txt";
    write(item, "bye");
    std::string trashed;
    ASSERT_TRUE(fs::moveToTrash(item, &trashed));
    std::string trash = root + "/home/.local/share/Trash";
    // The data home defaults to .local/share below the scratch HOME, so the trash lies there too.
    EXPECT_EQ(trashed, trash + "/files/doomed file.txt");
    EXPECT_EQ(read(trashed), "bye");
    std::string info = read(trash + "/info/doomed file.txt.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u);
    // The record stores the path percent-encoded, so the space becomes %20, while the file in the
    // trash keeps its plain name.
    EXPECT_NE(info.find("doomed%20file.txt"), std::string::npos);
    EXPECT_NE(info.find("\nDeletionDate="), std::string::npos);

    // A second item of the same name gets a name of its own.
    write(item, "again");
    ASSERT_TRUE(fs::moveToTrash(item, &trashed));
    // The number goes after the whole name, extension included, and leaves the first item in
    // place.
    EXPECT_EQ(trashed, trash + "/files/doomed file.txt.2");
    EXPECT_EQ(read(trashed), "again");

    // A link goes to the trash itself; its target stays.
    write(root + "/target", "t");
    symlink((root + "/target").c_str(), (root + "/alias").c_str());
    ASSERT_TRUE(fs::moveToTrash(root + "/alias", &trashed));
    // Had the link been followed, the target would be gone and this would read as empty.
    EXPECT_EQ(read(root + "/target"), "t");
    EXPECT_FALSE(fs::moveToTrash(root + "/missing"));
}

TEST_F(PlatformFs, UncachedDescriptorsReadNormally)
{
    std::string f = root + "/u";
    write(f, "uncached");
    int fd = fs::openUncached(f, O_RDONLY);
    ASSERT_GE(fd, 0);
    // Zeroed and longer than the text, so the eight bytes read are followed by a terminator for
    // the string comparison.
    char buffer[16] = {};
    EXPECT_EQ(::read(fd, buffer, sizeof(buffer)), 8);
    // Dropping the cached pages must leave the bytes already read, and the open descriptor,
    // usable.
    fs::dropCachedPages(fd);
    EXPECT_STREQ(buffer, "uncached");
    close(fd);
    EXPECT_EQ(fs::openUncached(root + "/none", O_RDONLY), -1);
}

} // namespace

TEST(PlatformFsVolumes, DiskIdNamesABlockDeviceTheSystemKnows)
{
    std::string id;
    // Happens where /tmp is held in memory, for example; there is then no disk to name.
    if (!fs::diskIdOf("/tmp", id))
        GTEST_SKIP() << "/tmp lies on no block device here";
    struct stat st;
    // The answer is checked against the kernel's own list, where each block device has an entry by
    // name.
    EXPECT_EQ(stat(("/sys/class/block/" + id).c_str(), &st), 0) << id;
    EXPECT_FALSE(fs::diskIdOf("/no/such/place", id));
}

TEST(PlatformFsVolumes, WholeDiskOfEveryPartitionHoldsThatPartition)
{
    std::vector<std::string> partitions;
    if (DIR* d = opendir("/sys/class/block")) {
        while (dirent* e = readdir(d)) {
            struct stat st;
            std::string name = e->d_name;
            // Only a partition has a file named "partition" in its entry, which sets it apart from
            // whole disks. On a machine without partitions the list stays empty and the loop below
            // checks nothing.
            if (name[0] != '.' && stat(("/sys/class/block/" + name + "/partition").c_str(), &st) == 0)
                partitions.push_back(name);
        }
        closedir(d);
    }
    for (const std::string& p : partitions) {
        std::string disk;
        ASSERT_TRUE(fs::wholeDiskOf(p, disk)) << p;
        struct stat st;
        // The kernel puts a partition's folder inside its disk's, as in sda/sda1, so this path
        // exists only if the right disk was named.
        EXPECT_EQ(stat(("/sys/class/block/" + disk + "/" + p).c_str(), &st), 0) << p << " in " << disk;
    }
    // The marker shows that a failed call leaves the output alone. The names tried are empty, step
    // out of the device folder or belong to no device.
    std::string disk = "unchanged";
    for (const char* bad : { "", ".", "..", "../sda", "sda/../../x", "no-such-device-xyz" })
        EXPECT_FALSE(fs::wholeDiskOf(bad, disk)) << bad;
    EXPECT_EQ(disk, "unchanged");
}
