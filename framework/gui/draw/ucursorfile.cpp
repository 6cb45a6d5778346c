/*
 * Converts a 16 x 16 two-colour cursor between its 68-byte record, its in-memory words and canvas
 * pixels, and reads one from a Windows cursor file. The file reader walks the directory from the
 * stream's position and takes the top left quarter of the first 32 x 32 entry. Once reading has
 * begun the stream stays wherever it stopped, so a caller that needs the old position must seek
 * back.
 */
#include "framework/gui/draw/ucursorfile.h"

#include "framework/files/fstream.h"
#include "platform/sys/byteorder.h"

#include <utility>

namespace {

using platform::sys::loadLE16;
using platform::sys::loadLE32;

} // namespace

bool UCursorImage::fromRecord(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < kRecordSize)
        return false;
    // The high byte comes first: bytes 0x12, 0x34 make the word 0x1234, whatever the host's byte
    // order.
    for (int i = 0; i < 16; i++) {
        data[i] = uint16_t(bytes[i * 2] << 8 | bytes[i * 2 + 1]);
        mask[i] = uint16_t(bytes[32 + i * 2] << 8 | bytes[32 + i * 2 + 1]);
    }
    hotY = int16_t(bytes[64] << 8 | bytes[65]);
    hotX = int16_t(bytes[66] << 8 | bytes[67]);
    return true;
}

void UCursorImage::toRecord(std::vector<uint8_t>& out) const
{
    out.assign(kRecordSize, 0);
    for (int i = 0; i < 16; i++) {
        out[size_t(i) * 2] = uint8_t(data[i] >> 8);
        out[size_t(i) * 2 + 1] = uint8_t(data[i]);
        out[32 + size_t(i) * 2] = uint8_t(mask[i] >> 8);
        out[32 + size_t(i) * 2 + 1] = uint8_t(mask[i]);
    }
    out[64] = uint8_t(uint16_t(hotY) >> 8);
    out[65] = uint8_t(hotY);
    out[66] = uint8_t(uint16_t(hotX) >> 8);
    out[67] = uint8_t(hotX);
}

void UCursorImage::toPixels(std::vector<uint32_t>& out) const
{
    out.assign(256, 0);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            // Column 0 tests bit 15 and column 15 tests bit 0. Only opaque black, opaque white and
            // zero are written, so the words need no premultiplying.
            bool d = (data[y] >> (15 - x)) & 1, m = (mask[y] >> (15 - x)) & 1;
            if (m)
                out[size_t(y) * 16 + size_t(x)] = d ? 0xFF000000u : 0xFFFFFFFFu;
            else if (d)
                out[size_t(y) * 16 + size_t(x)] = 0xFF000000u;
        }
}

UCursorFileResult readCursorFile(FStream* stream, UCursorImage& out)
{
    if (!stream)
        return UCursorFileResult::invalid;
    // Offsets in the file count from here, not from the stream's beginning, so a cursor embedded
    // in a larger stream works.
    int64_t start = stream->tell();
    int64_t end = stream->seek(0, kSeekEnd);
    if (start < 0 || end < start || stream->seek(start, kSeekSet) != start)
        return UCursorFileResult::invalid;
    uint8_t header[6];
    if (stream->readRaw(header, 6) != 6 || loadLE16(header) != 0 || loadLE16(header + 2) != 2)
        return UCursorFileResult::invalid;
    int32_t count = loadLE16(header + 4);
    // Each directory entry takes 16 bytes after the 6-byte header: a count of 2 needs 32 more
    // bytes.
    if (int64_t(count) * 16 > end - start - 6)
        return UCursorFileResult::invalid;
    for (int32_t i = 0; i < count; i++) {
        uint8_t entry[16];
        if (stream->readRaw(entry, 16) != 16)
            return UCursorFileResult::invalid;
        // Entries of another size are passed over without looking at their image offset.
        if (entry[0] != 32 || entry[1] != 32)
            continue;
        // The 48 bytes skipped are the 40-byte bitmap header and two 4-byte colours. With an
        // offset of 22 the bits start at 70, and the file must hold 326 bytes. The 64-bit sum
        // cannot wrap for large offsets.
        int64_t image = int64_t(loadLE32(entry + 12)) + 48;
        if (image + 256 > end - start || stream->seek(start + image, kSeekSet) != start + image)
            return UCursorFileResult::invalid;
        uint8_t bits[256];
        if (stream->readRaw(bits, 256) != 256)
            return UCursorFileResult::invalid;
        // Rows are stored bottom row first: row r of the picture is file row 31 - r.
        for (int r = 0; r < 16; r++) {
            const uint8_t* x = bits + (31 - r) * 4;
            const uint8_t* a = bits + 128 + (31 - r) * 4;
            // The file's second plane has 1 for transparent, so it is inverted. File bits (colour,
            // transparent) 0,0 become data 1, mask 1, black; 1,0 become data 0, mask 1, white; 1,1
            // become data 1, mask 0, inverting.
            uint16_t m = uint16_t(~(a[0] << 8 | a[1]));
            out.mask[r] = m;
            out.data[r] = uint16_t((x[0] << 8 | x[1]) ^ m);
        }
        // The picture is cropped, not scaled, so the hot spot needs no conversion.
        out.hotX = int16_t(loadLE16(entry + 4));
        out.hotY = int16_t(loadLE16(entry + 6));
        return UCursorFileResult::read;
    }
    return UCursorFileResult::noImage;
}
