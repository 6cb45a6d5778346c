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

} // namespace platform::fs
