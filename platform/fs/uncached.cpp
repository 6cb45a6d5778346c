#include "platform/fs/uncached.h"

#include <fcntl.h>

namespace platform::fs {

int openUncached(const std::string& path, int flags, unsigned mode)
{
    int fd = open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    // Advice only: its failure changes nothing about the data.
    posix_fadvise(fd, 0, 0, POSIX_FADV_NOREUSE);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    return fd;
}

void dropCachedPages(int fd)
{
    if (fd >= 0)
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

} // namespace platform::fs
