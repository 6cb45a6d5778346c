#include "sampler/effects/fxpitch.h"
#include "sampler/effects/tests/fxmodtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FXPitch, DetuneZeroDelaysTheInputByTheWindow)
{
    struct Case
    {
        float rate, latency;
        int32_t window;
    };
    const Case cases[] = { { 44100.0f, 0.0f, 220 }, { 44100.0f, 1.0f, 1764 }, { 96000.0f, 0.5f, 2160 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        FX_Detune fx;
        fx.setParameter(0, 1.0f);
        fx.setParameter(2, 0.0f);
        fx.setParameter(3, c.latency);
        fx.setSampleRate(c.rate);
        EXPECT_EQ(fx.getWindow(), c.window);
        FXTestSignal s = FXTestSignal::impulseAndBurst(20000, 5);
        const FXTestSignal in = s;
        fxTestRender(fx, s, 300);
        for (size_t i = 0; i < s.size(); ++i) {
            const size_t w = size_t(c.window);
            ASSERT_NEAR(s.left[i], i >= w ? in.left[i - w] : 0.0f, 1e-6f) << i;
            ASSERT_NEAR(s.right[i], i >= w ? in.right[i - w] : 0.0f, 1e-6f) << i;
        }
    }
}

TEST(FXPitch, DetuneMovesTheLeftDownAndTheRightUp)
{
    FX_Detune fx;
    fx.setParameter(2, 1.0f);
    fx.setSampleRate(44100.0f);
    // The ratio of a tap is 1 - speed, with speeds of 50 cents either way at
    // the top: about 50 cents down on the left, up on the right.
    EXPECT_NEAR(fx.getLeftSpeed(), std::pow(2.0, 50.0 / 1200.0) - 1.0, 1e-6);
    EXPECT_NEAR(fx.getRightSpeed(), std::pow(2.0, -50.0 / 1200.0) - 1.0, 1e-6);
    FXTestSignal s = fxModSine(44100 + 8820, 1000.0, 44100.0);
    fx.setParameter(0, 1.0f);
    fxTestRender(fx, s, 256);
    EXPECT_GT(fxModEnergyShare(s.left, 44100, 8820, 44100.0, 1000.0 * (1.0 - fx.getLeftSpeed()), 15.0), 0.9);
    EXPECT_GT(fxModEnergyShare(s.right, 44100, 8820, 44100.0, 1000.0 * (1.0 - fx.getRightSpeed()), 15.0), 0.9);
}

TEST(FXPitch, PitchShiftMovesEachSideByItsRatio)
{
    const double rate = 44100.0;
    FX_Pitch fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(2, 1.0f);
    fx.setParameter(3, 0.0f);
    fx.setParameter(7, 0.5f); // "No Delay"
    // The longest window: with the shortest (220 samples) the right taps
    // cycle at 100 Hz and their crossfade puts about a quarter of the energy
    // into sidebands 100 Hz away.
    fx.setParameter(4, 1.0f);
    fx.setSampleRate(float(rate));
    EXPECT_EQ(fx.getRouting(), 2);
    EXPECT_NEAR(fx.getLeftSpeed(), -1.0f, 1e-4f);
    EXPECT_NEAR(fx.getRightSpeed(), 0.5f, 1e-4f);
    FXTestSignal s = fxModSine(44100 + 8820, 441.0, rate);
    fxTestRender(fx, s, 512);
    EXPECT_GT(fxModEnergyShare(s.left, 44100, 8820, rate, 882.0, 88.2), 0.9);
    EXPECT_GT(fxModEnergyShare(s.right, 44100, 8820, rate, 220.5, 22.05), 0.9);
}

TEST(FXPitch, PitchSpeedsAtTheEndsAndTheMiddle)
{
    FX_Pitch fx;
    const float values[] = { 0.0f, 0.5f, 1.0f };
    const float speeds[] = { 0.5f, 0.0f, -1.0f };
    for (int k = 0; k < 3; ++k) {
        fx.setParameter(2, values[k]);
        EXPECT_NEAR(fx.getLeftSpeed(), speeds[k], 1e-5f);
    }
}

TEST(FXPitch, PreDelayIsFreeOrInStepWithTheTempo)
{
    FX_Pitch fx;
    fx.setSampleRate(44100.0f);
    // Latency 0: a window of 220.
    fx.setParameter(5, 0.5f);
    EXPECT_EQ(fx.getBaseDelay(), int32_t((0.999f * 0.25f + 0.001f) * 44100.0f) - 110);
    // 1/4 at 120 bpm is 22050 samples.
    fx.setTempo(120.0f, 120.0f / (60.0f * 44100.0f));
    fx.setParameter(1, 1.0f);
    EXPECT_EQ(fx.getBaseDelay(), 22050 - 110);
    // 8/4 is 176400 samples, halved until it is no longer than a second.
    fx.setParameter(5, 1.0f);
    EXPECT_EQ(fx.getBaseDelay(), 44100 - 110);
    // A note shorter than the window: no pre-delay. 1/64 is 1378 samples
    // against a window of 1764.
    fx.setParameter(4, 1.0f);
    fx.setParameter(5, 0.0f);
    EXPECT_EQ(fx.getBaseDelay(), 0);
    // Bad tempos are ignored.
    fx.setParameter(5, 0.5f);
    fx.setTempo(NAN, 0.001f);
    fx.setTempo(120.0f, 0.0f);
    fx.setTempo(-1.0f, 0.001f);
    EXPECT_EQ(fx.getBaseDelay(), 22050 - 882);
}

TEST(FXPitch, FeedbackRoutingChoosesWhichLineHearsWhichOutput)
{
    // An impulse on the left only, pitch unchanged, feedback 1, window 220,
    // no pre-delay: the first echo comes at 220 on the left, the second at
    // 440 on the sides the routing feeds from the left output.
    struct Case
    {
        float routing;
        bool secondLeft, secondRight;
    };
    const Case cases[] = {
        { 0.0f, true, true },   // L>L, L>R
        { 0.25f, true, false }, // L>L, R>R
        { 0.5f, false, false }, // No Delay
        { 0.7f, false, true },  // R>L, L>R
        { 1.0f, false, false }, // R>L, R>R: the right output stays silent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routing);
        FX_Pitch fx;
        fx.setParameter(0, 1.0f);
        fx.setParameter(6, 1.0f);
        fx.setParameter(7, c.routing);
        fx.setSampleRate(44100.0f);
        ASSERT_EQ(fx.getBaseDelay(), 0);
        FXTestSignal s = FXTestSignal::impulse(1000, 1.0f, 0.0f);
        fxTestRender(fx, s, 128);
        EXPECT_NEAR(fxModPeak(s.left, 218, 223), 1.0f, 0.01f);
        EXPECT_LT(fxModPeak(s.right, 0, 430), 1e-6f);
        EXPECT_EQ(fxModPeak(s.left, 435, 446) > 0.9f, c.secondLeft);
        EXPECT_EQ(fxModPeak(s.right, 435, 446) > 0.9f, c.secondRight);
    }
}
