// Sections, nine-slices, film strips, icon bitmaps and bitmap fonts, observed
// through the draws they ask of the device and of their delegate.
#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/udelegatedbitmap.h"
#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct KindsDraw
{
    FTypes::Rect source, dest;
    int32_t mode;
    bool stretched; // through the device rather than the delegate's own drawTo
};

// The device: records bitmap parts; a clip rectangle for the fonts.
class KindsDevice : public UPhysicalDrawDevice
{
public:
    void drawBitmapPart(UBitmap*, const FTypes::Rect& source, const FTypes::Rect& dest, int16_t mode) override
    {
        draws->push_back({ source, dest, mode, true });
    }
    void getClipRect(FTypes::Rect& out) override { out = clip; }

    // Points into this same object, so a copied device would go on recording into the list of the
    // first.
    std::vector<KindsDraw>* draws = &own;
    std::vector<KindsDraw> own;
    // Wide enough that nothing is clipped until a test sets a smaller rectangle.
    FTypes::Rect clip { -1000, -1000, 1000, 1000 };
};

// A delegate that records its own drawTo calls into the same list.
class KindsDelegate : public UBitmap
{
public:
    KindsDelegate(int32_t w, int32_t h, std::vector<KindsDraw>& draws)
        : UBitmap(UPoint(w, h))
        , draws(draws)
    {
    }
    bool drawTo(UDrawDevice*, const URect& s, const URect& d, int16_t mode) override
    {
        draws.push_back({ s, d, mode, false });
        return true;
    }
    std::vector<KindsDraw>& draws;
};

struct KindsScene
{
    KindsScene(int32_t w, int32_t h)
        : delegate(new KindsDelegate(w, h, device.own))
    {
    }
    ~KindsScene() { delegate->release(); }
    // Must stay declared before the delegate, whose constructor takes a reference to this device's
    // list. The destructor releases the delegate while the list still exists.
    KindsDevice device;
    KindsDelegate* delegate;
};

// Looks for a draw with exactly these two rectangles, in any order of drawing; mode and stretched
// are not compared.
bool kindsHas(const std::vector<KindsDraw>& draws, const FTypes::Rect& source, const FTypes::Rect& dest)
{
    for (const KindsDraw& d : draws)
        if (d.source == source && d.dest == dest)
            return true;
    return false;
}

TEST(DrawBitmapKinds, SectionAnswersItsSizeAndDrawsItsPartOfTheDelegate)
{
    KindsScene scene(100, 100);
    auto* section = new UBitmapSection(scene.delegate, URect(10, 20, 40, 60));
    EXPECT_EQ(section->getWidth(), 30);
    EXPECT_EQ(section->getHeight(), 40);
    URect r;
    EXPECT_EQ(section->getRect(r), URect(0, 0, 30, 40));
    section->drawTo(&scene.device, URect(0, 0, 30, 40), URect(5, 5, 35, 45), 4);
    ASSERT_EQ(scene.device.own.size(), 1u);
    // The asked area is moved by the section's corner: (0, 0, 30, 40) plus (10, 20) gives this
    // part of the delegate.
    EXPECT_EQ(scene.device.own[0].source, FTypes::Rect(10, 20, 40, 60));
    EXPECT_STREQ(section->getClassName(), "UBitmapSection");
    section->release();
}

TEST(DrawBitmapKinds, NineSliceKeepsCornersAndStretchesTheRest)
{
    KindsScene scene(30, 30);
    // The rectangle is the stretchable centre of the 30 x 30 source, which leaves a frame of 10 on
    // each side.
    auto* nine = new UDynamicBitmap(scene.delegate, 0, URect(10, 10, 20, 20));
    nine->drawTo(&scene.device, URect(0, 0, 30, 30), URect(0, 0, 200, 50), 4);
    const auto& d = scene.device.own;
    // Corners keep their size of 10, so in a target of 200 x 50 the right column starts at 190 and
    // the bottom row at 40; the rest spans 10 to 190 and 10 to 40.
    EXPECT_TRUE(kindsHas(d, { 0, 0, 10, 10 }, { 0, 0, 10, 10 }));
    EXPECT_TRUE(kindsHas(d, { 20, 0, 30, 10 }, { 190, 0, 200, 10 }));
    EXPECT_TRUE(kindsHas(d, { 0, 20, 10, 30 }, { 0, 40, 10, 50 }));
    EXPECT_TRUE(kindsHas(d, { 20, 20, 30, 30 }, { 190, 40, 200, 50 }));
    EXPECT_TRUE(kindsHas(d, { 10, 0, 20, 10 }, { 10, 0, 190, 10 })) << "top edge stretched";
    EXPECT_TRUE(kindsHas(d, { 10, 10, 20, 20 }, { 10, 10, 190, 40 })) << "centre stretched";
    EXPECT_TRUE(kindsHas(d, { 0, 10, 10, 20 }, { 0, 10, 10, 40 }));
    EXPECT_TRUE(kindsHas(d, { 20, 10, 30, 20 }, { 190, 10, 200, 40 }));
    // One draw more than the eight named above, which leave out the bottom edge.
    EXPECT_EQ(d.size(), 9u);
    nine->release();
}

// Between the corners lie 200 - 20 = 180 pixels, filled by 18 pieces of 10 with left edges from 10
// to 180. They go through the delegate's own drawTo, not the device's stretching.
TEST(DrawBitmapKinds, NineSliceWithFlagsTwoTilesTheTopEdgeEighteenTimes)
{
    KindsScene scene(30, 30);
    auto* nine = new UDynamicBitmap(scene.delegate, 2, URect(10, 10, 20, 20));
    nine->drawTo(&scene.device, URect(0, 0, 30, 30), URect(0, 0, 200, 50), 4);
    std::vector<int32_t> lefts;
    for (const KindsDraw& d : scene.device.own)
        if (d.dest.top == 0 && d.source == FTypes::Rect(10, 0, 20, 10)) {
            EXPECT_FALSE(d.stretched);
            EXPECT_EQ(d.dest.getWidth(), 10);
            lefts.push_back(d.dest.left);
        }
    ASSERT_EQ(lefts.size(), 18u);
    EXPECT_EQ(lefts.front(), 10);
    EXPECT_EQ(lefts.back(), 180);
    nine->release();
}

// With a height of 15 the bottom row keeps its 10 and the top row gets the 5 that remain, cut from
// its source rather than squeezed.
TEST(DrawBitmapKinds, NineSliceShorterThanItsFrameCutsTheTopRow)
{
    KindsScene scene(30, 30);
    auto* nine = new UDynamicBitmap(scene.delegate, 0, URect(10, 10, 20, 20));
    nine->drawTo(&scene.device, URect(0, 0, 30, 30), URect(0, 0, 100, 15), 4);
    const auto& d = scene.device.own;
    EXPECT_TRUE(kindsHas(d, { 0, 0, 10, 5 }, { 0, 0, 10, 5 })) << "top row 5 high";
    EXPECT_TRUE(kindsHas(d, { 0, 20, 10, 30 }, { 0, 5, 10, 15 })) << "whole bottom row";
    // Only pieces of the middle row have a source that starts at 10.
    for (const KindsDraw& draw : d)
        EXPECT_NE(draw.source.top, 10) << "no middle row";
    nine->release();
}

TEST(DrawBitmapKinds, FilmStripFramesAndValues)
{
    KindsScene scene(40, 400);
    auto* strip = new UFilmStrip(scene.delegate, 10, UFilmStrip::kVertical, 50, 0);
    EXPECT_EQ(strip->getWidth(), 40);
    EXPECT_EQ(strip->getHeight(), 40);
    URect frame;
    // Ten frames in a height of 400 are 40 each, so frame 3 starts at 120.
    EXPECT_EQ(strip->getFrameRect(frame, 3), URect(0, 120, 40, 160));
    // Values outside 0 to 1 are clamped: 1.7 shows frame 9, from 360 to 400, and -0.5 shows frame
    // 0.
    UFilmStrip::drawFrameForValue(strip, &scene.device, UPoint(5, 6), 1.7f, 4);
    UFilmStrip::drawFrameForValue(strip, &scene.device, UPoint(5, 6), -0.5f, 4);
    ASSERT_EQ(scene.device.own.size(), 2u);
    EXPECT_EQ(scene.device.own[0].source, FTypes::Rect(0, 360, 40, 400)) << "the last frame";
    EXPECT_EQ(scene.device.own[0].dest, FTypes::Rect(5, 6, 45, 46));
    EXPECT_EQ(scene.device.own[1].source, FTypes::Rect(0, 0, 40, 40));
    // Of five frames, the half-way value picks the middle one, index 2.
    EXPECT_EQ(UFilmStrip::frameForValue(5, 0.5f), 2);
    EXPECT_EQ(UFilmStrip::frameForValue(5, 0.1f), 0);
    strip->release();
}

TEST(DrawBitmapKinds, FilmStripShowsItsCurrentFrameAndSurvivesACountOfZero)
{
    KindsScene scene(40, 200);
    // The last argument is the current frame: drawTo moves the source down by 2 * 40 = 80.
    auto* third = new UFilmStrip(scene.delegate, 5, UFilmStrip::kVertical, 0, 2);
    third->drawTo(&scene.device, URect(0, 0, 40, 40), URect(0, 0, 40, 40), 4);
    ASSERT_EQ(scene.device.own.size(), 1u);
    EXPECT_EQ(scene.device.own[0].source, FTypes::Rect(0, 80, 40, 120));
    // A count of 0 is taken as 1, which avoids a division by zero and makes the whole bitmap one
    // frame.
    auto* whole = new UFilmStrip(scene.delegate, 0, UFilmStrip::kVertical, 0, 0);
    EXPECT_EQ(whole->getFrameCount(), 1);
    EXPECT_EQ(whole->getHeight(), 200);
    auto* wide = new UFilmStrip(new KindsDelegate(130, 30, scene.device.own), 4, UFilmStrip::kHorizontal, 0, 0);
    // The strip holds its own reference, so the one from new is given up here and the delegate
    // goes with the strip.
    wide->getSource()->release();
    // 130 / 4 is rounded down to 32; the last two columns belong to no frame.
    EXPECT_EQ(wide->getWidth(), 32);
    EXPECT_EQ(wide->getHeight(), 30);
    wide->release();
    whole->release();
    third->release();
}

TEST(DrawBitmapKinds, IconIsCentredAtTheSourceSizeOrShrunk)
{
    // Where the icon fits it keeps its 128 pixels and is centred: (200 - 128) / 2 = 36 and (150 -
    // 128) / 2 = 11.
    EXPECT_EQ(UIconBitmap::iconRect(URect(0, 0, 128, 128), URect(0, 0, 200, 150)), URect(36, 11, 164, 139));
    EXPECT_EQ(UIconBitmap::iconRect(URect(0, 0, 128, 128), URect(0, 0, 32, 32)), URect(4, 4, 28, 28));
    // Shrinking is not a plain scale: a target of 32 gives an icon 24 wide, one of 120 only 7. The
    // test holds both results fast.
    EXPECT_EQ(UIconBitmap::iconRect(URect(0, 0, 128, 128), URect(0, 0, 120, 120)).getWidth(), 7);
    auto* empty = new UIconBitmap(nullptr);
    EXPECT_EQ(empty->getWidth(), 0);
    empty->release();
}

// A 190 x 30 glyph bitmap: the standard set in 19 columns.
struct KindsFont
{
    KindsFont()
        : glyphs(new KindsDelegate(190, 30, device.own))
        , font(UBitmapFont::create(glyphs, "standard", 19, 0))
    {
    }
    ~KindsFont()
    {
        // The font draws from the glyph bitmap, so it goes first.
        font->release();
        glyphs->release();
    }
    // The order of these members matters: the glyphs need the device's list, and the font needs
    // the glyphs.
    KindsDevice device;
    KindsDelegate* glyphs;
    UBitmapFont* font;
};

TEST(DrawBitmapKinds, BitmapFontCellsAndPlacement)
{
    KindsFont f;
    // 190 / 19 columns gives 10, and a cell height of 6 makes five rows of the 30 pixels.
    EXPECT_EQ(f.font->getCellWidth(), 10);
    EXPECT_EQ(f.font->getCellHeight(), 6);
    // The standard set starts at the space: 65 - 32 = 33, which is 19 + 14, so row 1 and column
    // 14.
    EXPECT_EQ(f.font->getGlyph('A'), 33);
    f.font->drawString("A", &f.device, URect(0, 0, 100, 20), 0x11, 0, 4);
    ASSERT_EQ(f.device.own.size(), 1u);
    EXPECT_EQ(f.device.own[0].source, FTypes::Rect(140, 6, 150, 12)) << "column 14 of row 1";
    f.device.own.clear();
    f.font->drawString("ABC", &f.device, URect(0, 0, 100, 20), 0, 0, 4);
    ASSERT_EQ(f.device.own.size(), 3u);
    // With alignment 0 the text is centred: three cells are 30 wide, so it starts at (100 - 30) /
    // 2 = 35 and (20 - 6) / 2 = 7.
    EXPECT_EQ(f.device.own[0].dest, FTypes::Rect(35, 7, 45, 13));
    EXPECT_EQ(f.device.own[2].dest, FTypes::Rect(55, 7, 65, 13));
    f.device.own.clear();
    f.font->drawString("ABC", &f.device, URect(0, 0, 100, 20), 0x22, 0, 4);
    // With 0x22 the text ends at the right and bottom edges: 100 - 30 = 70 and 20 - 6 = 14.
    EXPECT_EQ(f.device.own[0].dest.getTopLeft(), FTypes::Point(70, 14));
}

TEST(DrawBitmapKinds, BitmapFontWidths)
{
    KindsFont f;
    f.font->setCharWidthFactor('i', 0.5f);
    EXPECT_EQ(f.font->getAdvance('i'), 5);
    f.font->drawString("i", &f.device, URect(0, 0, 100, 20), 0x11, 0, 4);
    // 'i' is glyph 73, in column 16, so the left edge is 160. A narrower character keeps this edge
    // and loses the right part of its cell.
    int32_t left = ('i' - 0x20) % 19 * 10;
    EXPECT_EQ(f.device.own[0].source.getWidth(), 5);
    EXPECT_EQ(f.device.own[0].source.left, left);
    f.font->setCharWidth('1', 4);
    EXPECT_EQ(f.font->getStringWidth("11"), 8);
    // Twice the cell height of 6 doubles the widths too: a cell shows 20 wide and each '1' goes
    // from 4 to 8.
    f.font->setHeight(12);
    EXPECT_EQ(f.font->getDisplayWidth(), 20);
    EXPECT_EQ(f.font->getStringWidth("11"), 16);
    // Bytes without a glyph leave a gap of one cell.
    f.device.own.clear();
    // The literal is split because "\x01B" would be read as the single byte 0x1B. A takes 0 to 20
    // and the gap 20 to 40, so B starts at 40.
    f.font->drawString("A\x01" "B", &f.device, URect(0, 0, 100, 20), 0x11, 0, 4);
    ASSERT_EQ(f.device.own.size(), 2u);
    EXPECT_EQ(f.device.own[1].dest.left, 40);

    // A last argument other than 0 sets a fixed advance in place of the cell width.
    auto* fixed = UBitmapFont::create(f.glyphs, "standard", 19, 7);
    EXPECT_EQ(fixed->getAdvance('W'), 7);
    fixed->release();
}

TEST(DrawBitmapKinds, ExtendedSetMapsRepeatedBytesToTheirLastPlace)
{
    KindsFont f;
    auto* extended = UBitmapFont::create(f.glyphs, "extended", 19, 0);
    // Counted from the space, '?' would be 31 and '-' 13; here their later places win, while 'A'
    // stays at 33.
    EXPECT_EQ(extended->getGlyph('?'), 204);
    EXPECT_EQ(extended->getGlyph('-'), 175);
    EXPECT_EQ(extended->getGlyph('A'), 33);
    extended->release();
    auto* capitals = UBitmapFont::create(f.glyphs, "capitals", 13, 0);
    EXPECT_EQ(capitals->getGlyph('C'), 2);
    // A byte that the set lacks answers -1.
    EXPECT_EQ(capitals->getGlyph('a'), -1);
    capitals->release();
}

TEST(DrawBitmapKinds, GlyphsOutsideTheClipAreNotDrawn)
{
    KindsFont f;
    f.device.clip = FTypes::Rect(0, 0, 10, 20);
    f.font->drawString("ABC", &f.device, URect(0, 0, 100, 20), 0x11, 0, 4);
    // The glyphs start at 0, 10 and 20. The one at 10 only meets the clip's right edge and is
    // still drawn; the one at 20 is left out.
    EXPECT_EQ(f.device.own.size(), 2u) << "the second glyph touches the clip's edge";
}

} // namespace
