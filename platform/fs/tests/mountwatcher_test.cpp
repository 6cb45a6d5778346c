/*
 * Feeds a watcher mount tables as text, in the layout of Linux's mountinfo, and checks which
 * volumes it reports as come or gone. Each update is compared with the table given before it, so
 * the steps within a test depend on their order. The last test polls a watcher built without a
 * table.
 */
#include "platform/fs/mountwatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = platform::fs;

namespace {

// The ext4 root counts as a volume and proc does not, which makes the one volume the first test
// starts from.
const char* const kMountBase = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                               "23 22 0:21 / /proc rw - proc proc rw\n";

std::vector<std::string> mountWatchLines(const std::vector<fs::VolumeChange>& changes)
{
    std::vector<std::string> out;
    for (const fs::VolumeChange& c : changes)
        out.push_back((c.mounted ? "+" : "-") + c.volume.root);
    return out;
}

} // namespace

TEST(PlatformFsMountWatcher, ALocalVolumeComingAndGoingIsReportedOnce)
{
    fs::MountWatcher watcher(kMountBase);
    ASSERT_EQ(watcher.volumes().size(), 1u);
    // The table writes a space in a path as octal 040 after a backslash, so the reported root must
    // come back with a real space.
    const std::string withStick = std::string(kMountBase) + "25 22 8:17 / /media/My\\040Stick rw - vfat /dev/sdb1 rw\n";
    EXPECT_EQ(mountWatchLines(watcher.update(withStick)), (std::vector<std::string> { "+/media/My Stick" }));
    // The same table again tells nothing.
    EXPECT_TRUE(watcher.update(withStick).empty());
    EXPECT_EQ(mountWatchLines(watcher.update(kMountBase)), (std::vector<std::string> { "-/media/My Stick" }));
}

TEST(PlatformFsMountWatcher, PseudoAndNetworkFileSystemsAreNeverReported)
{
    fs::MountWatcher watcher(kMountBase);
    struct Case
    {
        const char* line;
        const char* what;
    };
    for (const Case& c : { Case { "30 22 0:50 / /mnt/ram rw - tmpfs tmpfs rw\n", "tmpfs" },
                           Case { "31 22 0:51 / /mnt/nas rw - nfs4 server:/export rw\n", "network" },
                           Case { "32 22 0:52 / /mnt/smb rw - cifs //host/share rw\n", "cifs" },
                           Case { "33 22 8:3 / /run/media rw - ext4 /dev/sda3 rw\n", "under /run" },
                           Case { "34 22 0:53 / /mnt/over rw - overlay overlay rw\n", "overlay" } }) {
        EXPECT_TRUE(watcher.update(std::string(kMountBase) + c.line).empty()) << c.what;
        // Going back to the base table must be silent too, and gives the next case the same start.
        EXPECT_TRUE(watcher.update(kMountBase).empty()) << c.what;
    }
}

TEST(PlatformFsMountWatcher, PollingTheSystemsTableWithoutAChangeReportsNothing)
{
    fs::MountWatcher watcher;
    EXPECT_TRUE(watcher.poll().empty());
}
