/*
 * Checks how bitmaps are repeated, fitted and framed, and how text is broken into lines, placed
 * and shortened, without drawing a pixel. The code under test draws to a TilingRecorder, which
 * notes the rectangles, modes and texts it is given, and the tests compare those notes. Characters
 * have a fixed width of 10 in the recorder and in FormatTestString, so line breaks and cuts can be
 * worked out by hand. Notes pile up from call to call until a test clears them or takes a new
 * recorder.
 */
#include "framework/core/ftypesstring.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/uformatstring.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Records bitmap and text draws; every character measures 10 pixels.
class TilingRecorder : public UPhysicalDrawDevice
{
public:
    struct Draw
    {
        FTypes::Rect source, dest;
        int32_t mode;
    };
    // Notes a whole bitmap in the same form as a part: full source, and a destination of the same
    // size at p. The tests then need not know which of the two calls was used.
    void drawBitmap(UBitmap* bitmap, const FTypes::Point& p, int32_t mode) override
    {
        draws.push_back({ FTypes::Rect(0, 0, bitmap->getWidth(), bitmap->getHeight()),
                          FTypes::Rect(p, bitmap->getWidth(), bitmap->getHeight()), mode });
    }
    void drawBitmapPart(UBitmap*, const FTypes::Rect& source, const FTypes::Rect& dest, int16_t mode) override
    {
        draws.push_back({ source, dest, mode });
    }
    void drawStringInRect(const char* text, const FTypes::Rect& r, int32_t flags, int32_t margin) override
    {
        texts.push_back(text);
        textRects.push_back(r);
        textFlags.push_back(flags);
        margins.push_back(margin);
    }
    int32_t getStringWidth(const char* text) override { return 10 * int32_t(std::strlen(text)); }

    std::vector<Draw> draws;
    std::vector<std::string> texts;
    std::vector<FTypes::Rect> textRects;
    std::vector<int32_t> textFlags, margins;
};

// Left edges in the order of drawing, which shows both the tile positions and any tile left out.
std::vector<int32_t> tilingLefts(const TilingRecorder& d)
{
    std::vector<int32_t> out;
    for (const auto& draw : d.draws)
        out.push_back(draw.dest.left);
    return out;
}

TEST(BitmapTiling, HorizontalTilesAndAShortenedRestInsideTheClip)
{
    auto* bitmap = new UBitmap(UPoint(30, 20));
    TilingRecorder all;
    UBitmap::drawTiledHorizontally(&all, bitmap, URect(0, 0, 100, 20), URect(0, 0, 100, 20));
    // Three whole tiles of 30 reach 90, and the last 10 pixels get a tile of their own. Its source
    // is cut to 10 as well, so it is shortened and not squeezed.
    EXPECT_EQ(tilingLefts(all), (std::vector<int32_t> { 0, 30, 60, 90 }));
    EXPECT_EQ(all.draws[3].source, FTypes::Rect(0, 0, 10, 20));
    EXPECT_EQ(all.draws[3].dest, FTypes::Rect(90, 0, 100, 20));
    EXPECT_EQ(all.draws[0].mode, 4);

    TilingRecorder clipped;
    UBitmap::drawTiledHorizontally(&clipped, bitmap, URect(0, 0, 100, 20), URect(40, 0, 50, 20));
    // The clip from 40 to 50 lies within the tile from 30 to 60. That tile keeps its place in the
    // row instead of starting at the clip, and the others are skipped.
    EXPECT_EQ(tilingLefts(clipped), (std::vector<int32_t> { 30 }));
    bitmap->release();
}

TEST(BitmapTiling, EmptyBitmapsDrawNothing)
{
    auto* empty = new UBitmap(UPoint(0, 0));
    TilingRecorder d;
    // A tile of size 0 gives no step to move on by and no proportions to keep, so all four calls
    // must end without drawing.
    UBitmap::drawTiledHorizontally(&d, empty, URect(0, 0, 100, 20), URect(0, 0, 100, 20));
    UBitmap::drawTiledVertically(&d, empty, URect(0, 0, 100, 20), URect(0, 0, 100, 20));
    UBitmap::drawTiled(&d, empty, URect(0, 0, 100, 20), URect(0, 0, 100, 20));
    UBitmap::drawFitted(&d, empty, URect(0, 0, 100, 20), true);
    EXPECT_TRUE(d.draws.empty());
    empty->release();
}

TEST(BitmapTiling, TwoWayTilingCoversTheAreaRowByRow)
{
    auto* bitmap = new UBitmap(UPoint(30, 20));
    TilingRecorder d;
    UBitmap::drawTiled(&d, bitmap, URect(0, 0, 60, 50), URect(0, 0, 60, 50));
    // Rows at 0, 20 and a last row at 40, two whole tiles each.
    ASSERT_EQ(d.draws.size(), 6u);
    // With two tiles to a row, index 4 is the first of the third row. It reaches down to 60
    // although the area ends at 50.
    EXPECT_EQ(d.draws[4].dest.top, 40);
    EXPECT_EQ(d.draws[4].dest.getHeight(), 20); // whole tiles; the device clips them
    bitmap->release();
}

TEST(BitmapTiling, FittedKeepsProportionsOrCentresAtNaturalSize)
{
    auto* wide = new UBitmap(UPoint(200, 100));
    auto* small = new UBitmap(UPoint(50, 20));
    TilingRecorder d;
    // 200 x 100 is too wide and is halved to 100 x 50. The 50 rows left over are split, so it lies
    // from 25 to 75.
    UBitmap::drawFitted(&d, wide, URect(0, 0, 100, 100), false);
    // 50 x 20 fits and is not enlarged: left is (100 - 50) / 2 = 25 and top is (100 - 20) / 2 =
    // 40. The mode also differs from that of the scaled draw.
    UBitmap::drawFitted(&d, small, URect(0, 0, 100, 100), false);
    ASSERT_EQ(d.draws.size(), 2u);
    EXPECT_EQ(d.draws[0].dest, FTypes::Rect(0, 25, 100, 75));
    EXPECT_EQ(d.draws[0].mode, 4);
    EXPECT_EQ(d.draws[1].dest, FTypes::Rect(25, 40, 75, 60));
    EXPECT_EQ(d.draws[1].mode, 3);
    wide->release();
    small->release();
}

TEST(BitmapTiling, FrameMarginsStayUnscaledAndTheMiddleRepeats)
{
    auto* frame = new UBitmap(UPoint(30, 30));
    TilingRecorder d;
    // Margins of 10 leave a middle of 10 x 10 in the bitmap. In the target they leave 80 across,
    // which is eight tiles, and 25 down, which is 10 + 10 + 5.
    UBitmap::drawTiledMargins(&d, URect(0, 0, 100, 45), frame, URect(10, 10, 10, 10));
    int32_t topEdge = 0, bottomEdge = 0, corners = 0;
    std::vector<int32_t> bandHeights;
    for (const auto& draw : d.draws) {
        // Equal sizes in source and destination prove that no piece is scaled, the shortened ones
        // included.
        EXPECT_EQ(draw.source.getWidth(), draw.dest.getWidth());
        EXPECT_EQ(draw.source.getHeight(), draw.dest.getHeight());
        if (draw.dest.top == 0 && draw.dest.left >= 10 && draw.dest.right <= 90)
            topEdge++;
        if (draw.dest.top == 35 && draw.dest.left >= 10 && draw.dest.right <= 90)
            bottomEdge++;
        if ((draw.dest.left == 0 || draw.dest.left == 90) && (draw.dest.top == 0 || draw.dest.top == 35))
            corners++;
        // The left column between the corners, from top to bottom.
        if (draw.dest.left == 0 && draw.dest.top >= 10 && draw.dest.top < 35)
            bandHeights.push_back(draw.dest.getHeight());
    }
    EXPECT_EQ(topEdge, 8);
    EXPECT_EQ(bottomEdge, 8);
    EXPECT_EQ(corners, 4);
    EXPECT_EQ(bandHeights, (std::vector<int32_t> { 10, 10, 5 }));

    TilingRecorder border;
    UBitmap::drawTiledBorder(&border, URect(0, 0, 100, 45), frame, URect(10, 10, 10, 10));
    // The border variant must leave the area inside the margins, 10 to 90 across and 10 to 35
    // down, untouched.
    for (const auto& draw : border.draws) {
        bool inside = draw.dest.left >= 10 && draw.dest.right <= 90 && draw.dest.top >= 10 && draw.dest.bottom <= 35;
        EXPECT_FALSE(inside) << draw.dest.left << ", " << draw.dest.top;
    }
    frame->release();
}

// Every character is 10 pixels wide and lines are 9 high.
class FormatTestString : public UFormatString
{
public:
    // The text is set in the body, not passed to the base: while the base is being built, a
    // virtual call would not reach the measuring overrides below.
    FormatTestString(const char* text, const FTypes::Rect& r)
        : UFormatString(nullptr, r, UFont())
    {
        setText(text);
    }
    int32_t getStringWidth(const char* text) override { return 10 * int32_t(std::strlen(text)); }
    // An extent of 9 gives a line height of 10 in the tests below, one more than the text itself.
    void getStringExtent(const char* text, FTypes::Rect& out) override
    {
        out = FTypes::Rect(0, 0, getStringWidth(text), 9);
    }
};

TEST(FormatString, LinesBreakAtWordsAndAtLineBreaks)
{
    struct Case
    {
        const char* text;
        int32_t width;
        std::vector<std::string> lines;
    };
    // "one two" is 70 wide and "one two three" 130, so at 100 the break falls before "three". Both
    // orders of carriage return and line feed count as one break, and a break at the end adds no
    // line. A word wider than the area stays whole. Leading tabs turn into five spaces each, a tab
    // within a line stays, and a backslash followed by an n is plain text.
    const Case cases[] = {
        { "one two three", 100, { "one two", "three" } },
        { "a\r\nb", 100, { "a", "b" } },
        { "a\r\n\r\nb", 100, { "a", "", "b" } },
        { "a\n\rb", 100, { "a", "b" } },
        { "a\n", 100, { "a" } },
        { "unbreakable words", 30, { "unbreakable", "words" } },
        { "\t\tx", 1000, { "          x" } },
        { "a\tb", 1000, { "a\tb" } },
        { "a\\nb", 1000, { "a\\nb" } },
        { "\tx y", -5, { "x", "y" } }, // nothing fits, and still every line moves on
    };
    for (const Case& c : cases) {
        FormatTestString s(c.text, FTypes::Rect(0, 0, c.width, 10));
        EXPECT_EQ(s.getLines(), c.lines) << c.text;
    }
    // 40 + 50 + 40 = 130 exceeds 120. A tab counted as one character would give 90 and fit on one
    // line.
    FormatTestString tabbed("aaaa\tbbbb", FTypes::Rect(0, 0, 120, 10));
    EXPECT_EQ(tabbed.getLines().size(), 2u); // the tab measures as five spaces
    FormatTestString none(nullptr, FTypes::Rect(0, 0, 100, 10));
    EXPECT_TRUE(none.getLines().empty());
    EXPECT_EQ(none.getHeight(), 0);
    // Three empty lines come first, and they must not leave the line height at 0.
    FormatTestString breaks("\n\n\nx", FTypes::Rect(0, 0, 100, 10));
    EXPECT_EQ(breaks.getLineHeight(), 10); // the first real line sets it
}

TEST(FormatString, BlockIsCentredStartsAtTheTopOrStacksFromTheBottom)
{
    TilingRecorder port;
    FormatTestString s("one two three", FTypes::Rect(0, 0, 100, 100));
    ASSERT_EQ(s.getLineHeight(), 10);
    s.draw(&port, 1);
    ASSERT_EQ(port.textRects.size(), 2u);
    // Two lines of 10 leave 80 of the 100 free, and half of that is the top at 40.
    EXPECT_EQ(port.textRects[0], FTypes::Rect(0, 40, 100, 50));
    EXPECT_EQ(port.textFlags[0], 1);
    EXPECT_EQ(port.margins[0], 1);
    port.textRects.clear();
    s.draw(&port, 5);
    EXPECT_EQ(port.textRects[0], FTypes::Rect(0, 0, 100, 10));
    port.textRects.clear();
    port.texts.clear();
    // Here the last line is drawn first, at the bottom edge, and the earlier ones are stacked
    // above it.
    s.draw(&port, 0x20);
    EXPECT_EQ(port.texts[0], "three");
    EXPECT_EQ(port.textRects[0], FTypes::Rect(0, 90, 100, 100));
    EXPECT_EQ(port.textRects[1], FTypes::Rect(0, 80, 100, 90));
}

TEST(FormatString, ShortenTextCutsTheMiddleOrKeepsTheEnd)
{
    TilingRecorder port;
    FTypes::String seven("abcdefg");
    // Seven characters are too few to shorten: the answer is false and the text stays, although it
    // is 70 wide in a space of 10.
    EXPECT_FALSE(UFormatString::shortenText(&port, seven, FTypes::Rect(0, 0, 10, 10), 1));
    EXPECT_STREQ(seven.text(), "abcdefg");
    // 20 characters; "abcdefgh...mnopqrst" is 19 wide at 10 a character.
    FTypes::String text("abcdefghijklmnopqrst");
    EXPECT_TRUE(UFormatString::shortenText(&port, text, FTypes::Rect(0, 0, 195, 10), 1));
    EXPECT_STREQ(text.text(), "abcdefgh...mnopqrst");
    FTypes::String end("abcdefghijklmnopqrst");
    // 105 has room for ten characters: five from the front, three dots and two from the end.
    EXPECT_TRUE(UFormatString::shortenText(&port, end, FTypes::Rect(0, 0, 105, 10), 0));
    EXPECT_STREQ(end.text(), "abcde...st");
    FTypes::String fits("abcdefghij");
    // Exactly as wide as the space counts as fitting; the answer is true without a cut.
    EXPECT_TRUE(UFormatString::shortenText(&port, fits, FTypes::Rect(0, 0, 100, 10), 1));
    EXPECT_STREQ(fits.text(), "abcdefghij");
    FTypes::String never("abcdefghij");
    // Not even one character fits in 5, so no cut can help and the text comes back whole, still
    // with true.
    EXPECT_TRUE(UFormatString::shortenText(&port, never, FTypes::Rect(0, 0, 5, 10), 1));
    EXPECT_STREQ(never.text(), "abcdefghij");
}

TEST(FormatString, MeasureTextOfNothingAnswersFalse)
{
    FTypes::Point size;
    EXPECT_FALSE(UFormatString::measureText("", UFont(), size));
    EXPECT_FALSE(UFormatString::measureText(nullptr, UFont(), size));
}

} // namespace
