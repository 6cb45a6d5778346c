/*
 * Reads the desktop's line-based data files and cuts lines into fields. readDataLines takes the
 * whole file into memory and closes it before the callback sees its first line, so a callback may
 * open files of its own.
 */
#include "platform/fs/desktopicons.h"

#include "platform/fs/desktopiconsshared.h"
#include "platform/fs/regularfile.h"

#include <cstdio>

namespace platform::fs::desktopdata {

namespace {

// Larger data files than this are not the desktop's and are not read.
constexpr int64_t kMaxDataFileBytes = 8 << 20;

} // namespace

bool readDataLines(const std::string& path, const std::function<void(const std::string&)>& take)
{
    int64_t size = 0;
    FILE* file = openRegularFileForReading(path.c_str(), &size);
    if (!file)
        return false;
    if (size > kMaxDataFileBytes) {
        std::fclose(file);
        return false;
    }
    std::string text(size_t(size), '\0');
    const size_t got = size > 0 ? std::fread(text.data(), 1, text.size(), file) : 0;
    std::fclose(file);
    // A file that shrank since it was opened gives fewer bytes than its size; without this cut the
    // rest would go on as NUL bytes.
    text.resize(got);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            take(line);
        start = end + 1;
    }
    return true;
}

std::vector<std::string> splitText(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= keeps an empty last part: "a:" gives "a" and "", and an empty text gives one empty
    // part.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace platform::fs::desktopdata
