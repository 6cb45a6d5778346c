#pragma once
#include <string>

// Descriptors whose reads bypass the system's file cache as far as Linux
// allows: the cached pages of the file are dropped when it is opened and
// after each read, and the kernel is told the data is read once.
namespace platform::fs {

// open() with the flags and mode; -1 with errno set on failure.
int openUncached(const std::string& path, int flags, unsigned mode = 0666);
// Drops the cached pages of the descriptor's file (after reading a stretch).
void dropCachedPages(int fd);

} // namespace platform::fs
