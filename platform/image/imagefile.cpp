/*
 * Moves whole files between disk and memory for the image codecs. Reading takes the size from the
 * opened descriptor, refuses empty or oversized files, then demands exactly that many bytes.
 * Writing fills a hidden sibling file and renames it last, so a failure before the rename leaves
 * any old file at the path as it was.
 */
#include "platform/image/imagefile.h"

#include "platform/fs/regularfile.h"
#include "platform/fs/savetemporary.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::image {

namespace {

bool imageFileWriteAll(int fd, const uint8_t* data, size_t size)
{
    // write may accept fewer bytes than asked, so the loop advances by what was taken and retries
    // an interrupted call.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

bool readImageFileBytes(const std::string& path, std::vector<uint8_t>& data, std::string& error)
{
    struct stat st;
    int fd = platform::fs::openRegularFile(path.c_str(), O_RDONLY, &st);
    // EINVAL and EISDIR fall through to the general message below, where st is read only if the
    // open succeeded.
    if (fd < 0 && errno != EINVAL && errno != EISDIR) {
        error = std::strerror(errno);
        return false;
    }
    if (fd < 0 || st.st_size <= 0 || size_t(st.st_size) > kMaxImageFileBytes) {
        error = "not a regular file of a readable size";
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    data.assign(size_t(st.st_size), 0);
    size_t got = 0;
    while (got < data.size()) {
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    if (got != data.size()) {
        error = "short read";
        data.clear();
        return false;
    }
    return true;
}

bool writeImageFileBytes(const std::string& path, const std::vector<uint8_t>& data, std::string& error)
{
    size_t slash = path.rfind('/');
    // For "/a.png" the slash is at 0, so the folder stays "/" instead of becoming empty.
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp = folder + "/." + name + ".XXXXXX";
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = imageFileWriteAll(fd, data.data(), data.size()) && fchmod(fd, platform::fs::saveFileMode(path)) == 0
        && fsync(fd) == 0;
    // close comes first in the expression so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        // Taken before unlink, which may change errno.
        error = std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace platform::image
