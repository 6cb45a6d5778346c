/*
 * Reads a regular file with pread through a single cached block. Seeking only changes
 * devicePosition; Read then loads the block that holds it and copies up to the block's valid
 * bytes. The buffer is allocated in Open because SetBlockSize, which works only while closed,
 * throws it away.
 */
#include "sampler/import/core/usfdatafile.h"

#include "platform/fs/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

UsfDataFile::~UsfDataFile()
{
    Close();
}

bool UsfDataFile::Open(const char* path)
{
    if (!block)
        block = std::make_unique<char[]>(static_cast<size_t>(blockSize));
    Close();
    size = 0;
    if (path == nullptr)
        return false;
    struct stat st{};
    int descriptor = platform::fs::openRegularFile(path, O_RDONLY, &st);
    if (descriptor < 0)
        return false;
    fd = descriptor;
    size = st.st_size;
    return true;
}

void UsfDataFile::Close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    cachedBlock = -1;
    valid = 0;
    devicePosition = 0;
}

void UsfDataFile::SetBlockSize(int32_t bytes)
{
    if (bytes < 4096 || bytes > 65536 || bytes == blockSize || fd >= 0)
        return;
    blockSize = bytes;
    block.reset();
}

bool UsfDataFile::Read(void* buffer, int64_t bytes)
{
    if (fd < 0 || bytes < 0)
        return false;
    auto* out = static_cast<char*>(buffer);
    while (bytes > 0) {
        if (devicePosition < 0)
            return false;
        int64_t b = devicePosition / blockSize;
        if (b != cachedBlock) {
            ssize_t n;
            do
                n = ::pread(fd, block.get(), static_cast<size_t>(blockSize), static_cast<off_t>(b * blockSize));
            while (n < 0 && errno == EINTR);
            // A failed read leaves no block cached, so the next attempt goes to the file again.
            cachedBlock = n < 0 ? -1 : b;
            valid = n < 0 ? 0 : static_cast<int32_t>(n);
            if (n < 0)
                return false;
        }
        int64_t offset = devicePosition - b * blockSize;
        // A 40000-byte file has 7232 valid bytes in its second 32768-byte block. Reading past them
        // fails, though earlier pieces are already copied and devicePosition has moved.
        if (offset >= valid)
            return false;
        int64_t piece = std::min<int64_t>(bytes, valid - offset);
        std::memcpy(out, block.get() + offset, static_cast<size_t>(piece));
        out += piece;
        bytes -= piece;
        devicePosition += piece;
    }
    return true;
}
