// Bundle resources, numbered bitmaps, bitmap records and cursor files.
#include "framework/core/fcomponentregistry.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/pzlibengine.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/gui/draw/ubitmaprecord.h"
#include "framework/gui/draw/ucursorfile.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uresource.h"
#include "platform/bundle/image.h"
#include "platform/image/png.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Gives each test a temporary contents folder with a Resources folder inside, and points the
// bundle lookup at it. Tests then add just the files they need.
class DrawResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/drawresources-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        contents = pattern;
        resources = contents + "/Resources";
        std::filesystem::create_directories(resources);
        platform::bundle::setContentsFolderOverride(contents);
    }
    void TearDown() override
    {
        // The override outlives the fixture object, so it is changed back here, before the folder
        // it names is removed.
        platform::bundle::setContentsFolderOverride("");
        std::filesystem::remove_all(contents);
    }
    // Writes a one-row picture. The buffer is one 64-byte row, so the width may be 16 pixels at
    // most.
    void png(const std::string& name, int32_t width, uint32_t word)
    {
        std::vector<uint8_t> px(64, 0);
        for (int32_t x = 0; x < width; x++)
            std::memcpy(px.data() + x * 4, &word, 4);
        std::string error;
        ASSERT_TRUE(platform::image::writePngFile(resources + "/" + name, px.data(), width, 1, 64, error));
    }
    // A 24-bit BMP of one row.
    void bmp(const std::string& name, int32_t width)
    {
        std::vector<uint8_t> b(54, 0);
        // BMP rows are padded to a multiple of 4 bytes: 5 pixels need 15 bytes and take 16.
        int32_t row = (width * 3 + 3) / 4 * 4;
        b[0] = 'B';
        b[1] = 'M';
        b[10] = 54;
        b[14] = 40;
        // Header numbers are stored low byte first and only the low byte is filled in, so the
        // width must stay below 256.
        b[18] = uint8_t(width);
        b[22] = 1;
        b[26] = 1;
        b[28] = 24;
        b.resize(54 + size_t(row), 0x40);
        std::ofstream(resources + "/" + name, std::ios::binary).write(reinterpret_cast<char*>(b.data()),
                                                                       std::streamsize(b.size()));
    }

    std::string contents, resources;
};

TEST_F(DrawResources, NumberedBitmapsAreBundleImagesWithTheBmpFirst)
{
    // Numbers are padded with zeros to five digits, and longer ones are kept whole rather than
    // cut.
    EXPECT_EQ(UBitmapResource::imageName(7), "bmp00007");
    EXPECT_EQ(UBitmapResource::imageName(123456), "bmp123456");
    // The widths tell the files apart: 3 is the PNG and 5 the BMP. The PNG is still there when the
    // BMP is added, so the second result shows which is preferred.
    png("bmp00123.png", 3, 0xFFFF0000u);
    auto* fromPng = new UBitmapResource(123);
    EXPECT_EQ(fromPng->getWidth(), 3);
    fromPng->release();
    bmp("bmp00123.bmp", 5);
    auto* fromBmp = new UBitmapResource(123);
    EXPECT_EQ(fromBmp->getWidth(), 5);
    fromBmp->release();
}

TEST_F(DrawResources, AMissingBitmapIsLookedUpOnce)
{
    auto* bitmap = new UBitmapResource(7);
    // Asking for the width triggers the lookup. A missing picture answers 0, and the attempt is
    // remembered.
    EXPECT_EQ(bitmap->getWidth(), 0);
    EXPECT_TRUE(bitmap->wasLoadTried());
    // The file turns up after the failed attempt. The object keeps its answer, while a new object
    // with the same number looks again and finds it.
    png("bmp00007.png", 2, 0xFF00FF00u);
    EXPECT_EQ(bitmap->getWidth(), 0) << "not tried again";
    EXPECT_EQ(bitmap->getHeight(), 0);
    bitmap->release();
    auto* fresh = new UBitmapResource(7);
    EXPECT_EQ(fresh->getWidth(), 2);
    fresh->release();
}

TEST_F(DrawResources, NumberedAndNamedResourcesGiveTheirBytes)
{
    std::filesystem::create_directories(resources + "/TEXT");
    std::ofstream(resources + "/TEXT/300") << std::string(300, 'x');
    std::filesystem::create_directories(resources + "/skins");
    std::ofstream(resources + "/skins/a.txt") << "hello";
    // A numbered resource is the file named by its number in the folder of its type, here
    // TEXT/300. It has no path, just as a named resource has no handle.
    UResource text(UResource::kText, 300);
    EXPECT_EQ(text.getPath(), nullptr);
    EXPECT_EQ(text.getSize(), 300);
    // Removing the file shows that the bytes are held by the resource and not read again for each
    // question.
    std::filesystem::remove(resources + "/TEXT/300");
    EXPECT_EQ(text.getSize(), 300) << "kept";
    UResource named(UResource::kData, "skins/a.txt");
    EXPECT_EQ(named.getHandle(), nullptr);
    EXPECT_EQ(named.getSize(), 5);
    FStream* stream = named.openStream();
    ASSERT_NE(stream, nullptr);
    char buffer[8] = {};
    // Eight bytes are asked for and five exist, so the count tells how much arrived. The stream
    // belongs to the caller and is closed through the file system.
    EXPECT_EQ(stream->readRaw(buffer, 8), 5);
    gFileSystem->closeStream(stream);
    UResource missing(UResource::kCursor, 1000);
    EXPECT_EQ(missing.getHandle(), nullptr);
    EXPECT_EQ(missing.getSize(), 0);
}

TEST_F(DrawResources, WithoutABundleEveryAnswerIsNone)
{
    // Replaces the folder set by SetUp. TearDown still removes the temporary one, since it goes by
    // the contents member.
    platform::bundle::setContentsFolderOverride("/nonexistent-contents-folder");
    UResource text(UResource::kText, 1);
    EXPECT_EQ(text.getSize(), 0);
    auto* bitmap = new UBitmapResource(1);
    EXPECT_EQ(bitmap->getWidth(), 0);
    bitmap->release();
}

UDIBitmap* recordTestBitmap()
{
    auto* bitmap = new UDIBitmap(UPoint(3, 2), 32);
    // Each pixel gets its own opaque colour, so swapped or shifted pixels show up. The largest, i
    // = 5, is 0x50A0F0, so no channel carries into the next.
    for (int32_t i = 0; i < 6; i++)
        bitmap->setPixel(i % 3, i / 3, 0xFF000000u | uint32_t(i * 0x102030));
    return bitmap;
}

// Compression needs an engine in the component registry.
class DrawBitmapRecordCompressed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global registry is remembered before the new one is created and put back after that
        // one is deleted, so code that runs later does not meet a dead pointer.
        saved = gComponentRegistry;
        registry = new FComponentRegistry;
        PZlibEngine::registerComponent();
    }
    void TearDown() override
    {
        delete registry;
        gComponentRegistry = saved;
    }
    FComponentRegistry* registry = nullptr;
    FComponentRegistry* saved = nullptr;
};

TEST_F(DrawBitmapRecordCompressed, RawAndCompressedRecordsReadBackAtTheEndOfAStream)
{
    UDIBitmap* bitmap = recordTestBitmap();
    // Level 0 writes the pixels raw, a level above 0 compresses them. Byte 16 records which it
    // was, and the reader relies on it.
    for (float level : { 0.0f, 1.0f }) {
        FMemoryStream stream;
        ASSERT_TRUE(writeBitmapRecord(&stream, bitmap, level));
        const auto* bytes = reinterpret_cast<const uint8_t*>(stream.getData());
        EXPECT_EQ(bytes[16], level > 0 ? 1 : 0) << "the flag";
        stream.rewind();
        UDIBitmap* back = readBitmapRecord(&stream);
        ASSERT_NE(back, nullptr) << level;
        EXPECT_EQ(back->getWidth(), 3);
        for (int32_t i = 0; i < 6; i++)
            EXPECT_EQ(back->getPixel(i % 3, i / 3), bitmap->getPixel(i % 3, i / 3));
        // The reader must stop exactly behind the record, including its trailing bytes, even when
        // nothing follows.
        EXPECT_EQ(stream.tell(), stream.getSize());
        back->release();
    }
    bitmap->release();
}

TEST(DrawBitmapRecord, RawLayoutIsLengthPlusTrailerAndBytesARGB)
{
    auto* one = new UDIBitmap(UPoint(1, 1), 32);
    one->setPixel(0, 0, 0x80402010u);
    FMemoryStream stream;
    ASSERT_TRUE(writeBitmapRecord(&stream, one, 0));
    // One padded row of 64 bytes: length 68, then flag, data and 4 zero bytes.
    EXPECT_EQ(stream.getSize(), 16 + 1 + 64 + 4);
    const auto* b = reinterpret_cast<const uint8_t*>(stream.getData());
    // The length at byte 12 counts the 64 data bytes and the 4 trailing ones, but not the flag at
    // byte 16. Pixel data thus starts at 17, where 0x80402010 lies with its alpha byte first and
    // blue at 20.
    int32_t length;
    std::memcpy(&length, b + 12, 4);
    EXPECT_EQ(length, 68);
    EXPECT_EQ(b[17], 0x80);
    EXPECT_EQ(b[18], 0x40);
    EXPECT_EQ(b[20], 0x10);
    one->release();
}

TEST(DrawBitmapRecord, DamagedRecordsAnswerNone)
{
    UDIBitmap* bitmap = recordTestBitmap();
    FMemoryStream good;
    ASSERT_TRUE(writeBitmapRecord(&good, bitmap, 0));
    bitmap->release();
    std::vector<uint8_t> bytes(good.getData(), good.getData() + good.getSize());
    // The bytes are taken by value, so each case is read from its own copy, and that copy outlives
    // the stream over it. The bitmap is released at once because only success matters.
    auto read = [](std::vector<uint8_t> b) {
        FMemoryStream s(b.data(), int32_t(b.size()));
        UDIBitmap* r = readBitmapRecord(&s);
        bool ok = r != nullptr;
        if (r)
            r->release();
        return ok;
    };
    // The shortened copy loses the 4 trailing bytes and the last 6 bytes of pixel data.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 10), zeroWidth(bytes), huge(bytes), badFlate(bytes);
    // The record begins with the width in four bytes, followed by the height in four, which the
    // next case changes.
    std::memset(zeroWidth.data(), 0, 4);
    huge[4] = 0xFF;
    huge[5] = 0x3F; // 16383 rows that the stream does not hold
    // The flag now announces compressed data while the bytes are still raw pixels.
    badFlate[16] = 1;
    EXPECT_TRUE(read(bytes));
    EXPECT_FALSE(read(cut));
    EXPECT_FALSE(read(zeroWidth));
    EXPECT_FALSE(read(huge));
    EXPECT_FALSE(read(badFlate));
}

// A cursor file: the entries given as (width, height, hot x, hot y), each
// 32 x 32 entry followed by its image: a black 2 x 2 square in the top-left
// corner, a white pixel at (3, 0), the rest transparent.
std::vector<uint8_t> cursorTestFile(uint16_t type, const std::vector<std::array<int, 4>>& entries)
{
    // The file header is 6 bytes, with the type at 2 and the number of entries at 4; 16 bytes per
    // entry follow.
    std::vector<uint8_t> f = { 0, 0, uint8_t(type), 0, uint8_t(entries.size()), 0 };
    // Images start behind all the entries and take 48 + 256 = 304 bytes each. With two entries the
    // first is at 6 + 32 = 38 and the second at 342, which is 0x156 and is stored as 0x56, 0x01.
    size_t imageAt = 6 + 16 * entries.size();
    for (const auto& e : entries) {
        std::vector<uint8_t> entry(16, 0);
        entry[0] = uint8_t(e[0]);
        entry[1] = uint8_t(e[1]);
        entry[4] = uint8_t(e[2]);
        entry[6] = uint8_t(e[3]);
        entry[12] = uint8_t(imageAt);
        entry[13] = uint8_t(imageAt >> 8);
        f.insert(f.end(), entry.begin(), entry.end());
        imageAt += 48 + 256;
    }
    for (size_t i = 0; i < entries.size(); i++) {
        // Every entry gets a 32 x 32 image, even one declared as 16 x 16. The 48 bytes before the
        // rows stay zero, so the size can only come from the entry. Each of the two bit planes has
        // 32 rows of 4 bytes, 128 in all.
        std::vector<uint8_t> image(48 + 256, 0);
        uint8_t* xorRows = image.data() + 48;
        uint8_t* andRows = xorRows + 128;
        // A set bit in this plane hides its pixel, so everything starts transparent. Bits count
        // from the left: 0x2F is 0010 1111 and shows pixels 0, 1 and 3.
        for (int r = 0; r < 32; r++)
            std::memset(andRows + r * 4, 0xFF, 4);
        // File rows are bottom-up: picture row r is file row 31 - r.
        andRows[31 * 4] = 0x2F; // row 0: pixels 0, 1 and 3 shown
        andRows[30 * 4] = 0x3F; // row 1: pixels 0, 1
        xorRows[31 * 4] = 0x10; // row 0: pixel 3 white
        f.insert(f.end(), image.begin(), image.end());
    }
    return f;
}

TEST(DrawCursorFile, TheFirstThirtyTwoByThirtyTwoEntryIsUsed)
{
    // The entries have different hot spots, so 5 and 7 prove that the 16 x 16 entry was passed
    // over.
    std::vector<uint8_t> file = cursorTestFile(2, { { 16, 16, 1, 1 }, { 32, 32, 5, 7 } });
    FMemoryStream stream(file.data(), int32_t(file.size()));
    UCursorImage image;
    ASSERT_EQ(readCursorFile(&stream, image), UCursorFileResult::read);
    EXPECT_EQ(image.hotX, 5);
    EXPECT_EQ(image.hotY, 7);
    // The leftmost pixel is the top bit. The mask is the file's plane inverted: 0xD000 is 1101,
    // pixels 0, 1 and 3 shown. The data marks black pixels, so 0xC000 holds 0 and 1 but not the
    // white pixel 3.
    EXPECT_EQ(image.mask[0], 0xD000);
    EXPECT_EQ(image.data[0], 0xC000);
    EXPECT_EQ(image.mask[1], 0xC000);
    std::vector<uint32_t> pixels;
    image.toPixels(pixels);
    EXPECT_EQ(pixels[0], 0xFF000000u);
    EXPECT_EQ(pixels[3], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[2], 0u);
    std::vector<uint8_t> record;
    image.toRecord(record);
    UCursorImage back;
    ASSERT_TRUE(back.fromRecord(record.data(), record.size()));
    // The comparison covers the whole structure, so a field added to UCursorImage has to go
    // through the record as well.
    EXPECT_EQ(std::memcmp(&back, &image, sizeof image), 0);
}

TEST(DrawCursorFile, IconFilesAndDamagedFilesGiveNoDataAndSmallOnesTheArrow)
{
    struct Case
    {
        std::vector<uint8_t> file;
        UCursorFileResult result;
    };
    std::vector<uint8_t> manyEntries = cursorTestFile(2, { { 32, 32, 0, 0 } });
    // The header claims 200 entries, which would need 3200 bytes, while the file has 326 bytes in
    // all.
    manyEntries[4] = 200;
    std::vector<uint8_t> farImage = cursorTestFile(2, { { 32, 32, 0, 0 } });
    // This is the second byte of the entry's image offset. It turns 22 into 0x7016, or 28694, far
    // behind the end of the file.
    farImage[6 + 13] = 0x70;
    // The results are kept apart: invalid is for a wrong type, a file too short or offsets outside
    // it, and noImage is for a sound cursor file that has no 32 x 32 entry, including one with no
    // entries.
    const Case cases[] = {
        { cursorTestFile(1, { { 32, 32, 0, 0 } }), UCursorFileResult::invalid },
        { cursorTestFile(2, { { 16, 16, 0, 0 } }), UCursorFileResult::noImage },
        { cursorTestFile(2, {}), UCursorFileResult::noImage },
        { manyEntries, UCursorFileResult::invalid },
        { farImage, UCursorFileResult::invalid },
        { { 0, 0 }, UCursorFileResult::invalid },
    };
    for (const Case& c : cases) {
        // The cases are const, so the stream gets a writable copy, which must live as long as the
        // stream does.
        std::vector<uint8_t> copy(c.file);
        FMemoryStream stream(copy.data(), int32_t(copy.size()));
        UCursorImage image;
        EXPECT_EQ(readCursorFile(&stream, image), c.result);
    }
}

} // namespace
