#include "driver_test_support.h"

#include <algorithm>

namespace {

TEST_F(DriverRun, FramelessWindowWithoutEraseKeepsItsBackgroundTransparent)
{
    auto px = draw("window-noerase", 100, 80);
    for (int32_t y = 0; y < px.height; y++)
        for (int32_t x = 0; x < px.width; x++) {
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
    ASSERT_EQ(event, redraw + 1) << "the redraw while deferred drew something";
    ASSERT_NE(event + 1, logLines.end());
    EXPECT_EQ(*(event + 1), "draw box 0 0 40 40");
    EXPECT_EQ(logValue("deferred"), 0);
    EXPECT_EQ(px.at(30, 30), 0xFFFF0000u);
    // The window erased its background with its opaque brush.
    EXPECT_EQ(px.at(80, 70) >> 24, 0xFFu);
}

} // namespace
