/*
 * Drives the process-wide deadline, set by startTimeout and asked by isTimedOut, from a test
 * clock, so that no case has to sleep. Time moves in steps of a sixtieth of a second, given in
 * whole milliseconds, which is why the tables turn at 17 ms and not at 16. A last case checks the
 * processor counts.
 */
#include "framework/core/ftimeout.h"
#include "platform/sys/clock.h"

#include <gtest/gtest.h>

#include <thread>

using platform::sys::TestClock;

namespace {

constexpr int64_t kMs = 1000000; // nanoseconds

// The current clock is global, so each case installs its own and puts the earlier one back before
// the member clock is destroyed.
class Timeout : public testing::Test
{
protected:
    void SetUp() override { previous = platform::sys::setCurrentClock(&clock); }
    void TearDown() override { platform::sys::setCurrentClock(previous); }

    TestClock clock;
    platform::sys::Clock* previous = nullptr;
};

} // namespace

TEST_F(Timeout, NowIsCountedInWholeSixtiethsOfASecond)
{
    struct Row
    {
        int64_t clockMs;
        uint32_t now;
    };
    // 17 ms is 1.02 sixtieths, cut to 1, and one sixtieth is 16.67 ms, cut to 16. In the same way
    // 1010 ms is 60.6 sixtieths, cut to 60, which is 1000 ms.
    const Row rows[] = { { 0, 0 }, { 16, 0 }, { 17, 16 }, { 1000, 1000 }, { 1010, 1000 }, { 1017, 1016 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.clockMs);
        clock.set(row.clockMs * kMs);
        EXPECT_EQ(startTimeout(0), row.now);
    }
}

// The test is strictly "later than the deadline", so nothing times out until
// the clock has moved by one step past it.
TEST_F(Timeout, TimesOutOneStepAfterTheDeadline)
{
    struct Row
    {
        int32_t seconds;
        int64_t laterMs;
        bool timedOut;
    };
    const Row rows[] = {
        { 0, 0, false },
        { 0, 16, false },
        { 0, 17, true },
        { 2, 2000, false },
        { 2, 2016, false },
        { 2, 2017, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.seconds << " s, " << row.laterMs << " ms later");
        clock.set(5000 * kMs);
        startTimeout(row.seconds);
        clock.advanceMillis(row.laterMs);
        EXPECT_EQ(isTimedOut(), row.timedOut);
    }
}

TEST_F(Timeout, DeadlineHoldsAcrossTheWrapOfTheMillisecondCount)
{
    // Starts 500 ms before the 32-bit count wraps, so the deadline one second on is a small
    // number, 487, while the count itself is near its maximum. A plain comparison of the two would
    // report a timeout at once.
    clock.set((int64_t(1) << 32) * kMs - 500 * kMs);
    uint32_t now = startTimeout(1);
    EXPECT_GT(now, 0xFFFF0000u);
    EXPECT_FALSE(isTimedOut());
    clock.advanceMillis(1000);
    EXPECT_FALSE(isTimedOut());
    clock.advanceMillis(17);
    EXPECT_TRUE(isTimedOut());
}

TEST_F(Timeout, DeadlineIsProcessWide)
{
    clock.set(0);
    startTimeout(1);
    bool fromOther = true;
    std::thread([&] { fromOther = isTimedOut(); }).join();
    EXPECT_FALSE(fromOther);
    clock.advanceMillis(1017);
    std::thread([&] { fromOther = isTimedOut(); }).join();
    EXPECT_TRUE(fromOther);
}

TEST(FProcessorInfo, BothCountsHoldTheProcessorsTheSystemReports)
{
    FProcessorInfo info;
    EXPECT_GE(info.numProcessors, 1);
    EXPECT_EQ(info.numActiveProcessors, info.numProcessors);
    // Zeroed so that the checks below prove update() fills both again and do not just see the
    // constructor's values.
    info.numProcessors = 0;
    info.numActiveProcessors = 0;
    info.update();
    EXPECT_GE(info.numProcessors, 1);
    EXPECT_EQ(info.numActiveProcessors, info.numProcessors);
}
