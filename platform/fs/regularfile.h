#pragma once
#include <cstdint>
#include <cstdio>

struct stat;

// Opening files that someone else made: a FIFO or a device put where a file
// is expected must not stall the caller, so the file is opened without
// blocking and kept only when it is a regular file; the descriptor then
// blocks as usual.
namespace platform::fs {

// flags: the access (O_RDONLY, O_RDWR) and any extras (O_NOFOLLOW); the open
// never blocks, never takes a terminal and is closed on exec. uncached opens
// through openUncached. info, when given, receives the file's status.
// Answers the descriptor, or -1 with errno set (EISDIR for a folder, EINVAL
// for anything else that is no regular file).
int openRegularFile(const char* path, int flags, struct stat* info = nullptr, bool uncached = false);

// The same for reading through stdio ("rb"); size, when given, receives the
// file's size. nullptr with errno set on failure.
FILE* openRegularFileForReading(const char* path, int64_t* size = nullptr);

// A regular file's bytes mapped for reading, whole and at once: a reader of
// the whole file then takes them where the system caches them, with no copy
// and no fresh pages of its own. Only for files that nobody shortens while
// mapped (those installed with the program): a page read past a shortened
// end stops the process.
class MappedFile
{
public:
    MappedFile() = default;
    ~MappedFile() { unmap(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False, nothing mapped, for anything but a regular file of 1 to
    // `limit` bytes that maps.
    bool map(const char* path, int64_t limit);
    void unmap();
    const uint8_t* data() const { return bytes; }
    int64_t size() const { return length; }

private:
    const uint8_t* bytes = nullptr;
    int64_t length = 0;
};

} // namespace platform::fs
