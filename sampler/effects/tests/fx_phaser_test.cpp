/*
 * Checks FX_Phaser and FX_DeepPhaser against the mathematics of all-pass chains: closed-form gains
 * while the sweep is off, bounds and symmetry while it runs, and a sample-by-sample model for the
 * deep phaser. Slots and sample rate are set first, then fxTestRender overwrites the signal, so
 * tests that need the dry input copy it beforehand. Level measurements skip the start of the
 * output, where the filters are still settling.
 */
#include "sampler/effects/fxphasers.h"
#include "sampler/effects/tests/fxmodtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

TEST(FXPhaser, StaticChainGainMatchesFourAllPassStages)
{
    // Depth 0 and Feedback 0: the coefficient rests at g0 and a steady sine
    // comes out as dry + wet * H^4, H(z) = (g0 + 1/z) / (1 + g0 / z).
    const double rate = 44100.0;
    struct Case
    {
        float center, mix;
        double frequency;
    };
    const Case cases[] = {
        { 0.5f, 0.5f, 441.0 }, { 0.5f, 0.5f, 2205.0 }, { 0.0f, 0.7f, 110.25 },
        { 1.0f, 0.3f, 4410.0 }, { 0.8f, 1.0f, 882.0 }, { 0.2f, 0.5f, 11025.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.center) + " " + std::to_string(c.mix) + " " + std::to_string(c.frequency));
        FX_Phaser fx;
        fx.setParameter(0, c.mix);
        fx.setParameter(3, 0.0f);
        fx.setParameter(4, 0.0f);
        fx.setParameter(6, c.center);
        fx.setSampleRate(float(rate));
        // Center 0.5 gives (14.75^3 + 500) / 44100 - 1, about -0.916.
        const double g0 = (std::pow(29.5 * c.center, 3.0) + 500.0) / rate - 1.0;
        EXPECT_NEAR(fx.getCenter(), g0, 1e-6);
        // z1 is 1/z on the unit circle, a delay of one sample at the test frequency. The magnitude
        // of h is therefore 1, and the notches come only from mixing its fourth power with the dry
        // signal.
        const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * c.frequency / rate);
        const std::complex<double> h = (g0 + z1) / (1.0 + g0 * z1);
        const double m = c.mix;
        const double expected = std::abs((1.0 - m * m) + (2.0 * m - m * m) * std::pow(h, 4));
        FXTestSignal s = fxModSine(8820, c.frequency, rate);
        fxTestRender(fx, s, 64);
        // Each test frequency has a period that divides 4400 samples (441 Hz: 100 samples, 44
        // cycles), so the measurement spans whole cycles. Dividing by 0.5, the level of the input
        // sine, leaves the gain.
        EXPECT_NEAR(fxModLevel(s.left, 4400, 4400, c.frequency, rate) / 0.5, expected, 0.001);
        EXPECT_NEAR(fxModLevel(s.right, 4400, 4400, c.frequency, rate) / 0.5, expected, 0.001);
    }
}

TEST(FXPhaser, MixZeroPassesTheInputPlusItsOffset)
{
    FX_Phaser fx;
    fx.setParameter(0, 0.0f);
    fx.setParameter(4, 1.0f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s = FXTestSignal::impulseAndBurst(4096, 3);
    const FXTestSignal in = s;
    fxTestRender(fx, s, 256);
    for (size_t i = 0; i < s.size(); ++i) {
        // The offset changes sign with each block of 256, so this size must match the one given to
        // fxTestRender. It shows up in silence; near 0.5 a float is too coarse to hold it and the
        // sum equals the input.
        const float offset = (i / 256) % 2 == 0 ? 1e-8f : -1e-8f;
        ASSERT_EQ(s.left[i], in.left[i] + offset) << i;
        ASSERT_EQ(s.right[i], in.right[i] + offset) << i;
    }
}

TEST(FXPhaser, LowRatesRunAsTwentyKilohertz)
{
    FX_Phaser fx;
    fx.setParameter(6, 0.0f);
    fx.setSampleRate(11025.0f);
    EXPECT_EQ(fx.getSampleRate(), 20000.0f);
    EXPECT_NEAR(fx.getCenter(), 500.0 / 20000.0 - 1.0, 1e-6);
    // A rate change has to recompute the center from the stored slot, and the slot change further
    // down has to do so without another rate change.
    fx.setSampleRate(44100.0f);
    EXPECT_NEAR(fx.getCenter(), 500.0 / 44100.0 - 1.0, 1e-6);
    fx.setParameter(6, 1.0f);
    // (29.5^3 + 500) / 44100 - 1 = 26172.4 / 44100 - 1, about -0.4065.
    EXPECT_NEAR(fx.getCenter(), -0.4065, 1e-4);
}

TEST(FXPhaser, FullSweepAndFeedbackStayBoundedAtAReducedRate)
{
    // At 22.05 kHz Depth 1 and Center 1 ask for coefficients up to 1.35.
    FX_Phaser fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(3, 1.0f);
    fx.setParameter(4, 1.0f);
    fx.setParameter(6, 1.0f);
    fx.setSampleRate(22050.0f);
    FXTestSignal s = fxModSine(22050 * 60, 330.0, 22050.0);
    float highest = 0.0f;
    // Here g0 is about 0.187 and the sweep adds up to 160^2 / 22050 = 1.161, which makes the 1.35;
    // the coefficient must be held at 0.999 instead. The callback samples it once per block.
    fxTestRender(fx, s, 512, [&](int32_t) { highest = std::fmax(highest, std::fabs(fx.getLeftCoefficient())); });
    EXPECT_LT(highest, 0.99901f);
    EXPECT_TRUE(fxModFinite(s));
    // The feedback resonance lifts the level, but the last second is no
    // louder than the first.
    EXPECT_LT(fxModPeak(s.left, s.size() - 22050, s.size()), 100.0f);
    EXPECT_LE(fxModPeak(s.left, s.size() - 22050, s.size()), 1.5f * fxModPeak(s.left, 0, 22050));
}

TEST(FXPhaser, StereoOffsetZeroMakesBothSidesAlike)
{
    FX_Phaser fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(5, 0.0f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s = fxModSine(44100, 700.0, 44100.0);
    fxTestRender(fx, s, 100);
    // Exact equality is possible because both sides carry the same input and, without an offset,
    // run through the same coefficients.
    for (size_t i = 0; i < s.size(); ++i)
        ASSERT_EQ(s.left[i], s.right[i]) << i;
    // Half a cycle apart the sides differ.
    fx.setParameter(5, 0.5f);
    fx.setSampleRate(44100.0f);
    FXTestSignal t = fxModSine(44100, 700.0, 44100.0);
    fxTestRender(fx, t, 100);
    EXPECT_GT(std::fabs(fxModLevel(t.left, 22050, 4410, 700.0, 44100.0) - fxModLevel(t.right, 22050, 4410, 700.0, 44100.0)),
              0.01);
}

TEST(FXPhaser, DeepPhaserWithoutSweepKeepsASinesLevel)
{
    // Twelve all-pass stages on l + r at wet m - m²/2 = 0.5 (Mix 1): the sum of
    // two equal sines comes back at the level of one.
    FX_DeepPhaser fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(3, 0.0f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s = fxModSine(8820, 1102.5, 44100.0);
    fxTestRender(fx, s, 64);
    // Mix 1 removes the dry part (1 - 1 = 0). The all-pass stages change only the phase, so l + r,
    // at level 1, comes out as 1 * 0.5.
    EXPECT_NEAR(fxModLevel(s.left, 4410, 4410, 1102.5, 44100.0), 0.5, 1e-3);
    EXPECT_NEAR(fxModLevel(s.right, 4410, 4410, 1102.5, 44100.0), 0.5, 1e-3);
}

TEST(FXPhaser, DeepPhaserRendersAsTheSampleBySampleReference)
{
    // Sweep, feedback and the envelope pushing the coefficient either way.
    for (float envMod : { 0.1f, 0.9f }) {
        SCOPED_TRACE(envMod);
        const float rate = 44100.0f, mix = 0.6f, depth = 0.7f, center = 0.4f, envRate = 0.3f, fbValue = 0.8f;
        FX_DeepPhaser fx;
        fx.setParameter(0, mix);
        fx.setParameter(2, 0.8f);
        fx.setParameter(3, depth);
        fx.setParameter(4, fbValue);
        fx.setParameter(5, center);
        fx.setParameter(6, envMod);
        fx.setParameter(7, envRate);
        fx.setSampleRate(rate);
        FXTestSignal s = FXTestSignal::impulseAndBurst(30000, 51);
        const FXTestSignal in = s;
        fxTestRender(fx, s, 96);

        // One cycle is a phase of 2 and the step is taken every 32 samples, so 64 / rate is one
        // cycle a second. Slot 2 at 0.8 gives about 6 cycles a second.
        const float increment = 64.0f * std::exp(5.991464f * 0.8f - 2.995732f) / rate;
        const float h = (160.0f * depth) * (160.0f * depth) / rate;
        const float g0 = ((29.5f * center) * (29.5f * center) * (29.5f * center) + 500.0f) / rate - 1.0f;
        // envMod is centered on 0.5: 0.1 gives em = -0.4 and 0.9 gives +0.4, one for each branch
        // of target below.
        const float em = envMod - 0.5f, ceiling = 20000.0f / rate, fb = 0.8f * fbValue;
        const float ke = 1.0f - std::exp(-((1.0f - envRate) * (1.0f - envRate) * 5000.0f + 10.0f) / rate);
        const float dry = 1.0f - mix * mix, wet = mix - 0.5f * mix * mix;
        auto hold = [](float c) { return std::fmax(-0.999f, std::fmin(0.999f, c)); };
        float p = 0.0f, c = 0.0f, cR = 0.0f, iM = 0.0f, iR = 0.0f, acc = 0.0f, env = 0.0f, last = 0.0f, sR = 0.0f;
        float st[12] = {};
        for (size_t t = 0; t < in.size(); ++t) {
            // Control steps follow the sample index. The render's blocks of 96 samples hold
            // exactly three of them.
            if (t % 32 == 0) {
                p += increment;
                if (p > 1.0f)
                    p -= 2.0f;
                const float g = p * p * h + g0;
                // acc is the sum, not the mean, of |x| over the last 32 samples. It must be read
                // before it is cleared, and the first step sees 0.
                env += (acc - env) * ke;
                acc = 0.0f;
                // Both branches give g when env is 0. With env = 1 and g = -0.95, a negative em
                // pulls the coefficient towards -1 (about -0.966), a positive one towards the
                // ceiling (about -0.487).
                const float target = em < 0.0f ? std::exp(env * em) * (g + 1.0f) - 1.0f
                                               : std::exp(-env * em) * (g - ceiling) + ceiling;
                iM = (hold(target) - c) / 32.0f;
                // The right side sweeps half a cycle away from the left and takes no part in the
                // envelope.
                float pr = p + 1.0f;
                if (pr > 1.0f)
                    pr -= 2.0f;
                iR = (hold(pr * pr * h + g0) - cR) / 32.0f;
            }
            // The ramps move before the filters run, so the first sample of a control step already
            // uses a changed coefficient.
            cR += iR;
            c += iM;
            const float x = in.left[t] + in.right[t];
            acc += std::fabs(x);
            // The feedback is the twelfth stage's output from the sample before, subtracted from
            // the input.
            float u = x - fb * last, eleventh = 0.0f;
            // Each stage feeds the next through u. Both sides share the first eleven stages; the
            // right branches off at k == 10.
            for (int k = 0; k < 12; ++k) {
                const float y = c * u + st[k];
                st[k] = u - c * y;
                u = y;
                if (k == 10)
                    eleventh = u;
            }
            last = u;
            // The right side's own twelfth stage, with its own coefficient and state; it does not
            // enter the feedback.
            const float z = cR * eleventh + sR;
            sR = eleventh - cR * z;
            ASSERT_NEAR(s.left[t], u * wet + in.left[t] * dry, 1e-5f) << t;
            ASSERT_NEAR(s.right[t], z * wet + in.right[t] * dry, 1e-5f) << t;
        }
    }
}
