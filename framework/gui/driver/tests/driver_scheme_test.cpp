// The scheme's standard elements and a scroll view, drawn by the driver.
#include "driver_test_support.h"

#include "framework/base/urect.h"
#include "platform/fonts/tests/testfonts.h"
#include "platform/theme/theme.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

class DriverScheme : public DriverRun
{
protected:
    // The theme lookups here give a colour whose alpha can't be relied on, while picture pixels
    // are compared as whole 32-bit values. Setting the top byte makes 0x00F0F0F0 compare equal to
    // a drawn 0xFFF0F0F0.
    static uint32_t opaque(uint32_t rgb) { return 0xFF000000u | rgb; }
    // Right and bottom are exclusive, so an empty rectangle passes without reading a pixel. The
    // scan ends at the first mismatch, which keeps a wholly wrong area to one failure message.
    bool allOf(const platform::image::Pixels& px, const FTypes::Rect& r, uint32_t want)
    {
        for (int32_t y = r.top; y < r.bottom; y++)
            for (int32_t x = r.left; x < r.right; x++)
                if (px.at(x, y) != want) {
                    // The coordinates go out before std::hex takes effect, so they read as decimal
                    // and both colours as hexadecimal.
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << px.at(x, y) << " not " << want;
                    return false;
                }
        return true;
    }
};

TEST_F(DriverScheme, BarsFillWithTheirSchemeColours)
{
    // The tests of this sheet draw the same scene at the same 360 by 204, so moving one element in
    // the scene shifts coordinates in several tests.
    auto px = draw("scheme-elements", 360, 204);
    uint32_t document = 0;
    // Asserted, not expected: after a failed lookup the last check would compare with plain black.
    ASSERT_TRUE(platform::theme::getBrushColor(15, document));
    EXPECT_TRUE(allOf(px, FTypes::Rect(8, 124, 58, 140), 0xFFFFFFFFu)) << "fraction 0: datafieldback";
    EXPECT_TRUE(allOf(px, FTypes::Rect(66, 124, 116, 140), 0xFFFF0000u)) << "fraction 1: the bar brush";
    EXPECT_TRUE(allOf(px, FTypes::Rect(124, 124, 174, 140), opaque(document))) << "negative: windowback, no text";
}

TEST_F(DriverScheme, CrossInAWideRectangleKeepsToACentredSquare)
{
    auto px = draw("scheme-elements", 360, 204);
    uint32_t ground = opaque(platform::theme::getWindowBackground());
    // 15 x 9 at (8, 150): the square is (11, 150) to (19, 158); the pen is
    // two pixels wide, so its ends reach one pixel out.
    EXPECT_TRUE(allOf(px, FTypes::Rect(8, 148, 10, 161), ground));
    // The pen's right end reaches column 20, so 21 is the first column that must be clean; on the
    // left, columns 8 and 9 are.
    EXPECT_TRUE(allOf(px, FTypes::Rect(21, 148, 23, 161), ground));
    // Testing one channel for darkness leaves room for softened edges. The points are the square's
    // centre and one pixel diagonally in from its two upper corners, (11, 150) and (19, 150).
    EXPECT_LT(px.at(15, 154) & 0xFF, 0x80u) << "the lines cross in the middle";
    EXPECT_LT(px.at(12, 151) & 0xFF, 0x80u);
    EXPECT_LT(px.at(18, 151) & 0xFF, 0x80u);
}

TEST_F(DriverScheme, SeparatorItemMeasuresOneByFiveAndDrawsOneGreyLine)
{
    auto px = draw("scheme-elements", 360, 204);
    EXPECT_EQ(logValue("separator"), 1);
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "separator 1 5"), logLines.end());
    uint32_t menu = 0;
    ASSERT_TRUE(platform::theme::getBrushColor(54, menu));
    // The item (40, 146) to (120, 156): the line at 146 + 10 / 2.
    EXPECT_TRUE(allOf(px, FTypes::Rect(41, 151, 119, 152), 0xFFA0A0A0u));
    // The rows directly above and below the line must be plain menu colour, which pins its
    // thickness to row 151 alone.
    EXPECT_TRUE(allOf(px, FTypes::Rect(40, 146, 120, 151), opaque(menu)));
    EXPECT_TRUE(allOf(px, FTypes::Rect(40, 152, 120, 156), opaque(menu)));
}

TEST_F(DriverScheme, ElementsOutsideTheTableDrawNothingOnTheThemeBackground)
{
    auto px = draw("scheme-elements", 360, 204);
    uint32_t ground = opaque(platform::theme::getWindowBackground());
    EXPECT_TRUE(allOf(px, FTypes::Rect(290, 172, 350, 196), ground)) << "kinds 18 and -4 with a red brush set";
    EXPECT_EQ(px.at(359, 203), ground) << "a dialog-style window is erased with the theme's background";
}

TEST_F(DriverScheme, SheetMatchesItsGoldenPicture)
{
    // The picture contains text, so without the font the comparison would say nothing about the
    // drawing.
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    auto px = draw("scheme-elements", 360, 204);
    std::string golden = std::string(BRISEL_SOURCE_DIR) + "/framework/gui/driver/tests/golden/scheme-elements.png";
    std::string error;
    // With the variable set, the picture just drawn replaces the golden file, and the code below
    // then compares it with itself.
    if (std::getenv("BRISEL_UPDATE_GOLDEN")) {
        ASSERT_TRUE(platform::image::writePngFile(golden, px.bytes.data(), px.width, px.height, px.stride, error))
            << error;
    }
    platform::image::Pixels want;
    ASSERT_TRUE(platform::image::readPngFile(golden, want, error)) << error;
    // The loop reads both pictures with one set of coordinates, so unequal sizes must stop the
    // test first.
    ASSERT_EQ(want.width, px.width);
    ASSERT_EQ(want.height, px.height);
    int32_t off = 0;
    for (int32_t y = 0; y < px.height; y++)
        for (int32_t x = 0; x < px.width; x++)
            if (!pixelsNear(px.at(x, y), want.at(x, y), 24))
                off++;
    // Half a percent of the pixels may be off by more than the tolerance: 360 * 204 / 200 allows
    // 367.
    EXPECT_LE(off, px.width * px.height / 200) << off << " pixels differ";
}

TEST_F(DriverScheme, ScrollViewShowsItsClientMovedByTheValues)
{
    auto px = draw("scroll-view", 220, 160);
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "client -40 -20 360 280"), logLines.end());
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "bars hv"), logLines.end());
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "clip 181 121"), logLines.end());
    // The clip's top-left shows the client's (40, 20): the third colour.
    EXPECT_EQ(px.at(12, 12), 0xFF4060C0u);
    // Window and client coordinates differ by (28, 8) here: (12, 12) shows (40, 20), and (52, 32)
    // shows (80, 40).
    EXPECT_EQ(px.at(52, 32), 0xFFC04040u) << "the client's (80, 40)";
}

// The thumb keeps 3 pixels off the sides of a bar of the theme's width and 2
// off a small one's: the column 2 pixels in shows the thumb only on the small bar.
TEST_F(DriverScheme, SmallScrollBarIsDrawnSmall)
{
    auto px = draw("scroll-bars", 70, 120);
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "normal 10 10 25 110"), logLines.end());
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "small 40 10 51 110"), logLines.end());
    // Both thumbs lie around the bars' middle, y 60.
    uint32_t thumb = px.at(17, 60);
    EXPECT_EQ(px.at(45, 60), thumb) << "the same thumb colour on both";
    // The bars are 15 and 11 pixels wide and start at 10 and 40, so columns 12 and 42 are both at
    // offset 2, and column 13 is at offset 3.
    EXPECT_EQ(px.at(42, 60), thumb) << "the small thumb reaches 2 pixels from the side";
    EXPECT_NE(px.at(12, 60), thumb) << "the normal one stops 3 pixels from it";
    EXPECT_EQ(px.at(13, 60), thumb);
}

} // namespace
