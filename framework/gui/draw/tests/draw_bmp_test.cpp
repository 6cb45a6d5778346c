// BMP files: fixtures written here byte by byte.
#include "framework/files/fmemorystream.h"
#include "framework/gui/draw/ubitmapfilehandler.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using BmpBytes = std::vector<uint8_t>;

// Writes the low n bytes of v with the lowest first, so v = 54 and n = 4 give 36 00 00 00 in hex.
// Nothing is resized here: b must already reach to at + n, and n may be 4 at most, since a shift
// by 32 is undefined. A negative value cast to uint32_t keeps its two's complement bytes.
void bmpTestPut(BmpBytes& b, size_t at, uint32_t v, int n)
{
    for (int i = 0; i < n; i++)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A BMP file with the given header size, bit depth and colour table; `rows`
// are the file's rows in file order (bottom row first), padded here.
BmpBytes bmpTestFile(int32_t headerSize, int32_t width, int32_t height, int32_t bits,
                     const std::vector<uint32_t>& table, const std::vector<BmpBytes>& rows, int32_t colorsUsed = 0)
{
    // Colour table entries take three bytes after the 12-byte header and four after the longer
    // ones; the fourth byte stays zero.
    int32_t entry = headerSize == 12 ? 3 : 4;
    size_t tableBytes = table.size() * size_t(entry);
    // The zero fill matters: header fields that get no value below, such as the compression at 30,
    // read as 0.
    BmpBytes b(14 + size_t(headerSize) + tableBytes, 0);
    b[0] = 'B';
    b[1] = 'M';
    // The offset of the pixels. It is right only while b ends with the table, so it must be
    // written before the rows are appended: 14 + 40 = 54 for a 40-byte header without a table.
    bmpTestPut(b, 10, uint32_t(b.size()), 4);
    bmpTestPut(b, 14, uint32_t(headerSize), 4);
    // The short header keeps width and height in two bytes each, which moves the later fields
    // forward. It has no place for a colour count, so colorsUsed is dropped here.
    if (headerSize == 12) {
        bmpTestPut(b, 18, uint32_t(width), 2);
        bmpTestPut(b, 20, uint32_t(height), 2);
        bmpTestPut(b, 22, 1, 2);
        bmpTestPut(b, 24, uint32_t(bits), 2);
    } else {
        bmpTestPut(b, 18, uint32_t(width), 4);
        bmpTestPut(b, 22, uint32_t(height), 4);
        bmpTestPut(b, 26, 1, 2);
        bmpTestPut(b, 28, uint32_t(bits), 2);
        bmpTestPut(b, 46, uint32_t(colorsUsed), 4);
    }
    size_t at = 14 + size_t(headerSize);
    for (uint32_t c : table) {
        bmpTestPut(b, at, c, 3); // blue, green, red from 0xRRGGBB
        at += size_t(entry);
    }
    for (const BmpBytes& r : rows) {
        BmpBytes padded(r);
        // Rounds the row up to a multiple of four: 9 bytes give (9 + 3) / 4 * 4 = 12, and 4 bytes
        // stay 4.
        padded.resize((r.size() + 3) / 4 * 4, 0);
        b.insert(b.end(), padded.begin(), padded.end());
    }
    return b;
}

// Runs one read in its constructor and keeps the outcome for the test to look at. It owns one
// reference to the handler and one to the bitmap and releases both at the end, so an object of
// this type must not be copied: the copy would release them a second time.
struct BmpTestRead
{
    explicit BmpTestRead(BmpBytes bytes, int32_t flags = 0, FAttributes* attributes = nullptr)
        : data(std::move(bytes))
    {
        FMemoryStream stream(data.data(), int32_t(data.size()));
        ok = handler->read(bitmap, &stream, 32, flags, attributes);
        // Copied into a string of its own, so that the text does not depend on the handler's
        // buffer.
        error = handler->getErrorText();
    }
    ~BmpTestRead()
    {
        bitmap->release();
        handler->release();
    }
    BmpBytes data;
    UBitmapFileHandler* handler = new UBitmapFileHandler;
    UDIBitmap* bitmap = new UDIBitmap;
    bool ok = false;
    std::string error;
};

// The six colours of a 3 x 2 picture, top row first: as 0xRRGGBB.
constexpr uint32_t kBmpColours[6] = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x1E140A };

// Builds the picture's two rows as a file holds them. Depths 4 and 8 store indices into
// kBmpColours, so the test has to supply those colours as the table; the other depths store the
// colours themselves.
std::vector<BmpBytes> bmpTestRows(int32_t bits)
{
    std::vector<BmpBytes> rows;
    for (int32_t fileRow = 0; fileRow < 2; fileRow++) {
        int32_t first = (1 - fileRow) * 3; // bottom row first
        BmpBytes r;
        // Two indices share a byte, the left pixel in the high half: the bottom row 3, 4, 5
        // becomes 0x34 0x50.
        if (bits == 4)
            r = { uint8_t(first << 4 | (first + 1)), uint8_t((first + 2) << 4) };
        else if (bits == 8)
            r = { uint8_t(first), uint8_t(first + 1), uint8_t(first + 2) };
        else
            for (int32_t x = 0; x < 3; x++) {
                // Stored blue, green, red: 0x1E140A becomes 0A 14 1E.
                uint32_t c = kBmpColours[first + x];
                r.push_back(uint8_t(c));
                r.push_back(uint8_t(c >> 8));
                r.push_back(uint8_t(c >> 16));
                // Full alpha, because 32-bit pixels are premultiplied on reading and a lower value
                // would change the colours compared later.
                if (bits == 32)
                    r.push_back(0xFF);
            }
        rows.push_back(r);
    }
    return rows;
}

TEST(DrawBmp, EveryDepthAndHeaderFormDecodesTheSamePicture)
{
    for (int32_t header : { 12, 40, 64 })
        for (int32_t bits : { 4, 8, 24, 32 }) {
            std::vector<uint32_t> table;
            if (bits <= 8)
                table.assign(std::begin(kBmpColours), std::end(kBmpColours));
            // Pads the six colours with black to 16 or 256 entries, so the pixels start where a
            // reader that assumes a full table looks for them.
            if (bits <= 8 && header == 12)
                table.resize(size_t(1) << bits, 0); // no count in this form: the whole table
            BmpTestRead r(bmpTestFile(header, 3, 2, bits, table, bmpTestRows(bits), int32_t(table.size())));
            SCOPED_TRACE(testing::Message() << header << "-byte header, " << bits << " bits");
            ASSERT_TRUE(r.ok) << r.error;
            ASSERT_EQ(r.bitmap->getWidth(), 3);
            ASSERT_EQ(r.bitmap->getHeight(), 2);
            // i runs through the picture from the top left, so i = 4 is pixel (1, 1). The expected
            // alpha is full at all four depths.
            for (int32_t i = 0; i < 6; i++)
                EXPECT_EQ(r.bitmap->getPixel(i % 3, i / 3), 0xFF000000u | kBmpColours[i]) << i;
        }
}

TEST(DrawBmp, TwentyFourBitRowsArePaddedToFourBytesAndStoredBottomUp)
{
    // Three 24-bit pixels are 9 bytes, padded to 12; three 4-bit pixels are 12 bits, thus 2 bytes,
    // padded to 4. A depth that is not supported gives 0.
    EXPECT_EQ(getDibRowBytes(24, 3), 12);
    EXPECT_EQ(getDibRowBytes(4, 3), 4);
    EXPECT_EQ(getDibRowBytes(1, 8), 4);
    EXPECT_EQ(getDibRowBytes(3, 8), 0);
    BmpBytes file = bmpTestFile(40, 3, 2, 24, {}, bmpTestRows(24));
    EXPECT_EQ(file.size(), 54u + 2 * 12);
    // The first file row is the bitmap's bottom row: white first.
    EXPECT_EQ(file[54], 0xFF);
    // Three pixels fill bytes 54 to 62, so this is the first of three padding bytes.
    EXPECT_EQ(file[54 + 9], 0) << "padding";
    BmpTestRead r(file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bitmap->getPixel(0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(r.bitmap->getPixel(0, 0), 0xFFFF0000u);
}

TEST(DrawBmp, ThirtyTwoBitPixelsArePremultiplied)
{
    // The bytes are blue 10, green 20, red 30 and alpha 128. Times 128 / 256 they become 5, 10 and
    // 15, which reads as 0x800F0A05.
    BmpTestRead r(bmpTestFile(40, 1, 1, 32, {}, { { 10, 20, 30, 128 } }));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bitmap->getPixel(0, 0), 0x800F0A05u);
}

TEST(DrawBmp, SmallTablesAndOddWidths)
{
    // 16 entries: indices 16 and above give opaque black.
    std::vector<uint32_t> table(16, 0x102030);
    // The row holds index 3, inside the table, and index 16, the first one past it.
    BmpTestRead eight(bmpTestFile(40, 2, 1, 8, table, { { 3, 16 } }, 16));
    ASSERT_TRUE(eight.ok);
    EXPECT_EQ(eight.bitmap->getPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(eight.bitmap->getPixel(1, 0), 0xFF000000u);
    // 1 bit: the size, and transparent black.
    BmpTestRead one(bmpTestFile(40, 8, 1, 1, { 0, 0xFFFFFF }, { { 0xFF } }));
    ASSERT_TRUE(one.ok);
    EXPECT_EQ(one.bitmap->getWidth(), 8);
    EXPECT_EQ(one.bitmap->getPixel(7, 0), 0u);
}

TEST(DrawBmp, PixelOffsetBeyondTheTableIsSkipped)
{
    BmpBytes file = bmpTestFile(40, 1, 1, 24, {}, { { 1, 2, 3 } });
    // Six filler bytes between header and pixels move the pixels from 54 to 60, so the offset
    // field must be rewritten too. A reader that ignored the field would return 0xFFEEEEEE.
    file.insert(file.begin() + 54, { 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE });
    bmpTestPut(file, 10, 60, 4);
    BmpTestRead r(file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bitmap->getPixel(0, 0), 0xFF030201u);
}

TEST(DrawBmp, DamagedFilesFailWithTheirText)
{
    struct Case
    {
        const char* what;
        BmpBytes file;
        const char* text;
    };
    // The rows are three pixels wide, more than the two the header claims, so lack of pixel data
    // cannot be what makes the altered copies fail.
    BmpBytes base = bmpTestFile(40, 2, 2, 24, {}, bmpTestRows(24));
    BmpBytes noSignature(base), v4(base), v5(base), rle(base), depth2(base);
    noSignature[0] = 'X';
    // Only the size field changes; no header bytes are added. The copies below likewise alter one
    // field each: compression at 30, depth at 28.
    bmpTestPut(v4, 14, 108, 4);
    bmpTestPut(v5, 14, 124, 4);
    bmpTestPut(rle, 30, 1, 4);
    bmpTestPut(depth2, 28, 2, 2);
    const Case cases[] = {
        { "signature", noSignature, "'BM' signature not found!" },
        { "108", v4, "Invalid info header size!" },
        { "124", v5, "Invalid info header size!" },
        { "compressed", rle, "Bitmap decompression not supported!" },
        { "depth 2", depth2, "Bit depth not supported!" },
        { "one byte", BmpBytes { 'B' }, "'BM' signature not found!" },
    };
    for (const Case& c : cases) {
        BmpTestRead r(c.file);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.error, c.text) << c.what;
        // A failed read must leave the bitmap without pixel memory.
        EXPECT_EQ(r.bitmap->getPixels(), nullptr) << c.what;
    }
}

TEST(DrawBmp, SizesBeyondWhatTheFileHoldsAreRefusedBeforeAllocating)
{
    BmpBytes tall = bmpTestFile(40, 2, 2, 24, {}, bmpTestRows(24));
    // 16000 pixels of 3 bytes make rows of 48000 bytes, 768000000 bytes in all, while the file
    // holds 24 bytes of pixels.
    bmpTestPut(tall, 18, 16000, 4);
    bmpTestPut(tall, 22, 16000, 4);
    BmpTestRead r1(tall);
    EXPECT_FALSE(r1.ok);
    EXPECT_EQ(r1.bitmap->getPixels(), nullptr);
    // Claims 0x7FFFFFFF colours with one in the file. Four bytes for each would not fit 32 bits,
    // so a size computed that way would wrap.
    BmpBytes manyColours = bmpTestFile(40, 1, 1, 8, { 0 }, { { 0 } }, 0x7FFFFFFF);
    BmpTestRead r2(manyColours);
    EXPECT_FALSE(r2.ok);
    BmpBytes cut = bmpTestFile(40, 3, 2, 24, {}, bmpTestRows(24));
    // Takes away exactly the padding of the last file row. The pixels are complete, yet the file
    // must still be refused.
    cut.resize(cut.size() - 3);
    BmpTestRead r3(cut);
    EXPECT_FALSE(r3.ok);
    BmpBytes topDown = bmpTestFile(40, 2, 2, 24, {}, bmpTestRows(24));
    // A negative height is how BMP marks rows stored top down; that form is refused.
    bmpTestPut(topDown, 22, uint32_t(-2), 4);
    BmpTestRead r4(topDown);
    EXPECT_FALSE(r4.ok);
}

TEST(DrawBmp, FormatOnlyReadFillsTheRecordAndLeavesTheBitmap)
{
    FAttributes attributes;
    BmpTestRead r(bmpTestFile(40, 3, 2, 8, std::vector<uint32_t>(6, 0), bmpTestRows(8), 6), 1, &attributes);
    ASSERT_TRUE(r.ok);
    // The record is taken out of the attributes, so the test holds the reference and releases it
    // below.
    auto* format = cmCast<UGraphicFormat>(attributes.takeObject("GFmt"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->size.x, 3);
    EXPECT_EQ(format->size.y, 2);
    EXPECT_EQ(format->depth, 8);
    EXPECT_EQ(format->colorKind, 1);
    format->release();
    // The picture is 3 wide; 1 is the width of a new, empty bitmap, so the read left it alone.
    EXPECT_EQ(r.bitmap->getWidth(), 1);
    EXPECT_EQ(r.bitmap->getPixels(), nullptr);
}

TEST(DrawBmp, WritesTwentyFourBitFilesThatReadBack)
{
    UDIBitmap one(UPoint(1, 1), 32);
    one.setPixel(0, 0, 0xFF112233u);
    FMemoryStream out;
    UBitmapFileHandler handler;
    ASSERT_TRUE(handler.write(&one, &out, 0));
    // 14 + 40 bytes of headers and one 3-byte pixel padded to 4.
    EXPECT_EQ(out.getSize(), 58);

    UDIBitmap picture(UPoint(3, 2), 32);
    for (int32_t i = 0; i < 6; i++)
        picture.setPixel(i % 3, i / 3, 0xFF000000u | kBmpColours[i]);
    picture.setPixel(2, 1, 0); // alpha 0: written black
    FMemoryStream file;
    ASSERT_TRUE(handler.write(&picture, &file, 0));
    EXPECT_EQ(file.getSize(), 54 + 2 * 12);
    // Writing leaves the position behind the data, so the stream must go back to its start before
    // it is read.
    file.rewind();
    UDIBitmap back(static_cast<FStream*>(&file), 32);
    ASSERT_NE(back.getPixels(), nullptr);
    // Stops before the sixth pixel, which was overwritten with 0. The file keeps no alpha, so that
    // one comes back as opaque black and is checked by itself.
    for (int32_t i = 0; i < 5; i++)
        EXPECT_EQ(back.getPixel(i % 3, i / 3), 0xFF000000u | kBmpColours[i]) << i;
    EXPECT_EQ(back.getPixel(2, 1), 0xFF000000u);
}

TEST(DrawBmp, WriterReportsAStreamThatTakesNothing)
{
    UDIBitmap one(UPoint(4, 4), 32);
    // The file would need 54 + 4 * 12 = 102 bytes; not even the headers fit into 20.
    uint8_t tooSmall[20] = {};
    FMemoryStream view(tooSmall, sizeof tooSmall);
    UBitmapFileHandler handler;
    EXPECT_FALSE(handler.write(&one, &view, 0));
    EXPECT_STRNE(handler.getErrorText(), "");
}

TEST(DrawBmp, PaletteAnswersItsEntries)
{
    UDibPalette palette(2);
    palette.setEntry(1, 0x102030);
    EXPECT_EQ(palette.getSize(), 2);
    EXPECT_EQ(palette.getColor(1), 0x102030u);
    // Valid entries are 0 and 1. An index past the end answers 0, which looks like black, whereas
    // a failed search answers -1.
    EXPECT_EQ(palette.getColor(2), 0u);
    EXPECT_EQ(palette.findColor(0x102030), 1);
    EXPECT_EQ(palette.findColor(0x999999), -1);
    EXPECT_EQ(palette.reserveColor(0), -1);
    UDibPalette* copy = palette.clone();
    EXPECT_EQ(copy->getColor(1), 0x102030u);
    copy->release();
}

} // namespace
