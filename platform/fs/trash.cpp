/*
 * Moves an item to the trash in the freedesktop.org layout, with a files folder for the items and
 * an info folder for the records of where they came from. moveToTrash resolves the path, lets
 * trashFolderFor choose between the home trash and the one on the item's disk, claims a free name
 * by creating the record, and then renames the item. Nothing is copied, so a move across file
 * systems fails.
 */
#include "platform/fs/trash.h"

#include "platform/fs/folders.h"
#include "platform/fs/metadata.h"
#include "platform/fs/volumes.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {

namespace {

// Path values in .trashinfo are URL-escaped, '/' kept.
std::string escapePath(const std::string& path)
{
    std::string out;
    // Unsigned because isalnum is undefined for negative values; a space, for example, becomes
    // %20.
    for (unsigned char c : path) {
        if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            char hex[4];
            snprintf(hex, sizeof(hex), "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The absolute path of the item's folder with links resolved, plus its name
// (the item itself may be a link and stays unresolved).
std::string absoluteItemPath(const std::string& path)
{
    // "a" is looked up in ".", and "/a" in "/". A path ending in a slash leaves an empty name and
    // is refused below.
    std::string folder = ".", name = path;
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
    char real[PATH_MAX];
    if (name.empty() || name == "." || name == ".." || !realpath(folder.c_str(), real))
        return {};
    std::string f = real;
    return f == "/" ? "/" + name : f + "/" + name;
}

bool sameDevice(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    // The item is not followed, so a link counts by where it lies and not by what it points to.
    return lstat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

bool ensurePrivateFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // EEXIST only says that the name is taken; lstat then insists on a real folder of this user,
    // which rules out a symlink.
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

bool prepareTrash(const std::string& trash)
{
    return ensurePrivateFolder(trash) && ensurePrivateFolder(trash + "/files") && ensurePrivateFolder(trash + "/info");
}

// The disk's trash: an administrator's .Trash (sticky, not a link) with a
// folder per user, else .Trash-<uid>.
std::string topTrash(const std::string& top, bool create)
{
    std::string uid = std::to_string(geteuid());
    std::string base = top == "/" ? "" : top;
    struct stat st;
    std::string shared = base + "/.Trash";
    if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        std::string mine = shared + "/" + uid;
        // Without create the path is returned unchecked and may not exist; with it, a failure
        // falls through to the user's own folder.
        if (!create || prepareTrash(mine))
            return mine;
    }
    std::string own = base + "/.Trash-" + uid;
    if (!create || prepareTrash(own))
        return own;
    return {};
}

} // namespace

std::string trashFolderFor(const std::string& path, bool create)
{
    std::string home = dataHome();
    if (!home.empty()) {
        std::string trash = home + "/Trash";
        // sameDevice needs the folder to exist, or an item on the home disk would be sent to a
        // disk's trash.
        if (create)
            makeFolders(home, 0700);
        if (sameDevice(path, home)) {
            if (!create || prepareTrash(trash))
                return trash;
            return {};
        }
    }
    std::string item = absoluteItemPath(path);
    Volume v;
    // The slash is kept so that "/a" looks up "/" and not an empty path.
    if (item.empty() || !volumeOf(item.substr(0, item.find_last_of('/') + 1), v))
        return {};
    return topTrash(v.root, create);
}

bool moveToTrash(const std::string& path, std::string* trashedAs)
{
    std::string item = absoluteItemPath(path);
    struct stat st;
    if (item.empty() || lstat(item.c_str(), &st) != 0)
        return false;
    std::string trash = trashFolderFor(item, true);
    if (trash.empty())
        return false;
    // The home trash records absolute paths, a disk's trash paths from its top.
    std::string recorded = item;
    std::string home = dataHome() + "/Trash";
    if (trash != home) {
        // Both forms give the same top: /mnt/d/.Trash/1000 and /mnt/d/.Trash-1000 are cut to
        // /mnt/d. On the root file system the top is empty and the path stays absolute.
        std::string top = trash.substr(0, trash.rfind("/.Trash"));
        if (!top.empty() && item.compare(0, top.size() + 1, top + "/") == 0)
            recorded = item.substr(top.size() + 1);
    }
    std::string name = item.substr(item.find_last_of('/') + 1);
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char date[32];
    strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &local);
    std::string info = "[Trash Info]\nPath=" + escapePath(recorded) + "\nDeletionDate=" + date + "\n";
    // A taken name moves on to the next: notes, then notes.2, up to notes.9999.
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
        std::string infoPath = trash + "/info/" + candidate + ".trashinfo";
        // The info file is the claim on the name.
        int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        bool written = write(fd, info.data(), info.size()) == ssize_t(info.size());
        // close stands first so that it runs even after a short write, and its own failure counts
        // as one.
        written = close(fd) == 0 && written;
        std::string target = trash + "/files/" + candidate;
        // Checked because rename would silently replace a file already there.
        if (written && exists(target)) {
            // A stray item without its record holds the name.
            unlink(infoPath.c_str());
            continue;
        }
        if (written && ::rename(item.c_str(), target.c_str()) == 0) {
            if (trashedAs)
                *trashedAs = target;
            return true;
        }
        // The claim is withdrawn, so that no record stays for an item that was not moved.
        unlink(infoPath.c_str());
        return false;
    }
    return false;
}

} // namespace platform::fs
