/*
 * Opens a path without waiting on it, then judges the opened descriptor rather than the path, so
 * what was checked is what gets used. The stdio reader and MappedFile::map both go through
 * openRegularFile and take the size from the status it hands back.
 */
#include "platform/fs/regularfile.h"

#include "platform/fs/uncached.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::fs {

int openRegularFile(const char* path, int flags, struct stat* info, bool uncached)
{
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    const int how = flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = uncached ? openUncached(path, how) : ::open(path, how);
    if (fd < 0)
        return -1;
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    // A folder opens without error for reading, so it has to be told apart here. The first reason
    // found becomes the errno.
    int code = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? EINVAL : 0;
    if (code == 0) {
        // Only O_NONBLOCK is cleared; the other status flags stay as the caller asked.
        const int now = ::fcntl(fd, F_GETFL);
        if (now == -1 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) == -1)
            code = errno;
    }
    if (code != 0) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = code;
        return -1;
    }
    if (info != nullptr)
        *info = st;
    return fd;
}

FILE* openRegularFileForReading(const char* path, int64_t* size)
{
    struct stat st {};
    const int fd = openRegularFile(path, O_RDONLY, &st);
    if (fd < 0)
        return nullptr;
    // From here the stream owns the descriptor, and fclose closes both.
    FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        const int code = errno;
        ::close(fd);
        errno = code;
        return nullptr;
    }
    if (size != nullptr)
        *size = st.st_size;
    return file;
}

bool MappedFile::map(const char* path, int64_t limit)
{
    unmap();
    struct stat st {};
    const int fd = openRegularFile(path, O_RDONLY, &st);
    if (fd < 0)
        return false;
    void* at = MAP_FAILED;
    // mmap refuses a length of zero, so an empty file is left out and fails like one over the
    // limit. The mapping outlives the descriptor closed below.
    if (st.st_size > 0 && st.st_size <= limit)
        at = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (at == MAP_FAILED)
        return false;
    bytes = static_cast<const uint8_t*>(at);
    length = st.st_size;
    return true;
}

void MappedFile::unmap()
{
    if (bytes)
        ::munmap(const_cast<uint8_t*>(bytes), size_t(length));
    bytes = nullptr;
    length = 0;
}

} // namespace platform::fs
