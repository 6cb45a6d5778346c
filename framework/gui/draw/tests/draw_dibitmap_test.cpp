/*
 * Checks the pixel operations of UDIBitmap: filling, keying, copying, turning and handing out
 * images. Pixels are 32-bit words of the form 0xAARRGGBB in rows padded to 64 bytes, so memory
 * offsets follow the row length and not the width. The tests write known words, run one operation
 * and read single pixels back. Opacity matters in several places: at -1, setting a transparent
 * colour only records it, otherwise matching pixels are zeroed. The image from getNative() is
 * cached and may share the bitmap's own memory, which ties its use to the dirty flag.
 */
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/udibitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kDibRed = 0xFFFF0000;
constexpr uint32_t kDibBlue = 0xFF0000FF;

// Counts changed(1) notices.
class DibChangeCounter : public CmObject
{
public:
    void update(CmObject* /*sender*/, int32_t message) override
    {
        if (message == 1)
            count++;
    }
    int32_t count = 0;
};

// Fills a bitmap with words given row after row.
void dibSetRows(UDIBitmap& bitmap, std::initializer_list<uint32_t> words)
{
    // Column and row come from one running index: word 4 in a bitmap 3 wide goes to (1, 1). Give
    // no more words than there are pixels.
    int32_t i = 0;
    for (uint32_t w : words) {
        bitmap.setPixel(i % bitmap.getWidth(), i / bitmap.getWidth(), w);
        i++;
    }
}

TEST(DIBitmap, RowsArePaddedTo64BytesAndZeroFilled)
{
    struct Case
    {
        int32_t width, height, rowBytes;
    };
    // 10 pixels are 40 bytes, padded to 64; 16 fill 64 exactly; 17 need 68 and so take 128.
    for (Case c : {Case{10, 3, 64}, Case{16, 1, 64}, Case{17, 2, 128}, Case{1, 1, 64}}) {
        UDIBitmap b(UPoint(c.width, c.height), 32);
        EXPECT_EQ(UDIBitmap::getRowBytes(&b), c.rowBytes) << c.width;
        ASSERT_NE(b.getPixels(), nullptr);
        size_t total = size_t(c.rowBytes) * size_t(c.height);
        // Goes over the padding as well, which must also be zero.
        for (size_t i = 0; i < total; i++)
            ASSERT_EQ(b.getPixels()[i], 0) << "byte " << i;
        EXPECT_EQ(b.getDepth(), 32);
        EXPECT_EQ(b.getOpacity(), 255);
    }
    // Under ASan a 10 x 3 bitmap reads exactly its 192 bytes.
    UDIBitmap b(UPoint(10, 3), 32);
    EXPECT_EQ(b.getPixels()[191], 0);

    // A bitmap without a given size has no pixel memory yet; its opacity of -1 tells it from an
    // allocated one with 255.
    UDIBitmap none;
    EXPECT_EQ(none.getPixels(), nullptr);
    EXPECT_EQ(none.getOpacity(), -1);
    EXPECT_EQ(none.getWidth(), 1);
    EXPECT_TRUE(none.isKindOf("UBitmap"));
    EXPECT_STREQ(none.getClassName(), "UDIBitmap");
}

TEST(DIBitmap, OpaqueOnlyWhenAskedForLessThan32Bits)
{
    UDIBitmap deep(UPoint(2, 2), 32);
    UDIBitmap shallow(UPoint(2, 2), 24);
    EXPECT_TRUE(deep.hasTransparentColor());
    EXPECT_FALSE(shallow.hasTransparentColor());
    // Asking for 24 bits still gives 32-bit words; the bitmap merely counts as having no
    // transparency.
    EXPECT_EQ(shallow.getDepth(), 32);
}

TEST(DIBitmap, PremultiplyScalesColoursByAlphaOver256)
{
    UDIBitmap b(UPoint(3, 1), 32);
    dibSetRows(b, {0x80FF6400, 0x00123456, 0xFF123456});
    DibChangeCounter counter;
    // Attached after the pixels are set, so the one notice expected below comes from premultiply()
    // for the whole bitmap.
    b.addDependent(&counter);
    b.premultiply();
    EXPECT_EQ(b.getPixel(0, 0), 0x807F3200u); // (128, 255, 100, 0) -> (128, 127, 50, 0)
    EXPECT_EQ(b.getPixel(1, 0), 0u);
    // Opaque pixels have to be left out of the scaling: 0x12 * 255 / 256 would drop to 0x11.
    EXPECT_EQ(b.getPixel(2, 0), 0xFF123456u);
    EXPECT_EQ(counter.count, 1);
    EXPECT_TRUE(b.isDirty());
    b.removeDependent(&counter);
}

TEST(DIBitmap, KeyingZeroesTheKeyColourAndClearingLeavesItOpaqueBlack)
{
    UDIBitmap b(UPoint(2, 1), 32);
    dibSetRows(b, {kDibRed, kDibBlue});
    b.setTransparentColor(UColor::fromRGB(0xFF0000));
    EXPECT_EQ(b.getPixel(0, 0), 0u);
    EXPECT_EQ(b.getPixel(1, 0), kDibBlue);
    // The colour that was keyed out is lost. Zeroed pixels become opaque black, not red again.
    b.clearTransparentColor();
    EXPECT_EQ(b.getPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(b.getPixel(1, 0), kDibBlue);
    EXPECT_EQ(b.getTransparentColor(), nullptr);

    // Without an opacity only the colour is kept; pixels stay.
    UDIBitmap plain(UPoint(1, 1), 32);
    plain.setPixel(0, 0, kDibRed);
    plain.setOpacity(-1);
    plain.setTransparentColor(UColor::fromRGB(0xFF0000));
    EXPECT_EQ(plain.getPixel(0, 0), kDibRed);
    ASSERT_NE(plain.getTransparentColor(), nullptr);
}

TEST(DIBitmap, FillMakesEveryPixelOpaqueAndLeavesPaddingAlone)
{
    UDIBitmap b(UPoint(3, 2), 32);
    // Three pixels use bytes 0 to 11 of a 64-byte row, so byte 20 belongs to no pixel.
    b.getPixels()[20] = 0xAB; // a padding byte
    b.fill(UColor::fromRGB(0x102030));
    for (int32_t y = 0; y < 2; y++)
        for (int32_t x = 0; x < 3; x++)
            EXPECT_EQ(b.getPixel(x, y), 0xFF102030u);
    EXPECT_EQ(b.getPixels()[20], 0xAB);
}

TEST(DIBitmap, SetAlphaWritesOnlyTheAlphaByte)
{
    UDIBitmap b(UPoint(1, 1), 32);
    b.setPixel(0, 0, 0xFF204060);
    // The colours are not scaled to the new alpha; a caller who needs them premultiplied has to do
    // that separately.
    b.setAlpha(0x40);
    EXPECT_EQ(b.getPixel(0, 0), 0x40204060u);
}

TEST(DIBitmap, SectionsAreClippedToTheBitmap)
{
    UDIBitmap b(UPoint(10, 10), 32);
    // Every pixel records its place, y in the green byte and x in the blue, so a section's pixels
    // tell where they came from.
    for (int32_t y = 0; y < 10; y++)
        for (int32_t x = 0; x < 10; x++)
            b.setPixel(x, y, 0xFF000000u | uint32_t(y << 8 | x));
    b.setOpacity(77);

    // Cut to (0, 0, 3, 3). The section starts at the bitmap's corner, not with five empty rows and
    // columns.
    auto* s = static_cast<UDIBitmap*>(b.createSection(URect(-5, -5, 3, 3)));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getWidth(), 3);
    EXPECT_EQ(s->getHeight(), 3);
    EXPECT_EQ(s->getPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(s->getPixel(2, 2), 0xFF000202u);
    EXPECT_EQ(s->getOpacity(), 77);
    s->decRef();

    // Cut to columns 7 to 9 and rows 8 to 9, so the first pixel is 0x07 across and 0x08 down.
    s = static_cast<UDIBitmap*>(b.createSection(URect(7, 8, 20, 20)));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getWidth(), 3);
    EXPECT_EQ(s->getHeight(), 2);
    EXPECT_EQ(s->getPixel(0, 0), 0xFF000807u);
    s->decRef();

    // Nothing is left after clipping, and the bitmap below has no pixels at all; both give null
    // instead of an empty section.
    EXPECT_EQ(b.createSection(URect(20, 20, 30, 30)), nullptr);
    UDIBitmap empty;
    EXPECT_EQ(empty.createSection(URect(0, 0, 1, 1)), nullptr);
}

TEST(DIBitmap, SectionOfAKeyedBitmapKeepsKeyedPixelsTransparent)
{
    UDIBitmap b(UPoint(3, 1), 32);
    dibSetRows(b, {kDibRed, kDibBlue, 0xFF00FF00});
    b.setTransparentColor(UColor::fromRGB(0x0000FF));
    ASSERT_EQ(b.getPixel(1, 0), 0u);
    b.setPixel(0, 0, kDibBlue); // drawn after keying: keyed again in the section
    auto* s = static_cast<UDIBitmap*>(b.createSection(URect(0, 0, 3, 1)));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->getTransparentColor(), nullptr);
    // The section has to apply the key to its own pixels, as this one was still blue in the
    // source.
    EXPECT_EQ(s->getPixel(0, 0), 0u);
    EXPECT_EQ(s->getPixel(1, 0), 0u); // not opaque black
    EXPECT_EQ(s->getPixel(2, 0), 0xFF00FF00u);
    s->decRef();
}

TEST(DIBitmap, CopiesTakePixelsAndOpacityButNotTheKey)
{
    UDIBitmap b(UPoint(3, 2), 32);
    dibSetRows(b, {1, 2, 3, 4, 5, 6});
    b.setOpacity(12);
    UDIBitmap c(b);
    EXPECT_EQ(c.getPixel(2, 1), 6u);
    EXPECT_EQ(c.getOpacity(), 12);
    EXPECT_NE(c.getPixels(), b.getPixels());

    // With this opacity the key leaves the pixels alone, so the clone can be compared with the
    // words set above.
    b.setOpacity(-1);
    b.setTransparentColor(UColor::fromRGB(0));
    auto* clone = b.clone();
    EXPECT_EQ(clone->getTransparentColor(), nullptr);
    EXPECT_EQ(clone->getPixel(0, 0), 1u);
    clone->decRef();
}

TEST(DIBitmap, FastCopyCopiesWholeRowsOnlyWhereBothBitmapsHaveThem)
{
    UDIBitmap src(UPoint(20, 4), 32);
    // Values are unique and never 0, so an untouched target pixel can be told from a copied one:
    // (4, 1) holds 100 + 4 + 1 = 105.
    for (int32_t y = 0; y < 4; y++)
        for (int32_t x = 0; x < 20; x++)
            src.setPixel(x, y, uint32_t(100 * y + x + 1));
    UDIBitmap dst(UPoint(5, 3), 32);
    // Rows 1 to 9 are asked for, but the target ends at row 2, so two rows are copied and row 0
    // stays empty.
    EXPECT_TRUE(dst.copyFromBitmap(&src, URect(0, 1, 2, 10), URect(0, 1, 2, 10), 0));
    EXPECT_EQ(dst.getPixel(0, 0), 0u);
    EXPECT_EQ(dst.getPixel(4, 1), 105u); // whole row, whatever the right edge
    EXPECT_EQ(dst.getPixel(4, 2), 205u);
    // Padding of the narrower row is not overrun.
    EXPECT_EQ(UDIBitmap::getRowBytes(&dst), 64);

    // Rectangles above the bitmaps copy nothing and do not fail.
    EXPECT_TRUE(dst.copyFromBitmap(&src, URect(0, -5, 2, -1), URect(0, -5, 2, -1), 0));
}

TEST(DIBitmap, QuarterTurnsMovePixelsAsDescribed)
{
    UDIBitmap ab(UPoint(2, 1), 32);
    dibSetRows(ab, {0xA, 0xB});
    // The target must already have width and height exchanged; the turn does not resize it.
    UDIBitmap tall(UPoint(1, 2), 32);
    tall.rotate90From(&ab);
    EXPECT_EQ(tall.getPixel(0, 0), 0xAu);
    EXPECT_EQ(tall.getPixel(0, 1), 0xBu);
    tall.rotate270From(&ab);
    EXPECT_EQ(tall.getPixel(0, 0), 0xBu);
    EXPECT_EQ(tall.getPixel(0, 1), 0xAu);

    // 2 x 3 source: a b / c d / e f.
    UDIBitmap s(UPoint(2, 3), 32);
    dibSetRows(s, {1, 2, 3, 4, 5, 6});
    UDIBitmap r90(UPoint(3, 2), 32);
    // The turn is clockwise. Rows 1 2, 3 4, 5 6 become 5 3 1 and 6 4 2.
    r90.rotate90From(&s);
    EXPECT_EQ(r90.getPixel(0, 0), 5u);
    EXPECT_EQ(r90.getPixel(2, 0), 1u);
    EXPECT_EQ(r90.getPixel(2, 1), 2u);
    UDIBitmap r180(UPoint(2, 3), 32);
    r180.rotate180From(&s);
    EXPECT_EQ(r180.getPixel(0, 0), 6u);
    EXPECT_EQ(r180.getPixel(1, 2), 1u);

    // A target too small for the turn is left alone instead of overrun.
    UDIBitmap small(UPoint(1, 1), 32);
    // This turn needs a target of 3 x 2.
    small.rotate90From(&s);
    EXPECT_EQ(small.getPixel(0, 0), 0u);
}

TEST(DIBitmap, FreeRotationByZeroCopiesAndByAHalfTurnMirrors)
{
    UDIBitmap s(UPoint(4, 3), 32);
    for (int32_t i = 0; i < 12; i++)
        s.setPixel(i % 4, i / 4, uint32_t(i + 1));
    UDIBitmap same(UPoint(4, 3), 32);
    same.rotateFrom(&s, 0);
    for (int32_t i = 0; i < 12; i++)
        EXPECT_EQ(same.getPixel(i % 4, i / 4), uint32_t(i + 1));

    // An odd size has a middle pixel to turn about: 5 stays, and 8 from the bottom of the middle
    // column moves to its top.
    UDIBitmap odd(UPoint(3, 3), 32);
    for (int32_t i = 0; i < 9; i++)
        odd.setPixel(i % 3, i / 3, uint32_t(i + 1));
    UDIBitmap half(UPoint(3, 3), 32);
    half.rotateFrom(&odd, float(M_PI));
    EXPECT_EQ(half.getPixel(1, 1), 5u);
    EXPECT_EQ(half.getPixel(1, 0), 8u);

    // Target pixels that map outside the source stay as they were.
    UDIBitmap wide(UPoint(9, 1), 32);
    wide.fill(UColor::fromRGB(0x00FF00));
    UDIBitmap dot(UPoint(1, 1), 32);
    dot.setPixel(0, 0, 7);
    // The centres of both bitmaps are laid on each other, so the single source pixel lands on
    // column 4 of 9.
    wide.rotateFrom(&dot, 0);
    EXPECT_EQ(wide.getPixel(4, 0), 7u);
    EXPECT_EQ(wide.getPixel(0, 0), 0xFF00FF00u);
}

TEST(DIBitmap, NativeImageIsCachedUntilDirtyAndKeysOutTheTransparentColour)
{
    UDIBitmap none;
    // The first call only sets up the pixel memory and returns null; the second one returns an
    // image.
    EXPECT_EQ(none.getNative(), nullptr); // allocates first
    EXPECT_NE(none.getPixels(), nullptr);
    EXPECT_NE(none.getNative(), nullptr);

    UDIBitmap b(UPoint(2, 1), 32);
    dibSetRows(b, {kDibRed, kDibBlue});
    auto* image = static_cast<UBitmapImage*>(b.getNative());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixels(), b.getPixels()); // read in place
    EXPECT_EQ(image->getStride(), 64);
    // Making the image clears the dirty flag, and as long as it stays clear the same image is
    // returned.
    EXPECT_FALSE(b.isDirty());
    EXPECT_EQ(b.getNative(), image);

    UBitmapImage* kept = b.createImage();
    b.setOpacity(-1); // key without rewriting the pixels
    b.setTransparentColor(UColor::fromRGB(0x0000FF));
    // Setting the key makes the cached image stale. The new one needs pixels of its own, because
    // blue is zeroed in it while the bitmap keeps its blue.
    auto* keyed = static_cast<UBitmapImage*>(b.getNative());
    ASSERT_NE(keyed, nullptr);
    EXPECT_NE(keyed->getPixels(), b.getPixels());
    uint32_t words[2];
    std::memcpy(words, keyed->getPixels(), 8);
    EXPECT_EQ(words[0], kDibRed);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(b.getPixel(1, 0), kDibBlue);
    EXPECT_EQ(kept->getWidth(), 2); // the caller's reference outlives the cache
    kept->decRef();
}

} // namespace

namespace {

TEST(DIBitmap, SetFromImageTakesTheImagesSizeAndPixels)
{
    UDIBitmap src(UPoint(3, 2), 32);
    dibSetRows(src, {kDibRed, 0x80800000, 0, kDibBlue, kDibBlue, kDibRed});
    UBitmapImage* image = src.createImage();
    ASSERT_NE(image, nullptr);

    UDIBitmap b(UPoint(1, 1), 32);
    b.setPixel(0, 0, 0xFFFFFFFF);
    ASSERT_TRUE(b.setFromImage(image));
    EXPECT_EQ(b.getWidth(), 3);
    EXPECT_EQ(b.getHeight(), 2);
    EXPECT_EQ(b.getPixel(0, 0), kDibRed);
    // Alpha is 0x80 here, so premultiplying a second time would halve the red to 0x40.
    EXPECT_EQ(b.getPixel(1, 0), 0x80800000u); // premultiplied pixels pass unchanged
    EXPECT_EQ(b.getPixel(2, 0), 0u);
    EXPECT_EQ(b.getPixel(2, 1), kDibRed);
    image->decRef();

    EXPECT_FALSE(b.setFromImage(nullptr));
    // A null image does not leave the bitmap as it was: its old pixels are given up.
    EXPECT_EQ(b.getPixels(), nullptr);
}

} // namespace

namespace {

TEST(DIBitmap, SetFromItsOwnCachedImageKeepsThePixels)
{
    UDIBitmap b(UPoint(2, 2), 32);
    b.fill(UColor::fromRGB(0x336699));
    // The cached image reads the bitmap's own memory, so the pixels have to be copied before that
    // memory or the cache is let go.
    ASSERT_TRUE(b.setFromImage(static_cast<UBitmapImage*>(b.getNative())));
    EXPECT_EQ(b.getPixel(1, 1), 0xFF336699u);
}

} // namespace
