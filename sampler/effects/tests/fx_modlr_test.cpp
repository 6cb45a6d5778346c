#include "sampler/effects/fxmodlr.h"
#include "sampler/effects/tests/fxmodtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Mode values of the four modes.
constexpr float kFXModLRRing = 0.0f, kFXModLREnvMod = 0.3f, kFXModLRDuck = 0.6f, kFXModLRVocoder = 1.0f;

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
            const FXTestSignal in = s;
            fxTestRender(*fx, s, 100);
            const std::vector<float>& wantLeft = thru.leftFromRight ? in.right : in.left;
            const std::vector<float>& wantRight = thru.rightFromLeft ? in.left : in.right;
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
    EXPECT_NEAR(s.left.back(), 0.4f, 1e-5f);
}

TEST(FXModLR, DuckerSilencesTheCarrierAtTwoOverDrive)
{
    for (float drive : { 0.0f, 0.5f, 1.0f }) {
        SCOPED_TRACE(drive);
        std::unique_ptr<FX> fx = fxModLRMake(kFXModLRDuck, 1.0f, drive);
        const float peak = 2.0f / std::exp(4.6052f * drive);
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
    for (size_t i = 2048; i < s.size(); ++i)
        ASSERT_NEAR(s.right[i], in.right[i], 1e-5f) << i;
}

TEST(FXModLR, EnvelopeModulationFollowsTheLeftLevel)
{
    // A left of level 0.2 and drive 1: the right comes out at 0.2 times.
    std::unique_ptr<FX> fx = fxModLRMake(kFXModLREnvMod, 1.0f, 0.0f);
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
