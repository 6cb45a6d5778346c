// The driver's X11 capture: a scene shown in a real window and read back from
// the server. Skips without DISPLAY; ctest runs it under xvfb-run.
#include "driver_test_support.h"

#include "framework/gui/draw/uoffscreen.h"
#include "platform/fonts/tests/testfonts.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool driverX11HasDisplay()
{
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// Opaque and half-transparent shapes over a transparent ground.
const UDriverSceneRegistration driverX11Scene("x11-capture", [](UDrawDevice& d, int32_t, int32_t, UDriverLog&) {
    d.setBrush(UBrush(UColor::fromRGB(0x3060C0)));
    d.fillRect(FTypes::Rect(4, 4, 40, 30));
    UBrush half(UColor::fromRGB(0xE0A020));
    half.alpha = 0.5f;
    d.setBrush(half);
    d.fillOval(FTypes::Rect(30, 10, 70, 40));
});

class DriverX11Capture : public DriverRun
{
protected:
    void SetUp() override
    {
        if (!driverX11HasDisplay()) GTEST_SKIP() << "no DISPLAY";
        DriverRun::SetUp();
    }

    // The scene's PNG drawn offscreen, and captured from an X11 window.
    void drawBoth(const char* scene, int32_t width, int32_t height, platform::image::Pixels& offscreen,
        platform::image::Pixels& captured)
    {
        offscreen = draw(scene, width, height);
        std::string png = folder + "/captured.png", log = folder + "/captured.log";
        std::string size = std::to_string(width) + "x" + std::to_string(height);
        ASSERT_EQ(runDriver({ "--scene", scene, "--size", size, "--out", png, "--log", log, "--capture", "x11" }),
            UDriver::kOk)
            << errors;
        std::string error;
        ASSERT_TRUE(platform::image::readPngFile(png, captured, error)) << error;
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("captured x11\n"), std::string::npos) << text;
    }

    static int32_t countOff(const platform::image::Pixels& a, const platform::image::Pixels& b, int32_t tolerance)
    {
        int32_t off = 0;
        for (int32_t y = 0; y < a.height; y++)
            for (int32_t x = 0; x < a.width; x++)
                if (!pixelsNear(a.at(x, y), b.at(x, y), tolerance)) off++;
        return off;
    }
};

TEST_F(DriverX11Capture, CapturedSceneMatchesTheOffscreenOneAlphaIncluded)
{
    platform::image::Pixels offscreen, captured;
    drawBoth("x11-capture", 80, 48, offscreen, captured);
    ASSERT_EQ(captured.width, 80);
    ASSERT_EQ(captured.height, 48);
    EXPECT_EQ(captured.at(10, 10), 0xFF3060C0u);
    // Where the server keeps no alpha the ground reads back black.
    if (captured.at(0, 0) != 0u) GTEST_SKIP() << "the server has no visual with alpha";
    EXPECT_EQ(countOff(offscreen, captured, 2), 0);
}

TEST_F(DriverX11Capture, CapturedReferenceSceneMatchesItsGoldenPicture)
{
    if (!testfonts::available()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    platform::image::Pixels offscreen, captured;
    drawBoth("reference", 200, 76, offscreen, captured);
    platform::image::Pixels want;
    std::string error;
    std::string golden = std::string(BRISEL_SOURCE_DIR) + "/framework/gui/driver/tests/golden/reference.png";
    ASSERT_TRUE(platform::image::readPngFile(golden, want, error)) << error;
    ASSERT_EQ(want.width, captured.width);
    ASSERT_EQ(want.height, captured.height);
    int32_t off = countOff(captured, want, 24);
    EXPECT_LE(off, captured.width * captured.height / 200) << off << " pixels differ";
    EXPECT_EQ(countOff(captured, offscreen, 0), 0);
}

// Scenes that show a window: under X11 the window itself is drawn on the
// server and read back; pixels and the logged draws match the headless run.
TEST_F(DriverX11Capture, WindowScenesDrawnOnTheServerMatchTheirHeadlessRuns)
{
    for (const char* scene : { "window-noerase", "window-deferred" }) {
        platform::image::Pixels offscreen, captured;
        offscreen = draw(scene, 90, 70);
        std::vector<std::string> headlessLog = logLines;
        drawBoth(scene, 90, 70, offscreen, captured);
        ASSERT_EQ(captured.width, 90) << scene;
        ASSERT_EQ(captured.height, 70) << scene;
        EXPECT_EQ(captured.at(30, 30), 0xFFFF0000u) << scene << ": the box";
        std::ifstream in(folder + "/captured.log");
        std::vector<std::string> x11Log;
        for (std::string line; std::getline(in, line);)
            if (line != "captured x11" && line.rfind("wrote ", 0) != 0)
                x11Log.push_back(line);
        std::erase_if(headlessLog, [](const std::string& l) { return l.rfind("wrote ", 0) == 0; });
        EXPECT_EQ(x11Log, headlessLog) << scene;
        // Where the server keeps no alpha the transparent ground reads back black.
        if (std::string(scene) == "window-noerase" && captured.at(0, 0) != 0u)
            continue;
        EXPECT_EQ(countOff(offscreen, captured, 2), 0) << scene;
    }
}

// The scheme's elements and a scroll view drawn by the server: the capture
// read back through the windowing layer matches the headless picture.
TEST_F(DriverX11Capture, SchemeAndScrollScenesReadBackAsTheyDrawHeadless)
{
    struct Scene
    {
        const char* name;
        int32_t width;
        int32_t height;
    };
    for (const Scene& scene : { Scene { "scheme-elements", 360, 204 }, Scene { "scroll-view", 220, 160 } }) {
        platform::image::Pixels offscreen, captured;
        drawBoth(scene.name, scene.width, scene.height, offscreen, captured);
        ASSERT_EQ(captured.width, scene.width) << scene.name;
        ASSERT_EQ(captured.height, scene.height) << scene.name;
        EXPECT_EQ(countOff(offscreen, captured, 2), 0) << scene.name;
    }
}

// Needs no display.
class DriverCaptureOption : public DriverRun
{
};

TEST_F(DriverCaptureOption, UnknownCaptureIsAUsageError)
{
    std::string png = folder + "/x.png", log = folder + "/x.log";
    EXPECT_EQ(runDriver({ "--scene", "x11-capture", "--size", "8x8", "--out", png, "--log", log, "--capture", "gl" }),
        UDriver::kUsage);
    EXPECT_NE(errors.find("unknown capture: gl"), std::string::npos);
}

} // namespace
