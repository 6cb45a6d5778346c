/*
 * Draws two list scenes off screen and checks them both through their log and through single
 * pixels. The draw call returns the picture and leaves the scene's lines in logLines, so the log
 * tells where things lie and the pixels tell whether they were painted there.
 */
#include "driver_test_support.h"
#include "framework/base/urect.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using DriverLists = DriverRun;

TEST_F(DriverLists, ALongTableDrawsOnlyItsVisibleRows)
{
    platform::image::Pixels pixels = draw("table", 200, 120);
    EXPECT_EQ(logValue("rows"), 10000);
    // 120 / 16 is 7.5, so seven full rows and one partial row are drawn out of 10000.
    EXPECT_EQ(logValue("drawCell"), 8) << "120 pixels of 16-pixel rows";
    EXPECT_EQ(logValue("nextRow"), 8) << "once per row passed";
    auto at = [&](int32_t x, int32_t y) { return pixels.at(x, y) & 0xFFFFFF; };
    // Rows alternate in colour: y 8 lies in row 0, y 24 in row 1 and y 116 in row 7, which has the
    // colour of the odd rows.
    EXPECT_TRUE(pixelsNear(at(50, 8), 0xE0E0E0, 2)) << std::hex << at(50, 8);
    EXPECT_TRUE(pixelsNear(at(50, 24), 0x606060, 2)) << std::hex << at(50, 24);
    EXPECT_TRUE(pixelsNear(at(150, 116), 0x606060, 2)) << "the last, partly shown row";
}

TEST_F(DriverLists, TheServicesTableDrawsItsRows)
{
    platform::image::Pixels pixels = draw("servicestable", 600, 120);
    std::vector<std::string> rows;
    FTypes::Rect website;
    int32_t cellsX = 0, cellsY = 0;
    for (const std::string& l : logLines) {
        if (l.rfind("row ", 0) == 0)
            rows.push_back(l.substr(4));
        // The offset 15 is the length of the matched prefix. The second number lands in right but
        // is a width, which is why the loop below adds it to left.
        if (l.rfind("column Website ", 0) == 0)
            std::sscanf(l.c_str() + 15, "%d %d", &website.left, &website.right);
        if (l.rfind("cells at ", 0) == 0)
            std::sscanf(l.c_str() + 9, "%d %d", &cellsX, &cellsY);
    }
    EXPECT_EQ(rows, std::vector<std::string>({ "Metronome on", "Recorder off" }));
    // The link text of the first row is drawn in a blue of its own.
    int32_t blue = 0;
    for (int32_t y = cellsY; y < cellsY + 14; ++y)
        for (int32_t x = cellsX + website.left; x < cellsX + website.left + website.right; ++x) {
            uint32_t p = pixels.at(x, y) & 0xFFFFFF;
            // Strong blue with weak red: white, grey and black text cannot match, since their
            // channels are equal.
            if ((p & 0xFF) > 0x80 && ((p >> 16) & 0xFF) < 0x60)
                ++blue;
        }
    EXPECT_GT(blue, 10);
}

} // namespace
