#pragma once
#include "framework/files/fmemorystream.h"

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

// A memory stream that records the raw calls made on it, so tests can check
// how often and how much a wrapping stream asks of its inner stream.
class RecordingStream : public FMemoryStream
{
    CM_DECLARE_CLASS_UNREGISTERED(RecordingStream, FMemoryStream)
public:
    RecordingStream() = default;
    explicit RecordingStream(const std::vector<uint8_t>& content)
    {
        if (!content.empty())
            FMemoryStream::writeRaw(content.data(), int64_t(content.size()));
        rewind();
    }

    int64_t readRaw(void* buffer, int64_t n) override
    {
        reads.push_back(n);
        if (failReads)
            return -1;
        return FMemoryStream::readRaw(buffer, n);
    }
    int64_t writeRaw(const void* buffer, int64_t n) override
    {
        writes.push_back({ FMemoryStream::tell(), n });
        return FMemoryStream::writeRaw(buffer, n);
    }
    int64_t seek(int64_t pos, int32_t mode) override
    {
        ++seeks;
        return FMemoryStream::seek(pos, mode);
    }
    using FMemoryStream::seek;

    void clearRecord()
    {
        reads.clear();
        writes.clear();
        seeks = 0;
    }

    std::vector<int64_t> reads;
    struct Write
    {
        int64_t at;
        int64_t n;
    };
    std::vector<Write> writes;
    int32_t seeks = 0;
    bool failReads = false;
};

inline std::vector<uint8_t> contentOf(const FMemoryStream& s)
{
    auto* p = reinterpret_cast<const uint8_t*>(s.getData());
    return std::vector<uint8_t>(p, p + s.getSize());
}

// Bytes 0, 1, 2, ... wrapping at 251, so no block repeats another.
inline std::vector<uint8_t> patternBytes(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i % 251);
    return bytes;
}

// Everything written to a temporary C file so far.
inline std::string contentOf(FILE* f)
{
    fflush(f);
    rewind(f);
    std::string text;
    int c;
    while ((c = fgetc(f)) != EOF)
        text += char(c);
    return text;
}
