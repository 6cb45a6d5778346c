#include "sampler/engine/renderpace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr double kRate = 44100.0;
constexpr int64_t kMs = 1000000;

// A host's render on a clock of its own: periods of `period` frames at their
// times on a device's clock that runs `clock` times as fast as the steady
// clock (or back to back, `clock` 0), each cut into calls of `call` frames
// that take `callNanos` each. What the window judged, over `seconds` of song.
struct Judged
{
    double mostLead = 0;
    int32_t calls = 0;
    int32_t paced = 0;
    int32_t atDevicePaceFrom = -1;
};

Judged renderOnClock(double seconds, int32_t period, int32_t call, double clock, int64_t callNanos)
{
    RenderPaceWindow window;
    window.reset();
    Judged judged;
    const int64_t periodNanos = clock > 0 ? int64_t(1e9 * period / kRate / clock) : 0;
    int64_t now = 0;
    const int32_t periods = int32_t(seconds * kRate / period);
    for (int32_t p = 0; p < periods; ++p) {
        now = std::max(now, p * periodNanos);
        for (int32_t c = 0; c < period / call; ++c) {
            const RenderPaceWindow::Judgement j = window.beginBlock(now, call / kRate);
            if (!j.paced)
                judged.mostLead = std::max(judged.mostLead, j.lead);
            judged.paced += j.paced;
            if (j.atDevicePace && judged.atDevicePaceFrom < 0)
                judged.atDevicePaceFrom = judged.calls;
            ++judged.calls;
            now += callNanos;
        }
    }
    return judged;
}

} // namespace

// A host at its device's pace keeps the clock's pace in the window at every
// call once its first period is behind it, however it cuts its periods and
// however fast its device's clock runs against the steady one; the lead of
// the calls before that is no more than a period.
TEST(RenderPaceWindow, AHostAtItsDevicesPaceIsPacedWhateverItsCallsAndClock)
{
    struct Case
    {
        int32_t period;
        int32_t call;
        double clock;
    };
    for (const Case c : { Case { 1024, 1024, 1.0 }, Case { 1024, 64, 1.0 }, Case { 1024, 64, 1.01 },
                          Case { 256, 256, 0.99 }, Case { 4096, 128, 1.01 } }) {
        SCOPED_TRACE(testing::Message() << c.period << " in calls of " << c.call << ", clock " << c.clock);
        const Judged j = renderOnClock(60, c.period, c.call, c.clock, 50000);
        EXPECT_LE(j.mostLead, double(c.period) / kRate);
        const int32_t callsAPeriod = c.period / c.call;
        // Paced from the first stretch of 20 ms that spans a period's end.
        const int32_t before = callsAPeriod * (int32_t(0.02 * kRate / c.period) + 2);
        EXPECT_GE(j.paced, j.calls - before);
        EXPECT_GE(j.atDevicePaceFrom, 0);
        EXPECT_LE(j.atDevicePaceFrom, before + int32_t(0.5 * kRate / c.call) + callsAPeriod);
    }
}

// A render as fast as it goes is never paced, and its lead is what the last
// half second shows: never more, however long it runs.
TEST(RenderPaceWindow, ARenderAsFastAsItGoesIsAheadByWhatTheLastHalfSecondShows)
{
    // 512 frames (11.6 ms of audio) in 1 ms: 11.6 times the clock's pace.
    const Judged j = renderOnClock(120, 512, 512, 0, kMs);
    EXPECT_EQ(j.paced, 0);
    EXPECT_EQ(j.atDevicePaceFrom, -1);
    const double speed = 512 / kRate / 1e-3;
    EXPECT_NEAR(j.mostLead, (speed - 1) * 0.5, 0.05);
}

// What the render waits itself does not count as time it took: an export
// that waits for a page is still ahead. A stall of the host's own, though,
// brings the window to the clock's pace for a moment, and never for long
// enough to count as a device's pace.
TEST(RenderPaceWindow, TheRendersOwnWaitsAreNotItsPace)
{
    for (const bool own : { true, false }) {
        SCOPED_TRACE(own ? "the render's wait" : "the host's stall");
        RenderPaceWindow window;
        window.reset();
        int64_t now = 0;
        int32_t paced = 0;
        bool atDevicePace = false;
        for (int32_t b = 0; b < 2000; ++b) {
            const RenderPaceWindow::Judgement j = window.beginBlock(now, 512 / kRate);
            paced += j.paced;
            atDevicePace = atDevicePace || j.atDevicePace;
            now += kMs;
            if (b % 100 == 50) {
                now += 60 * kMs;
                if (own)
                    window.waited(60 * kMs);
            }
        }
        if (own)
            EXPECT_EQ(paced, 0);
        else
            EXPECT_GT(paced, 0);
        EXPECT_FALSE(atDevicePace);
    }
}
