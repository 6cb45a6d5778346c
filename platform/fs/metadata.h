#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the system knows about an item, and folder listings. Paths are native
// (UTF-8) texts.
namespace platform::fs {

enum class ItemKind {
    File,
    Folder,
    Link, // a symbolic link: the system's form of an alias
    Other, // pipes, devices, sockets
};

struct ItemInfo
{
    ItemKind kind = ItemKind::Other;
    int64_t size = 0;
    int64_t modified = 0;   // seconds since 1970 (UTC)
    int64_t created = 0;    // birth time when the file system keeps one, else the change time
    uint32_t mode = 0;      // permission bits
    uint32_t owner = 0;
    uint32_t group = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
};

// statx of the item; with followLinks clear a link describes itself.
bool getInfo(const std::string& path, ItemInfo& info, bool followLinks);
bool exists(const std::string& path);
bool isFolder(const std::string& path);

// The item a link leads to, following chains, as an absolute path without
// links; empty when it cannot be resolved (dangling or a cycle).
std::string resolveLink(const std::string& path);

// A symbolic link at `path` to `target` (both absolute). The link names the
// target relative to its own folder, so the two may move together. False
// when something is at `path` already or the link cannot be made.
bool makeLink(const std::string& path, const std::string& target);

struct FolderEntry
{
    std::string name;
    ItemKind kind; // as the listing reports it, before any stat
    bool kindKnown;
};

// The entries of a folder in the order the file system keeps them, without
// "." and ".." and without pipes, devices and sockets. False when the folder
// cannot be read.
bool listFolder(const std::string& path, std::vector<FolderEntry>& entries);

// Whether the folder holds any entry besides "." and ".." (of any kind).
bool hasEntries(const std::string& path);

} // namespace platform::fs
