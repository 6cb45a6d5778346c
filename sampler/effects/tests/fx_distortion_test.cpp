/*
 * Checks the distortion effects against formulas and sample-by-sample models written out beside
 * them. A test sets the effect up, renders a known signal and compares it with the same input
 * taken through the model. The models carry their own filter states and copy the denormal offset
 * where it matters, so their block lengths must match those of the render. Where a closed form
 * exists, as for the steps and slew of FX_Degrade, the expected value is computed directly. The
 * amplifier model also follows an attached pitch and changes model while running.
 */
#include "sampler/effects/fxdistortion.h"
#include "sampler/effects/tests/fxtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The seed fixes the signal. Left is drawn before right, so changing that order changes the noise
// on both sides.
FXTestSignal fxDistortionTestNoise(size_t n, float amplitude, uint64_t seed)
{
    FXTestSignal s(n);
    VsRandom random(seed);
    for (size_t i = 0; i < n; ++i) {
        s.left[i] = amplitude * random.bipolar();
        s.right[i] = amplitude * random.bipolar();
    }
    return s;
}

} // namespace

TEST(FXDistort, WithANeutralToneTheShaperMapsEachSample)
{
    struct Case
    {
        float drive, bias, out;
    };
    const Case cases[] = { { 0.5f, 0.5f, 1.0f }, { 0.0f, 0.0f, 0.7f }, { 0.2f, 1.0f, 1.0f }, { 1.0f, 0.3f, 0.5f } };
    for (const Case& c : cases) {
        FX_Distort fx;
        fx.setParameter(0, 1.0f);
        fx.setParameter(2, c.drive);
        fx.setParameter(3, c.bias);
        fx.setParameter(4, c.out);
        // Between 0.49 and 0.51 the tone filter is out of the way, as the reference in the next
        // test shows, so each output depends on its own input only.
        fx.setParameter(5, 0.5f);
        fx.setSampleRate(44100.0f);
        FXTestSignal s(3000);
        for (size_t i = 0; i < s.size(); ++i) {
            // The left ramp runs far into clipping while the right, at a hundredth, stays on the
            // curve: with drive 0.5 the gain is about 31.5, so the right side reaches about 0.47.
            s.left[i] = -1.5f + 3.0f * float(i) / float(s.size());
            s.right[i] = 0.01f * s.left[i];
        }
        FXTestSignal input = s;
        fxTestRender(fx, s, 100);
        // Bias 0.5 gives a factor of 1 and a straight line; bias 0 gives -1 and the curve 2v³ - v.
        // Either way v = 1 maps to 1, so the curve joins the clipped part without a step.
        const double drive = std::exp(6.9 * c.drive), bias = 4.0 * c.bias - 1.0, out = 0.5 * c.out * c.out;
        for (size_t i = 0; i < s.size(); ++i) {
            for (int32_t side = 0; side < 2; ++side) {
                double x = side == 0 ? input.left[i] : input.right[i];
                double v = std::clamp(x * drive, -1.0, 1.0);
                double shaped = std::fabs(x * drive) > 1.0 ? v : v * v * v + (v - v * v * v) * bias;
                ASSERT_NEAR(side == 0 ? s.left[i] : s.right[i], out * shaped, 1e-4) << c.drive << " " << c.bias << " at " << i;
            }
        }
    }
}

TEST(FXDistort, FollowsThePerSampleReferenceThroughBothToneFilters)
{
    for (float tone : { 0.0f, 0.3f, 0.8f, 1.0f }) {
        for (float rate : { 44100.0f, 96000.0f }) {
            SCOPED_TRACE(std::to_string(tone) + " at " + std::to_string(rate));
            FX_Distort fx;
            const float mix = 0.6f, driveValue = 0.4f, biasValue = 0.7f, outValue = 0.9f;
            fx.setParameter(0, mix);
            fx.setParameter(2, driveValue);
            fx.setParameter(3, biasValue);
            fx.setParameter(4, outValue);
            fx.setParameter(5, tone);
            fx.setSampleRate(rate);
            FXTestSignal s = fxDistortionTestNoise(8000, 0.8f, 12), expected = s;
            fxTestRender(fx, s, 128);
            const float drive = std::exp(6.9f * driveValue), bias = 4.0f * biasValue - 1.0f, out = 0.5f * outValue * outValue;
            // Three ranges of the tone: below 0.49 a lowpass, above 0.51 a highpass, and between
            // them k stays 1, so the state equals the input.
            const bool highpass = tone > 0.51f;
            float k = 1.0f;
            // At 44.1 kHz tone 0 gives k of about 0.011 and tone 1 about 0.126.
            if (highpass)
                k = 1.0f - std::exp(-(50000.0f * std::pow(tone - 0.51f, 3.0f) + 50.0f) / rate);
            else if (tone < 0.49f)
                k = 1.0f - std::exp(-(300000.0f * tone * tone * tone + 500.0f) / rate);
            float state[2] = {}, den = 1e-8f;
            for (size_t i = 0; i < s.size(); ++i) {
                // The sign turns at the start of each later block of 128, the length given to
                // fxTestRender. Another length there needs the same change here.
                if (i % 128 == 0 && i > 0)
                    den = -den;
                float* x[2] = { &expected.left[i], &expected.right[i] };
                for (int32_t c = 0; c < 2; ++c) {
                    float u = *x[c] + den;
                    state[c] += (u - state[c]) * k;
                    // The highpass is the lowpass state minus the input, so its output is
                    // inverted. The order matters, since the shaper is not symmetric under a later
                    // sign change of the mix with the dry signal.
                    float v = (highpass ? state[c] - u : state[c]) * drive;
                    float shaped = v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v * v * v + (v - v * v * v) * bias;
                    *x[c] = u + (shaped * out - u) * mix;
                }
            }
            for (size_t i = 0; i < s.size(); ++i) {
                ASSERT_NEAR(s.left[i], expected.left[i], 1e-5) << i;
                ASSERT_NEAR(s.right[i], expected.right[i], 1e-5) << i;
            }
        }
    }
}

TEST(FXOverdrive, FollowsThePerSampleReferenceAndSettlesAtZeroInSilence)
{
    for (float biasValue : { 0.0f, 0.3f, 0.75f, 1.0f }) {
        SCOPED_TRACE(biasValue);
        FX_Overdrive fx;
        fx.setParameter(0, 1.0f);
        fx.setParameter(2, 0.6f);
        fx.setParameter(3, biasValue);
        fx.setParameter(4, 1.0f);
        fx.setSampleRate(44100.0f);
        // A noise burst leaves the DC state away from 0; silence follows.
        FXTestSignal s = fxDistortionTestNoise(30000, 0.7f, 3);
        for (size_t i = 4000; i < s.size(); ++i)
            s.left[i] = s.right[i] = 0.0f;
        FXTestSignal expected = s;
        fxTestRender(fx, s, 256);
        const float drive = std::exp(3.5f * 0.6f), o = biasValue * biasValue - 0.5f;
        // This is what the shaper gives for a zero input: bias 1 makes o 0.5 and the offset 0.25.
        // Subtracting it lets silence settle at 0 for any bias.
        const float offset = o > 0.0f ? o - o * o : o, k = 1.0f - std::exp(-300.0f / 44100.0f);
        float dc[2] = {};
        for (size_t i = 0; i < s.size(); ++i) {
            float* x[2] = { &expected.left[i], &expected.right[i] };
            for (int32_t c = 0; c < 2; ++c) {
                float a = *x[c] * drive + biasValue;
                float w = a * a - 0.5f;
                // w - w * w peaks at 0.25 for w = 0.5, so holding 0.25 above that continues the
                // curve without a jump.
                if (w > 0.0f)
                    w = w > 0.5f ? 0.25f : w - w * w;
                float v = w - (dc[c] + offset);
                // The state follows the remaining DC. With k of about 0.0068 the 26000 silent
                // frames are about 177 time constants, ample for the limits checked below.
                dc[c] += v * k;
                *x[c] = v;
            }
        }
        for (size_t i = 0; i < s.size(); ++i)
            ASSERT_NEAR(s.left[i], expected.left[i], 1e-5) << i;
        // Shortly after the burst the output must still be off zero; otherwise the settling
        // checked next would prove nothing.
        EXPECT_GT(std::fabs(s.left[4001]), 1e-3) << "the burst leaves an offset to absorb";
        EXPECT_LT(std::fabs(s.left.back()), 1e-6);
        EXPECT_LT(std::fabs(s.right.back()), 1e-6);
    }
}

TEST(FXDegrade, TheDefaultsHoldSevenSamplesWithElevenBitsCleared)
{
    FX_Degrade fx;
    fx.setSampleRate(44100.0f);
    EXPECT_EQ(fx.getHoldPeriod(), 7);
    // Eleven cleared low bits are the mask ~0x7ff. Parameter 3 picks the number, from none at 0.1
    // to 16 at 1.
    EXPECT_EQ(fx.getBitMask(), ~uint32_t(0x7ff));
    fx.setParameter(3, 0.1f);
    EXPECT_EQ(fx.getBitMask(), 0xffffffffu);
    fx.setParameter(3, 1.0f);
    EXPECT_EQ(fx.getBitMask(), ~uint32_t(0xffff));
    // The mask changes without parameter 3 being written again, so this call has to recompute it.
    fx.setParameter(5, 1.0f); // Compand: 24 bits at most
    EXPECT_EQ(fx.getBitMask(), ~uint32_t(0xffffff));
    fx.setParameter(3, 5.0f);
    EXPECT_EQ(fx.getBitMask(), ~uint32_t(0xffffff));
    fx.setParameter(4, 0.96f);
    EXPECT_EQ(fx.getSlewLimit(), 10.0f);
}

TEST(FXDegrade, ASteadyInputSettlesOnTheSixteenthBelowItInLinearMode)
{
    for (float x : { 0.3f, -0.4f, 0.71f, 0.05f, -0.97f, 0.9f }) {
        FX_Degrade fx;
        fx.setParameter(0, 1.0f);
        fx.setParameter(3, 1.0f);
        fx.setParameter(4, 1.0f);
        fx.setParameter(5, 0.0f);
        fx.setSampleRate(44100.0f);
        FXTestSignal s(3000);
        std::fill(s.left.begin(), s.left.end(), x);
        std::fill(s.right.begin(), s.right.end(), -x);
        fxTestRender(fx, s, 64);
        // Clearing low bits rounds down, not towards zero: 0.3 gives 4.8016 sixteenths and becomes
        // 0.25, while -0.4 gives -6.3984 and becomes -0.4375. The small 0.0001 is added before the
        // rounding. The right side covers the opposite sign.
        EXPECT_NEAR(s.left.back(), std::floor((double(x) + 0.0001) * 16.0) / 16.0, 1e-5) << x;
        EXPECT_NEAR(s.right.back(), std::floor((-double(x) + 0.0001) * 16.0) / 16.0, 1e-5) << x;
    }
}

TEST(FXDegrade, AFastSlewReachesOneAndAHalfTimesTheStepWithinOneHold)
{
    FX_Degrade fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(2, 0.2f);
    fx.setParameter(3, 0.0f); // no bits cleared
    fx.setParameter(4, 1.0f);
    fx.setSampleRate(44100.0f);
    const int32_t period = fx.getHoldPeriod();
    // 0.2 cubed is 0.008, so the divisor is 1384 and 31.86 is cut to 31, plus one: a period of 32.
    EXPECT_EQ(period, int32_t(44100.0f / (48000.0f * 0.008f + 1000.0f)) + 1);
    FXTestSignal s { size_t(period) };
    std::fill(s.left.begin(), s.left.end(), 0.4f);
    std::fill(s.right.begin(), s.right.end(), 0.4f);
    fxTestRender(fx, s, 64);
    // The output climbs in equal steps from 0 and on the last of the 32 frames stands at 1.5 *
    // 0.4001, about 0.6.
    for (int32_t i = 0; i < period; ++i)
        EXPECT_NEAR(s.left[size_t(i)], 1.5 * 0.4001 * (i + 1) / period, 1e-5) << i;
}

TEST(FXDegrade, ASlowSlewLimitsEachStep)
{
    FX_Degrade fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(3, 0.0f);
    fx.setParameter(4, 0.0f); // 200 / rate per sample
    fx.setSampleRate(44100.0f);
    // 150 steps of about 0.0045 reach only 0.68, below the input of 0.9, so the limit governs
    // every frame compared.
    FXTestSignal s(150);
    std::fill(s.left.begin(), s.left.end(), 0.9f);
    fxTestRender(fx, s, 64);
    for (size_t i = 0; i < s.size(); ++i)
        ASSERT_NEAR(s.left[i], double(i + 1) * 200.0 / 44100.0, 1e-5) << i;
}

TEST(FXAmpSim, TheDefaultsAreTheFourByTwelveInMonoWithInvertedTreble)
{
    FX_AmpSim amp;
    amp.setSampleRate(44100.0f);
    EXPECT_EQ(amp.getModel(), 3);
    EXPECT_FALSE(amp.isStereo());
    // The treble is a signed square: a parameter of 0 gives -0.5 * 0.1 * 0.5 = -0.025, and the
    // minus inverts it.
    EXPECT_FLOAT_EQ(amp.getTreble(), -0.025f);
    // Nothing attached: a 1-sample feedback delay without decay.
    FXTestSignal s = fxDistortionTestNoise(1000, 0.5f, 1);
    fxTestRender(amp, s, 64);
    EXPECT_EQ(amp.getFeedbackDelay(), 1);
    EXPECT_EQ(amp.getFeedbackDecay(), 0.0f);
}

TEST(FXAmpSim, AnAttachedPitchTunesTheFeedbackDelay)
{
    struct Case
    {
        float pitch;
        int32_t delay;
        float fraction, decay;
    };
    const float rate = 44100.0f;
    // The pitch is the natural logarithm of the frequency over 16.3516. 440 Hz at this rate is a
    // period of 100.227 samples, split into delay 100 and fraction 0.227.
    const Case cases[] = {
        { std::log(440.0f / 16.3516f), 100, float(44100.0 / 440.0 - 100.0), 0.99f },
        { std::log(110.0f / 16.3516f), 400, float(44100.0 / 110.0 - 400.0), 0.99f },
        { -8.9f, 2205, -1.0f, 0.99f }, // longer than the line: the whole line
        { -10.0f, 1, 0.0f, 0.0f },      // no pitch: no decay
    };
    for (const Case& c : cases) {
        FX_AmpSim amp;
        float cell[2] = { c.pitch, 0.0f };
        amp.attach(cell);
        // The feedback values are read after rendering, because the pitch is picked up while
        // processing.
        amp.setSampleRate(rate);
        FXTestSignal s = fxDistortionTestNoise(256, 0.5f, 1);
        fxTestRender(amp, s, 64);
        EXPECT_EQ(amp.getFeedbackDelay(), c.delay) << c.pitch;
        if (c.fraction >= 0.0f) {
            EXPECT_NEAR(amp.getFeedbackFraction(), c.fraction, 1e-3) << c.pitch;
        }
        EXPECT_EQ(amp.getFeedbackDecay(), c.decay) << c.pitch;
    }
}

namespace {

// The amplifier written from its steps, sample by sample, with its own
// buffers and positions.
struct FXAmpSimTestReference
{
    float rate;
    const float* pitch = nullptr;
    float mix, drive, feedbackAmount, treble;
    bool stereo;
    float K, A, H, E, G, B, F;
    int32_t tap1, tap2;
    int32_t l1, l2;
    // The buffers are longer than the l1 and l2 positions in use. For fb, the cell at l2 repeats
    // cell 0 so that interpolation can read one past the last position.
    std::vector<float> cab[2], fb;
    int32_t cw = 0, fw = 0, delay = 1;
    // cached is the pitch last seen. It starts at 0, above -9, so without an attached pitch the
    // feedback amount still applies, at delay 1 and without decay.
    float fraction = 0, decay = 0, cached = 0, smoothed = 0;
    float s1[2] = {}, s2[2] = {}, q1[2] = {}, q2[2] = {}, prev[2] = {}, ss[2] = {}, tt[2] = {};
    float den = 1e-8f;

    FXAmpSimTestReference(float sampleRate, const float* v) : rate(sampleRate)
    {
        l1 = int32_t(0.005f * rate);
        l2 = int32_t(0.05f * rate);
        cab[0].assign(size_t(l1) + 2, 0.0f);
        cab[1].assign(size_t(l1) + 2, 0.0f);
        fb.assign(size_t(l2) + 2, 0.0f);
        set(v);
    }

    // Loads the parameters and one row of the table. Filter states and buffers stay as they are,
    // so a change of model in mid-signal continues from the old state.
    void set(const float* v)
    {
        static const float models[8][9] = {
            { 0.5f, 22000, 0.8f, 628, 1.0f, 0.00034f, 1.41f, 0.00056f, 1.03f },
            { 1.0f, 17200, 0.84f, 208, 0.38f, 0.0004f, 1.57f, 0.00036f, -0.18f },
            { 0.42f, 22000, 0.48f, 424, 0.55f, 0.0004f, 0.952f, 0.00036f, 0.952f },
            { 0.5f, 22000, 0.5f, 126, 0.28f, 0.00088f, 0.76f, 0.00048f, 1.41f },
            { 1.0f, 15000, 0.43f, 628, 0.22f, 0.0018f, 0.8f, 0.001f, 0.4f },
            { 0.25f, 20200, 0.53f, 1500, 0.83f, 0, 1.52f, 0, 0 },
            { 0.33f, 22000, 0.73f, 733, 0.44f, 0.0011f, 0.8f, 0.00008f, 1.0f },
            { 1.0f, 17200, 0.74f, 5600, 0.54f, 0.00072f, 0, 0.00048f, -1.0f },
        };
        mix = v[0];
        // 7.9 keeps the index in the table: 1 gives 7, the last row, and 0.5 gives 3. v[2] must
        // lie between 0 and 1.
        const float* m = models[int32_t(7.9f * v[2])];
        K = m[0];
        // Table entries in Hz are divided by the rate and those in seconds multiplied by it, so
        // one table serves any rate. The longest tap, 0.0018 s, stays below the 0.005 s of the
        // line, so one subtraction is enough to wrap it.
        A = m[1] / rate;
        H = m[2];
        E = m[3] / rate;
        G = m[4];
        tap1 = int32_t(m[5] * rate);
        B = m[6];
        tap2 = int32_t(m[7] * rate);
        F = m[8];
        drive = std::exp(6.0f * v[3]);
        feedbackAmount = 0.06f * v[4] * v[4];
        treble = (v[5] - 0.5f) * 0.1f * std::fabs(v[5] - 0.5f);
        stereo = v[6] > 0.5f;
    }

    void block(float* left, float* right, int32_t frames)
    {
        // The pitch is looked at once per block, and the costly exponential runs only when it has
        // changed.
        if (pitch && *pitch != cached) {
            cached = *pitch;
            if (cached > -9.0f) {
                float h = rate / (std::exp(cached) * 16.3516f);
                delay = std::min(int32_t(h), l2);
                fraction = h - std::trunc(h);
                decay = 0.99f;
            } else
                decay = 0.0f;
        }
        float c = cached > -9.0f ? feedbackAmount : 0.0f;
        // Positions run downwards, so older samples lie above the write position. The delay is at
        // most l2, so a single subtraction brings the sum back into range.
        int32_t fr = fw + delay;
        if (fr > l2 - 1)
            fr -= l2;
        int32_t r1 = cw + tap1, r2 = cw + tap2;
        if (r1 > l1 - 1)
            r1 -= l1;
        if (r2 > l1 - 1)
            r2 -= l1;
        for (int32_t i = 0; i < frames; ++i) {
            float j = fb[size_t(fr)] + (fb[size_t(fr) + 1] - fb[size_t(fr)]) * fraction;
            if (--fr < 0)
                fr = l2 - 1;
            // In stereo each side is doubled and shaped alone; in mono the average of both goes
            // through the first channel, whose value is replaced here.
            float u[2] = { 2.0f * left[i] + j, 2.0f * right[i] + j };
            if (!stereo)
                u[0] = (left[i] + right[i]) / 2.0f + j;
            float o[2] = {};
            for (int32_t k = 0; k < (stereo ? 2 : 1); ++k) {
                // The clipping is uneven, -0.3 against 0.6, so the two halves of a wave are shaped
                // differently.
                float cl = std::clamp(u[k] * drive, -0.3f, 0.6f);
                float h = u[k] - s2[k] - G * s1[k] + den + cl;
                s1[k] += E * h;
                s2[k] += E * s1[k];
                cab[k][size_t(cw)] = h;
                // Two earlier values of h are added at the tap distances of the model. They are
                // read after h is stored, so a tap of 0, as in the sixth row, reads the current
                // value.
                float y = h + B * cab[k][size_t(r1)] + F * cab[k][size_t(r2)];
                float w = H * q1[k] + y + q2[k] + prev[k] + den;
                q1[k] -= stereo ? w : A * w;
                q2[k] += A * q1[k];
                prev[k] = y;
                float z = (ss[k] + q2[k] + tt[k]) * K;
                ss[k] -= z;
                tt[k] += ss[k] * K;
                o[k] = 0.05f * tt[k] - treble * w;
            }
            // The write position and both taps step down together, which keeps their distances
            // constant within a block.
            if (--cw < 0)
                cw = l1 - 1;
            if (--r1 < 0)
                r1 = l1 - 1;
            if (--r2 < 0)
                r2 = l1 - 1;
            if (stereo) {
                // Smooths the output before it enters the feedback line; stereo feeds back the
                // average of both sides, so one line serves them both.
                smoothed += ((o[0] + o[1]) / 2.0f - smoothed) * (2000.0f / rate);
                left[i] = left[i] + (o[0] - left[i]) * mix;
                right[i] = right[i] + (o[1] - right[i]) * mix;
            } else {
                smoothed += (o[0] - smoothed) * (2000.0f / rate);
                left[i] = left[i] + (o[0] - left[i]) * mix;
                right[i] = right[i] + (o[0] - right[i]) * mix;
            }
            // j was read before this write. The decayed part is subtracted, so it returns with the
            // opposite sign.
            fb[size_t(fw)] = smoothed * c - j * decay;
            // Once cell 0 has been written the position wraps, and the copy at l2 is refreshed for
            // the interpolation above.
            if (--fw < 0) {
                fw = l2 - 1;
                fb[size_t(l2)] = fb[0];
            }
        }
        // Once per block, like the effect, so both must be given blocks of the same length.
        den = -den;
    }
};

} // namespace

TEST(FXAmpSim, FollowsThePerSampleReferenceInMonoAndStereo)
{
    struct Case
    {
        float rate;
        bool stereo;
        float pitch; // NAN: nothing attached
    };
    const Case cases[] = {
        { 44100.0f, false, NAN }, { 44100.0f, true, NAN }, { 96000.0f, false, std::log(330.0f / 16.3516f) },
        { 48000.0f, true, std::log(97.0f / 16.3516f) }, { 18000.0f, false, NAN },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + (c.stereo ? " stereo" : " mono"));
        float v[7] = { 0.8f, 0.0f, 0.5f, 0.45f, 1.0f, 0.9f, c.stereo ? 1.0f : 0.0f };
        FX_AmpSim amp;
        for (int32_t i = 0; i < 7; ++i)
            amp.setParameter(i, v[i]);
        float cell[2] = { c.pitch, 0.0f };
        FXAmpSimTestReference reference(c.rate, v);
        // NAN is unequal to itself, so isnan is needed to recognise the cases without a pitch.
        // Otherwise effect and model read the same cell.
        if (!std::isnan(c.pitch)) {
            amp.attach(cell);
            reference.pitch = cell;
        }
        amp.setSampleRate(c.rate);
        FXTestSignal s = FXTestSignal::impulseAndBurst(30000, 77), expected = s;
        int32_t block = 0;
        for (size_t at = 0; at < s.size(); at += 100, ++block) {
            // The 300 blocks bring a change at 30, 90, 150, 210 and 270, which selects rows 0 to
            // 4. The added 0.01 keeps the product clear of the whole number: 2 / 7.9 + 0.01 gives
            // 2.079 and is cut to 2, where rounding might otherwise leave 1.
            if (block % 60 == 30) {
                // Every model in turn, without clearing the state.
                v[2] = float(block / 60) / 7.9f + 0.01f;
                amp.postParameter(2, v[2]);
                reference.set(v);
            }
            float* pair[2] = { s.left.data() + at, s.right.data() + at };
            amp.process(pair, 100, 0.0, nullptr);
            reference.block(expected.left.data() + at, expected.right.data() + at, 100);
        }
        for (size_t i = 0; i < s.size(); ++i) {
            ASSERT_NEAR(s.left[i], expected.left[i], 1e-5) << i;
            ASSERT_NEAR(s.right[i], expected.right[i], 1e-5) << i;
        }
    }
}
