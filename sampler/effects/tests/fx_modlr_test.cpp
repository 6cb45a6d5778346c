/*
 * Exercises the effect created under id 110, which uses the left input to modulate a carrier on
 * the right, in four modes: ring modulation, envelope modulation, ducking and a vocoder. The
 * rendering tests build an effect, fill a stereo signal, render it in place block by block, then
 * judge the settled part or compare with a copy of the input. For the vocoder, a plain reference
 * processes the same input and both outputs must agree. The reference carries filter state and an
 * offset that flips per block, so it needs the same block cuts and parameter changes as the
 * effect.
 */
#include "sampler/effects/fxmodlr.h"
#include "sampler/effects/tests/fxmodtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Mode values of the four modes.
constexpr float kFXModLRRing = 0.0f, kFXModLREnvMod = 0.3f, kFXModLRDuck = 0.6f, kFXModLRVocoder = 1.0f;

// mix, mode and drive are slot values from 0 to 1, so a drive of 0.5 stands for a factor of
// exp(4.6052 * 0.5), about 10. Smooth and Thru keep their defaults of 0.5.
std::unique_ptr<FX> fxModLRMake(float mode, float mix, float drive, float rate = 44100.0f)
{
    std::unique_ptr<FX> fx = createEffect(110, nullptr, 0, nullptr);
    fx->setParameter(0, mix);
    fx->setParameter(2, mode);
    fx->setParameter(4, drive);
    fx->setSampleRate(rate);
    return fx;
}

FXTestSignal fxModLRConstant(size_t n, float left, float right)
{
    FXTestSignal s(n);
    for (size_t i = 0; i < n; ++i) {
        s.left[i] = left;
        s.right[i] = right;
    }
    return s;
}

} // namespace

// A slot value of 1.0 must land in the last mode, 3, and the last Thru, 2, not one past them.
TEST(FXModLR, ModeAndThruFromTheirValues)
{
    FX_Mod_L_R fx;
    EXPECT_EQ(fx.getMode(), 1);
    EXPECT_EQ(fx.getThru(), 1);
    fx.setParameter(2, 1.0f);
    EXPECT_EQ(fx.getMode(), 3);
    fx.setParameter(5, 1.0f);
    EXPECT_EQ(fx.getThru(), 2);
    fx.setParameter(4, 0.0f);
    EXPECT_NEAR(fx.getDrive(), 1.0f, 1e-6f);
    fx.setParameter(4, 1.0f);
    // exp(4.6052) is about 100.003, hence the wider tolerance than at 0.
    EXPECT_NEAR(fx.getDrive(), 100.0f, 0.01f);
}

TEST(FXModLR, MixZeroGivesTheDrySourcesInEveryMode)
{
    struct Thru
    {
        float value;
        bool leftFromRight, rightFromLeft;
    };
    const Thru thrus[] = { { 0.0f, false, true }, { 0.5f, false, false }, { 1.0f, true, false } };
    for (float mode : { kFXModLRRing, kFXModLREnvMod, kFXModLRDuck, kFXModLRVocoder }) {
        for (const Thru& thru : thrus) {
            SCOPED_TRACE(std::to_string(mode) + " thru " + std::to_string(thru.value));
            std::unique_ptr<FX> fx = fxModLRMake(mode, 0.0f, 0.7f);
            fx->setParameter(5, thru.value);
            FXTestSignal s = FXTestSignal::impulseAndBurst(8000, 9);
            // Rendering overwrites s, so the expected sources come from this copy.
            const FXTestSignal in = s;
            fxTestRender(*fx, s, 100);
            const std::vector<float>& wantLeft = thru.leftFromRight ? in.right : in.left;
            const std::vector<float>& wantRight = thru.rightFromLeft ? in.left : in.right;
            // Comparing bytes allows no rounding at all: at mix 0 the dry path has to be
            // bit-exact.
            EXPECT_EQ(std::memcmp(s.left.data(), wantLeft.data(), s.size() * sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(s.right.data(), wantRight.data(), s.size() * sizeof(float)), 0);
        }
    }
}

TEST(FXModLR, DuckerLetsTheCarrierThroughAtFourTimesOnSilence)
{
    std::unique_ptr<FX> fx = fxModLRMake(kFXModLRDuck, 1.0f, 0.5f);
    FXTestSignal s = fxModLRConstant(44100, 0.0f, 0.1f);
    fxTestRender(*fx, s, 64);
    EXPECT_NEAR(s.right.back(), 0.4f, 1e-5f);
    // The left input is silent, so this level shows that the wet carrier goes to both outputs.
    EXPECT_NEAR(s.left.back(), 0.4f, 1e-5f);
}

// With e as left level times drive, the gain is 4 at e = 0, 1 at e = 1 and 0 at e = 2. For drive
// 0.5 the factor is 10, so the carrier vanishes at a left level of 0.2.
TEST(FXModLR, DuckerSilencesTheCarrierAtTwoOverDrive)
{
    for (float drive : { 0.0f, 0.5f, 1.0f }) {
        SCOPED_TRACE(drive);
        std::unique_ptr<FX> fx = fxModLRMake(kFXModLRDuck, 1.0f, drive);
        const float peak = 2.0f / std::exp(4.6052f * drive);
        // Three times the peak makes sure the gain stays at zero beyond e = 2 instead of rising
        // again.
        for (float left : { peak, 3.0f * peak }) {
            FXTestSignal s = fxModLRConstant(3 * 44100, left, 0.1f);
            fxTestRender(*fx, s, 64);
            EXPECT_LT(std::fabs(s.right.back()), 1e-6f);
        }
        // Half the peak: e = 1, so the gain settles at 1.
        fx->setSampleRate(44100.0f);
        FXTestSignal s = fxModLRConstant(3 * 44100, 0.5f * peak, 0.1f);
        fxTestRender(*fx, s, 64);
        EXPECT_NEAR(s.right.back(), 0.1f, 1e-4f);
    }
}

TEST(FXModLR, RingModulatorWithAConstantLeftPassesTheRight)
{
    std::unique_ptr<FX> fx = fxModLRMake(kFXModLRRing, 1.0f, 0.0f);
    FXTestSignal s = fxModSine(8192, 1000.0, 44100.0, 0.0f, 0.5f);
    for (float& l : s.left)
        l = 1.0f;
    const FXTestSignal in = s;
    fxTestRender(*fx, s, 128);
    // The first 2048 samples are left out so that a start-up transient does not count.
    for (size_t i = 2048; i < s.size(); ++i)
        ASSERT_NEAR(s.right[i], in.right[i], 1e-5f) << i;
}

TEST(FXModLR, EnvelopeModulationFollowsTheLeftLevel)
{
    // A left of level 0.2 and drive 1: the right comes out at 0.2 times.
    std::unique_ptr<FX> fx = fxModLRMake(kFXModLREnvMod, 1.0f, 0.0f);
    // The negative level shows that the magnitude counts: 0.5 * 0.2 gives +0.1, not -0.1.
    FXTestSignal s = fxModLRConstant(44100, -0.2f, 0.5f);
    fxTestRender(*fx, s, 64);
    EXPECT_NEAR(s.right.back(), 0.1f, 1e-4f);
}

TEST(FXModLR, VocoderFollowsTheModulator)
{
    // A carrier of noise sounds through while the modulator plays and fades
    // once it stops.
    std::unique_ptr<FX> fx = fxModLRMake(kFXModLRVocoder, 1.0f, 0.5f);
    FXTestSignal s = fxModSine(2 * 44100, 500.0, 44100.0, 0.5f, 0.0f);
    VsRandom random(11);
    for (size_t i = 0; i < s.size(); ++i) {
        s.right[i] = 0.3f * random.bipolar();
        if (i >= 44100)
            s.left[i] = 0.0f;
    }
    fxTestRender(*fx, s, 64);
    EXPECT_GT(fxModPeak(s.right, 22050, 44100), 0.01f);
    // The last 4410 samples lie 0.9 s after the modulator stops, which leaves the slower bands
    // time to decay.
    EXPECT_LT(fxModPeak(s.right, 2 * 44100 - 4410, 2 * 44100), 0.1f * fxModPeak(s.right, 22050, 44100));
}

TEST(FXModLR, VocoderStaysBoundedAtAQuarterRate)
{
    // Rates below 20 kHz run as 20 kHz, and the band coefficient is held as
    // at 32 kHz: unheld, the bands' aliases pile up to peaks of about 1e8
    // (and their output sections run away below 20.8 kHz).
    std::unique_ptr<FX> fx = fxModLRMake(kFXModLRVocoder, 1.0f, 0.0f, 11025.0f);
    EXPECT_EQ(fx->getSampleRate(), 20000.0f);
    const size_t second = 11025;
    FXTestSignal s = fxModSine(second * 60, 440.0, 11025.0, 0.9f, 0.9f);
    fxTestRender(*fx, s, 64);
    EXPECT_TRUE(fxModFinite(s));
    EXPECT_LT(fxModPeak(s.right, 0, s.size()), 50.0f);
}

namespace {

// The vocoder written out band by band from its description: band k runs on
// the vocoder's samples whose count is a multiple of 2^k.
struct FXVocoderReference
{
    struct Band
    {
        float mb1 = 0, ml1 = 0, mb2 = 0, ml2 = 0; // modulator sections
        float cb1 = 0, cl1 = 0, cb2 = 0, cl2 = 0; // carrier sections
        float ob = 0, ol = 0, previous = 0;      // output section
        float envelope = 0;
    };
    Band bands[8];
    int64_t count = 0;
    float previousCarrier = 0.0f;
    float offset = 1e-8f;

    // One section: u = in + low + damping * band; band -= k u; low += k band.
    static void section(float in, float& band, float& low, float k, float damping)
    {
        const float u = in + low + damping * band;
        band -= k * u;
        low += k * band;
    }

    void block(float* left, float* right, int32_t n, float rate, float mix, float drive, float smooth)
    {
        const float kl = std::fmin(32000.0f / rate, 1.0f), km = 0.805f * kl;
        // At smooth 0.5 the envelope closes in at exp(4.6), about 99 per second, or a time
        // constant near 10 ms in band 0. Every band uses the same step, so band k, run 2^k times
        // less often, is 2^k times slower.
        const float kEnv = 1.0f - std::exp(-std::exp(8.0f * (1.0f - smooth) + 0.6f) / rate);
        const float dry = 1.0f - mix * mix;
        for (int32_t i = 0; i < n; ++i, ++count) {
            const float l0 = left[i] + offset, r0 = right[i] + offset;
            float modulator = l0, carrier = r0;
            // Stopping at the first band that is not due is enough, as a count that is no multiple
            // of 2^k is none of any higher power. Count 6 runs bands 0 and 1, count 8 runs bands 0
            // to 3.
            for (int32_t k = 0; k < 8 && count % (int64_t(1) << k) == 0; ++k) {
                Band& b = bands[k];
                section(modulator, b.mb1, b.ml1, km, 0.2f);
                section(b.ml1, b.mb2, b.ml2, kl, 0.2f);
                section(carrier, b.cb1, b.cl1, km, 0.2f);
                section(b.cl1, b.cb2, b.cl2, kl, 0.2f);
                b.envelope += (std::fabs(b.mb2) - b.envelope) * kEnv;
                // Band k + 1 has not run yet for this sample, so this is its output from an
                // earlier one. Running the bands in descending order would change the result.
                const float lower = k < 7 ? bands[k + 1].ol : 0.0f;
                const float x = b.envelope * b.cb2 - 0.5f * lower;
                // Adding the previous x doubles slow signals and the section inverts them, so ol
                // tends to -2x; the factor -0.5 above then brings the lower band in at its own
                // level.
                section(x + b.previous, b.ob, b.ol, km, 1.0f);
                b.previous = x;
                modulator = b.ml2;
                carrier = b.cl2;
            }
            // bands[0].ol already holds the lower bands through the chain. The second term passes
            // the carrier's sample-to-sample difference, scaled by the top band's envelope.
            const float w = 0.03f * mix * drive * bands[0].ol + 0.5f * mix * drive * bands[0].envelope * (r0 - previousCarrier);
            previousCarrier = r0;
            left[i] = dry * left[i] + w;
            right[i] = w + dry * right[i];
        }
        // The sign flips once per call, not per sample, so a caller must cut the blocks as the
        // effect's render does.
        offset = -offset;
    }
};

} // namespace

TEST(FXModLR, VocoderRendersAsTheBandByBandReference)
{
    for (float rate : { 11025.0f, 44100.0f, 96000.0f }) {
        SCOPED_TRACE(rate);
        // Ring modulation first; the vocoder starts from cleared bands.
        std::unique_ptr<FX> fx = fxModLRMake(kFXModLRRing, 0.7f, 0.6f, rate);
        FXVocoderReference ref;
        // The effect runs rates below 20 kHz as 20 kHz, so 11025 must reach the reference as
        // 20000.
        const float inner = std::fmax(rate, 20000.0f);
        FXTestSignal a = fxModSine(size_t(rate), 300.0, rate, 0.8f, 0.0f);
        VsRandom random(12);
        for (float& r : a.right)
            r = 0.4f * random.bipolar();
        FXTestSignal b = a;
        const int32_t start = 5, change = 40;
        // Both changes fall on block starts: the vocoder begins at sample 5 * 128 = 640, and the
        // new smooth and drive apply from sample 5120. The reference switches at the same block
        // numbers.
        fxTestRender(*fx, a, 128, [&](int32_t block) {
            if (block == start)
                fx->setParameter(2, kFXModLRVocoder);
            if (block == change) {
                fx->setParameter(3, 0.8f);
                fx->setParameter(4, 0.3f);
            }
        });
        int32_t number = 0;
        for (size_t at = 0; at < b.size(); at += 128, ++number) {
            // The last block may be short: 11025 samples make 86 full blocks and one of 17.
            const int32_t n = int32_t(std::min<size_t>(128, b.size() - at));
            if (number < start) {
                // Ring modulation is not compared; keep the offset in step.
                ref.offset = -ref.offset;
                continue;
            }
            const bool changed = number >= change;
            ref.block(b.left.data() + at, b.right.data() + at, n, inner, 0.7f,
                      std::exp(4.6052f * (changed ? 0.3f : 0.6f)), changed ? 0.8f : 0.5f);
        }
        for (size_t i = size_t(start) * 128; i < a.size(); ++i) {
            ASSERT_NEAR(a.left[i], b.left[i], 1e-4f) << i;
            ASSERT_NEAR(a.right[i], b.right[i], 1e-4f) << i;
        }
    }
}
