#pragma once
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

// A cache size as the system writes it ("2048K", "1M", "512"), in bytes; 0
// for anything else.
int64_t parseCacheSize(const std::string& text);
// The cache a core keeps to itself (its second level), in bytes; `fallback`
// when the system does not tell.
int64_t coreCacheBytes(int64_t fallback);

// Gives the whole free pages inside the process's heap back to the system
// (freed blocks otherwise stay resident until reused). Slow: after a large
// part of the heap was freed at once, never on the render thread.
void releaseFreeHeapPages();

} // namespace platform::sys
