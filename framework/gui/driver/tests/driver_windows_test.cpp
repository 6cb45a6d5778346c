/*
 * Draws window scenes by name and checks them from two sides: the pixels show what reached the
 * surface, and the log lines show which draws and presents it took and in what order. The scenes
 * cover an unerased background, deferred drawing, drawing at once, and scrolling.
 */
#include "driver_test_support.h"

#include <algorithm>

namespace {

TEST_F(DriverRun, FramelessWindowWithoutEraseKeepsItsBackgroundTransparent)
{
    auto px = draw("window-noerase", 100, 80);
    for (int32_t y = 0; y < px.height; y++)
        for (int32_t x = 0; x < px.width; x++) {
            // Outside the box the whole pixel must be 0, alpha included, which tells a transparent
            // background from one painted opaque black.
            bool inside = x >= 20 && x < 60 && y >= 20 && y < 60;
            ASSERT_EQ(px.at(x, y), inside ? 0xFFFF0000u : 0u) << x << ", " << y;
        }
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "draw box 0 0 40 40"), logLines.end());
    EXPECT_EQ(logValue("presents"), 1);
}

TEST_F(DriverRun, InvalidationsWhileDeferredAreDrawnByTheNextDrawEvent)
{
    auto px = draw("window-deferred", 100, 80);
    auto first = std::find(logLines.begin(), logLines.end(), "first");
    auto redraw = std::find(logLines.begin(), logLines.end(), "redraw");
    auto event = std::find(logLines.begin(), logLines.end(), "event");
    ASSERT_NE(first, logLines.end());
    // Showing marked the whole window: its first draw event draws the box with the corner.
    EXPECT_EQ(*(first + 1), "draw box 0 0 40 40");
    ASSERT_NE(redraw, logLines.end());
    // The two lines must be neighbours: a draw made while deferred would have logged its own line
    // between them.
    ASSERT_EQ(event, redraw + 1) << "the redraw while deferred drew something";
    ASSERT_NE(event + 1, logLines.end());
    EXPECT_EQ(*(event + 1), "draw box 0 0 40 40");
    EXPECT_EQ(logValue("deferred"), 0);
    EXPECT_EQ(px.at(30, 30), 0xFFFF0000u);
    // The window erased its background with its opaque brush.
    EXPECT_EQ(px.at(80, 70) >> 24, 0xFFu);
}

} // namespace

namespace {

TEST_F(DriverRun, DrawingAtOnceInAnIdlePassReachesTheSurfaceAndIsPresented)
{
    auto px = draw("window-immediate", 100, 80);
    EXPECT_EQ(logValue("screens"), 1);
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "screens after 0"), logLines.end());
    EXPECT_EQ(logValue("presents"), 1);
    // 20 and 59 are the first and last pixels of the box, and 60 is just past it.
    EXPECT_EQ(px.at(20, 20), 0xFF0000FFu);
    EXPECT_EQ(px.at(59, 59), 0xFF0000FFu);
    EXPECT_NE(px.at(60, 60), 0xFF0000FFu);
}

TEST_F(DriverRun, ScrollingTheWindowMovesItsPixelsAndRedrawsTheUncoveredStrip)
{
    auto px = draw("window-scroll", 100, 80);
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "update 0 0 100 5"), logLines.end());
    // The box moved down by 5 and was not drawn again at its old place.
    EXPECT_EQ(px.at(30, 64), 0xFFFF0000u);
    EXPECT_NE(px.at(30, 22), 0xFFFF0000u);
    // Column 5 lies beside the box and gives the plain background. The row the box has left, 22,
    // and a row of the uncovered strip, 2, must both match it.
    EXPECT_EQ(px.at(30, 22), px.at(5, 40));
    EXPECT_EQ(px.at(30, 2), px.at(5, 40));
}

} // namespace
