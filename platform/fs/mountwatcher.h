#pragma once
#include "platform/fs/volumes.h"

#include <string>
#include <vector>

// Watches the mounted volumes for local ones coming and going. The kernel
// marks /proc/self/mountinfo when the mount table changes; poll() looks
// without waiting and rereads only then. Tests feed texts to update().
// One thread at a time.
namespace platform::fs {

struct VolumeChange
{
    bool mounted = true; // false: unmounted
    Volume volume;
};

// Local block-device volumes only: never pseudo, virtual or network file
// systems, nor the kernel's own trees.
bool isLocalVolume(const Volume& volume);

class MountWatcher
{
public:
    // Starts from the volumes mounted now.
    MountWatcher();
    // Starts from a mountinfo text; poll() then never reads the system's.
    explicit MountWatcher(const std::string& mountInfoText);
    ~MountWatcher();
    MountWatcher(const MountWatcher&) = delete;
    MountWatcher& operator=(const MountWatcher&) = delete;

    // The local volumes that appeared (in the text's order) and went (in the
    // previous text's order) since the last text.
    std::vector<VolumeChange> update(const std::string& mountInfoText);
    // Without waiting: the changes since the last look, none when the table
    // did not change.
    std::vector<VolumeChange> poll();
    const std::vector<Volume>& volumes() const { return known; }

private:
    std::vector<Volume> known; // local ones
    int fd = -1;
};

} // namespace platform::fs
