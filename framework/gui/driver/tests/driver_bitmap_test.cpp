/*
 * Checks pixel by pixel how bitmaps come out on a draw device: colour keys, the disabled look,
 * opacity, scaling and missing content. A scene registered under a name does the drawing, and the
 * test after it runs that scene through draw() and compares pixels and logged values. Names, sizes
 * and positions must therefore be changed in both places. Pixels nothing was drawn on read as 0,
 * which is how keyed-out ones are recognised.
 */
#include "driver_test_support.h"

#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"

namespace {

constexpr uint32_t kBmpMagenta = 0xFFFF00FF;
constexpr uint32_t kBmpGreen = 0xFF00FF00;
constexpr uint32_t kBmpWhite = 0xFFFFFFFF;
constexpr uint32_t kBmpBlue = 0xFF0000FF;
// A mode's place in this list fixes its columns in the keyed scene, and the test there counts six
// of them.
const int16_t kBmpModes[] = { 0, 3, 4, 5, 6, 8 };

// A plain bitmap of one row holding the words.
UBitmap* bmpPlain(std::initializer_list<uint32_t> words)
{
    auto* b = new UBitmap(UPoint(int32_t(words.size()), 1));
    auto* p = static_cast<uint32_t*>(b->getNative());
    for (uint32_t w : words)
        *p++ = w;
    // The words were written straight into the pixel memory, so the bitmap has to be told that
    // they changed.
    b->markChanged(0);
    return b;
}

UDIBitmap* bmpDevice(std::initializer_list<uint32_t> words, int16_t opacity)
{
    auto* b = new UDIBitmap(UPoint(int32_t(words.size()), 1), 32);
    int32_t x = 0;
    for (uint32_t w : words)
        b->setPixel(x++, 0, w);
    b->setOpacity(opacity);
    return b;
}

// A bitmap kind whose content never loads, like a missing resource.
class BmpMissing : public UBitmap
{
public:
    // A null pointer is how a bitmap shows that it has no pixels to draw.
    void* getNative() override { return nullptr; }
};

const UDriverSceneRegistration bmpKeyed("bitmap-keyed", [](UDrawDevice& d, int32_t, int32_t, UDriverLog&) {
    UBitmap* plain = bmpPlain({ kBmpMagenta, kBmpGreen });
    plain->setTransparentColor(UColor::fromRGB(0xFF00FF));
    UDIBitmap* dib = bmpDevice({ kBmpMagenta, kBmpGreen }, 255);
    dib->setTransparentColor(UColor::fromRGB(0xFF00FF));
    // The same pixels and key as above with opacity -1 instead of 255, so that both settings are
    // tried in each mode.
    UDIBitmap* loose = bmpDevice({ kBmpMagenta, kBmpGreen }, -1);
    loose->setTransparentColor(UColor::fromRGB(0xFF00FF));
    int32_t x = 0;
    // Each mode takes three columns: the key colour, green and a gap. Mode 4, third in the list,
    // has magenta at x = 6 and green at x = 7; six modes fill the width of 18.
    for (int16_t mode : kBmpModes) {
        d.drawBitmap(plain, FTypes::Point(x, 0), mode);
        d.drawBitmap(dib, FTypes::Point(x, 1), mode);
        d.drawBitmap(loose, FTypes::Point(x, 2), mode);
        x += 3;
    }
    plain->release();
    dib->release();
    loose->release();
});

TEST_F(DriverRun, TheTransparentColourIsKeyedOutInEveryMode)
{
    auto px = draw("bitmap-keyed", 18, 3);
    for (int32_t i = 0; i < 6; i++)
        for (int32_t y = 0; y < 3; y++) {
            EXPECT_EQ(px.at(3 * i, y), 0u) << "mode " << kBmpModes[i] << " row " << y;
            // Green is only required to leave something, because the disabled modes change its
            // colour.
            EXPECT_NE(px.at(3 * i + 1, y), 0u) << "mode " << kBmpModes[i] << " row " << y;
        }
}

const UDriverSceneRegistration bmpWhite("bitmap-white", [](UDrawDevice& d, int32_t, int32_t, UDriverLog& log) {
    UBitmap* plain = bmpPlain({ kBmpWhite, kBmpBlue });
    d.drawBitmap(plain, FTypes::Point(0, 0), UBitmap::kModeTransparent);
    log.line("plainkey " + std::to_string(plain->hasTransparentColor()));
    // Drawn again in copy mode: white must show this time, which proves that the key of the draw
    // before did not stick.
    d.drawBitmap(plain, FTypes::Point(0, 1), UBitmap::kModeCopy);
    // Keying white out must not rewrite a device-independent bitmap's pixels
    // (one asked for without alpha has no transparent colour of its own).
    auto* loose = new UDIBitmap(UPoint(2, 1), 24);
    loose->setPixel(0, 0, kBmpWhite);
    // A half-transparent blue. Its alpha is logged after the draw to show that the stored pixel
    // was left as it was.
    loose->setPixel(1, 0, 0x80000080);
    loose->setOpacity(-1);
    d.drawBitmap(loose, FTypes::Point(0, 2), UBitmap::kModeTransparent);
    // The qualified call asks the base class for its own flag, whatever UDIBitmap would answer.
    log.line("loosekey " + std::to_string(loose->UBitmap::hasTransparentColor()));
    log.line("loosealpha " + std::to_string(loose->getPixel(1, 0) >> 24));
    plain->release();
    loose->release();
});

TEST_F(DriverRun, ModeThreeKeysOutWhiteAndLeavesNoColourSet)
{
    auto px = draw("bitmap-white", 2, 3);
    EXPECT_EQ(px.at(0, 0), 0u);
    EXPECT_EQ(px.at(1, 0), kBmpBlue);
    EXPECT_EQ(logValue("plainkey"), 0);
    EXPECT_EQ(px.at(0, 1), kBmpWhite);
    EXPECT_EQ(px.at(0, 2), 0u);
    EXPECT_TRUE(pixelsNear(px.at(1, 2), 0x80000080, 1));
    EXPECT_EQ(logValue("loosekey"), 0);
    EXPECT_EQ(logValue("loosealpha"), 0x80);
}

const UDriverSceneRegistration bmpDim("bitmap-dim", [](UDrawDevice& d, int32_t, int32_t, UDriverLog&) {
    UBitmap* plain = bmpPlain({ kBmpMagenta, kBmpGreen, 0x80800000 });
    d.drawBitmap(plain, FTypes::Point(0, 0), UBitmap::kModeDisabled);
    d.drawBitmap(plain, FTypes::Point(0, 1), UBitmap::kModeDisabledKeyed);
    // Set for the last row only. With a key, mode 5 divides by 33 instead of 11, so magenta
    // becomes 510 / 33 = 15, which is 0x0F.
    plain->setTransparentColor(UColor::fromRGB(0x00FF00));
    d.drawBitmap(plain, FTypes::Point(0, 2), UBitmap::kModeDisabled);
    plain->release();
});

TEST_F(DriverRun, DisabledLooksDimEveryPixelAndKeyOnlyWhereAsked)
{
    auto px = draw("bitmap-dim", 3, 3);
    // Mode 5 without a key: grey (r + g + b) / 11, alpha / 3; magenta is dimmed too.
    EXPECT_TRUE(pixelsNear(px.at(0, 0), 0x552E2E2E, 1)) << std::hex << px.at(0, 0);
    // Green gives 255 / 11 = 23 (0x17) with alpha 255 / 3 = 85 (0x55). The half-transparent red
    // next to it gives 128 / 11 = 11 (0x0B) and alpha 128 / 3 = 42 (0x2A).
    EXPECT_TRUE(pixelsNear(px.at(1, 0), 0x55171717, 1)) << std::hex << px.at(1, 0);
    EXPECT_TRUE(pixelsNear(px.at(2, 0), 0x2A0B0B0B, 1)) << std::hex << px.at(2, 0);
    // Mode 8 keys out the default key colour (magenta) and divides by 33.
    EXPECT_EQ(px.at(0, 1), 0u);
    // 255 / 33 is 7; the alpha is still a third.
    EXPECT_TRUE(pixelsNear(px.at(1, 1), 0x55070707, 1)) << std::hex << px.at(1, 1);
    // A key of its own is keyed out in mode 5.
    EXPECT_TRUE(pixelsNear(px.at(0, 2), 0x550F0F0F, 1)) << std::hex << px.at(0, 2);
    EXPECT_EQ(px.at(1, 2), 0u);
}

const UDriverSceneRegistration bmpAlpha("bitmap-alpha", [](UDrawDevice& d, int32_t, int32_t, UDriverLog&) {
    UBitmap* plain = bmpPlain({ kBmpGreen, kBmpBlue });
    FTypes::Rect all(0, 0, 2, 1);
    // Opacity 0 must leave the row untouched, while 128 halves it.
    d.drawBitmapAlpha(plain, all, FTypes::Rect(0, 0, 2, 1), 0, 0);
    d.drawBitmapAlpha(plain, all, FTypes::Rect(0, 1, 2, 2), 128, 0);
    // Scaled, nearest pixel; a part of the source stretched over the destination.
    d.drawBitmapPart(plain, all, FTypes::Rect(0, 2, 4, 4), 4);
    // The source is the blue pixel alone, stretched over three columns; the fourth stays empty and
    // shows that the drawing stops at the destination's edge.
    d.drawBitmapPart(plain, FTypes::Rect(1, 0, 2, 1), FTypes::Rect(0, 4, 3, 5), 4);
    UDIBitmap* half = bmpDevice({ kBmpGreen, kBmpBlue }, 128);
    d.drawBitmap(half, FTypes::Point(0, 5), UBitmap::kModeTransparent);
    d.drawBitmap(half, FTypes::Point(2, 5), UBitmap::kModeDisabled);
    half->release();
    plain->release();
});

TEST_F(DriverRun, OpacitiesScalingAndPartsOfBitmaps)
{
    auto px = draw("bitmap-alpha", 4, 6);
    EXPECT_EQ(px.at(0, 0), 0u);
    EXPECT_EQ(px.at(1, 0), 0u);
    // Colours are premultiplied, so at opacity 128 green drops to 0x80 together with the alpha.
    EXPECT_TRUE(pixelsNear(px.at(0, 1), 0x80008000, 2)) << std::hex << px.at(0, 1);
    // Two pixels scaled to 4 by 2 become two blocks of 2 by 2 with a sharp border, without any
    // mixed colour between them.
    for (int32_t y : { 2, 3 }) {
        EXPECT_EQ(px.at(0, y), kBmpGreen);
        EXPECT_EQ(px.at(1, y), kBmpGreen);
        EXPECT_EQ(px.at(2, y), kBmpBlue);
        EXPECT_EQ(px.at(3, y), kBmpBlue);
    }
    for (int32_t x = 0; x < 3; x++)
        EXPECT_EQ(px.at(x, 4), kBmpBlue) << x;
    EXPECT_EQ(px.at(3, 4), 0u);
    // An opacity wins over the mode asked for, but not over the disabled look.
    EXPECT_TRUE(pixelsNear(px.at(0, 5), 0x80008000, 2)) << std::hex << px.at(0, 5);
    // The value an opaque green gets in mode 5: the opacity of 128 has left no trace in the alpha.
    EXPECT_TRUE(pixelsNear(px.at(2, 5), 0x55171717, 1)) << std::hex << px.at(2, 5);
}

const UDriverSceneRegistration bmpMissing("bitmap-missing", [](UDrawDevice& d, int32_t, int32_t, UDriverLog&) {
    auto* missing = new BmpMissing;
    // A red pen, so that the black frame expected below cannot come from the pen's colour.
    d.setPen(UPen(UColor::fromRGB(0xFF0000)));
    d.drawBitmapPart(missing, FTypes::Rect(0, 0, 10, 10), FTypes::Rect(2, 2, 12, 12), 4);
    missing->release();
    // A bitmap of size zero and a null one must draw nothing, not even a frame. The test covers
    // their place too, as it looks at all 30 by 14 pixels.
    auto* empty = new UBitmap(UPoint(0, 0));
    d.drawBitmap(empty, FTypes::Point(20, 2), 4);
    d.drawBitmap(nullptr, FTypes::Point(20, 2), 4);
    empty->release();
});

TEST_F(DriverRun, ABitmapWithoutContentFramesItsDestinationInBlack)
{
    auto px = draw("bitmap-missing", 30, 14);
    for (int32_t y = 0; y < 14; y++)
        for (int32_t x = 0; x < 30; x++) {
            // Right and bottom edges are exclusive: the destination from 2 to 12 has its last
            // column and row at 11. The inside must stay empty.
            bool frame = x >= 2 && x < 12 && y >= 2 && y < 12 && (x == 2 || x == 11 || y == 2 || y == 11);
            EXPECT_EQ(px.at(x, y), frame ? 0xFF000000u : 0u) << x << ", " << y;
        }
}

} // namespace
