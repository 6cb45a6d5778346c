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
    EXPECT_FALSE(pixelsNear(done, track, 8));
    EXPECT_TRUE(pixelsNear(px.at(100, 20), done, 2)) << "filled to the middle";
    EXPECT_TRUE(pixelsNear(px.at(120, 20), track, 2));
    // The disabled bar is empty.
    EXPECT_TRUE(pixelsNear(px.at(40, 90), track, 2));
}

// A job on the main thread steps every millisecond; the input comes at its
// step 600 and is noticed only at the next event turn, at most 250 ms later.
TEST_F(DriverRun, ProgressInputReachesTheJobOnlyThroughItsEventTurns)
{
    struct Case
    {
        const char* work;
        const char* stopped;
        const char* turns;
    };
    const Case cases[] = {
        { "2000 1 abortable escape 600", "progress stopped at step 753 canceled 1 shown 1", "progress turns 3 redraws 24" },
        { "2000 1 abortable period 600", "progress stopped at step 753 canceled 1 shown 1", nullptr },
        { "2000 1 abortable abort 600", "progress stopped at step 753 canceled 1 shown 1", nullptr },
        // Without a flag nothing cancels; Command-Option-period and the close box never do.
        { "2000 1 fixed escape 600", "progress stopped at step 2000 canceled 0 shown 1", "progress turns 7 redraws 64" },
        { "2000 1 abortable altperiod 600", "progress stopped at step 2000 canceled 0 shown 1", nullptr },
        { "2000 1 abortable close 600", "progress stopped at step 2000 canceled 0 shown 1", nullptr },
        // A held button: an event turn on every step.
        { "100 1 fixed hold 1", "progress stopped at step 100 canceled 0 shown 1", "progress turns 100 redraws 0" },
    };
    for (const Case& c : cases) {
        int32_t result = -1;
        auto lines = runScriptLines(std::string("window doc 0 0 300 200\ntime 10000\nprogresswork ") + c.work + "\n",
                                    result);
        EXPECT_EQ(result, UDriver::kOk) << c.work;
        EXPECT_TRUE(progressLogHas(lines, "progress shown modal 1")) << c.work;
        EXPECT_TRUE(progressLogHas(lines, c.stopped)) << c.work;
        if (c.turns) {
            EXPECT_TRUE(progressLogHas(lines, c.turns)) << c.work;
        }
        EXPECT_TRUE(progressLogHas(lines, "progress closed modal 0")) << c.work;
    }
    int32_t result = -1;
    runScriptLines("progresswork 10 1 abortable shake 2\n", result);
    EXPECT_NE(result, UDriver::kOk);
}

} // namespace
