/*
 * Reads memory and cache sizes as Linux reports them and turns them into bytes. Loading is apart
 * from parsing: memoryFigures reads the text and parseMemInfo takes it apart, so the parsers work
 * on any string. physicalMemoryBytes tries that path before sysconf, while coreCacheBytes asks
 * sysconf first and then parses a sysfs file. No result is kept between calls.
 */
#include "platform/sys/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

namespace platform::sys {

namespace {

// The key must start a line and be followed at once by a colon, so "Inactive" passes over
// "Inactive(anon):". `bytes` is written only on success.
bool memoryFiguresField(const std::string& text, const char* key, int64_t& bytes)
{
    size_t at = 0;
    const size_t keyLength = strlen(key);
    while (at < text.size()) {
        size_t lineEnd = text.find('\n', at);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        if (text.compare(at, keyLength, key) == 0 && at + keyLength < lineEnd && text[at + keyLength] == ':') {
            std::string rest = text.substr(at + keyLength + 1, lineEnd - at - keyLength - 1);
            char* end = nullptr;
            long long value = strtoll(rest.c_str(), &end, 10);
            if (end == rest.c_str() || value < 0)
                return false;
            // Figures are in kB unless the line carries no unit.
            bool kilo = strstr(end, "kB") != nullptr;
            // Tested before multiplying, because signed overflow is undefined.
            if (kilo && value > INT64_MAX / 1024)
                return false;
            bytes = kilo ? int64_t(value) * 1024 : int64_t(value);
            return true;
        }
        at = lineEnd + 1;
    }
    return false;
}

} // namespace

bool parseMemInfo(const std::string& text, MemoryFigures& figures)
{
    // Filled apart, so the caller's figures stay untouched on failure.
    MemoryFigures f;
    if (!memoryFiguresField(text, "MemTotal", f.total) || !memoryFiguresField(text, "MemFree", f.free))
        return false;
    // Optional: when absent it stays 0 and its share counts as activeWired. With total 1000, free
    // 200 and inactive 300, activeWired is 500.
    memoryFiguresField(text, "Inactive", f.inactive);
    f.activeWired = f.total - f.free - f.inactive;
    if (f.activeWired < 0)
        f.activeWired = 0;
    figures = f;
    return true;
}

bool memoryFigures(MemoryFigures& figures)
{
    FILE* file = fopen("/proc/meminfo", "re");
    if (!file)
        return false;
    std::string text;
    char block[4096];
    size_t n;
    // Reads to the end rather than by file size, which /proc gives as 0; no new block is read once
    // 1 MiB is held.
    while (text.size() < (1 << 20) && (n = fread(block, 1, sizeof block, file)) > 0)
        text.append(block, n);
    fclose(file);
    return parseMemInfo(text, figures);
}

int64_t physicalMemoryBytes()
{
    MemoryFigures figures;
    if (memoryFigures(figures) && figures.total > 0)
        return figures.total;
    // sysconf answers -1 on failure, hence the tests for positive values.
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? int64_t(pages) * pageSize : 0;
}

int64_t parseCacheSize(const std::string& text)
{
    size_t at = 0;
    int64_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < (int64_t(1) << 40))
        value = value * 10 + (text[at++] - '0');
    if (at == 0)
        return 0;
    int64_t unit = 1;
    if (at < text.size() && (text[at] == 'K' || text[at] == 'M' || text[at] == 'G')) {
        unit = text[at] == 'K' ? 1024 : text[at] == 'M' ? 1024 * 1024 : 1024 * 1024 * 1024;
        ++at;
    }
    while (at < text.size() && (text[at] == '\n' || text[at] == ' '))
        ++at;
    // Leftover text voids the result: "2048K\n" gives 2048 * 1024 = 2097152, "2048KB" gives 0.
    return at == text.size() ? value * unit : 0;
}

int64_t coreCacheBytes(int64_t fallback)
{
    const long level2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
    if (level2 > 0)
        return level2;
    if (FILE* file = fopen("/sys/devices/system/cpu/cpu0/cache/index2/size", "r")) {
        char text[32] = {};
        const size_t n = fread(text, 1, sizeof text - 1, file);
        fclose(file);
        if (const int64_t bytes = parseCacheSize(std::string(text, n)))
            return bytes;
    }
    return fallback;
}

void releaseFreeHeapPages()
{
    malloc_trim(0);
}

} // namespace platform::sys
