/*
 * Makes, recognises and clears away the temporaries of a save. createSaveTemporary builds a name
 * that isSaveTemporaryName accepts, has createLockedTemporary make and lock the file, then sets
 * the mode from saveFileMode. removeStaleTemporaries tries for the same lock, so an open
 * descriptor is what keeps a temporary from being removed. The caller must therefore hold the
 * descriptor until the file no longer needs that protection.
 */
#include "platform/fs/savetemporary.h"

#include "platform/fs/metadata.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::fs {

namespace {

bool isUniquePart(const char* p)
{
    for (int i = 0; i < 6; ++i) {
        const char c = p[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace

bool isSaveTemporaryName(const std::string& name)
{
    const size_t suffix = std::strlen(kSaveTemporarySuffix);
    // At least one character of the target's name, a dot, six letters or digits.
    if (name.size() < suffix + 8 || name.compare(name.size() - suffix, suffix, kSaveTemporarySuffix) != 0)
        return false;
    // The size check above keeps unique[-1] in range. The shortest name that passes has 20
    // characters: in "a.AbC123.brisel-save" the unique part starts at 20 - 12 - 6 = 2 and the dot
    // is at 1.
    const char* unique = name.c_str() + name.size() - suffix - 6;
    return unique[-1] == '.' && isUniquePart(unique);
}

int createLockedTemporary(std::string& pattern, int suffixLength)
{
    // Replaces the six X in place, so pattern holds the real path from here on, which the unlink
    // below relies on.
    const int fd = mkostemps(pattern.data(), suffixLength, O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Made locked before anyone can have looked: a cleaner also waits for a
    // minimum age, which covers the instant between the two calls.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept aside because close and unlink may overwrite errno before the caller reads it.
        const int error = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        errno = error;
        return -1;
    }
    return fd;
}

int createSaveTemporary(const std::string& target, std::string& temporaryPath)
{
    std::string pattern = target + ".XXXXXX" + kSaveTemporarySuffix;
    const int fd = createLockedTemporary(pattern, int(std::strlen(kSaveTemporarySuffix)));
    if (fd < 0)
        return -1;
    // mkstemp makes 0600: the saved file is to be one of the user's files
    // like any other, and a replaced one keeps what it had.
    if (fchmod(fd, saveFileMode(target)) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        errno = error;
        return -1;
    }
    // Set only on success; after a failure the caller's string is as it was.
    temporaryPath = pattern;
    return fd;
}

uint32_t creationMask()
{
    // Used when the status file can't be opened or has no such line. The umask call can't read the
    // mask without also setting it, which would touch files other threads are making.
    uint32_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                // The number is octal: "0022" gives 022, and a new file then gets 0666 & ~022 =
                // 0644.
                mask = uint32_t(std::strtoul(line + 6, nullptr, 8));
                break;
            }
        std::fclose(status);
    }
    return mask;
}

uint32_t saveFileMode(const std::string& target)
{
    struct stat st {};
    // stat follows a link, so a target that is a link gives the mode of the file it leads to.
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return uint32_t(st.st_mode & 07777);
    return 0666 & ~creationMask();
}

const char* heldFolderChange(int fd, const std::string& path, const struct stat& opened)
{
    struct stat held {};
    // A removed folder can still be held open, but its link count is then zero.
    if (::fstat(fd, &held) != 0 || held.st_nlink == 0)
        return "removed";
    struct stat named {};
    // Device and inode together identify the folder, so a new folder made under the old name also
    // counts as "moved".
    if (::stat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return "moved";
    return nullptr;
}

std::string readOnlyRefusal(uint32_t mode)
{
    char text[64];
    std::snprintf(text, sizeof text, "is read-only (mode %04o); it is not written over", unsigned(mode & 07777));
    return text;
}

int removeStaleTemporaries(const std::string& folder, bool (*isTemporary)(const std::string& name), int64_t now,
                           int64_t minimumAgeSeconds)
{
    std::vector<FolderEntry> entries;
    if (!isTemporary || folder.empty() || !listFolder(folder, entries))
        return 0;
    const uid_t user = geteuid();
    int removed = 0;
    for (const FolderEntry& e : entries) {
        if (!isTemporary(e.name))
            continue;
        const std::string path = folder == "/" ? "/" + e.name : folder + "/" + e.name;
        // O_NOFOLLOW refuses a link, and O_NONBLOCK keeps a FIFO of a matching name from stalling
        // the open.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // The order matters: the lock is tried only on an old enough regular file of this user,
        // and the unlink runs only once the lock is held. A file some save still has locked fails
        // at flock and stays.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user
            && now - int64_t(st.st_mtime) >= minimumAgeSeconds && flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace platform::fs
