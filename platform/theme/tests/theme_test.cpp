/*
 * Checks the theme's lookup tables, its font choice, its drawing and its scroll bar geometry.
 * Drawing tests paint on a zeroed memory canvas and read single pixels back, so outline, face and
 * untouched ground can be told apart exactly. Scroll bar tests need no canvas: they compare the
 * thumb's place, the part under a point and the value for a dragged thumb, which must all agree
 * with each other.
 */
#include "platform/fonts/tests/testfonts.h"
#include "platform/gfx/canvas.h"
#include "platform/theme/theme.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform::theme;

// Every appearance number a scheme reads has an entry; others have none.
TEST(Theme, AnswersTheNumbersTheSchemesReadAndNoOthers)
{
    uint32_t rgb = 0;
    for (int32_t brush : { 1, 7, 10, 15, 19, 26, 29, 32, 33, 34, 35, 49, 54 })
        EXPECT_TRUE(getBrushColor(brush, rgb)) << brush;
    for (int32_t text : { 1, 2, 22 })
        EXPECT_TRUE(getTextColor(text, rgb)) << text;
    EXPECT_FALSE(getBrushColor(2, rgb));
    EXPECT_FALSE(getTextColor(3, rgb));
    int32_t value = 0;
    ASSERT_TRUE(getMetric(kMetricScrollBarWidth, value));
    EXPECT_EQ(value, 15);
    ASSERT_TRUE(getMetric(kMetricLargeTabHeight, value));
    EXPECT_EQ(value, 23);
    EXPECT_FALSE(getMetric(1, value));
    // The window background has no colour of its own: it must equal the dialog background brush.
    getBrushColor(kBrushDialogBackground, rgb);
    EXPECT_EQ(getWindowBackground(), rgb);
}

TEST(Theme, FacesOfTheToolkitsTablesMapToTheUIOrMonospacedFamily)
{
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // The first two faces are not in the monospaced list. Monaco is, but it ends at the UI family
    // too when no installed family has "Mono" in its name.
    EXPECT_EQ(getFontFamily("Lucida Grande"), "DejaVu Sans");
    EXPECT_EQ(getFontFamily("Charcoal"), getUIFontFamily());
    // The tests' font set leaves the monospaced family out.
    EXPECT_EQ(getFontFamily("Monaco"), getUIFontFamily());
}

// A canvas over a pixel buffer the test can read. The members are initialised in the order of
// their declaration, and each needs the one before it: the stride sizes the buffer, and the canvas
// draws into it. Destruction runs the other way, so the canvas goes before its pixels.
struct ThemeCanvas
{
    explicit ThemeCanvas(int32_t w, int32_t h)
        : stride(platform::gfx::paddedStride(w))
        , bytes(size_t(stride) * h, 0)
        , canvas(platform::gfx::Canvas::create(bytes.data(), w, h, stride))
    {
    }
    uint32_t at(int32_t x, int32_t y)
    {
        // Flushed first, so that pending drawing has reached the buffer before it is read.
        canvas->flush();
        // The stride counts bytes, so the row is found on the byte pointer before the cast to
        // 32-bit pixels. Alpha is the top byte: opaque grey reads as 0xFF9A9A9A, an untouched
        // pixel as 0.
        return reinterpret_cast<const uint32_t*>(bytes.data() + size_t(y) * stride)[x];
    }
    bool blank()
    {
        canvas->flush();
        for (uint8_t b : bytes)
            if (b)
                return false;
        return true;
    }
    int32_t stride;
    std::vector<uint8_t> bytes;
    std::unique_ptr<platform::gfx::Canvas> canvas;
};

TEST(Theme, ElementsOfUnknownKindsDrawNothing)
{
    for (int32_t kind : { -4, -1, 1, 6, 9, 10, 18 }) {
        // A fresh canvas for each kind, so that one kind's drawing cannot be blamed on the next.
        ThemeCanvas t(20, 20);
        EXPECT_FALSE(drawElement(*t.canvas, kind, 0, 0, 20, 20)) << kind;
        EXPECT_TRUE(t.blank()) << kind;
    }
    ThemeCanvas t(20, 20);
    EXPECT_TRUE(drawElement(*t.canvas, 4, 2, 2, 16, 16));
    EXPECT_EQ(t.at(2, 2), 0xFF9A9A9Au) << "the button's outline";
    EXPECT_EQ(t.at(9, 9), 0xFFF4F4F4u) << "its face";
    EXPECT_EQ(t.at(1, 1), 0u);
}

// The toolkit hands a push button its content rectangle, three pixels in
// from its frame on every side: the bezel fills the frame, in each size.
TEST(Theme, APushButtonsBezelReachesBeyondItsContentRectangle)
{
    for (const int32_t kind : { kButtonPush, kButtonSmallPush, kButtonMiniPush }) {
        SCOPED_TRACE(kind);
        ThemeCanvas t(80, 30);
        Button b;
        b.kind = kind;
        // A 70 x 18 button at (5, 6): its content is (8, 9, 64 x 12).
        EXPECT_TRUE(drawButton(*t.canvas, b, 8, 9, 64, 12));
        EXPECT_EQ(t.at(5, 6), 0xFF7A7A7Au) << "the outline at the frame's corner";
        EXPECT_EQ(t.at(74, 23), 0xFF7A7A7Au);
        EXPECT_EQ(t.at(6, 7), 0xFFF4F4F4u) << "the face inside the outline";
        EXPECT_EQ(t.at(73, 22), 0xFFF4F4F4u);
        EXPECT_EQ(t.at(4, 5), 0u) << "nothing outside the frame";
        EXPECT_EQ(t.at(75, 24), 0u);
    }
}

// A vertical bar 15 x 100: arrows of 15 at both ends, a track of 70.
TEST(Theme, ScrollBarPartsAndThumbFollowTheValue)
{
    ScrollBar bar;
    // The track is 100 - 2 * 15 = 70 long and the thumb 70 * 100 / (100 + 100) = 35, so at value 0
    // it covers 15 to 49.
    bar.maximum = 100;
    bar.viewSize = 100;
    int32_t start = 0, size = 0;
    ASSERT_TRUE(getScrollThumb(bar, 100, 15, start, size));
    EXPECT_EQ(size, 35) << "half the track shows half the content";
    EXPECT_EQ(start, 15);
    EXPECT_EQ(hitScrollBar(bar, 15, 100, 7, 3), kPartUpArrow);
    EXPECT_EQ(hitScrollBar(bar, 15, 100, 7, 96), kPartDownArrow);
    EXPECT_EQ(hitScrollBar(bar, 15, 100, 7, 20), kPartThumb);
    EXPECT_EQ(hitScrollBar(bar, 15, 100, 7, 60), kPartPageDown);
    // The thumb moves by the free 35 pixels and covers 50 to 84, which puts the point at 20 before
    // it.
    bar.value = 100;
    ASSERT_TRUE(getScrollThumb(bar, 100, 15, start, size));
    EXPECT_EQ(start + size, 85);
    EXPECT_EQ(hitScrollBar(bar, 15, 100, 7, 20), kPartPageUp);
    EXPECT_EQ(scrollValueAt(bar, 100, 15, 15), 0);
    EXPECT_EQ(scrollValueAt(bar, 100, 15, 50), 100);
    // 17 pixels into the free 35 is 48.57 of 100, rounded to the nearest value.
    EXPECT_EQ(scrollValueAt(bar, 100, 15, 32), 49);
    bar.maximum = 0;
    EXPECT_FALSE(getScrollThumb(bar, 100, 15, start, size)) << "no range, no thumb";
    EXPECT_EQ(hitScrollBar(bar, 15, 100, 7, 50), kPartNone);
}

// Over a huge range the thumb shrinks to its least length, which is shorter
// on a small bar; hits follow the same thumb.
TEST(Theme, SmallScrollBarHasAShorterLeastThumb)
{
    ScrollBar bar;
    bar.maximum = 100000;
    bar.viewSize = 1;
    int32_t start = 0, size = 0;
    // Arrows of 11 leave a track of 78. The proportional size, 78 / 100001, rounds down to 0 and
    // is raised to the least length.
    ASSERT_TRUE(getScrollThumb(bar, 100, 11, start, size));
    EXPECT_EQ(size, 10);
    bar.small = true;
    ASSERT_TRUE(getScrollThumb(bar, 100, 11, start, size));
    EXPECT_EQ(size, 8);
    // The thumb's end is exclusive: with a size of 8, start + 7 is its last pixel and start + 8
    // already belongs to the page area.
    EXPECT_EQ(hitScrollBar(bar, 11, 100, 5, start + 8), kPartPageDown);
    EXPECT_EQ(hitScrollBar(bar, 11, 100, 5, start + 7), kPartThumb);
}

} // namespace
