// Bitmap kinds, bitmap fonts and image views drawn by the driver, and
// animations on the event scripts' virtual clock.
#include "driver_test_support.h"
#include "framework/gui/views/uanimatedimage.h"
#include "framework/gui/views/uscaledimage.h"

#include <algorithm>

namespace {

// Tests either draw a named scene and look at pixels and logged lines, or run a script through
// animate and look at the animation lines alone.
class DriverImages : public DriverRun
{
protected:
    bool hasLine(const std::string& text) const
    {
        // Compares the whole line, so a longer line with this start does not count.
        return std::find(logLines.begin(), logLines.end(), text) != logLines.end();
    }
    // The lines of a script's run that start with "animation".
    std::vector<std::string> animate(const std::string& script)
    {
        std::string path = folder + "/script.txt";
        std::ofstream(path) << script;
        std::string png = folder + "/out.png", log = folder + "/out.log";
        // The picture is a token 4x4, since only the log is read afterwards. The script file is
        // already closed here, its stream having been a temporary.
        EXPECT_EQ(runDriver({ "--scene", "events", "--size", "4x4", "--out", png, "--log", log, "--script", path }),
                  UDriver::kOk)
            << errors;
        std::ifstream in(log);
        std::vector<std::string> lines;
        std::string line;
        // The prefix with its space is 10 characters long, so "animation frame 0" is returned as
        // "frame 0".
        while (std::getline(in, line))
            if (line.rfind("animation ", 0) == 0)
                lines.push_back(line.substr(10));
        return lines;
    }
    // The source picture's colour at x, y: red is 2x, green 2y and blue 0x40. For 10, 20 that is
    // 0xFF142840. Both coordinates must stay below 128, or the doubled value spills into the next
    // channel.
    static uint32_t gradient(int32_t x, int32_t y) { return 0xFF000040u | uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8; }
};

TEST_F(DriverImages, ASectionShowsItsPartOfTheSource)
{
    auto px = draw("bitmap-kinds", 300, 170);
    EXPECT_TRUE(hasLine("section 30 40"));
    // The 30 x 40 section starts at 10, 20 in the source, so its last pixel, 29, 39, shows source
    // pixel 39, 59. The pixels just past its right and bottom edges stay empty.
    EXPECT_EQ(px.at(0, 0), gradient(10, 20));
    EXPECT_EQ(px.at(29, 39), gradient(39, 59));
    EXPECT_EQ(px.at(30, 0), 0u);
    EXPECT_EQ(px.at(0, 40), 0u);
}

TEST_F(DriverImages, NineSliceCornersStayUnscaledAndTheTopEdgeTilesEighteenTimes)
{
    auto px = draw("bitmap-kinds", 300, 170);
    for (int32_t top : { 50, 110 }) {
        // The four 10 x 10 checkered corners at the destination's corners, pixel for pixel.
        for (auto [cx, cy] : { std::pair { 0, 0 }, std::pair { 190, 0 }, std::pair { 0, 40 }, std::pair { 190, 40 } })
            for (int32_t y = 0; y < 10; y++)
                for (int32_t x = 0; x < 10; x++) {
                    // Right and bottom corners come from 20 onwards in the source and land at 190
                    // and 40 in a 200 x 50 destination. A scaled corner would break the one-pixel
                    // checkers.
                    int32_t sx = cx == 0 ? x : 20 + x, sy = cy == 0 ? y : 20 + y;
                    uint32_t want = (sx + sy) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
                    ASSERT_EQ(px.at(cx + x, top + cy + y), want) << top << ": " << cx + x << "," << cy + y;
                }
        // The centre between them.
        EXPECT_EQ(px.at(100, top + 25), 0xFF00C000u);
        EXPECT_EQ(px.at(5, top + 25), 0xFF0000FFu) << "left edge stretched down";
    }
    // Flags 2: the ramp of the top edge repeats every 10 pixels from x 10 to 190.
    for (int32_t tile = 0; tile < 18; tile++)
        for (int32_t j : { 0, 3, 9 })
            ASSERT_EQ(px.at(10 + tile * 10 + j, 110 + 4), 0xFF000000u | uint32_t(j * 25) << 16) << tile << " " << j;
    // Flags 0: one stretched piece, rising across the whole width.
    EXPECT_LT((px.at(20, 54) >> 16) & 0xFF, 0x20u);
    // In a tiled edge x 180 would begin a new tile and be black, so a high red here can only come
    // from stretching.
    EXPECT_GT((px.at(180, 54) >> 16) & 0xFF, 0xD0u);
}

TEST_F(DriverImages, FilmStripFramesByIndexAndByValue)
{
    auto px = draw("bitmap-kinds", 300, 170);
    EXPECT_TRUE(hasLine("frame3 0 120 40 160"));
    EXPECT_TRUE(hasLine("strip 40 40"));
    // Frame 3 starts at 3 x 40 = 120 in the strip and has red 3 x 25 = 75. Opposite corners are
    // checked to show that it fills all 40 x 40 pixels.
    EXPECT_EQ(px.at(210, 0), 0xFF000080u | 75u << 16);
    EXPECT_EQ(px.at(249, 39), 0xFF000080u | 75u << 16);
    EXPECT_EQ(px.at(210, 40), 0u) << "one frame high";
    EXPECT_EQ(px.at(260, 20), 0xFF000080u | 225u << 16) << "1.7 draws the last frame";
}

TEST_F(DriverImages, BitmapFontDrawsABCCentred)
{
    auto px = draw("bitmap-font", 100, 20);
    // Three cells of 10 x 6 make a text 30 wide, so in 100 x 20 it starts at (100 - 30) / 2 = 35
    // and (20 - 6) / 2 = 7.
    EXPECT_TRUE(hasLine("cells 10 6"));
    EXPECT_TRUE(hasLine("start 35 7"));
    // Each glyph's red is twice its index. A is character 65 and uses glyph 33, so the font starts
    // at the space, 32.
    auto glyph = [](int32_t g) { return 0xFF002040u | uint32_t(g * 2) << 16; };
    EXPECT_EQ(px.at(35, 7), glyph(33));
    EXPECT_EQ(px.at(44, 12), glyph(33));
    EXPECT_EQ(px.at(45, 7), glyph(34));
    EXPECT_EQ(px.at(64, 12), glyph(35));
    EXPECT_EQ(px.at(34, 7), 0u);
    EXPECT_EQ(px.at(35, 6), 0u);
    EXPECT_EQ(px.at(65, 12), 0u);
    EXPECT_EQ(px.at(40, 13), 0u);
}

TEST_F(DriverImages, AnImageViewTakesItsBitmapsSize)
{
    auto px = draw("image-view", 80, 60);
    // Right and bottom are exclusive: the view covers 32 x 16 pixels and its last one is 41, 25.
    EXPECT_TRUE(hasLine("image 10 10 42 26"));
    EXPECT_TRUE(hasLine("factory 264 UAnimatedImage"));
    EXPECT_TRUE(hasLine("factory 257 UScaledImage"));
    EXPECT_TRUE(hasLine("factory 16 none"));
    EXPECT_TRUE(hasLine("factory 3 UImage"));
    EXPECT_EQ(px.at(10, 10), 0xFFFF8000u);
    EXPECT_EQ(px.at(41, 25), 0xFFFF8000u);
    EXPECT_EQ(px.at(42, 25), 0u);
    EXPECT_EQ(px.at(41, 26), 0u);
    EXPECT_EQ(px.at(9, 10), 0u);
}

TEST_F(DriverImages, FilmStripAnimationsOnTheVirtualClock)
{
    // 400 leaves room for ten ticks of 40, but the five frames and "done" use six, and nothing
    // follows.
    EXPECT_EQ(animate("animate strip 5 0 40\nadvance 400\n"),
              (std::vector<std::string> { "frame 0", "frame 1", "frame 2", "frame 3", "frame 4", "done" }));
    // Back and forth, repeating: eleven ticks.
    auto lines = animate("animate strip 5 49 40\nadvance 440\n");
    // 440 / 40 gives eleven lines. Frame 4 shows once at the turn, but frame 0 shows twice, as the
    // end of one round and the start of the next.
    EXPECT_EQ(lines, (std::vector<std::string> { "frame 0", "frame 1", "frame 2", "frame 3", "frame 4", "frame 3",
                                                 "frame 2", "frame 1", "frame 0", "frame 0", "frame 1" }));
    // Nothing before the first interval has passed.
    EXPECT_TRUE(animate("animate strip 5 0 40\nadvance 39\n").empty());
}

TEST_F(DriverImages, BlendAndRotationOnTheVirtualClock)
{
    auto blend = animate("animate blend\nadvance 640\n");
    // 32 steps in 640 make one every 20. The first takes 255 down by about 8 to 247, and the last
    // reaches 0 exactly.
    ASSERT_EQ(blend.size(), 32u);
    EXPECT_EQ(blend.front(), "alpha 247");
    EXPECT_EQ(blend.back(), "alpha 0");
    auto turn = animate("animate rotate\nadvance 700\n");
    // 63 turns and then "done", so the last turn sits at index 62.
    ASSERT_EQ(turn.size(), 64u);
    EXPECT_EQ(turn[62], "turn 63");
    EXPECT_EQ(turn[63], "done");
}

TEST_F(DriverImages, UnknownAnimationsFailTheScript)
{
    // Calls the driver directly because animate expects the run to succeed.
    std::string path = folder + "/script.txt";
    std::ofstream(path) << "animate spin\n";
    std::string png = folder + "/out.png", log = folder + "/out.log";
    EXPECT_NE(runDriver({ "--scene", "events", "--size", "4x4", "--out", png, "--log", log, "--script", path }),
              UDriver::kOk);
}

} // namespace

TEST_F(DriverImages, ASkinScriptDrawsIntoItsView)
{
    auto px = draw("skin-script", 100, 70);
    EXPECT_TRUE(hasLine("context yes"));
    EXPECT_TRUE(hasLine("title drawn 60x40"));
    // The red is checked at x 15 and 54, and 15, 22 just below must be empty, so the script's
    // drawing has not filled the view.
    EXPECT_EQ(px.at(15, 20), 0xFFFF0000u);
    EXPECT_EQ(px.at(54, 20), 0xFFFF0000u);
    EXPECT_EQ(px.at(30, 25), 0xFF0000FFu);
    EXPECT_EQ(px.at(30, 15), 0xFF0000FFu);
    EXPECT_EQ(px.at(15, 22), 0u);
}
