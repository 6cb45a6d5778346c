/*
 * Checks the filter designs of an equaliser section through its coefficients alone, without
 * running audio. The helpers build a section from mode, frequency, gain and Q, and evaluate its
 * transfer function at a chosen frequency. The tests then compare magnitudes with known points of
 * each curve, or compare two designs that must agree exactly. Further tests cover defaults,
 * setters, unknown modes, the flat zone around zero gain and the bypass flag.
 */
#include "sampler/effects/eq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

namespace {

constexpr double kEqTestPi = 3.14159265358979323846;
// Must equal the rate a new section designs for, or the probes would read the curves at the wrong
// frequencies.
constexpr double kEqTestRate = 44100.0;

// Magnitude of a design at hz, read through the feedback signs its mode uses.
double eqTestMagnitude(const Eq& eq, double hz)
{
    double c[5];
    eq.getCoefficients(c);
    // The coefficients are three feedforward terms and two feedback terms. Mode 0 stores both
    // feedback terms with the opposite sign, mode 6 only the first, so the denominator has to be
    // built to match.
    double sa1 = 1.0, sa2 = 1.0;
    if (eq.getMode() == 0)
        sa1 = sa2 = -1.0;
    else if (eq.getMode() == 6)
        sa1 = -1.0;
    // One sample of delay at hz. At 22050 Hz this is -1 and its square is 1.
    std::complex<double> z1 = std::polar(1.0, -2.0 * kEqTestPi * hz / kEqTestRate);
    std::complex<double> z2 = z1 * z1;
    std::complex<double> num = c[0] + c[1] * z1 + c[2] * z2;
    std::complex<double> den = 1.0 + sa1 * c[3] * z1 + sa2 * c[4] * z2;
    return std::abs(num / den);
}

double eqTestDb(const Eq& eq, double hz)
{
    // A magnitude of exactly zero gives minus infinity, so tests that expect a zero use the plain
    // magnitude.
    return 20.0 * std::log10(eqTestMagnitude(eq, hz));
}

void eqTestExpectIdentity(const Eq& eq)
{
    double c[5];
    float fc[5];
    eq.getCoefficients(c);
    eq.getFloatCoefficients(fc);
    // A leading 1 followed by zeros passes the input unchanged. Exact comparison is meant: a flat
    // section must be the identity, not just close to it.
    EXPECT_EQ(c[0], 1.0);
    EXPECT_EQ(fc[0], 1.0f);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(c[i], 0.0) << i;
        EXPECT_EQ(fc[i], 0.0f) << i;
    }
}

void eqTestExpectSameDesign(const Eq& a, const Eq& b)
{
    double ca[5], cb[5];
    a.getCoefficients(ca);
    b.getCoefficients(cb);
    // Equal settings must give equal bits, so no tolerance is used.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ca[i], cb[i]) << i;
}

std::unique_ptr<Eq> eqTestMake(int32_t mode, float hz, float gain, float q = 0.25f)
{
    auto eq = std::make_unique<Eq>();
    eq->setFrequency(hz);
    eq->setGain(gain);
    eq->setQ(q);
    // The mode comes last, so the final design is made with the other settings already in place.
    eq->setMode(mode);
    return eq;
}

} // namespace

TEST(Eq, NewSectionIsTheIdentityInBothSetsWithItsDefaults)
{
    Eq eq;
    eqTestExpectIdentity(eq);
    EXPECT_EQ(eq.getMode(), 1);
    EXPECT_EQ(eq.getFrequency(), 4000.0f);
    EXPECT_EQ(eq.getQ(), 0.25f);
    EXPECT_EQ(eq.getGain(), 0.0f);
    EXPECT_EQ(eq.getBandLow(), 20.0f);
    EXPECT_EQ(eq.getBandHigh(), 20000.0f);
    EXPECT_EQ(eq.getSampleRate(), 44100.0);
    EXPECT_FALSE(eq.isBypassed());
    PrecalcEq precalc;
    eqTestExpectIdentity(precalc);
}

TEST(Eq, SettersAnswerTheStoredValueAndRedesignOnlyOnChange)
{
    auto eq = eqTestMake(1, 1000.0f, 2.0f);
    double before[5], after[5];
    eq->getCoefficients(before);
    // Setting the stored values again must leave the coefficients exactly as they were.
    EXPECT_EQ(eq->setFrequency(1000.0f), 1000.0f);
    EXPECT_EQ(eq->setGain(2.0f), 2.0f);
    EXPECT_EQ(eq->setQ(0.25f), 0.25f);
    eq->getCoefficients(after);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(before[i], after[i]) << i;
    EXPECT_EQ(eq->setFrequency(2000.0f), 2000.0f);
    eq->getCoefficients(after);
    EXPECT_NE(before[1], after[1]);
    // One unit of gain is 6 dB, so 2.0 reads as 12.
    EXPECT_DOUBLE_EQ(eq->getGainDb(), 12.0);
    // A NaN is never equal to the stored value, so it is always taken.
    EXPECT_TRUE(std::isnan(eq->setQ(NAN)));
    EXPECT_TRUE(std::isnan(eq->getQ()));
}

TEST(Eq, ModesWithoutADesignOfTheirOwnDesignThePeakAndStoreOne)
{
    auto peak = eqTestMake(1, 800.0f, 1.5f);
    for (int32_t mode : { 7, 9, -1, 1000 }) {
        // Starts as a low shelf, so falling back to the peak is a visible change and not just the
        // default left in place.
        auto eq = eqTestMake(3, 800.0f, 1.5f);
        eq->setMode(mode);
        EXPECT_EQ(eq->getMode(), 1) << mode;
        eqTestExpectSameDesign(*eq, *peak);
    }
}

TEST(Eq, SmallGainsLeaveAPeakOrAShelfFlat)
{
    struct Case
    {
        int32_t mode;
        double db;
        bool flat;
    };
    // The values straddle the limits from both sides: a peak is flat at 0.79 dB and active at
    // 0.81, a shelf flat at 0.29 and active at 0.31.
    const Case cases[] = {
        { 1, 0.79, true },
        { 1, -0.79, true },
        { 1, 0.81, false },
        { 1, -0.81, false },
        { 8, 0.79, true },
        { 8, 0.81, false },
        { 2, 0.29, true },
        { 2, -0.29, true },
        { 2, 0.31, false },
        { 3, 0.29, true },
        { 3, -0.29, true },
        { 3, -0.31, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " dB " << c.db);
        auto eq = eqTestMake(c.mode, 1000.0f, float(c.db / 6.0));
        double k[5];
        eq->getCoefficients(k);
        if (c.flat) {
            eqTestExpectIdentity(*eq);
        } else {
            EXPECT_NE(k[1], 0.0);
            // Each kind is probed where its gain shows most: a low shelf at 0 Hz, a high shelf
            // near the top, a peak at its own frequency.
            double probe = c.mode == 3 ? 0.0 : c.mode == 2 ? 21000.0 : 1000.0;
            EXPECT_GT(std::fabs(eqTestDb(*eq, probe)), 0.1);
        }
    }
}

TEST(Eq, AlwaysCuttingPeakMirrorsABoostAndKeepsTheStoredGain)
{
    // Mode 8 turns a boost of 1 into the design of a cut of 1 while the getter still answers 1. A
    // gain that is already negative is used as it is, not flipped.
    auto cut = eqTestMake(8, 2500.0f, 1.0f, 0.5f);
    auto reference = eqTestMake(1, 2500.0f, -1.0f, 0.5f);
    eqTestExpectSameDesign(*cut, *reference);
    EXPECT_EQ(cut->getGain(), 1.0f);
    EXPECT_EQ(cut->getMode(), 8);
    auto already = eqTestMake(8, 2500.0f, -1.0f, 0.5f);
    eqTestExpectSameDesign(*already, *reference);
    EXPECT_LT(eqTestDb(*cut, 2500.0), -5.9);
}

TEST(Eq, LowPassCutoffIsLimitedToTwelveKilohertzUnlessAboveTheTopBand)
{
    auto at15k = eqTestMake(5, 15000.0f, 0.0f);
    auto at12k = eqTestMake(5, 12000.0f, 0.0f);
    // sr/2 - 50 is exactly 22000 Hz here, which is not above the limit, so this cutoff is still
    // lowered to 12 kHz.
    auto at22k = eqTestMake(5, 22000.0f, 0.0f);
    eqTestExpectSameDesign(*at15k, *at12k);
    eqTestExpectSameDesign(*at22k, *at12k);

    // Above sr/2 - 50 the cutoff is 22000 Hz, which the high-pass takes as it
    // stands: both share the denominator, and their b0 add up to 1 / (1 + alpha).
    auto at30k = eqTestMake(5, 30000.0f, 0.0f);
    auto high = eqTestMake(4, 22000.0f, 0.0f);
    double lp[5], hp[5];
    at30k->getCoefficients(lp);
    high->getCoefficients(hp);
    EXPECT_NEAR(lp[3], hp[3], 1e-6);
    EXPECT_NEAR(lp[4], hp[4], 1e-6);
    // With lp[4] = (1 - alpha) / (1 + alpha), half of 1 + lp[4] is 1 / (1 + alpha).
    EXPECT_NEAR(lp[0] + hp[0], (1.0 + lp[4]) / 2.0, 1e-6);
    EXPECT_NEAR(lp[1], 2.0 * lp[0], 1e-6);
    double lp12[5];
    at12k->getCoefficients(lp12);
    // Guards against a cutoff that was limited to 12 kHz after all.
    EXPECT_NE(lp[3], lp12[3]);
}

TEST(Eq, PeakHasItsLargestMagnitudeAtItsFrequency)
{
    for (float hz : { 100.0f, 440.0f, 1000.0f, 5000.0f, 12000.0f })
        for (float gain : { 1.0f, -1.0f, 2.0f, -2.0f })
            for (float q : { 0.05f, 0.25f, 0.5f, 1.0f }) {
                SCOPED_TRACE(testing::Message() << hz << " Hz gain " << gain << " Q " << q);
                auto eq = eqTestMake(1, hz, gain, q);
                double expected = 6.0 * gain;
                EXPECT_NEAR(eqTestDb(*eq, hz), expected, 0.01);
                double largest = 0.0;
                // Steps of one percent cover the audible range evenly by pitch. No point may
                // exceed the gain at the centre, whether boost or cut.
                for (double f = 20.0; f < 22000.0; f *= 1.01)
                    largest = std::max(largest, std::fabs(eqTestDb(*eq, f)));
                EXPECT_LE(largest, std::fabs(expected) + 0.01);
            }
}

TEST(Eq, LowShelfGivesItsGainAtZeroHertz)
{
    for (float hz : { 200.0f, 1000.0f, 5000.0f })
        for (float gain : { 0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -2.0f, 3.0f, -3.0f }) {
            SCOPED_TRACE(testing::Message() << hz << " Hz gain " << gain);
            auto eq = eqTestMake(3, hz, gain);
            EXPECT_NEAR(eqTestDb(*eq, 0.0), 6.0 * gain, 0.1);
            // Far above the corner the shelf must have returned to almost 0 dB; the 5 kHz corner
            // is the reason for the wider tolerance.
            EXPECT_NEAR(eqTestDb(*eq, 21000.0), 0.0, 0.5);
        }
}

TEST(Eq, HighShelfLeavesZeroHertzAndLiftsTheTop)
{
    auto eq = eqTestMake(2, 1000.0f, 1.0f);
    EXPECT_NEAR(eqTestDb(*eq, 0.0), 0.0, 0.1);
    // The full gain is 6 dB; only half of it is demanded at 15 kHz.
    EXPECT_GT(eqTestDb(*eq, 15000.0), 3.0);
}

TEST(Eq, LowPassPassesZeroHertzAndHighPassBlocksIt)
{
    for (float hz : { 200.0f, 1000.0f, 8000.0f, 12000.0f })
        for (float gain : { 0.0f, 1.0f, -1.0f }) {
            SCOPED_TRACE(testing::Message() << hz << " Hz gain " << gain);
            auto low = eqTestMake(5, hz, gain);
            EXPECT_NEAR(eqTestMagnitude(*low, 0.0), 1.0, 1e-3);
            EXPECT_LT(eqTestMagnitude(*low, 22050.0), 1e-3);
            auto high = eqTestMake(4, hz, gain);
            EXPECT_LT(eqTestMagnitude(*high, 0.0), 1e-3);
            EXPECT_NEAR(eqTestMagnitude(*high, 22050.0), 1.0, 1e-3);
        }
}

TEST(Eq, ResonantLowPassPassesZeroHertzAtOneOverRootOfQPlusOne)
{
    for (float hz : { 200.0f, 1000.0f, 5000.0f })
        for (float q : { 0.1f, 0.25f, 1.0f, 4.0f }) {
            SCOPED_TRACE(testing::Message() << hz << " Hz Q " << q);
            auto eq = eqTestMake(6, hz, 0.0f, q);
            // Q 0.25 gives 1 / sqrt(1.25), about 0.894, and Q 4 gives about 0.447, so more
            // resonance lowers the level at 0 Hz.
            EXPECT_NEAR(eqTestMagnitude(*eq, 0.0), 1.0 / std::sqrt(double(q) + 1.0), 1e-4);
        }
}

TEST(Eq, BandPassResonatesBetweenZerosAtZeroAndNyquist)
{
    auto eq = eqTestMake(0, 2000.0f, 0.0f, 0.9f);
    eq->setBandLimits(1900.0f, 2100.0f);
    float bp[3];
    double c[5];
    eq->getBandPassCoefficients(bp);
    eq->getCoefficients(c);
    // The numerator is b0 * (1 - z^-2), which vanishes at 0 Hz and at half the rate. The double
    // set must be the float band-pass values, widened without change.
    EXPECT_EQ(c[0], double(bp[0]));
    EXPECT_EQ(c[1], 0.0);
    EXPECT_EQ(c[2], -double(bp[0]));
    EXPECT_EQ(c[3], double(bp[1]));
    EXPECT_EQ(c[4], double(bp[2]));
    EXPECT_LT(eqTestMagnitude(*eq, 0.0), 1e-9);
    EXPECT_LT(eqTestMagnitude(*eq, 22050.0), 1e-9);
    EXPECT_GT(eqTestMagnitude(*eq, 2000.0), 10.0 * eqTestMagnitude(*eq, 500.0));
    EXPECT_GT(eqTestMagnitude(*eq, 2000.0), 10.0 * eqTestMagnitude(*eq, 8000.0));
    // A wider band damps the resonator, so it passes more beside its frequency.
    double narrow = eqTestMagnitude(*eq, 1000.0) / eqTestMagnitude(*eq, 2000.0);
    // The band grows from 200 to 2000 Hz. Comparing ratios takes out the level at the centre,
    // which may change with the width.
    eq->setBandLimits(1000.0f, 3000.0f);
    EXPECT_GT(eqTestMagnitude(*eq, 1000.0) / eqTestMagnitude(*eq, 2000.0), 2.0 * narrow);
}

TEST(Eq, PrecalcEqKeepsItsModeAndIsReleasedThroughTheSamplersAllocator)
{
    // Held through the base pointer on purpose: setMode must reach the override that ignores it,
    // and the delete below needs a virtual destructor.
    Eq* eq = new PrecalcEq;
    eq->setGain(1.0f);
    double before[5], after[5];
    eq->getCoefficients(before);
    eq->setMode(5);
    eq->getCoefficients(after);
    EXPECT_EQ(eq->getMode(), 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(before[i], after[i]) << i;
    // Gain 1 at the default 4000 Hz still gives the 6 dB peak, so only the mode is fixed and not
    // the gain.
    EXPECT_NEAR(eqTestDb(*eq, 4000.0), 6.0, 0.01);
    EXPECT_TRUE(eq->isKindOf("VstPlugObject"));
    EXPECT_TRUE(eq->isTypeOf("PrecalcEq"));
    delete eq;
}

TEST(Eq, BypassFlagIsStored)
{
    Eq eq;
    eq.setBypass(true);
    EXPECT_TRUE(eq.isBypassed());
    // Setting the same state twice shows that the call stores the flag and does not toggle it.
    eq.setBypass(true);
    EXPECT_TRUE(eq.isBypassed());
    eq.setBypass(false);
    EXPECT_FALSE(eq.isBypassed());
}
