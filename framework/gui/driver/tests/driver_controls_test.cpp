/*
 * Draws one scene of controls into a picture 100 pixels wide and 40 high and checks it two ways:
 * by the lines the run left in logLines and by pixels of the finished picture.
 */
#include "driver_test_support.h"

#include <algorithm>

namespace {

bool controlsLogHas(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(DriverRun, ControlBaseScene)
{
    auto px = draw("controls-base", 100, 40);
    const std::vector<std::string> expected = {
        "default UIntValue 0 100 0",
        "wheel range149 1 1 BeginEdit,update,EndEdit",
        "wheel range150 1 5 BeginEdit,update,EndEdit",
        "wheel range1000 1 30 BeginEdit,update,EndEdit",
        "wheel range1000-shift 1 6 BeginEdit,update,EndEdit",
        "wheel axis2 1 500 -",
        "reset command 1 2",
        "reset command-shift 0 9",
    };
    for (const std::string& line : expected)
        EXPECT_TRUE(controlsLogHas(logLines, line)) << line;

    // Drawn once with the tree, then again by the value's change notice.
    std::vector<std::string> paints;
    // Searching backwards from position 0 can match only at position 0, so this is a test for a
    // line's beginning.
    for (const std::string& l : logLines)
        if (l.rfind("paint bar ", 0) == 0)
            paints.push_back(l);
    // Comparing the whole list fixes number and order: a third paint, or the 75 before the 25,
    // fails.
    EXPECT_EQ(paints, (std::vector<std::string> { "paint bar 25", "paint bar 75" }));
    EXPECT_TRUE(controlsLogHas(logLines, "draw bar 0 0 100 20")) << "the first draw on the tree's road";
    constexpr uint32_t kControlsBlue = 0xFF0000FF;
    // At 75 of a bar 100 wide, x 70 is filled and x 80 is not; a picture still showing 25 would
    // leave x 70 unfilled.
    EXPECT_EQ(px.at(70, 5), kControlsBlue) << "the redraw shows the new value";
    EXPECT_NE(px.at(80, 5), kControlsBlue);
    EXPECT_EQ(px.at(10, 30), 0u) << "below the control";
}

} // namespace
