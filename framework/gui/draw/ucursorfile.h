#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class FStream;

// A 16 x 16 two-colour cursor with its hot spot: data bit 1 black, mask bit 1
// shown; data 1 with mask 0 inverts. Rows top-down, the leftmost pixel in the
// most significant bit.
struct UCursorImage
{
    uint16_t data[16] = {};
    uint16_t mask[16] = {};
    int16_t hotY = 0;
    int16_t hotX = 0;

    // 68 bytes: the data words, the mask words, then hot spot y and x, all big-endian.
    static constexpr size_t kRecordSize = 68;
    bool fromRecord(const uint8_t* bytes, size_t size);
    void toRecord(std::vector<uint8_t>& out) const;
    // 0xAARRGGBB words, 16 rows of 16, premultiplied; inverting pixels show black.
    void toPixels(std::vector<uint32_t>& out) const;
};

enum class UCursorFileResult {
    read,     // the image of the file's first 32 x 32 entry
    noImage,  // a cursor file without a 32 x 32 entry: callers show the arrow
    invalid,  // not a cursor file, or damaged
};

// A Windows cursor file from the stream's position, little-endian. Entry
// counts and image offsets are checked against what the stream holds.
UCursorFileResult readCursorFile(FStream* stream, UCursorImage& out);
