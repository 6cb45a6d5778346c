/*
 * Keeps one process-wide diagnostic log: a single state record holds the stream, the indent and
 * the count of live UsfLog objects, and the static methods work on it. open starts a stream with
 * its banner, after which print and dump append lines; while no stream is open, both return
 * without writing. Lines end in CR LF and are flushed before the call returns, so they survive a
 * later crash of the process.
 */
#include "sampler/import/core/usflog.h"

#include "platform/fs/folders.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <string>

namespace {

struct UsfLogState
{
    FILE* stream = nullptr;
    int32_t indent = 0;
    int32_t instances = 0;
    char spaces[128];
    char line[512];
};

// The local static is built at the first call, so a UsfLog constructed during another file's
// static initialisation finds it ready.
UsfLogState& usfLogState()
{
    static UsfLogState state;
    return state;
}

} // namespace

UsfLog::UsfLog()
{
    auto& s = usfLogState();
    if (s.instances++ == 0)
        std::memset(s.spaces, ' ', sizeof s.spaces);
}

UsfLog::~UsfLog()
{
    auto& s = usfLogState();
    if (--s.instances <= 0) {
        s.instances = 0;
        if (s.stream != nullptr)
            std::fclose(s.stream);
        s.stream = nullptr;
    }
}

bool UsfLog::open(const char* fileName, bool append)
{
    auto& s = usfLogState();
    if (fileName == nullptr || fileName[0] == 0 || std::strchr(fileName, '/') != nullptr ||
        std::strcmp(fileName, ".") == 0 || std::strcmp(fileName, "..") == 0)
        return false;
    std::string folder = platform::fs::applicationDataFolder(true);
    if (folder.empty())
        return false;
    // The old log is closed before the new one is opened, so a failed fopen leaves no log at all,
    // while a refused name or an empty folder leaves the old one running.
    if (s.stream != nullptr)
        std::fclose(s.stream);
    s.stream = std::fopen((folder + "/" + fileName).c_str(), append ? "ab" : "wb");
    if (s.stream == nullptr)
        return false;
    // Filled here as well because open and print are static and may run before a UsfLog has been
    // constructed.
    std::memset(s.spaces, ' ', sizeof s.spaces);
    static const char stars[] = "*****************************\r\n";
    std::fputs(stars, s.stream);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char date[64] = {};
    localtime_r(&now, &local);
    asctime_r(&local, date);
    // Drops the newline, code 10, that asctime_r appends, so the date line ends in the CR LF
    // written below.
    for (char* c = date; *c != 0; ++c) {
        if (static_cast<unsigned char>(*c) >= 20)
            std::fputc(*c, s.stream);
    }
    std::fputs("\r\n", s.stream);
    std::fputs(stars, s.stream);
    std::fputs("\r\n", s.stream);
    std::fflush(s.stream);
    return true;
}

bool UsfLog::isOpen()
{
    return usfLogState().stream != nullptr;
}

void UsfLog::setIndent(int32_t spaces)
{
    if (spaces >= 0 && spaces < 128)
        usfLogState().indent = spaces;
}

void UsfLog::writeAndFlush(const char* text, size_t length)
{
    auto& s = usfLogState();
    std::fwrite(text, 1, length, s.stream);
    std::fflush(s.stream);
}

void UsfLog::print(const char* format, ...)
{
    auto& s = usfLogState();
    if (s.stream == nullptr || format == nullptr)
        return;
    if (s.indent > 0)
        std::fwrite(s.spaces, 1, static_cast<size_t>(s.indent), s.stream);
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(s.line, sizeof s.line - 2, format, args);
    va_end(args);
    size_t length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof s.line - 3);
    s.line[length++] = '\r';
    s.line[length++] = '\n';
    writeAndFlush(s.line, length);
}

void UsfLog::dump(const void* bytes, int32_t length)
{
    auto& s = usfLogState();
    if (s.stream == nullptr)
        return;
    static const char hex[] = "0123456789ABCDEF";
    const auto* data = static_cast<const unsigned char*>(bytes);
    if (data == nullptr || length < 0)
        length = 0;
    char row[66];
    int32_t at = 0;
    while (true) {
        int32_t count = std::min<int32_t>(16, length - at);
        std::memset(row, ' ', 64);
        for (int32_t k = 0; k < count; ++k) {
            unsigned char b = data[at + k];
            row[3 * k] = hex[b >> 4];
            row[3 * k + 1] = hex[b & 15];
            row[3 * k + 2] = ':';
            row[48 + k] = (b < 32 || b > 127) ? '.' : static_cast<char>(b);
        }
        if (count == 16)
            row[47] = ' ';
        row[64] = '\r';
        row[65] = '\n';
        std::fwrite(row, 1, sizeof row, s.stream);
        at += count;
        // A short row ends the dump, so 32 bytes give two full rows and a blank one, and 0 bytes
        // give one blank row.
        if (count < 16)
            break;
    }
    std::fflush(s.stream);
}
