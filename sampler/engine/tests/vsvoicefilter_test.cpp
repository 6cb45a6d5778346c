/*
 * Checks how the voice filter turns cutoff and resonance into coefficients, how those glide, and
 * what its routines do to sound. setCutoff only sets a target that F approaches in steps, so tests
 * that measure sound build their filter through a helper that ends by snapping. Signals are
 * processed in place, and levels, state or two filters fed the same input are compared.
 */
#include "sampler/engine/vsvoicefilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kVsVoiceFilterTestRate = 44100.0f;

VsVoiceFilter makeVsVoiceFilterTestFilter(int32_t type, int32_t variant, float hz, float resonance)
{
    // The snap comes last so that it sees the final cutoff; without it a measurement would begin
    // with the coefficients still gliding.
    VsVoiceFilter f;
    f.init(kVsVoiceFilterTestRate, 1.0f / kVsVoiceFilterTestRate);
    f.setType(type);
    f.setVariant(variant);
    f.setCutoff(hz);
    f.setResonance(resonance);
    f.snapCoefficients();
    return f;
}

// Mean absolute output over the last half of a sine run through the filter.
double vsVoiceFilterTestLevel(VsVoiceFilter& f, double hz)
{
    // The first 4096 samples let the filter settle and stay out of the mean. The filter keeps its
    // state afterwards, so a second level needs a fresh filter.
    const int32_t n = 8192;
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        float x = float(std::sin(2.0 * M_PI * hz * i / kVsVoiceFilterTestRate));
        f.processSample(&x);
        if (i >= n / 2)
            sum += std::fabs(x);
    }
    return sum / (n / 2);
}

} // namespace

TEST(VsVoiceFilter, CutoffIsClampedToZeroAndFortyOnePercentOfTheRate)
{
    VsVoiceFilter f;
    f.init(kVsVoiceFilterTestRate, 1.0f / kVsVoiceFilterTestRate);
    f.setCutoff(1.0e6f);
    // The limit is 0.41 x 44100 = 18081 Hz, so 30 kHz and 1 MHz share one target of about 1.92;
    // negative and NaN cutoffs give 0.
    const float top = float(2.0 * std::sin(0.41 * M_PI));
    EXPECT_NEAR(f.target, top, 1e-5);
    f.setCutoff(30000.0f);
    EXPECT_NEAR(f.target, top, 1e-5);
    f.setCutoff(-50.0f);
    EXPECT_FLOAT_EQ(f.target, 0.0f);
    f.setCutoff(std::nanf(""));
    EXPECT_FLOAT_EQ(f.target, 0.0f);
}

TEST(VsVoiceFilter, SmoothingGrowsWithTheSizeOfTheCutoffJump)
{
    VsVoiceFilter f;
    f.init(kVsVoiceFilterTestRate, 1.0f / kVsVoiceFilterTestRate);
    f.setCutoff(0.0f);
    f.snapCoefficients();
    f.setCutoff(1.0e6f);
    // From 0 to the top target of about 1.92 is the largest jump possible; one update then takes F
    // to about 0.3769 x 1.92 = 0.72.
    EXPECT_NEAR(f.smoothing, 0.3769f, 1e-4);
    // F moves by that fraction per update, every 32 samples.
    f.updateCoefficients();
    EXPECT_NEAR(f.F, 0.3769f * f.target, 1e-4);
    const float afterFirst = f.F;
    for (int32_t i = 0; i < 31; ++i) {
        float x = 0;
        f.processSample(&x);
    }
    EXPECT_FLOAT_EQ(f.F, afterFirst);
    float x = 0;
    f.processSample(&x);
    EXPECT_GT(f.F, afterFirst);

    // A repeated cutoff is no jump at all.
    f.setCutoff(1.0e6f);
    // F is still far below the target here, so the jump is measured from the previous target, not
    // from F.
    EXPECT_FLOAT_EQ(f.smoothing, 0.008f);
}

TEST(VsVoiceFilter, CoefficientsStopMovingWithinATenThousandthOfTheTarget)
{
    VsVoiceFilter f;
    f.init(kVsVoiceFilterTestRate, 1.0f / kVsVoiceFilterTestRate);
    f.setCutoff(500.0f);
    f.snapCoefficients();
    f.updateCoefficients();
    // A gap of 0.00005 is below the limit of 0.0001, so F must stay exactly equal; the later gap
    // of 0.01 moves it again.
    f.target = f.F + 0.00005f;
    const float before = f.F;
    f.updateCoefficients();
    EXPECT_EQ(f.F, before);
    f.target = f.F + 0.01f;
    f.updateCoefficients();
    EXPECT_GT(f.F, before);
}

TEST(VsVoiceFilter, ResonanceMapsToTheDampingGain)
{
    struct Case { float in; float r; float gain; };
    // Input is limited to 0..1, with NaN as 0, and these gains follow the fourth power of 1 - r:
    // 0.5 gives 0.0625.
    const Case cases[] = {{-0.5f, 0, 1}, {std::nanf(""), 0, 1}, {0, 0, 1}, {0.5f, 0.5f, 0.0625f}, {1, 1, 0}, {3, 1, 0}};
    for (const Case& c : cases) {
        VsVoiceFilter f;
        f.setResonance(c.in);
        EXPECT_FLOAT_EQ(f.resonance, c.r) << c.in;
        EXPECT_FLOAT_EQ(f.gain, c.gain) << c.in;
    }
}

TEST(VsVoiceFilter, FullResonanceRingsButKeepsTheBandWithinOne)
{
    for (int32_t type = 0; type < 4; ++type) {
        VsVoiceFilter f = makeVsVoiceFilterTestFilter(type, 0, 2000.0f, 1.0f);
        f.updateCoefficients();
        EXPECT_FLOAT_EQ(f.D, 0.0f);
        for (int32_t i = 0; i < 4000; ++i) {
            // An 882 Hz square wave at four times full scale. With no damping left, the limit on
            // the band state in slot 3 has to hold the ringing.
            float x = (i % 50) < 25 ? 4.0f : -4.0f;
            f.processSample(&x);
            ASSERT_LE(std::fabs(f.channelState[0][3]), 1.0f) << type;
            ASSERT_TRUE(std::isfinite(x));
        }
    }
}

TEST(VsVoiceFilter, TypesShapeTheSpectrumAsNamed)
{
    // {type, variant}: level of a 100 Hz and a 10 kHz sine through a 1 kHz filter.
    for (int32_t variant = 0; variant < 2; ++variant) {
        VsVoiceFilter lp = makeVsVoiceFilterTestFilter(VsVoiceFilter::kLowPass, variant, 1000.0f, 0.2f);
        VsVoiceFilter lp2 = makeVsVoiceFilterTestFilter(VsVoiceFilter::kLowPass, variant, 1000.0f, 0.2f);
        EXPECT_GT(vsVoiceFilterTestLevel(lp, 100.0), 10 * vsVoiceFilterTestLevel(lp2, 10000.0)) << variant;

        VsVoiceFilter hp = makeVsVoiceFilterTestFilter(VsVoiceFilter::kHighPass, variant, 1000.0f, 0.2f);
        VsVoiceFilter hp2 = makeVsVoiceFilterTestFilter(VsVoiceFilter::kHighPass, variant, 1000.0f, 0.2f);
        EXPECT_GT(vsVoiceFilterTestLevel(hp2, 10000.0), 10 * vsVoiceFilterTestLevel(hp, 100.0)) << variant;

        VsVoiceFilter bp = makeVsVoiceFilterTestFilter(VsVoiceFilter::kBandPass, variant, 1000.0f, 0.2f);
        VsVoiceFilter bpLow = makeVsVoiceFilterTestFilter(VsVoiceFilter::kBandPass, variant, 1000.0f, 0.2f);
        VsVoiceFilter bpHigh = makeVsVoiceFilterTestFilter(VsVoiceFilter::kBandPass, variant, 1000.0f, 0.2f);
        // A two-pole band pass falls by only about 6 dB per octave on either side, so the factor
        // asked for is smaller than for low and high pass.
        const double centre = vsVoiceFilterTestLevel(bp, 1000.0);
        EXPECT_GT(centre, 2 * vsVoiceFilterTestLevel(bpLow, 50.0)) << variant;
        EXPECT_GT(centre, 2 * vsVoiceFilterTestLevel(bpHigh, 15000.0)) << variant;

        VsVoiceFilter no = makeVsVoiceFilterTestFilter(VsVoiceFilter::kNotch, variant, 1000.0f, 0.2f);
        VsVoiceFilter noLow = makeVsVoiceFilterTestFilter(VsVoiceFilter::kNotch, variant, 1000.0f, 0.2f);
        EXPECT_GT(vsVoiceFilterTestLevel(noLow, 100.0), 3 * vsVoiceFilterTestLevel(no, 1000.0)) << variant;
    }
}

TEST(VsVoiceFilter, FourPoleHighPassAndNotchLimitTheSecondStageAboveOne)
{
    for (int32_t type : {VsVoiceFilter::kHighPass, VsVoiceFilter::kNotch}) {
        VsVoiceFilter f = makeVsVoiceFilterTestFilter(type, 1, 15000.0f, 0.0f);
        f.updateCoefficients();
        // Without F above 1 the limit would not show. At 15 kHz the second stage is held at 1,
        // while the two-pole form keeps F2 equal to F.
        ASSERT_GT(f.F, 1.0f);
        EXPECT_FLOAT_EQ(f.F2, 1.0f);
        EXPECT_FLOAT_EQ(f.D2, 1.0f);
        VsVoiceFilter twoPole = makeVsVoiceFilterTestFilter(type, 0, 15000.0f, 0.0f);
        twoPole.updateCoefficients();
        EXPECT_FLOAT_EQ(twoPole.F2, twoPole.F);
    }
}

TEST(VsVoiceFilter, TypeOutsideTheRangeKeepsTheRoutines)
{
    VsVoiceFilter f;
    f.setType(VsVoiceFilter::kBandPass);
    f.setVariant(1);
    // Valid types are 0 to 3. An ignored number must leave the sample and block routines as a
    // matching pair.
    f.setType(7);
    EXPECT_TRUE(f.sampleRoutine == &VsVoiceFilter::bandPass24);
    EXPECT_TRUE(f.blockRoutine == &VsVoiceFilter::bandPass24Block);
    f.setType(-1);
    EXPECT_TRUE(f.sampleRoutine == &VsVoiceFilter::bandPass24);
}

TEST(VsVoiceFilter, SetTypeClearsTheState)
{
    VsVoiceFilter f = makeVsVoiceFilterTestFilter(VsVoiceFilter::kLowPass, 0, 1000.0f, 0.3f);
    float l = 1.0f, r = -1.0f;
    f.processPair(&l, &r);
    // Shows that the right channel holds sound before the change, or the zero check below would
    // prove nothing.
    EXPECT_NE(f.channelState[1][3], 0.0f);
    f.setType(VsVoiceFilter::kHighPass);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(f.channelState[c][i], 0.0f);
}

TEST(VsVoiceFilter, BlockFormMatchesThePerSampleFormForTwoPoleTypes)
{
    for (int32_t type = 0; type < 4; ++type) {
        VsVoiceFilter a = makeVsVoiceFilterTestFilter(type, 0, 1500.0f, 0.4f);
        VsVoiceFilter b = makeVsVoiceFilterTestFilter(type, 0, 1500.0f, 0.4f);
        // Changing the cutoff after the snap makes the coefficients glide, so both forms must
        // update them at the same samples. 300 is 9 x 32 + 12, which also covers a short last run.
        a.setCutoff(3000.0f);
        b.setCutoff(3000.0f);
        std::vector<float> left(300), right(300), sl(300), sr(300);
        for (int32_t i = 0; i < 300; ++i) {
            left[i] = sl[i] = float(std::sin(i * 0.3));
            right[i] = sr[i] = float(std::cos(i * 0.11));
        }
        a.processBlockPair(left.data(), right.data(), 300);
        for (int32_t i = 0; i < 300; ++i) b.processPair(&sl[i], &sr[i]);
        for (int32_t i = 0; i < 300; ++i) {
            ASSERT_NEAR(left[i], sl[i], 1e-5) << type << " " << i;
            ASSERT_NEAR(right[i], sr[i], 1e-5) << type << " " << i;
        }
    }
}

TEST(VsVoiceFilter, FourPoleBlockFormHasTheSameResponse)
{
    for (int32_t type : {VsVoiceFilter::kLowPass, VsVoiceFilter::kBandPass}) {
        VsVoiceFilter a = makeVsVoiceFilterTestFilter(type, 1, 800.0f, 0.1f);
        VsVoiceFilter b = makeVsVoiceFilterTestFilter(type, 1, 800.0f, 0.1f);
        const int32_t n = 4096;
        std::vector<float> block(n), single(n);
        for (int32_t i = 0; i < n; ++i) block[i] = single[i] = float(std::sin(2.0 * M_PI * 800.0 * i / 44100.0));
        a.processBlock(block.data(), n);
        for (int32_t i = 0; i < n; ++i) b.processSample(&single[i]);
        // Only the energy of the settled half is compared, within 5%, so the two forms may differ
        // sample by sample.
        double ea = 0, eb = 0;
        for (int32_t i = n / 2; i < n; ++i) {
            ea += block[i] * block[i];
            eb += single[i] * single[i];
        }
        EXPECT_NEAR(ea / eb, 1.0, 0.05) << type;
    }
}
