#include "platform/sys/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

namespace platform::sys {

namespace {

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
    MemoryFigures f;
    if (!memoryFiguresField(text, "MemTotal", f.total) || !memoryFiguresField(text, "MemFree", f.free))
        return false;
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
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? int64_t(pages) * pageSize : 0;
}

void releaseFreeHeapPages()
{
    malloc_trim(0);
}

} // namespace platform::sys
