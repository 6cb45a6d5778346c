#pragma once
// The disk image a disk reader's fuzz input describes, served without
// building it: the image size (32-bit little-endian, at most 8 MiB), then
// pieces {offset (32-bit), length (16-bit), bytes} over zeros. Later pieces
// cover earlier ones; a piece cut by the input's end keeps what is there.
#include "sampler/import/core/usfdata.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class UsfFuzzSparseDisk : public UsfData
{
public:
    UsfFuzzSparseDisk(const uint8_t* data, size_t size)
    {
        if (size < 4)
            return;
        length = std::min<int64_t>(load(data, 4), int64_t(8) << 20);
        for (size_t at = 4; at + 6 <= size;) {
            int64_t offset = load(data + at, 4);
            size_t bytes = std::min<size_t>(size_t(load(data + at + 4, 2)), size - at - 6);
            at += 6;
            if (offset < length && bytes > 0)
                pieces.push_back({offset, data + at, std::min<int64_t>(int64_t(bytes), length - offset)});
            at += bytes;
        }
    }
    bool Open(const char*) override { return true; }
    int64_t GetSize() override { return length; }
    void Skip(int64_t n) override { devicePosition += n; }
    void Seek(int64_t p) override { devicePosition = p; }
    bool Read(void* buffer, int64_t n) override
    {
        if (n < 0 || devicePosition < 0 || devicePosition > length || n > length - devicePosition)
            return false;
        auto* out = static_cast<uint8_t*>(buffer);
        std::memset(out, 0, size_t(n));
        for (const Piece& p : pieces) {
            int64_t from = std::max(p.offset, devicePosition);
            int64_t to = std::min(p.offset + p.bytes, devicePosition + n);
            if (from < to)
                std::memcpy(out + (from - devicePosition), p.data + (from - p.offset), size_t(to - from));
        }
        devicePosition += n;
        return true;
    }

private:
    struct Piece
    {
        int64_t offset;
        const uint8_t* data;
        int64_t bytes;
    };
    static int64_t load(const uint8_t* p, int bytes)
    {
        int64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= int64_t(p[i]) << (8 * i);
        return v;
    }

    std::vector<Piece> pieces;
    int64_t length = 0;
    int64_t devicePosition = 0;
};
