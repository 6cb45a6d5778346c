#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Mounted volumes and their space.
namespace platform::fs {

enum class VolumeKind {
    LocalDisk,
    Removable,
    Network,
    Virtual, // proc, sysfs, tmpfs and the like
};

struct Volume
{
    std::string root;   // the mount point
    std::string source; // the device or server
    std::string type;   // the file-system type
    VolumeKind kind = VolumeKind::LocalDisk;
};

// Parses the lines of /proc/self/mountinfo (a text in that format).
std::vector<Volume> parseMountInfo(const std::string& text);
// The volumes mounted now.
std::vector<Volume> listVolumes();
// The volume that holds the path (the longest mount point above it).
bool volumeOf(const std::string& path, Volume& volume);
// Free bytes for an unprivileged user and total bytes (statvfs).
bool volumeSpace(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes);

// The block device that holds the path's volume (for example "sda2"), as the
// system names it; false when the volume lies on no block device.
bool diskIdOf(const std::string& path, std::string& id);
// The whole disk of a block device that the system knows as a partition
// ("sda2" gives "sda", "nvme0n1p1" gives "nvme0n1"); false otherwise.
bool wholeDiskOf(const std::string& id, std::string& disk);

} // namespace platform::fs
