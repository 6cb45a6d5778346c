/*
 * Reads and writes BMP files for the toolkit's bitmap class. Registration publishes a file type, a
 * detector that knows the format by its first two bytes, and a handler object. Reading parses the
 * header and palette first, moves the stream on to the pixel rows, converts them one by one to
 * 32-bit pixels and finally premultiplies the bitmap. Writing builds a 54-byte header in memory
 * and then sends 24-bit rows, bottom row first. Failures return false, and several of them also
 * leave a message in errorText.
 */
#include "framework/gui/draw/ubitmapfilehandler.h"

#include "framework/core/utranslator.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fstream.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/xml/fattributes.h"
#include "platform/sys/byteorder.h"

#include <cstring>
#include <memory>
#include <vector>

CM_IMPLEMENT_CLASS(UBitmapFileHandler, UGraphicFileHandler)

namespace {

using platform::sys::loadLE16;
using platform::sys::loadLE32;

FFileType& bmpFileType()
{
    static FFileType type("Bitmap File", "BMP ", "bmp", "bmp", "image/bitmap");
    return type;
}

FFileType* bmpSniffer(const uint8_t* bytes, int32_t count)
{
    // The count is tested first, so a shorter buffer is never indexed.
    return count >= 2 && bytes[0] == 'B' && bytes[1] == 'M' ? &bmpFileType() : nullptr;
}

// Stores the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void bmpPut32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = uint8_t(v >> (8 * i));
}

void bmpPut16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// What the stream still holds from its position; -1 when it cannot tell.
int64_t bmpRemaining(FStream* stream)
{
    // Measures by seeking to the end and back, so the caller's read position is kept on a stream
    // that can seek.
    int64_t here = stream->tell();
    int64_t end = stream->seek(0, kSeekEnd);
    stream->seek(here, kSeekSet);
    return here < 0 || end < here ? -1 : end - here;
}

// Values gathered by bmpReadHeader for read. The defaults count: a 12-byte info header has no
// resolution, compression or colour count, so those fields keep what is set here.
struct BmpHeader
{
    int32_t pixelOffset = 0;
    int32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitCount = 0;
    int32_t compression = 0;
    int32_t xResolution = 72;
    int32_t yResolution = 72;
    int32_t colorsUsed = 0;
    int32_t rowBytes = 0;
    // The palette is given back with release rather than delete. It stays null for depths above 8
    // bits.
    std::unique_ptr<UDibPalette, void (*)(UDibPalette*)> palette { nullptr, [](UDibPalette* p) { p->release(); } };
};

} // namespace

const FFileType& getBitmapFileType()
{
    return bmpFileType();
}

void registerBitmapFileHandler()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The name is translated here, at registration, and replaces the literal the static type was
    // built with.
    bmpFileType().setName(translateLiteral("Bitmap File"));
    FFileType::registerType(&bmpFileType());
    FFileType::registerDetector(&bmpSniffer);
    registerGraphicFileHandler(bmpFileType(), new UBitmapFileHandler);
}

int32_t getDibRowBytes(int32_t depth, int32_t width)
{
    // The sum is done in 64 bits so that a huge width cannot wrap before the range check below.
    int64_t bytes;
    if (depth == 1)
        bytes = width / 8;
    else if (depth == 4)
        bytes = (int64_t(width) + 1) / 2;
    else
        bytes = int64_t(width) * (depth / 8);
    // Rows are padded to a multiple of 4 bytes. At 24 bits, a width of 5 gives 15 bytes, stored as
    // 16; at 4 bits it gives 3 bytes, stored as 4.
    bytes = (bytes + 3) / 4 * 4;
    return bytes < 0 || bytes > INT32_MAX ? 0 : int32_t(bytes);
}

UBitmapFileHandler::UBitmapFileHandler(const UBitmapFileHandler& other)
    : UGraphicFileHandler(other)
    , errorText(other.errorText)
{
}

namespace {

bool bmpReadHeader(FStream* stream, BmpHeader& h, FString& errorText)
{
    uint8_t file[14];
    if (stream->readRaw(file, 14) != 14 || file[0] != 'B' || file[1] != 'M') {
        errorText = "'BM' signature not found!";
        return false;
    }
    h.pixelOffset = int32_t(loadLE32(file + 10));
    uint8_t info[64] = {};
    if (stream->readRaw(info, 4) != 4) {
        errorText = "Invalid info header size!";
        return false;
    }
    h.headerSize = int32_t(loadLE32(info));
    // This check must come before the next read: info has 64 bytes, the largest size accepted, and
    // a negative or larger size from the file would overrun it.
    if (h.headerSize != 12 && h.headerSize != 40 && h.headerSize != 64) {
        errorText = "Invalid info header size!";
        return false;
    }
    if (stream->readRaw(info + 4, h.headerSize - 4) != h.headerSize - 4) {
        errorText = "Invalid info header size!";
        return false;
    }
    int32_t entrySize = 0;
    // The 12-byte header holds 16-bit sides, the longer ones 32-bit sides, so every later field
    // sits at a different offset.
    if (h.headerSize == 12) {
        h.width = loadLE16(info + 4);
        h.height = loadLE16(info + 6);
        h.bitCount = loadLE16(info + 10);
    } else {
        h.width = int32_t(loadLE32(info + 4));
        h.height = int32_t(loadLE32(info + 8));
        h.bitCount = loadLE16(info + 14);
        h.compression = int32_t(loadLE32(info + 16));
        h.xResolution = int32_t(loadLE32(info + 24));
        h.yResolution = int32_t(loadLE32(info + 28));
        h.colorsUsed = int32_t(loadLE32(info + 32));
        if (h.compression != 0) {
            errorText = "Bitmap decompression not supported!";
            return false;
        }
    }
    // Only depths up to 8 bits carry a colour table here, with 3 bytes an entry after the short
    // header and 4 after the others.
    if (h.bitCount <= 8)
        entrySize = h.headerSize == 12 ? 3 : 4;
    // A width of zero or less is turned into 0 row bytes, so it is refused by the same test as a
    // depth without a row size.
    h.rowBytes = h.width > 0 ? getDibRowBytes(h.bitCount, h.width) : 0;
    if (h.rowBytes == 0) {
        errorText = "Bit depth not supported!";
        return false;
    }
    int32_t entries = 0;
    if (entrySize) {
        entries = h.colorsUsed;
        // A count of 0 stands for the full table, 256 entries at 8 bits; negative counts are
        // treated alike.
        if (entries < 1)
            entries = 1 << h.bitCount;
        // The table has to fit in the rest of the stream before the palette is allocated: 256
        // entries of 4 bytes need 1024 bytes. If the rest is unknown (-1), only the limit of 65536
        // entries applies.
        int64_t remaining = bmpRemaining(stream);
        if (entries > 65536 || (remaining >= 0 && int64_t(entries) * entrySize > remaining))
            return false;
        h.palette.reset(new UDibPalette(entries));
        for (int32_t i = 0; i < entries; i++) {
            uint8_t e[4];
            if (stream->readRaw(e, entrySize) != entrySize)
                return false;
            // Entries are stored blue, green, red: the bytes 10 20 30 (hex) become 0x302010.
            h.palette->setEntry(i, uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0]);
        }
    }
    // Skips whatever lies between the table and the pixels. With a 40-byte header, 256 entries of
    // 4 bytes and a pixel offset of 1078 the gap is 1078 - 40 - 14 - 1024 = 0, so nothing is
    // skipped. A negative gap does not move the stream back.
    int64_t gap = int64_t(h.pixelOffset) - h.headerSize - 14 - int64_t(entries) * entrySize;
    if (gap > 0)
        stream->seek(gap, kSeekCurrent);
    return true;
}

void bmpConvertRow(const uint8_t* in, uint32_t* out, int32_t width, int32_t bitCount, const UDibPalette* palette)
{
    for (int32_t x = 0; x < width; x++) {
        switch (bitCount) {
        case 4: {
            uint8_t b = in[x / 2];
            // The high half of the byte is the left pixel: 0x3A gives index 3, then index 10.
            int32_t index = x % 2 == 0 ? b >> 4 : b & 0x0F;
            out[x] = 0xFF000000u | (palette ? palette->getColor(index) : 0);
            break;
        }
        case 8:
            out[x] = 0xFF000000u | (palette ? palette->getColor(in[x]) : 0);
            break;
        case 24: {
            const uint8_t* p = in + size_t(x) * 3;
            out[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            break;
        }
        case 32: {
            const uint8_t* p = in + size_t(x) * 4;
            // Only this depth takes alpha from the file; the palette and 24-bit cases force it to
            // 0xFF.
            out[x] = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            break;
        }
        default:
            return; // 1 and 16 bits: left transparent black
        }
    }
}

} // namespace

bool UBitmapFileHandler::read(UDIBitmap* bitmap, FStream* stream, int32_t, int32_t flags, FAttributes* attributes)
{
    if (!bitmap || !stream)
        return false;
    BmpHeader h;
    if (!bmpReadHeader(stream, h, errorText))
        return false;
    // The format is handed over before the height and size checks below, so a caller can receive
    // it even when read then returns false.
    if (attributes) {
        auto* format = new UGraphicFormat;
        format->size = UPoint(h.width, h.height);
        format->horizontalResolution = h.xResolution;
        format->verticalResolution = h.yResolution;
        format->depth = h.bitCount;
        format->colorKind = h.bitCount < 24 ? 1 : 2;
        attributes->setObject("GFmt", format, FAttributes::kOwned);
    }
    if (flags & kReadFormatOnly)
        return true;
    // Top-down files (negative height) are not read; nor are rows the stream cannot hold.
    int64_t remaining = bmpRemaining(stream);
    if (h.height <= 0 || h.width > UDIBitmap::kMaxSide || h.height > UDIBitmap::kMaxSide
        || (remaining >= 0 && int64_t(h.rowBytes) * h.height > remaining))
        return false;
    if (!bitmap->allocatePixels(h.width, h.height))
        return false;
    std::vector<uint8_t> row(size_t(h.rowBytes));
    for (int32_t i = 0; i < h.height; i++) {
        // A short row ends the read with false, and the rows converted so far stay in the bitmap.
        if (stream->readRaw(row.data(), h.rowBytes) != h.rowBytes)
            return false;
        // The file's first row is the bottom one: with a height of 3, row 0 of the file goes to
        // row 2 of the bitmap.
        bmpConvertRow(row.data(), bitmap->row(h.height - 1 - i), h.width, h.bitCount, h.palette.get());
    }
    bitmap->premultiply();
    return true;
}

bool UBitmapFileHandler::write(UDIBitmap* bitmap, FStream* stream, int32_t)
{
    if (!bitmap || !stream || !bitmap->getPixels())
        return false;
    int32_t width = bitmap->getWidth(), height = bitmap->getHeight();
    // Three bytes a pixel, rounded up to a multiple of 4: a width of 5 gives 16.
    int32_t rowBytes = (width * 3 + 3) / 4 * 4;
    int32_t tableBytes = 4 * bitmap->getPaletteSize();
    uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    bmpPut32(header + 2, uint32_t(54 + tableBytes + rowBytes * height));
    bmpPut32(header + 10, uint32_t(54 + tableBytes));
    bmpPut32(header + 14, 40);
    bmpPut32(header + 18, uint32_t(width));
    bmpPut32(header + 22, uint32_t(height));
    bmpPut16(header + 26, 1);
    bmpPut16(header + 28, 24);
    bmpPut32(header + 34, uint32_t(rowBytes * height));
    // Raw writes know no byte order: the stream's swap flag plays no part.
    bool ok = stream->writeRaw(header, sizeof header) == int64_t(sizeof header);
    // The buffer is zeroed once and the loop fills only width * 3 bytes, so the padding at the end
    // of each row stays zero.
    std::vector<uint8_t> row(size_t(rowBytes), 0);
    for (int32_t y = height - 1; ok && y >= 0; y--) {
        const uint32_t* in = bitmap->row(y);
        for (int32_t x = 0; x < width; x++) {
            // Blue goes first, then green and red; the alpha byte is dropped.
            row[size_t(x) * 3] = uint8_t(in[x]);
            row[size_t(x) * 3 + 1] = uint8_t(in[x] >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(in[x] >> 16);
        }
        ok = stream->writeRaw(row.data(), rowBytes) == rowBytes;
    }
    if (!ok)
        errorText = "Could not write the file!";
    return ok;
}
