/*
 * Stores each secret as one file in the preferences folder, named after the secret. All three
 * functions first check that the name can't lead out of that folder. Writing goes through a
 * temporary and a rename, so a reader finds either the old value or the new one. Reading checks
 * owner, mode and size on the opened descriptor before taking a byte.
 */
#include "platform/fs/secrets.h"

#include "platform/fs/folders.h"
#include "platform/fs/regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {

namespace {

bool secretNameIsPlain(const std::string& name)
{
    // A zero byte would cut the path short at c_str(), so the file used would not be the one
    // named.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

bool secretWriteAll(int fd, const std::string& value)
{
    size_t done = 0;
    while (done < value.size()) {
        // write may take fewer bytes than offered, so the loop goes on from what was done.
        ssize_t n = ::write(fd, value.data() + done, value.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

bool writeSecret(const std::string& name, const std::string& value)
{
    if (!secretNameIsPlain(name) || value.size() > kMaxSecretLength)
        return false;
    std::string folder = preferencesFolder(true);
    if (folder.empty())
        return false;
    std::string target = folder + "/" + name;
    // Beside the target, so that the rename stays within one file system.
    std::string temporary = target + ".XXXXXX";
    int fd = mkstemp(temporary.data()); // made 0600
    if (fd < 0)
        return false;
    // The data is synced before the rename, so the name is not moved to content still unwritten.
    bool ok = fchmod(fd, 0600) == 0 && secretWriteAll(fd, value) && fsync(fd) == 0;
    // close comes first in the expression so that it runs even after a failure; its own error
    // fails the save too.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

bool readSecret(const std::string& name, std::string& value)
{
    if (!secretNameIsPlain(name))
        return false;
    std::string folder = preferencesFolder(false);
    if (folder.empty())
        return false;
    struct stat st;
    int fd = openRegularFile((folder + "/" + name).c_str(), O_RDONLY | O_NOFOLLOW, &st);
    if (fd < 0)
        return false;
    // The mask 077 picks the bits of group and others: 0640 leaves 040 and is refused, 0600 leaves
    // 0.
    bool ok = st.st_uid == geteuid() && (st.st_mode & 077) == 0
        && st.st_size >= 0 && size_t(st.st_size) <= kMaxSecretLength;
    std::string text;
    if (ok) {
        // One byte more than allowed, so that a file which grew after the size check shows up as
        // too long instead of being cut.
        char buffer[kMaxSecretLength + 1];
        size_t got = 0;
        for (;;) {
            ssize_t n = ::read(fd, buffer + got, sizeof(buffer) - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            got += size_t(n);
            if (got > kMaxSecretLength) {
                ok = false;
                break;
            }
        }
        text.assign(buffer, got);
    }
    ::close(fd);
    // The caller's value changes only after a complete read.
    if (ok)
        value = text;
    return ok;
}

bool removeSecret(const std::string& name)
{
    if (!secretNameIsPlain(name))
        return false;
    std::string folder = preferencesFolder(false);
    if (folder.empty())
        return true;
    // A secret that was never there counts as removed.
    return ::unlink((folder + "/" + name).c_str()) == 0 || errno == ENOENT;
}

} // namespace platform::fs
