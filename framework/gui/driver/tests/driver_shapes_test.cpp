/*
 * Small named scenes draw a few shapes each, and the tests run them through the driver and compare
 * the resulting pixels and log lines. The registrations are file-level objects, so a scene can be
 * found by name when its test calls draw. Unpainted pixels are expected to be 0, which lets a test
 * prove that nothing outside a shape was touched. What pixels can't show, such as the clip or the
 * pen position, a scene writes to the log for its test to read.
 */
#include "driver_test_support.h"

#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/ushadow.h"

#include <functional>

namespace {

// Pictures are read back with alpha in the top byte, while the brushes and pens below are given
// colours without it.
constexpr uint32_t kShapesRed = 0xFFFF0000;

// The alpha is a field apart from the colour; a value below 1 makes fillRect blend.
UBrush shapesBrush(uint32_t rgb, float alpha = 1.0f)
{
    UBrush b(UColor::fromRGB(rgb));
    b.alpha = alpha;
    return b;
}

UPen shapesPen(uint32_t rgb, int32_t width = 1)
{
    UPen p(UColor::fromRGB(rgb));
    p.width = width;
    return p;
}

// The pixels for which the predicate holds are `inside`, every other pixel is 0.
void shapesExpect(const platform::image::Pixels& px, const std::function<bool(int32_t, int32_t)>& covered,
                  uint32_t inside)
{
    int32_t wrong = 0;
    for (int32_t y = 0; y < px.height; y++)
        for (int32_t x = 0; x < px.width; x++) {
            uint32_t want = covered(x, y) ? inside : 0;
            // The count rises only on a mismatch, because the left side is tested first. Five
            // pixels at most are reported, so a badly wrong picture doesn't flood the output.
            if (px.at(x, y) != want && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << px.at(x, y) << ", not "
                              << want;
        }
}

const UDriverSceneRegistration shapesFill("shapes-fill", [](UDrawDevice& d, int32_t, int32_t, UDriverLog&) {
    d.setBrush(shapesBrush(0xFF0000));
    d.fillRect(FTypes::Rect(0, 0, 10, 10));
});

const UDriverSceneRegistration shapesFrame("shapes-frame", [](UDrawDevice& d, int32_t, int32_t, UDriverLog&) {
    d.setPen(shapesPen(0xFF0000));
    d.frameRect(FTypes::Rect(0, 0, 10, 10));
});

TEST_F(DriverRun, FillRectChangesExactlyItsOwnPixels)
{
    auto px = draw("shapes-fill", 100, 50);
    ASSERT_EQ(px.width, 100);
    ASSERT_EQ(px.height, 50);
    // The comparison is exact over the whole picture, so even a faint softened edge in column 10
    // or row 10 would fail.
    shapesExpect(px, [](int32_t x, int32_t y) { return x < 10 && y < 10; }, kShapesRed);
}

TEST_F(DriverRun, OnePixelFrameCoversTheOutermostRowsAndColumnsOnly)
{
    auto px = draw("shapes-frame", 100, 50);
    shapesExpect(
        px,
        [](int32_t x, int32_t y) {
            // For a 10 by 10 frame these are 36 pixels. Column 10 and row 10 stay empty, as the
            // right and bottom edges are exclusive.
            return x < 10 && y < 10 && (x == 0 || x == 9 || y == 0 || y == 9);
        },
        kShapesRed);
}

const UDriverSceneRegistration shapesErase("shapes-erase", [](UDrawDevice& d, int32_t, int32_t, UDriverLog&) {
    d.setBrush(shapesBrush(0xFF0000, 0.5f));
    d.eraseRect(FTypes::Rect(0, 0, 10, 10));
    d.fillRect(FTypes::Rect(20, 0, 30, 10));
    // After the opaque erase the same brush blends again.
    d.eraseRect(FTypes::Rect(40, 0, 50, 10));
    d.fillRect(FTypes::Rect(60, 0, 70, 10));
});

TEST_F(DriverRun, EraseRectPaintsOpaqueWhereFillRectBlends)
{
    auto px = draw("shapes-erase", 100, 50);
    EXPECT_EQ(px.at(5, 5), kShapesRed);
    EXPECT_EQ(px.at(45, 5), kShapesRed);
    for (int32_t x : { 25, 65 }) {
        uint32_t p = px.at(x, 5);
        // Half of 255 is 127.5, hence 128 give or take 1. The red channel is also near 128 and not
        // 255, because the stored colour is already multiplied by its alpha.
        EXPECT_NEAR(int32_t(p >> 24), 128, 1) << x;
        EXPECT_NEAR(int32_t((p >> 16) & 0xFF), 128, 1) << x;
        EXPECT_EQ(p & 0xFFFF, 0u) << x;
    }
    EXPECT_EQ(px.at(15, 5), 0u);
}

const UDriverSceneRegistration shapesClip("shapes-clip", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
    // Right and bottom are less than left and top on purpose. Reading the clip back shows how the
    // device stores it: left and top come down to 5, giving an empty rectangle.
    d.setClipRect(FTypes::Rect(10, 10, 5, 5));
    FTypes::Rect clip;
    d.getClipRect(clip);
    log.line("clip " + std::to_string(clip.left) + " " + std::to_string(clip.top) + " " +
             std::to_string(clip.right) + " " + std::to_string(clip.bottom));
    d.setBrush(shapesBrush(0xFF0000));
    // Each kind of drawing from here on covers the full picture or crosses it, so one that ignored
    // the clip would leave visible pixels.
    d.fillRect(FTypes::Rect(0, 0, w, h));
    d.eraseRect(FTypes::Rect(0, 0, w, h));
    d.setPen(shapesPen(0xFF0000));
    d.frameRect(FTypes::Rect(0, 0, w, h));
    d.fillOval(FTypes::Rect(0, 0, w, h));
    d.moveTo(FTypes::Point(0, 0));
    d.lineTo(FTypes::Point(w, h));
});

TEST_F(DriverRun, AnInvertedClipBecomesEmptyAndNothingIsDrawn)
{
    auto px = draw("shapes-clip", 40, 30);
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "clip 5 5 5 5"), logLines.end());
    shapesExpect(px, [](int32_t, int32_t) { return false; }, 0);
}

const UDriverSceneRegistration shapesNoPen("shapes-nopen", [](UDrawDevice& d, int32_t, int32_t, UDriverLog& log) {
    UPen pen = shapesPen(0xFF0000);
    // The mode alone switches drawing off; colour and width stay valid, so they can't be the
    // reason that nothing appears.
    pen.mode = UPen::kModeNone;
    d.setPen(pen);
    d.moveTo(FTypes::Point(1, 1));
    d.lineTo(FTypes::Point(20, 1));
    d.frameRect(FTypes::Rect(0, 0, 10, 10));
    d.frameOval(FTypes::Rect(0, 0, 10, 10));
    UPolygon triangle;
    triangle.moveTo(FTypes::Point(0, 0));
    triangle.addPoint(FTypes::Point(20, 0));
    triangle.addPoint(FTypes::Point(0, 20));
    d.framePolygon(triangle);
    d.drawPolyline(triangle);
    UBrush brush = shapesBrush(0xFF0000);
    brush.mode = UBrush::kModeNone;
    d.setBrush(brush);
    d.fillRect(FTypes::Rect(0, 0, 10, 10));
    d.fillPolygon(triangle);
    // The pen position is read through the physical device, so the cast holds only while the
    // driver hands its scenes a UPhysicalDrawDevice.
    auto& device = static_cast<UPhysicalDrawDevice&>(d);
    // Logged last, so the expected 20 also shows that the frame and polygon calls after lineTo
    // leave the position alone. The triangle's last point has x 0, which would show up here.
    log.line("penx " + std::to_string(device.getPenPosition().x));
});

TEST_F(DriverRun, ModeTwoDrawsNothingButLineToStillMovesThePen)
{
    auto px = draw("shapes-nopen", 30, 30);
    EXPECT_EQ(logValue("penx"), 20);
    shapesExpect(px, [](int32_t, int32_t) { return false; }, 0);
}

const UDriverSceneRegistration shapesLines("shapes-lines", [](UDrawDevice& d, int32_t, int32_t, UDriverLog&) {
    d.setPen(shapesPen(0xFF0000));
    // Two segments from eight values; the two values after the sixth of the
    // second call make no segment.
    const int32_t two[8] = { 0, 0, 9, 0, 0, 2, 9, 2 };
    d.drawLines(two, 8);
    // Six values hold one whole segment, from (0, 4) to (9, 4), and the start of another. Row 6 is
    // inside the 8-row picture, so a stray segment there would be caught.
    const int32_t one[6] = { 0, 4, 9, 4, 0, 6 };
    d.drawLines(one, 6);
});

TEST_F(DriverRun, DrawLinesCountsValuesNotSegments)
{
    auto px = draw("shapes-lines", 12, 8);
    // Lines are stroked through pixel centres: from x 0 to 9, a one-pixel row.
    shapesExpect(px, [](int32_t x, int32_t y) { return x < 9 && (y == 0 || y == 2 || y == 4); }, kShapesRed);
}

const UDriverSceneRegistration shapesVertical("shapes-vertical", [](UDrawDevice& d, int32_t, int32_t, UDriverLog&) {
    d.setPen(shapesPen(0x00FF00));
    // Far-off ends are clamped near the clip, not handed to the canvas.
    d.moveTo(FTypes::Point(5, -100000));
    d.lineTo(FTypes::Point(5, 100000));
    // A sloped line from its right end is clipped to the device.
    d.moveTo(FTypes::Point(20, 20));
    d.lineTo(FTypes::Point(-10, -10));
});

TEST_F(DriverRun, FarOffLinesAreClampedAndClipped)
{
    // Both lines are the same green, so their crossing at (5, 5) does not disturb the check of
    // column 5.
    auto px = draw("shapes-vertical", 30, 30);
    for (int32_t y = 0; y < 30; y++)
        EXPECT_EQ(px.at(5, y), 0xFF00FF00u) << y;
    // The clipped line runs from the origin: its start pixel is on the cap's edge.
    EXPECT_EQ(px.at(1, 1), 0xFF00FF00u);
    EXPECT_EQ(px.at(12, 12), 0xFF00FF00u);
    // This point lies on the same diagonal but past the line's right end at (20, 20), so clipping
    // must not have lengthened the line.
    EXPECT_EQ(px.at(25, 25), 0u);
}

const UDriverSceneRegistration shapesDotted("shapes-dotted", [](UDrawDevice& d, int32_t, int32_t, UDriverLog&) {
    UPen pen = shapesPen(0x0000FF);
    pen.style = UPen::kStyleFocus;
    d.setPen(pen);
    d.moveTo(FTypes::Point(0, 1));
    d.lineTo(FTypes::Point(20, 1));
    // Frames are never dotted.
    d.frameRect(FTypes::Rect(0, 4, 20, 8));
});

TEST_F(DriverRun, AStyledPenDotsLinesButNotFrames)
{
    auto px = draw("shapes-dotted", 24, 10);
    // Only the presence of both lit and dark pixels matters; the dot pattern itself may change
    // without failing the test.
    int32_t lit = 0, dark = 0;
    for (int32_t x = 0; x < 20; x++)
        (px.at(x, 1) >> 24 ? lit : dark)++;
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, 0);
    for (int32_t x = 0; x < 20; x++)
        EXPECT_EQ(px.at(x, 4), 0xFF0000FFu) << x;
}

const UDriverSceneRegistration shapesOvals("shapes-ovals", [](UDrawDevice& d, int32_t, int32_t, UDriverLog&) {
    d.setBrush(shapesBrush(0xFF0000));
    d.fillOval(FTypes::Rect(0, 0, 21, 21));
    d.fillRoundRect(FTypes::Rect(30, 0, 51, 21), 6);
    UPolygon triangle;
    triangle.moveTo(FTypes::Point(60, 0));
    triangle.addPoint(FTypes::Point(80, 0));
    triangle.addPoint(FTypes::Point(60, 20));
    d.fillPolygon(triangle);
});

TEST_F(DriverRun, OvalsRoundRectsAndPolygonsFillTheirShapes)
{
    auto px = draw("shapes-ovals", 90, 24);
    // Centres are inside, bounding-box corners outside.
    EXPECT_EQ(px.at(10, 10), kShapesRed);
    EXPECT_EQ(px.at(0, 0), 0u);
    EXPECT_EQ(px.at(20, 20), 0u);
    EXPECT_EQ(px.at(40, 10), kShapesRed);
    EXPECT_EQ(px.at(30, 0), 0u);
    // With radius 6 the corner's arc is centred on (36, 6). The centre of this pixel, (31.5, 1.5),
    // is about 6.4 away and so just outside, while (40, 0) lies on the straight part of the top
    // edge.
    EXPECT_EQ(px.at(31, 1), 0u);
    EXPECT_EQ(px.at(40, 0), kShapesRed);
    // The slanted side runs where (x - 60) + y is 20: (62, 2) gives 4 and is inside, (78, 18)
    // gives 36 and is outside.
    EXPECT_EQ(px.at(62, 2), kShapesRed);
    EXPECT_EQ(px.at(78, 18), 0u);
}

const UDriverSceneRegistration shapesShadow("shapes-shadow", [](UDrawDevice& d, int32_t, int32_t, UDriverLog&) {
    UShadow shadow(FTypes::Point(3, 2), UColor(0), 0, 1.0f);
    d.setShadow(&shadow);
    d.setBrush(shapesBrush(0xFF0000));
    d.fillRect(FTypes::Rect(0, 0, 10, 10));
    // A shadow stays in force for later shapes until it is taken away. The second rectangle uses
    // the same brush and shows that nothing of it lingers.
    d.setShadow(nullptr);
    d.fillRect(FTypes::Rect(20, 0, 30, 10));
});

TEST_F(DriverRun, AShadowFallsByItsOffsetUnderTheShape)
{
    auto px = draw("shapes-shadow", 40, 20);
    EXPECT_EQ(px.at(5, 5), kShapesRed);
    // Black under the shape's right and bottom edges, moved by (3, 2).
    EXPECT_EQ(px.at(11, 5), 0xFF000000u);
    EXPECT_EQ(px.at(5, 11), 0xFF000000u);
    EXPECT_EQ(px.at(12, 11), 0xFF000000u);
    EXPECT_EQ(px.at(13, 11), 0u);
    EXPECT_EQ(px.at(1, 0), kShapesRed);
    // Taken away, no shadow.
    EXPECT_EQ(px.at(31, 5), 0u);
    EXPECT_EQ(px.at(25, 11), 0u);
}

TEST_F(DriverRun, BadArgumentsAndUnknownScenesAreRefused)
{
    std::string png = folder + "/x.png", log = folder + "/x.log";
    // The usage cases are a zero width, a width that is too large, a wrong separator, a missing
    // log path and an option without its value.
    EXPECT_EQ(runDriver({ "--scene", "shapes-fill", "--size", "0x5", "--out", png, "--log", log }), UDriver::kUsage);
    EXPECT_EQ(runDriver({ "--scene", "shapes-fill", "--size", "20000x5", "--out", png, "--log", log }),
              UDriver::kUsage);
    EXPECT_EQ(runDriver({ "--scene", "shapes-fill", "--size", "5y5", "--out", png, "--log", log }), UDriver::kUsage);
    EXPECT_EQ(runDriver({ "--scene", "shapes-fill", "--size", "5x5", "--out", png }), UDriver::kUsage);
    EXPECT_EQ(runDriver({ "--scene", "shapes-fill", "--size" }), UDriver::kUsage);
    EXPECT_EQ(runDriver({ "--scene", "no-such-scene", "--size", "5x5", "--out", png, "--log", log }),
              UDriver::kUnknownScene);
    // Checked before the last run, so it speaks for every refused call above: none of them may
    // leave a picture behind.
    EXPECT_FALSE(std::filesystem::exists(png));
    // These arguments are valid and the scene exists; only the picture's folder is missing, which
    // separates a write failure from a usage error.
    EXPECT_EQ(runDriver({ "--scene", "shapes-fill", "--size", "5x5", "--out", folder + "/missing/x.png", "--log",
                          log }),
              UDriver::kWriteFailed);
}

TEST_F(DriverRun, TheLogNamesSceneSizeAndOutput)
{
    draw("shapes-fill", 100, 50);
    // Guards the indexing below. A scene's own lines fall between the size and the closing line,
    // so the latter is taken from the back.
    ASSERT_GE(logLines.size(), 3u);
    EXPECT_EQ(logLines[0], "scene shapes-fill");
    EXPECT_EQ(logLines[1], "size 100x50");
    EXPECT_EQ(logLines.back(), "wrote " + folder + "/out.png");
}

} // namespace
