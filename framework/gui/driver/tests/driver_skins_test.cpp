/*
 * Each test draws one scene and judges it by sampled pixels, by logged lines or by both. Positions
 * that depend on the layout are taken from the log.
 */
#include "driver_test_support.h"

#include <string>

namespace {

using DriverSkins = DriverRun;

TEST_F(DriverSkins, TheColourSetRowShowsTheDefaultThenEachColour)
{
    auto px = draw("colorset-row", 100, 24);
    const int32_t cell = logValue("cell");
    // A cell of 0 would put all the samples in column 0. Swatch i is sampled at cell * (i + 1) +
    // cell / 2, which skips the default's cell.
    ASSERT_GT(cell, 0);
    const int32_t y = 9;
    const uint32_t expected[] = { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu };
    for (int32_t i = 0; i < 3; i++)
        EXPECT_TRUE(pixelsNear(px.at(cell * (i + 1) + cell / 2, y), expected[i], 2))
            << "swatch " << i + 1 << " " << std::hex << px.at(cell * (i + 1) + cell / 2, y);
}

TEST_F(DriverSkins, AThemeBitmapTintsTheGreysWithItsItem)
{
    auto px = draw("themebitmap", 40, 10);
    const std::string white = "white FFFF7F00";
    bool found = false;
    for (const std::string& line : logLines)
        found = found || line == white;
    EXPECT_TRUE(found);
    EXPECT_EQ(px.at(5, 5), 0xFFFF7F00u);
    // Half of white's result: FF, 7F and 00 become about 80, 40 and 00.
    EXPECT_TRUE(pixelsNear(px.at(15, 5), 0xFF804000u, 2)) << std::hex << px.at(15, 5);
    EXPECT_EQ(px.at(25, 5), 0xFF000000u);
    EXPECT_EQ(px.at(35, 5) >> 24, 0u) << "the alpha is kept";
}

TEST_F(DriverSkins, ShowingAnItemInAFullRowGrowsTheWindow)
{
    draw("customview-groups", 200, 60);
    EXPECT_EQ(logValue("after") - logValue("before"), 50);
    bool row = false;
    for (const std::string& line : logLines)
        row = row || line == "row 0,0,120,20";
    EXPECT_TRUE(row);
}

} // namespace
