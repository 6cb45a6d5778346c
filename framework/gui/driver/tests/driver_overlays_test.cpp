#include "driver_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool driverOverlaysLogged(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

constexpr uint32_t kDriverOverlaysBlue = 0xFF2050C0;
constexpr uint32_t kDriverOverlaysGrey = 0xFFC0C0C0;

// The box lies at (20, 20) in the window; the overlay covers the window.
TEST_F(DriverRun, OverlayFeedbackShowsOverTheViewWithoutTouchingIt)
{
    auto px = draw("overlay-paint", 300, 200);
    EXPECT_TRUE(driverOverlaysLogged(logLines, "dirty 30 30 60 60")) << "window coordinates of the two frames";
    EXPECT_TRUE(driverOverlaysLogged(logLines, "view untouched 1"));
    // A frame's outline, and the inside of the frame left as the view drew it.
    EXPECT_FALSE(pixelsNear(px.at(30, 35), kDriverOverlaysBlue, 8));
    EXPECT_EQ(px.at(35, 35), kDriverOverlaysBlue);
    // The marker: dark in the middle, between light edges.
    uint32_t middle = px.at(80, 50), edge = px.at(79, 50);
    EXPECT_LT(middle & 0xFF, kDriverOverlaysBlue & 0xFF);
    EXPECT_GT((edge >> 16) & 0xFF, (kDriverOverlaysBlue >> 16) & 0xFF);
    // The label's white box below and right of (100, 50): from x 135 on.
    EXPECT_EQ(px.at(134, 90), kDriverOverlaysBlue);
    EXPECT_GT((px.at(137, 90) >> 16) & 0xFF, 0xE0u);
}

TEST_F(DriverRun, ClearedFeedbackLeavesTheViewAsItWas)
{
    auto px = draw("overlay-clear", 300, 200);
    EXPECT_TRUE(driverOverlaysLogged(logLines, "mode 0 dirty 0 0 0 0"));
    EXPECT_TRUE(driverOverlaysLogged(logLines, "mode 0 same 1"));
    EXPECT_TRUE(driverOverlaysLogged(logLines, "mode 3 same 1"));
    EXPECT_EQ(px.at(30, 30), kDriverOverlaysBlue);
    EXPECT_EQ(px.at(55, 55), kDriverOverlaysBlue);
}

TEST_F(DriverRun, OverlayOverAHalfHiddenViewCoversTheVisibleHalfOnly)
{
    auto px = draw("overlay-scrolled", 300, 200);
    EXPECT_TRUE(driverOverlaysLogged(logLines, "overlay 20 20 120 140"));
    EXPECT_GT((px.at(60, 60) >> 8) & 0xFF, 0xE0u) << "yellow over the visible half";
    EXPECT_EQ(px.at(160, 60), kDriverOverlaysBlue) << "nothing beyond it";
    EXPECT_EQ(px.at(10, 10), kDriverOverlaysGrey);
}

TEST_F(DriverRun, RubberBandDrawsOnTheOverlay)
{
    auto px = draw("rubber-band", 300, 200);
    EXPECT_TRUE(driverOverlaysLogged(logLines, "band 10 10 150 90"));
    EXPECT_TRUE(driverOverlaysLogged(logLines, "view untouched 1"));
    // The band's edges in the window: (30, 30) to (170, 110).
    EXPECT_FALSE(pixelsNear(px.at(30, 70), kDriverOverlaysBlue, 8));
    EXPECT_FALSE(pixelsNear(px.at(100, 70), kDriverOverlaysBlue, 1)) << "the translucent fill";
    EXPECT_EQ(px.at(200, 70), kDriverOverlaysBlue);
}

TEST_F(DriverRun, SeparatorSitsBetweenItsPanes)
{
    auto px = draw("separator", 200, 200);
    EXPECT_TRUE(driverOverlaysLogged(logLines, "first 0 0 200 99"));
    EXPECT_TRUE(driverOverlaysLogged(logLines, "bar 0 99 200 103"));
    EXPECT_TRUE(driverOverlaysLogged(logLines, "second 0 103 200 200"));
    EXPECT_EQ(px.at(50, 98), 0xFFE0E0FFu);
    EXPECT_EQ(px.at(50, 103), 0xFFFFE0E0u);
    EXPECT_NE(px.at(50, 101), 0xFFE0E0FFu) << "the scheme's bar";
}

} // namespace

namespace {

// Under X without a compositor the overlays are a layer the windowing layer
// blends over their window: the capture shows them, and after clearing it
// shows the window as it was. Skips without DISPLAY; ctest runs it under xvfb-run.
class DriverX11Overlays : public DriverRun
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no DISPLAY";
        DriverRun::SetUp();
    }
    platform::image::Pixels capture(const char* scene, int32_t width, int32_t height)
    {
        std::string png = folder + "/captured.png", log = folder + "/captured.log";
        EXPECT_EQ(runDriver({ "--scene", scene, "--size", std::to_string(width) + "x" + std::to_string(height), "--out",
                              png, "--log", log, "--capture", "x11" }),
                  UDriver::kOk)
            << errors;
        platform::image::Pixels px;
        std::string error;
        EXPECT_TRUE(platform::image::readPngFile(png, px, error)) << error;
        std::ifstream in(log);
        logLines.clear();
        for (std::string line; std::getline(in, line);)
            logLines.push_back(line);
        return px;
    }
};

TEST_F(DriverX11Overlays, OverlayShowsOverTheWindowInTheCapture)
{
    auto px = capture("overlay-paint", 300, 200);
    ASSERT_EQ(px.width, 300);
    EXPECT_TRUE(driverOverlaysLogged(logLines, "view untouched 1"));
    EXPECT_FALSE(pixelsNear(px.at(30, 35), kDriverOverlaysBlue, 8)) << "the frame's outline";
    EXPECT_TRUE(pixelsNear(px.at(35, 35), kDriverOverlaysBlue, 2));
    EXPECT_GT((px.at(79, 50) >> 16) & 0xFF, (kDriverOverlaysBlue >> 16) & 0xFF) << "the marker's light edge";
}

TEST_F(DriverX11Overlays, ClearedOverlayLeavesTheWindowsPixels)
{
    auto px = capture("overlay-clear", 300, 200);
    EXPECT_TRUE(driverOverlaysLogged(logLines, "mode 0 same 1"));
    EXPECT_TRUE(pixelsNear(px.at(30, 30), kDriverOverlaysBlue, 2));
    EXPECT_TRUE(pixelsNear(px.at(55, 55), kDriverOverlaysBlue, 2));
}

} // namespace
