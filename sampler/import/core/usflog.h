#pragma once
#include <cstdint>
#include <cstdio>

// The import library's diagnostic log, shared by every factory and importer
// of the process. Nothing is written until open succeeds; the log closes when
// the last instance goes. One thread at a time (the importers' thread).
class UsfLog
{
public:
    UsfLog();
    UsfLog(const UsfLog&) = delete;
    UsfLog& operator=(const UsfLog&) = delete;
    virtual ~UsfLog();

    // Opens fileName (one plain name) in the application data folder, appending
    // or from empty, and writes a dated banner.
    static bool open(const char* fileName, bool append);
    static bool isOpen();
    // 0 to 127 spaces before each line; other values are ignored.
    static void setIndent(int32_t spaces);
    static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // 16 bytes a line: hex with colons, then the bytes as characters.
    static void dump(const void* bytes, int32_t length);

private:
    static void writeAndFlush(const char* text, size_t length);
};
