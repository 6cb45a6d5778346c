/*
 * Checks a time made of hour, minute, second, frame and subframe: carrying and borrowing between
 * fields, conversion to and from a subframe count, and movement by samples. One helper builds a
 * time at 48000 Hz and the other reads its fields into an array, so a whole time is compared in
 * one expectation. Rates are given as table indices, not as frames per second: index 1 means 25
 * frames, 3 means 30, 4 means 30 with drop frame and 8 means 60. Expected values count 80
 * subframes to a frame.
 */
#include "sampler/effects/smptetime.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

namespace {

using SmpteFields = std::array<int32_t, 5>;

SmpteFields smpteTestFields(const SmpteTime& t)
{
    SmpteFields f;
    t.get(f[0], f[1], f[2], f[3], f[4]);
    return f;
}

// Uses EXPECT rather than ASSERT because a fatal assertion returns without a value, which a
// function with a result can't do.
SmpteTime smpteTestMake(int32_t rate, SmpteFields f)
{
    SmpteTime t;
    EXPECT_TRUE(t.init(rate, 48000.0));
    EXPECT_TRUE(t.set(f[0], f[1], f[2], f[3], f[4]));
    return t;
}

} // namespace

TEST(SmpteTime, FrameAndSubframeLastTheirShareOfTheSampleRate)
{
    SmpteTime t;
    ASSERT_TRUE(t.init(1, 44100.0));
    EXPECT_EQ(t.getFramesPerSecond(), 25);
    // 44100 / 25 = 1764 samples a frame, and 1764 / 80 = 22.05 a subframe, so neither length may
    // be held as an integer.
    EXPECT_DOUBLE_EQ(t.getSamplesPerFrame(), 1764.0);
    EXPECT_DOUBLE_EQ(t.getSamplesPerSubframe(), 22.05);
    // Each setter must recompute the lengths while keeping the other rate: 48000 / 25 = 1920, then
    // 48000 / 60 / 80 = 10.
    ASSERT_TRUE(t.setSampleRate(48000.0));
    EXPECT_DOUBLE_EQ(t.getSamplesPerFrame(), 1920.0);
    ASSERT_TRUE(t.setFrameRate(8));
    EXPECT_EQ(t.getFramesPerSecond(), 60);
    EXPECT_DOUBLE_EQ(t.getSamplesPerSubframe(), 10.0);
    EXPECT_FALSE(t.isDropFrame());
    ASSERT_TRUE(t.setFrameRate(4));
    EXPECT_TRUE(t.isDropFrame());
    EXPECT_EQ(t.getFramesPerSecond(), 30);
}

TEST(SmpteTime, AddCarriesEveryFieldUpToTheHourAndWrapsTheDay)
{
    // 80 subframes are one whole frame, so frame 29 becomes 30, which is a full second, and the
    // carry runs through 59 seconds and 59 minutes into the hour.
    SmpteTime t = smpteTestMake(3, { 0, 59, 59, 29, 0 });
    t.add(smpteTestMake(3, { 0, 0, 0, 0, 80 }));
    EXPECT_EQ(smpteTestFields(t), (SmpteFields { 1, 0, 0, 0, 0 }));

    SmpteTime day = smpteTestMake(1, { 23, 59, 59, 24, 79 });
    day.add(smpteTestMake(1, { 0, 0, 0, 0, 1 }));
    EXPECT_EQ(smpteTestFields(day), (SmpteFields { 0, 0, 0, 0, 0 }));

    // From the right: 50 + 40 = 90 leaves 10, 20 + 10 + 1 = 31 leaves 6, 40 + 30 + 1 = 71 leaves
    // 11, 30 + 40 + 1 = 71 leaves 11, and 5 + 20 + 1 = 26 wraps to hour 2.
    SmpteTime sum = smpteTestMake(1, { 5, 30, 40, 20, 50 });
    sum.add(smpteTestMake(1, { 20, 40, 30, 10, 40 }));
    EXPECT_EQ(smpteTestFields(sum), (SmpteFields { 2, 11, 11, 6, 10 }));
}

TEST(SmpteTime, SubtractBorrowsAndStopsAtZero)
{
    struct Case
    {
        SmpteFields a, b, result;
    };
    const Case cases[] = {
        { { 1, 0, 0, 0, 0 }, { 0, 0, 0, 0, 1 }, { 0, 59, 59, 24, 79 } },
        { { 2, 10, 5, 3, 40 }, { 1, 20, 10, 10, 50 }, { 0, 49, 54, 17, 70 } },
        // A borrow of exactly 80 subframes leaves the field at its full count.
        { { 0, 0, 1, 0, 0 }, { 0, 0, 0, 0, 80 }, { 0, 0, 0, 23, 80 } },
        { { 0, 0, 0, 5, 0 }, { 0, 0, 0, 5, 1 }, { 0, 0, 0, 0, 0 } },
        { { 0, 1, 0, 0, 0 }, { 2, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SmpteTime t = smpteTestMake(1, c.a);
        // Taken before the subtraction, which changes t in place.
        int64_t before = t.toSubframes();
        SmpteTime other = smpteTestMake(1, c.b);
        t.subtract(other);
        EXPECT_EQ(smpteTestFields(t), c.result);
        // A larger subtrahend stops at zero, so the counts differ by exactly the subtrahend only
        // when it fits.
        if (before >= other.toSubframes()) {
            EXPECT_EQ(t.toSubframes(), before - other.toSubframes());
        }
    }
}

TEST(SmpteTime, DropFrameCountsSkipTwoLabelsAMinuteButEveryTenth)
{
    for (int32_t rate : { 4, 5 }) {
        SmpteTime t = smpteTestMake(rate, { 0, 10, 0, 0, 0 });
        // Minutes 1 to 9 skip two labels each and minute 0 skips none, so ten minutes hold 18000 -
        // 18 = 17982 frames.
        EXPECT_EQ(t.toSubframes(), 10 * 60 * 30 * 80 - 18 * 80) << rate;
    }
    SmpteTime hour = smpteTestMake(4, { 1, 0, 0, 0, 0 });
    EXPECT_EQ(hour.toSubframes(), SmpteTime::subframesPerHourOf(4));
}

TEST(SmpteTime, SubframeCountsRoundTripAtWholeRates)
{
    const SmpteFields times[] = {
        { 0, 0, 0, 0, 0 },
        { 0, 0, 0, 0, 79 },
        { 0, 0, 0, 1, 0 },
        { 0, 0, 59, 23, 79 },
        { 0, 59, 0, 0, 0 },
        { 1, 0, 0, 0, 0 },
        { 12, 34, 56, 17, 3 },
        { 23, 59, 59, 23, 79 },
        { 9, 9, 9, 9, 9 },
        { 23, 0, 1, 2, 40 },
    };
    // No frame in the table exceeds 23, so the same times serve at each of these rates.
    for (int32_t rate : { 0, 1, 3, 9 })
        for (const SmpteFields& f : times) {
            SCOPED_TRACE(
                testing::Message() << "rate " << rate << " at " << f[0] << ":" << f[1] << ":" << f[2] << ":" << f[3]);
            SmpteTime t = smpteTestMake(rate, f);
            SmpteTime back;
            ASSERT_TRUE(back.init(rate, 48000.0));
            ASSERT_TRUE(back.fromSubframes(t.toSubframes()));
            EXPECT_EQ(smpteTestFields(back), f);
        }
    // Counts of a day or more keep the hour within the day.
    SmpteTime t;
    ASSERT_TRUE(t.init(1, 48000.0));
    // Hour 25 wraps to 1, and the 81 remaining subframes make one frame and one subframe.
    ASSERT_TRUE(t.fromSubframes(25 * SmpteTime::subframesPerHourOf(1) + 81));
    EXPECT_EQ(smpteTestFields(t), (SmpteFields { 1, 0, 0, 1, 1 }));
}

TEST(SmpteTime, DropFrameLabelsRoundTrip)
{
    SmpteTime t;
    ASSERT_TRUE(t.init(4, 48000.0));
    for (int32_t h : { 0, 1, 23 })
        for (int32_t m = 0; m < 60; ++m)
            for (int32_t s = 0; s < 60; ++s)
                for (int32_t f = 0; f < 30; ++f) {
                    // The labels that drop frame skips.
                    if (s == 0 && f < 2 && m % 10 != 0) continue;
                    // The constant 41 shows that the subframe survives the label conversion.
                    // ASSERT ends the test at the first bad label instead of reporting up to
                    // 323676 of them.
                    ASSERT_TRUE(t.set(h, m, s, f, 41));
                    SmpteTime back;
                    ASSERT_TRUE(back.init(4, 48000.0));
                    ASSERT_TRUE(back.fromSubframes(t.toSubframes()));
                    ASSERT_EQ(smpteTestFields(back), (SmpteFields { h, m, s, f, 41 }));
                }
}

TEST(SmpteTime, SamplesMoveTheTimeByWholeSubframes)
{
    SmpteTime t;
    ASSERT_TRUE(t.init(1, 44100.0));
    // 44100 / 22.05 = 2000 subframes, which is 25 frames or one second.
    ASSERT_TRUE(t.addSamples(44100));
    EXPECT_EQ(smpteTestFields(t), (SmpteFields { 0, 0, 1, 0, 0 }));
    // 22 samples are less than one subframe of 22.05.
    ASSERT_TRUE(t.addSamples(2 * 1764 + 22));
    EXPECT_EQ(smpteTestFields(t), (SmpteFields { 0, 0, 1, 2, 0 }));
    // One frame back borrows two frames and leaves 80 subframes, equal in value.
    ASSERT_TRUE(t.removeSamples(1764));
    EXPECT_EQ(smpteTestFields(t), (SmpteFields { 0, 0, 1, 0, 80 }));
    EXPECT_EQ(t.toSubframes(), (25 + 1) * 80);
    // Removing far more than the time holds stops at zero, as subtract does.
    ASSERT_TRUE(t.removeSamples(int64_t(1) << 62));
    EXPECT_EQ(smpteTestFields(t), (SmpteFields { 0, 0, 0, 0, 0 }));
    // The largest count must be accepted; the resulting fields are left unchecked.
    ASSERT_TRUE(t.addSamples(INT64_MAX));
    EXPECT_FALSE(t.addSamples(-1));
    EXPECT_FALSE(t.removeSamples(-1));
}

TEST(SmpteTime, RefusedValuesLeaveTheTimeUnchanged)
{
    SmpteTime t = smpteTestMake(3, { 1, 2, 3, 4, 5 });
    // Indices -1 and 10 lie just outside the accepted range of 0 to 9.
    EXPECT_FALSE(t.setFrameRate(-1));
    EXPECT_FALSE(t.setFrameRate(10));
    EXPECT_FALSE(t.init(10, 44100.0));
    // The frame rate is valid here and the sample rate is not, so init must check both before
    // storing either; otherwise getFrameRate below would return 1.
    EXPECT_FALSE(t.init(1, 0.0));
    EXPECT_FALSE(t.setSampleRate(-48000.0));
    EXPECT_FALSE(t.setSampleRate(0.5));
    EXPECT_FALSE(t.setSampleRate(5e-324));
    // NaN compares false with everything, so a plain "not above zero" test written as rate <= 0
    // would let it through.
    EXPECT_FALSE(t.setSampleRate(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(t.setSampleRate(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(t.set(0, -1, 0, 0, 0));
    EXPECT_FALSE(t.fromSubframes(-1));
    EXPECT_EQ(t.getFrameRate(), 3);
    EXPECT_EQ(t.getFramesPerSecond(), 30);
    EXPECT_EQ(t.getSampleRate(), 48000.0);
    EXPECT_EQ(smpteTestFields(t), (SmpteFields { 1, 2, 3, 4, 5 }));
}
