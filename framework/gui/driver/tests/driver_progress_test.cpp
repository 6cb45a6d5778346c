#include "driver_test_support.h"

#include <algorithm>
#include <string>

namespace {

bool progressLogHas(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(DriverRun, ProgressBarsCentreTheirIndicator)
{
    auto px = draw("progress-bars", 220, 110);
    // 20 high, below the large thickness: the normal 12, moved in by (20 - 12) / 2 - 1 = 3.
    EXPECT_TRUE(progressLogHas(logLines, "bar half indicator 0 3 200 17 size 0 value 5000 max 10000"));
    EXPECT_TRUE(progressLogHas(logLines, "bar disabled indicator 0 3 200 17 size 0 value 5000 max 0"));
    EXPECT_TRUE(progressLogHas(logLines, "bar tall indicator 0 3 200 27 size 2 value 2500 max 10000"));

    // The half bar: rows 10..12 and 27..29 of its frame stay clear, the
    // indicator fills rows 13..26, its left half in the highlight.
    for (int32_t y : { 10, 11, 12, 27, 28, 29 })
        EXPECT_EQ(px.at(60, y), 0u) << y;
    const uint32_t done = px.at(40, 20);
    const uint32_t track = px.at(180, 20);
    EXPECT_NE(done, 0u);
    EXPECT_NE(track, 0u);
    EXPECT_FALSE(driverNear(done, track, 8));
    EXPECT_TRUE(driverNear(px.at(100, 20), done, 2)) << "filled to the middle";
    EXPECT_TRUE(driverNear(px.at(120, 20), track, 2));
    // The disabled bar is empty.
    EXPECT_TRUE(driverNear(px.at(40, 90), track, 2));
}

} // namespace
