/*
 * Checks bitmaps by their 32-bit pixel words: the pixel tests fill or write a small bitmap, then
 * clone it, cut a section or make an image and compare the words that come out. The component test
 * goes through files instead: it writes a PNG into a temporary folder, loads it by way of a stub
 * path source and reads the rows back. Bitmaps and images are reference counted, so each test
 * releases what it made or was handed.
 */
#include "framework/core/fhostclasses.h"
#include "framework/gui/draw/ubitmapimp.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"
#include "platform/image/png.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// Rows follow each other without padding here, so the index counts whole words: in a bitmap 5
// wide, (2, 1) is word 7.
uint32_t bitmapWord(UBitmap& b, int32_t x, int32_t y)
{
    return static_cast<uint32_t*>(b.getNative())[y * b.getWidth() + x];
}

void bitmapSetWord(UBitmap& b, int32_t x, int32_t y, uint32_t w)
{
    static_cast<uint32_t*>(b.getNative())[y * b.getWidth() + x] = w;
}

TEST(Bitmap, SizesComeWithTheirPixelMemory)
{
    auto* sized = new UBitmap(UPoint(7, 3));
    EXPECT_EQ(sized->getWidth(), 7);
    EXPECT_EQ(sized->getHeight(), 3);
    URect r;
    EXPECT_EQ(sized->getRect(r), FTypes::Rect(0, 0, 7, 3));
    EXPECT_NE(sized->getNative(), nullptr);
    auto* empty = new UBitmap;
    EXPECT_EQ(empty->getWidth(), 0);
    EXPECT_EQ(empty->getRect(r), FTypes::Rect(0, 0, 0, 0));
    EXPECT_STREQ(sized->getClassName(), "UBitmap");
    sized->release();
    empty->release();
}

TEST(Bitmap, FillCopyAndCloneDrawThroughAnOffscreen)
{
    auto* b = new UBitmap(UPoint(5, 4));
    b->fill(UColor::fromRGB(0x336699));
    for (int32_t y = 0; y < 4; y++)
        for (int32_t x = 0; x < 5; x++)
            ASSERT_EQ(bitmapWord(*b, x, y), 0xFF336699u);
    // One pixel differs from the fill, so that the copy can show both a kept and a keyed pixel.
    bitmapSetWord(*b, 2, 1, 0xFFFF00FF);
    b->setTransparentColor(UColor::fromRGB(0x336699));
    UBitmap* copy = b->clone();
    EXPECT_EQ(copy->getWidth(), 5);
    ASSERT_NE(copy->getTransparentColor(), nullptr);
    EXPECT_TRUE(copy->getTransparentColor()->isEqual(UColor::fromRGB(0x336699)));
    // The copy is drawn, so keyed pixels of the original arrive transparent.
    EXPECT_EQ(bitmapWord(*copy, 2, 1), 0xFFFF00FFu);
    // This pixel still had the fill colour, which is now the transparent one, so it arrives as 0
    // with no alpha.
    EXPECT_EQ(bitmapWord(*copy, 0, 0), 0u);
    copy->release();
    b->release();
}

TEST(Bitmap, SectionsCopyTheAreaAndTheTransparentColour)
{
    auto* b = new UBitmap(UPoint(30, 40));
    // Each pixel holds its own position, x in the green byte and y in the blue one, so a section
    // shows where it was cut.
    for (int32_t y = 0; y < 40; y++)
        for (int32_t x = 0; x < 30; x++)
            bitmapSetWord(*b, x, y, 0xFF000000u | uint32_t(x) << 8 | uint32_t(y));
    // Left and right are both 5: an area without width gives no bitmap.
    EXPECT_EQ(b->createSection(URect(5, 5, 5, 9)), nullptr);
    // No pixel has this blue, as y ends at 39, so the key is passed on without changing the words
    // compared below.
    b->setTransparentColor(UColor::fromRGB(0x0000FF));
    UBitmap* section = b->createSection(URect(10, 10, 20, 30));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->getWidth(), 10);
    EXPECT_EQ(section->getHeight(), 20);
    EXPECT_EQ(bitmapWord(*section, 0, 0), 0xFF000A0Au);
    // Pixel (9, 19) of the section is (19, 29) of the source: 0x13 and 0x1D.
    EXPECT_EQ(bitmapWord(*section, 9, 19), 0xFF00131Du);
    ASSERT_TRUE(section->hasTransparentColor());
    EXPECT_TRUE(section->getTransparentColor()->isEqual(UColor::fromRGB(0x0000FF)));
    section->release();
    b->release();
}

TEST(Bitmap, ImagesAreCachedUntilSomethingChanges)
{
    auto* b = new UBitmap(UPoint(2, 1));
    bitmapSetWord(*b, 0, 0, 0xFFFFFFFF);
    UBitmapImage* first = b->createImage();
    UBitmapImage* again = b->createImage();
    // Both calls give the same image, each with a reference of its own, hence the two releases
    // below.
    EXPECT_EQ(first, again);
    b->setTransparentColor(UColor::fromRGB(0xFFFFFF));
    UBitmapImage* keyed = b->createImage();
    // The first image is still held here, so a new one cannot take its address by chance.
    EXPECT_NE(keyed, first);
    // The white pixel matches the new key and turns to 0.
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(keyed->getPixels()), 0u);
    first->release();
    again->release();
    keyed->release();
    b->release();
}

// Writes a native path into the component's buffer.
class BitmapPathSource : public IBitmapPathSource
{
public:
    explicit BitmapPathSource(std::string path)
        : path(std::move(path))
    {
    }
    int32_t queryInterface(const FUID&, void**) override { return kNoInterface; }
    // The tests keep this object on the stack, so the counts are fixed answers and no release
    // deletes it.
    int32_t addRef() override { return 2; }
    int32_t release() override { return 1; }
    int32_t getNativePath(char* buffer, int32_t size) override
    {
        std::strncpy(buffer, path.c_str(), size_t(size));
        return 0;
    }
    std::string path;
};

TEST(BitmapImp, LoadsInformsAndHandsOutItsBitmap)
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char folder[] = "/tmp/bitmapimp-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string png = std::string(folder) + "/three.png";
    std::vector<uint8_t> pixels(64 * 2, 0);
    uint32_t red = 0xFFFF0000;
    // Byte 64 + 8 is the third pixel of the second row, read back below as getRow(1)[2].
    std::memcpy(pixels.data() + 64 + 8, &red, 4);
    std::string error;
    ASSERT_TRUE(platform::image::writePngFile(png, pixels.data(), 3, 2, 64, error)) << error;

    runStartupRegistrations();
    for (const FUID& id : { IBitmap2::iid, UBitmapImp::kClassIdB }) {
        FUnknown* made = FHostClasses::createInstance(id);
        ASSERT_NE(made, nullptr);
        auto* bitmap = static_cast<IBitmap2*>(made);
        EXPECT_EQ(bitmap->getFormat(), 3);
        IBitmap::Info info;
        EXPECT_EQ(bitmap->getInfo(nullptr), kInvalidArgument);
        EXPECT_EQ(bitmap->getInfo(&info), kResultOk);
        EXPECT_EQ(info.width, 0);
        EXPECT_EQ(bitmap->getRow(0), nullptr);
        UDIBitmap* held = nullptr;
        // Before the first load there is no bitmap to hand out, and the answer is kResultFalse
        // rather than an error.
        EXPECT_EQ(bitmap->getDIBitmap(&held), kResultFalse);
        EXPECT_EQ(bitmap->load(nullptr, 32), kInvalidArgument);

        BitmapPathSource good(png);
        EXPECT_EQ(bitmap->load(&good, 32), kResultOk);
        ASSERT_EQ(bitmap->getInfo(&info), kResultOk);
        EXPECT_EQ(info.width, 3);
        EXPECT_EQ(info.height, 2);
        EXPECT_EQ(info.depth, 32);
        // Three pixels take 12 bytes, but rows lie 64 apart; step by rowBytes, never by the width.
        EXPECT_EQ(info.rowBytes, 64);
        EXPECT_EQ(bitmap->getRow(1), info.firstRow + 64);
        EXPECT_EQ(reinterpret_cast<uint32_t*>(bitmap->getRow(1))[2], red);
        EXPECT_EQ(bitmap->getRow(2), nullptr);

        // A path that does not import keeps the bitmap held before.
        BitmapPathSource bad(std::string(folder) + "/missing.png");
        EXPECT_EQ(bitmap->load(&bad, 32), kResultFalse);
        ASSERT_EQ(bitmap->getDIBitmap(&held), kResultOk);
        EXPECT_EQ(held->getWidth(), 3);
        // getDIBitmap hands out a reference that the caller has to give back.
        held->release();

        void* face = nullptr;
        EXPECT_EQ(made->queryInterface(IBitmap2::iid, &face), kResultOk);
        EXPECT_EQ(face, static_cast<void*>(bitmap));
        // Two releases: one for the reference from queryInterface, one for that from
        // createInstance.
        bitmap->release();
        made->release();
    }
    std::filesystem::remove_all(folder);
}

} // namespace
