/*
 * Asks the system about single items, makes and resolves symbolic links, and lists folders. Each
 * call goes to the file system anew and keeps no state, so an answer can be out of date as soon as
 * it is returned. Failures come back as false or an empty text.
 */
#include "platform/fs/metadata.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform::fs {

namespace {

ItemKind kindOfMode(uint32_t mode)
{
    if (S_ISREG(mode))
        return ItemKind::File;
    if (S_ISDIR(mode))
        return ItemKind::Folder;
    if (S_ISLNK(mode))
        return ItemKind::Link;
    return ItemKind::Other;
}

} // namespace

bool getInfo(const std::string& path, ItemInfo& info, bool followLinks)
{
    struct statx sx;
    int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    if (statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    info.kind = kindOfMode(sx.stx_mode);
    info.size = int64_t(sx.stx_size);
    info.modified = sx.stx_mtime.tv_sec;
    // The kernel sets the mask bit only when it filled in the birth time; without the test a
    // missing one could be taken for a date.
    info.created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec;
    info.mode = sx.stx_mode & 07777;
    info.owner = sx.stx_uid;
    info.group = sx.stx_gid;
    info.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    info.inode = sx.stx_ino;
    return true;
}

bool exists(const std::string& path)
{
    struct stat st;
    // lstat looks at the link itself, so a dangling link exists. isFolder uses stat instead, and a
    // link to a folder counts as one there.
    return lstat(path.c_str(), &st) == 0;
}

bool isFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string resolveLink(const std::string& path)
{
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer))
        return {};
    return buffer;
}

bool makeLink(const std::string& path, const std::string& target)
{
    if (path.empty() || target.empty() || path[0] != '/' || target[0] != '/')
        return false;
    const std::filesystem::path link(path);
    // Worked out from the two texts without looking at the disk: a link "/a/b/l" to "/a/c/f" holds
    // "../c/f". The target need not exist.
    std::filesystem::path text = std::filesystem::path(target).lexically_relative(link.parent_path());
    if (text.empty())
        text = target;
    return symlink(text.c_str(), path.c_str()) == 0;
}

bool listFolder(const std::string& path, std::vector<FolderEntry>& entries)
{
    entries.clear();
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    while (struct dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        switch (d->d_type) {
        // Some file systems report no type. The entry is kept with kindKnown false, so it may
        // still turn out to be a pipe or device, which the default case drops when the type is
        // known.
        case DT_UNKNOWN:
            entries.push_back({ name, ItemKind::Other, false });
            break;
        case DT_DIR:
            entries.push_back({ name, ItemKind::Folder, true });
            break;
        case DT_REG:
            entries.push_back({ name, ItemKind::File, true });
            break;
        case DT_LNK:
            entries.push_back({ name, ItemKind::Link, true });
            break;
        default:
            break;
        }
    }
    closedir(dir);
    return true;
}

// Stops at the first real entry, so a large folder costs no full listing. False also comes back
// when the folder cannot be opened, so it does not prove the folder empty.
bool hasEntries(const std::string& path)
{
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    bool any = false;
    while (struct dirent* d = readdir(dir)) {
        if (strcmp(d->d_name, ".") != 0 && strcmp(d->d_name, "..") != 0) {
            any = true;
            break;
        }
    }
    closedir(dir);
    return any;
}

} // namespace platform::fs
