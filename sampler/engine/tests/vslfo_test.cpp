/*
 * Drives the low-frequency oscillator as a voice would: set rate, tempo and fade, start a fade,
 * then render blocks and read the samples or the public state. The fixture builds the shared wave
 * tables before each of its tests, and the noise source is tested without it. Period tests find
 * the falls of a ramp wave in a long buffer, while fade tests compare frame counts and gains with
 * worked values. A fade value takes effect at startFade, so the tests call setRate and setFade
 * first.
 */
#include "sampler/engine/vslfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <vector>

namespace {

class VsLfoTest : public ::testing::Test
{
protected:
    void SetUp() override { initLfoTables(); }
};

// Frames from one table start to the next in a free-running ramp LFO.
int32_t vsLfoTestPeriod(VsLFO& lfo)
{
    // Long enough for two table starts at the slowest rate used: 2 Hz at 48000 needs at most 48000
    // frames to show both.
    std::vector<float> out(200000);
    lfo.process(out.data(), int32_t(out.size()));
    int32_t first = -1;
    for (int32_t i = 1; i < int32_t(out.size()); ++i) {
        // A ramp rises until the table wraps, so a falling sample marks a table start. Measuring
        // from fall to fall leaves the starting phase out of the result.
        if (out[i] < out[i - 1]) {
            if (first < 0)
                first = i;
            else
                return i - first;
        }
    }
    // Fewer than two falls in the buffer gives -1, which fails any period comparison.
    return -1;
}

} // namespace

TEST_F(VsLfoTest, TablesHoldTheirShapes)
{
    struct Case { int32_t wave; int32_t index; float value; };
    // Most entries sit on either side of a step or at a table end, where an index off by one
    // shows. The 15 percent pulse, for example, is still 0 at 614 and 1 at 615.
    const Case cases[] = {
        {kLfoRaisedCosine, 0, 0.0f},      {kLfoRaisedCosine, 2048, 1.0f}, {kLfoTriangle, 1024, 0.5f},
        {kLfoTriangle, 4095, 0.0f},       {kLfoTriangle, 3071, 0.5f},     {kLfoSquarePulse, 2047, 0.0f},
        {kLfoSquarePulse, 2048, 1.0f},    {kLfoLinearRamp, 2048, 0.5f},   {kLfoDelayedRamp, 819, 0.0f},
        {kLfoDelayedRamp, 820, 0.0f},     {kLfoDelayedRamp, 821, 0.00030517578125f},
        {kLfoPulse15, 614, 0.0f},         {kLfoPulse15, 615, 1.0f},       {kLfoPulse30, 1228, 0.0f},
        {kLfoPulse30, 1229, 1.0f},        {kLfoCubic, 2048, 0.125f},      {kLfoInvertedCubic, 2047, 0.875f},
        {kLfoInvertedCubic, 4095, 1.0f},  {kLfoSineComplex, 0, 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(lfoTable(c.wave)[c.index], c.value, 2e-6) << c.wave << " " << c.index;
    for (int32_t w = 0; w < kLfoTableCount; ++w)
        for (int32_t i = 0; i < kLfoTableSize; ++i) {
            ASSERT_GE(lfoTable(w)[i], -1e-6f) << w;
            ASSERT_LE(lfoTable(w)[i], 1.0f + 1e-6f) << w;
        }
}

TEST_F(VsLfoTest, FreePeriodIsRightAtBothRates)
{
    for (double rate : {44100.0, 48000.0}) {
        VsLFO lfo;
        lfo.setWaveform(kLfoLinearRamp);
        lfo.setRate(2.0, 0.0, rate);
        // One frame of tolerance, because the step rarely divides the table evenly and a fall can
        // land on the frame next to the exact one.
        EXPECT_NEAR(vsLfoTestPeriod(lfo), rate / 2.0, 1.0) << rate;
    }
}

TEST_F(VsLfoTest, FreeRunningStepFollowsASampleRateChange)
{
    VsLFO lfo;
    lfo.setWaveform(kLfoLinearRamp);
    lfo.setRate(4.0, 0.0, 44100.0);
    // Only the sample rate changes here, so the step has to be worked out again from the stored 4
    // Hz: 48000 / 4 = 12000 frames. A step kept from 44100 would give 11025.
    lfo.setSampleRate(48000.0);
    EXPECT_NEAR(vsLfoTestPeriod(lfo), 12000, 1);
}

TEST_F(VsLfoTest, SynchronisedRatePicksANoteFactor)
{
    struct Case { double value; double factor; };
    // With a tempo, the rate value selects a note factor instead of a frequency. Values below 0
    // take the first factor, and 0.9 and 0.95 fall on different sides of the last change.
    const Case cases[] = {{0.0, 0.125}, {1.0, 4.0}, {0.5, 0.75}, {0.95, 4.0}, {0.9, 3.0}, {-0.2, 0.125}};
    for (const Case& c : cases) {
        VsLFO lfo;
        lfo.setRate(c.value, 120.0, 44100.0);
        // 120 beats a minute is 2 a second, so value 0.5 steps by 2 * 0.75 table lengths a second.
        EXPECT_DOUBLE_EQ(lfo.increment, 2.0 * (4096.0 / 44100.0) * c.factor) << c.value;
    }
    VsLFO lfo;
    lfo.setRate(0.5, 120.0, 44100.0);
    lfo.setTempo(60.0);
    EXPECT_DOUBLE_EQ(lfo.increment, 0.75 * (4096.0 / 44100.0));
    // Without a tempo the same stored 0.5 is read as hertz again, so the factor 0.75 drops out.
    lfo.setTempo(0.0);
    EXPECT_DOUBLE_EQ(lfo.increment, 0.5 * (4096.0 / 44100.0));
}

TEST_F(VsLfoTest, FadeLengthFollowsTheFadeValueAndRate)
{
    struct Case { double value; double rate; int32_t frames; };
    // The lengths fit six seconds per unit of distance from 0.5: 0.47 gives 0.03 * 6 = 0.18 s, or
    // 7938 frames at 44100, and both ends give 3 s. From 0.48 to 0.52 there is no fade.
    const Case cases[] = {{0.47, 44100.0, 7938}, {0.47, 48000.0, 8640}, {0.5, 44100.0, 0}, {0.48, 44100.0, 0},
                          {0.52, 44100.0, 0},    {1.0, 44100.0, 132300}, {0.0, 44100.0, 132300}};
    for (const Case& c : cases) {
        VsLFO lfo;
        lfo.setRate(1.0, 0.0, c.rate);
        lfo.setFade(c.value);
        lfo.startFade();
        EXPECT_EQ(lfo.fadeRemaining, c.frames) << c.value << " " << c.rate;
    }
}

TEST_F(VsLfoTest, FadeOutEndsInSilenceAndFadeInReachesFullLevel)
{
    VsLFO out;
    out.setWaveform(kLfoSquarePulse);
    out.setRate(1000.0, 0.0, 44100.0);
    // This fade takes 7938 frames, so it ends 62 frames before the end of the 8000-frame block.
    out.setFade(0.47);
    out.startFade();
    std::vector<float> buffer(8000);
    out.process(buffer.data(), 8000); // the fade ends inside this block
    EXPECT_EQ(out.fadeRemaining, 0);
    EXPECT_NEAR(out.fadeGain, 0.0, 1e-9);
    const double phaseAfter = out.phase;
    out.process(buffer.data(), 512);
    for (float v : std::vector<float>(buffer.begin(), buffer.begin() + 512)) ASSERT_EQ(v, 0.0f);
    // Once faded out, the oscillator writes zeros and leaves its phase where it was.
    EXPECT_EQ(out.phase, phaseAfter);
    // A new fade value alone changes nothing until the next note starts.
    out.setFade(0.5);
    out.process(buffer.data(), 64);
    EXPECT_EQ(buffer[0], 0.0f);
    out.startFade();
    out.process(buffer.data(), 64);
    // At 1000 Hz one cycle is 44.1 frames, so 64 frames are sure to include the high half of the
    // pulse.
    EXPECT_EQ(*std::max_element(buffer.begin(), buffer.begin() + 64), 1.0f);

    // Between 0.48 and 0.5 the wave plays at full level at once.
    VsLFO gentle;
    gentle.setWaveform(kLfoSquarePulse);
    gentle.setRate(1000.0, 0.0, 44100.0);
    gentle.setFade(0.49);
    gentle.startFade();
    gentle.process(buffer.data(), 100);
    float peak = 0;
    for (int32_t i = 0; i < 100; ++i) peak = std::max(peak, buffer[i]);
    EXPECT_EQ(peak, 1.0f);

    VsLFO in;
    in.setWaveform(kLfoSquarePulse);
    in.setRate(1000.0, 0.0, 44100.0);
    // As far above 0.5 as 0.47 is below it, so the fade is as long but rises, and it also ends
    // inside the 8000-frame block.
    in.setFade(0.53);
    in.startFade();
    in.process(buffer.data(), 8000);
    EXPECT_NEAR(in.fadeGain, 1.0, 1e-9);
    in.process(buffer.data(), 100);
    peak = 0;
    for (int32_t i = 0; i < 100; ++i) peak = std::max(peak, buffer[i]);
    EXPECT_EQ(peak, 1.0f);
}

TEST_F(VsLfoTest, RetriggerRestartsThePhaseOnlyWhenSet)
{
    VsLFO one, two;
    // The other oscillator keeps the default, which restarts the phase whenever a fade starts.
    two.setRetrigger(false);
    std::vector<float> buffer(100);
    one.process(buffer.data(), 100);
    two.process(buffer.data(), 100);
    one.startFade();
    two.startFade();
    EXPECT_EQ(one.phase, 0.0);
    EXPECT_GT(two.phase, 0.0);
}

TEST(VsNoiseSource, ReadWrapsAfterTheLastEntry)
{
    VsNoiseSource a;
    std::vector<float> out(20000);
    a.read(out.data(), 20000);
    // The table has 16384 entries, so reading 20000 wraps once and leaves the position at 3616.
    EXPECT_EQ(a.position, 20000 - 16384);
    for (int32_t i = 0; i < 20000; ++i) {
        ASSERT_EQ(out[i], a.table[i % 16384]);
        ASSERT_GE(out[i], 0.0f);
        ASSERT_LE(out[i], 1.0f);
    }
    VsNoiseSource b;
    EXPECT_EQ(b.table, a.table);
    // next() advances before it reads, so a new source returns entry 1, whereas read() begins with
    // entry 0.
    EXPECT_EQ(b.next(), b.table[1]);
}

TEST_F(VsLfoTest, OutOfRangeValuesKeepTheLfoDefined)
{
    VsLFO lfo;
    lfo.setRate(std::nan(""), 0.0, 44100.0);
    EXPECT_EQ(lfo.increment, 0.0);
    lfo.setRate(1e30, 0.0, 44100.0);
    // The step is capped at one whole table per frame.
    EXPECT_LE(lfo.increment, 4096.0);
    lfo.setRate(1.0, std::nan(""), -5.0); // ignored tempo and rate
    EXPECT_EQ(lfo.tempo, 0.0);
    EXPECT_EQ(lfo.sampleRate, 44100.0);
    lfo.setRate(1.0, 0.0, 1e30); // an absurd rate: the fade counter stays in range
    lfo.setFade(1.0);
    lfo.startFade();
    // Three seconds at this rate is far more than an int32_t holds, so the count stops at the
    // largest value instead of overflowing.
    EXPECT_EQ(lfo.fadeRemaining, 2147483647);
    std::vector<float> out(64);
    lfo.setRate(1e30, 0.0, 44100.0);
    for (int32_t i = 0; i < 100; ++i) lfo.process(out.data(), 64);
    // 6400 frames at the largest step must still leave the phase inside the table.
    EXPECT_LT(std::fabs(lfo.phase), 4096.0);
}
