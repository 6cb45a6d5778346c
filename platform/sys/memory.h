#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The machine's memory figures from /proc/meminfo, in bytes.
namespace platform::sys {

struct MemoryFigures
{
    int64_t total = 0;
    int64_t free = 0; // MemFree
    int64_t inactive = 0; // Inactive
    int64_t activeWired = 0; // total - free - inactive
};

// Parses a text in the form of /proc/meminfo ("MemTotal:  16314136 kB" lines).
bool parseMemInfo(const std::string& text, MemoryFigures& figures);
bool memoryFigures(MemoryFigures& figures);

// The physical memory of the machine; 0 when it cannot be read.
int64_t physicalMemoryBytes();

// Grows the process's heap by bytes at once and asks the system to back it
// with large pages where it can, so that the allocations of a start (a bank
// of thousands of zones) fault in a few large pages instead of thousands of
// small ones. A process calls it once, early; a heap it cannot grow, and a
// build under a sanitizer, stay as they are.
void growHeapOnLargePages(size_t bytes);

} // namespace platform::sys
