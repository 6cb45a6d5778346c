/*
 * Feeds synthetic signals through the limiter, compressor, multiband and gate and compares the
 * result with formulas worked out in the tests. A test sets parameter slots, then the sample rate,
 * and renders the signal in place or has a helper measure the gain of a sine. Rendering overwrites
 * the signal, so tests that need the input afterwards copy it first. The constants in the formulas
 * must match those in the effects, and slots left unset rely on the effects' defaults.
 */
#include "sampler/effects/fxdynamics.h"
#include "sampler/effects/tests/fxtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

// Both channels draw in turn from one generator, so left and right differ. The limiter test relies
// on no sample being larger than amplitude.
FXTestSignal fxDynamicsTestNoise(size_t n, float amplitude, uint64_t seed)
{
    FXTestSignal s(n);
    VsRandom random(seed);
    for (size_t i = 0; i < n; ++i) {
        s.left[i] = amplitude * random.bipolar();
        s.right[i] = amplitude * random.bipolar();
    }
    return s;
}

FXTestSignal fxDynamicsTestConstant(size_t n, float left, float right)
{
    FXTestSignal s(n);
    std::fill(s.left.begin(), s.left.end(), left);
    std::fill(s.right.begin(), s.right.end(), right);
    return s;
}

} // namespace

TEST(FXLimiter, WhileTheDrivenPeakStaysAtOrBelowOneTheGainIsDriveTimesOutput)
{
    struct Case
    {
        float drive, output, amplitude;
    };
    // Amplitudes are chosen to keep the driven peak at or just under 1. For the third case the
    // drive is 2 exp(3.4539) = 63.25, and 63.25 x 0.0158 = 0.9993.
    const Case cases[] = { { 0.0f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.078f }, { 1.0f, 0.8f, 0.0158f }, { 0.3f, 0.0f, 0.17f } };
    for (const Case& c : cases) {
        FX_Limiter limiter;
        limiter.setParameter(0, c.output);
        limiter.setParameter(2, c.drive);
        limiter.setSampleRate(44100.0f);
        const float drive = 2.0f * std::exp(3.4539f * c.drive), output = std::exp(4.6052f * c.output - 3.0f);
        ASSERT_LE(drive * c.amplitude, 1.0f);
        FXTestSignal s = fxDynamicsTestNoise(20000, c.amplitude, 3), input = s;
        fxTestRender(limiter, s, 128);
        for (size_t i = 0; i < s.size(); ++i) {
            float expected = input.left[i] * drive * output;
            ASSERT_NEAR(s.left[i], expected, 1e-6f * std::fabs(expected) + 1e-12f) << c.drive << " at " << i;
        }
    }
}

TEST(FXLimiter, TheDefaultOutputIsAboutMinusSixDecibelsThoughItShowsZero)
{
    FX_Limiter limiter;
    limiter.setSampleRate(44100.0f);
    EXPECT_NEAR(limiter.getOutputGain(), 0.498f, 0.001f);
}

TEST(FXLimiter, ALoudSteadyInputSettlesAtTheOutputGain)
{
    FX_Limiter limiter;
    limiter.setSampleRate(44100.0f);
    FXTestSignal s = fxDynamicsTestConstant(5000, 0.5f, -0.3f);
    fxTestRender(limiter, s, 64);
    // The louder channel sets one gain for both, so the right side keeps its proportion: -0.3 /
    // 0.5 = -0.6.
    EXPECT_NEAR(s.left.back(), limiter.getOutputGain(), 1e-4);
    EXPECT_NEAR(s.right.back(), -0.6f * limiter.getOutputGain(), 1e-4);
}

TEST(FXCompressor, WithRatioZeroTheGainIsTheOutputGainAtAnyLevel)
{
    FX_Compressor compressor;
    compressor.setParameter(3, 0.0f);
    compressor.setParameter(0, 0.7f);
    compressor.setSampleRate(44100.0f);
    FXTestSignal s(20000);
    for (size_t i = 0; i < s.size(); ++i) {
        // The level steps by a hundredth of a decade and repeats every 500 samples, while the sign
        // alternates, so the gain is tried over quick changes of level too.
        float level = std::pow(10.0f, float(i % 500) / 100.0f - 3.0f); // 0.001 to 100
        s.left[i] = (i % 2 ? level : -level);
        s.right[i] = 0.3f * s.left[i];
    }
    FXTestSignal input = s;
    fxTestRender(compressor, s, 128);
    const float output = std::exp(4.6f * 0.7f - 2.3f);
    for (size_t i = 0; i < s.size(); ++i) {
#if defined(BRISEL_FUSED_ARITHMETIC)
        // A fused multiply-add may round the gain's product once less.
        ASSERT_FLOAT_EQ(s.left[i], input.left[i] * output) << i;
        ASSERT_FLOAT_EQ(s.right[i], input.right[i] * output) << i;
#else
        ASSERT_EQ(s.left[i], input.left[i] * output) << i;
        ASSERT_EQ(s.right[i], input.right[i] * output) << i;
#endif
    }
}

TEST(FXCompressor, ASteadyLevelAboveTheThresholdSettlesAtTheRatioCurve)
{
    struct Case
    {
        float thresh, ratio, output, level;
    };
    const Case cases[] = {
        { 0.5f, 0.5f, 0.5f, 0.8f }, { 0.2f, 1.0f, 0.5f, 0.3f }, { 0.7f, 0.8f, 0.3f, 0.9f }, { 0.3f, 0.25f, 0.6f, 2.0f },
    };
    for (const Case& c : cases) {
        FX_Compressor compressor;
        compressor.setParameter(0, c.output);
        compressor.setParameter(2, c.thresh);
        compressor.setParameter(3, c.ratio);
        compressor.setSampleRate(44100.0f);
        // In the first case the threshold is exp(-1.2) = 0.301 and k = 1.2 x 0.125 = 0.15. The
        // divisor is then 0.15 x 0.8 / 0.301 + 0.85 = 1.248, so 0.8 settles near 0.641. At the
        // threshold itself the divisor is 1, which joins the curve to the uncompressed range
        // without a step.
        const double threshold = std::exp(4.6 * c.thresh - 3.5), k = 1.2 * std::pow(c.ratio, 3.0);
        const double output = std::exp(4.6 * c.output - 2.3);
        ASSERT_GT(c.level, threshold);
        FXTestSignal s = fxDynamicsTestConstant(20000, c.level, -0.5f * c.level);
        fxTestRender(compressor, s, 256);
        double expected = c.level * output / (k * c.level / threshold + 1.0 - k);
        EXPECT_NEAR(s.left.back(), expected, 1e-5 * expected) << c.thresh << " " << c.ratio;
        EXPECT_NEAR(s.right.back(), -0.5 * expected, 1e-5 * expected);
    }
}

TEST(FXCompressor, TheFirstFallingSampleKeepsTheEnvelope)
{
    FX_Compressor compressor;
    compressor.setParameter(3, 1.0f);
    compressor.setSampleRate(44100.0f);
    FXTestSignal s = fxDynamicsTestConstant(4000, 0.9f, 0.9f);
    for (size_t i = 3000; i < s.size(); ++i)
        s.left[i] = s.right[i] = 0.01f;
    fxTestRender(compressor, s, 100);
    // Sample 2999 is the last loud one and sample 3000 the first quiet one. Dividing each by its
    // own input gives the gains to compare.
    float settledGain = s.left[2999] / 0.9f;
    EXPECT_NEAR(s.left[3000] / 0.01f, settledGain, 1e-5f);
    // Then the envelope falls, slowly first: the gain rises.
    EXPECT_GT(s.left[3100] / 0.01f, settledGain * 1.0001f);
}

namespace {

// The multiband's linear bands from the split rules: L_k(z) = c_k / (1 - (1 - c_k) z^-1).
std::complex<double> fxMultibandTestLowpass(double c, double w)
{
    return c / (1.0 - (1.0 - c) * std::polar(1.0, -w));
}

} // namespace

TEST(FXMultiBand, WithoutDriveAndMidTheBandsAreLinear)
{
    const int32_t window = 4096;
    for (float rate : { 44100.0f, 96000.0f, 8000.0f }) {
        // The effect treats rates under 10 kHz as 10 kHz, so at 8000 the coefficients are 1.8 and
        // 0.025.
        const double r = std::max(rate, 10000.0f), c1 = 18000.0 / r, c2 = 250.0 / r;
        for (float output : { 0.3f, 0.5f, 0.7f }) {
            const double a = 2.0 * std::exp(4.6 * output - 2.3);
            for (float loHi : { 0.0f, 1.0f }) {
                for (int32_t cycles : { 5, 93, 930, 1800 }) {
                    // A whole number of cycles fits the window, so the sine is measured without
                    // leakage. At 44.1 kHz the four counts are about 54 Hz, 1 kHz, 10 kHz and 19.4
                    // kHz.
                    double w = 2.0 * 3.14159265358979323846 * cycles / window;
                    std::complex<double> l1 = fxMultibandTestLowpass(c1, w), l2 = fxMultibandTestLowpass(c2, w);
                    double expected = a * std::abs(loHi == 0.0f ? l1 * l2 : 1.0 - l1);
                    if (expected < 1e-3)
                        continue; // too far down to measure in single precision
                    FX_MultiBand band;
                    band.setParameter(0, output);
                    band.setParameter(2, 0.0f);
                    band.setParameter(3, loHi);
                    band.setParameter(4, 0.0f);
                    band.setSampleRate(rate);
                    double measured = fxTestSineGain(band, 0.1f, cycles, window, 4096);
                    EXPECT_NEAR(20.0 * std::log10(measured / expected), 0.0, 0.01)
                        << rate << " Hz, output " << output << ", Lo/Hi " << loHi << ", " << cycles << " cycles";
                }
            }
        }
    }
}

TEST(FXMultiBand, DriveCompressesLoudBandsMoreThanQuietOnes)
{
    // Each call builds a new effect, so the loud run can't inherit envelopes from the quiet one.
    // 930 cycles in 4096 is about 10 kHz, well inside the high band that slot 3 selects at 1.
    auto gainAt = [](float amplitude) {
        FX_MultiBand band;
        band.setParameter(2, 1.0f);
        band.setParameter(3, 1.0f);
        band.setSampleRate(44100.0f);
        return fxTestSineGain(band, amplitude, 930, 4096, 8192);
    };
    double quiet = gainAt(0.001f), loud = gainAt(0.5f);
    EXPECT_GT(quiet, 4.0 * loud);
}

TEST(FXGate, AfterALoudPassageItHoldsThenFallsToTheClosedGain)
{
    const float rate = 44100.0f;
    FX_Gate gate;
    gate.setParameter(3, 1.0f); // Range 1
    gate.setSampleRate(rate);
    EXPECT_EQ(gate.getClosedGain(), 1e-10f);
    EXPECT_EQ(gate.getHoldLength(), int32_t(0.05 * rate));
    // The 0.5 stands for a threshold slot that the test leaves at its default. The threshold is
    // exp(-2.3) = 0.100, so the gate may start closing below 0.070.
    const float threshold = std::exp(4.6f * 0.5f - 4.6f), quiet = 0.01f;
    ASSERT_LT(quiet, 0.7f * threshold);
    const size_t loudLength = 3000, n = 12000;
    FXTestSignal s = fxDynamicsTestConstant(n, quiet, -quiet);
    for (size_t i = 0; i < loudLength; ++i) {
        s.left[i] = 0.5f;
        s.right[i] = -0.3f;
    }
    fxTestRender(gate, s, 64);
    // The envelope takes each higher peak and otherwise falls by 1 - 0.2 x
    // release per sample (so it also dips between equal peaks); the hold counts
    // down over the samples where it lies below 0.7 x threshold.
    const float release = 1.0f - std::exp(-std::exp(7.0f) / rate), decay = 1.0f - 0.2f * release;
    float envelope = 0.0f;
    size_t below = 0;
    // The envelope is simulated because its dips decide the exact sample. With equal peaks it
    // alternates between 0.5 and 0.5 x decay, and from there it needs about 400 quiet samples to
    // pass 0.070.
    for (;; ++below) {
        float peak = below < loudLength ? 0.5f : quiet;
        envelope = peak > envelope ? peak : envelope * decay;
        if (below >= loudLength && envelope < 0.7f * threshold)
            break;
    }
    // The sample that first lies below the bound already counts towards the hold, hence the -1.
    const size_t closing = below + size_t(gate.getHoldLength()) - 1;
    const float open = gate.getOpenGain();
    for (size_t i = 400; i < closing; ++i)
        ASSERT_NEAR(s.left[i] / (i < loudLength ? 0.5f : quiet), open, 1e-6f) << i;
    // The closing is a one-pole glide: the first step covers the fraction release of the way.
    // About 8% of the open gain is left after 100 more samples and practically none after 1000.
    EXPECT_NEAR(s.left[closing] / quiet, open + (1e-10f - open) * release, 1e-6f);
    EXPECT_LT(s.left[closing + 1000] / quiet, 1e-6f);
    EXPECT_GT(s.left[closing + 100] / quiet, 1e-6f);
}

TEST(FXGate, ALevelBetweenTheHysteresisBoundsKeepsTheGateAsItIs)
{
    const float threshold = std::exp(4.6f * 0.5f - 4.6f);
    // 0.8 lies between the closing bound of 0.7 and the opening bound of 1 times the threshold, so
    // only the history decides the state. The 500 loud samples below supply that history, in the
    // left channel alone.
    const float between = 0.8f * threshold;
    for (bool startOpen : { true, false }) {
        FX_Gate gate;
        gate.setParameter(3, 1.0f);
        gate.setSampleRate(44100.0f);
        FXTestSignal s = fxDynamicsTestConstant(20000, between, between);
        if (startOpen)
            for (size_t i = 0; i < 500; ++i)
                s.left[i] = 0.5f;
        fxTestRender(gate, s, 64);
        float gain = s.left.back() / between;
        if (startOpen)
            EXPECT_NEAR(gain, gate.getOpenGain(), 1e-6f);
        else
            EXPECT_LT(gain, 1e-6f);
    }
}

TEST(FXGate, RangeZeroMakesTheClosedGainTheOpenGain)
{
    FX_Gate gate;
    gate.setParameter(3, 0.0f);
    gate.setParameter(0, 0.6f);
    gate.setSampleRate(44100.0f);
    EXPECT_FLOAT_EQ(gate.getClosedGain(), gate.getOpenGain());
    FXTestSignal s = fxDynamicsTestConstant(8000, 0.001f, 0.001f);
    // The loud start opens the gate and the long quiet remainder gives it time to close, so the
    // last sample shows the closed gain.
    for (size_t i = 0; i < 2000; ++i)
        s.left[i] = 0.9f;
    fxTestRender(gate, s, 64);
    EXPECT_NEAR(s.left.back() / 0.001f, gate.getOpenGain(), 1e-5f);
}
