/*
 * Checks the wah, talk box, shelf equaliser, parametric equaliser and enhancer in three ways: by
 * reading internal values through getters, by comparing sine gains with an analytic response, and
 * by running a plain reference model beside the effect. The reference models repeat the effects'
 * float arithmetic and order of updates, and they hold state between blocks. Effect and model must
 * therefore get the same block lengths, song positions and parameter changes at the same block.
 * Parameters are mostly set before the sample rate, and the tempo after it.
 */
#include "sampler/effects/fxfilters.h"
#include "sampler/effects/tests/fxtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

namespace {

constexpr double kFXFiltersTestPi = 3.14159265358979323846;

// Compares bit patterns, not values: 0.0 and -0.0 count as different, and a NaN equals an
// identical NaN. Only the length of a is used, so b must be at least as long.
bool fxFiltersTestSame(const FXTestSignal& a, const FXTestSignal& b)
{
    return std::memcmp(a.left.data(), b.left.data(), a.size() * sizeof(float)) == 0 &&
           std::memcmp(a.right.data(), b.right.data(), a.size() * sizeof(float)) == 0;
}

// Runs one block of a constant input and drops the audio. Callers use it to move an effect on by
// an exact number of samples and then read its state through getters.
void fxFiltersTestProcess(FX& fx, int32_t frames, double position, float value = 0.0f)
{
    std::vector<float> l(size_t(frames), value), r(size_t(frames), value);
    float* pair[2] = { l.data(), r.data() };
    fx.process(pair, frames, position, nullptr);
}

} // namespace

TEST(FXWah, TheFirstSampleAfterARateRunsAControlStepThenEvery32)
{
    FX_Wah wah;
    wah.setParameter(5, 0.5f); // Pedal Wah
    wah.setParameter(4, 1.0f);
    wah.setSampleRate(44100.0f);
    const double lowest = 1700.0 / 44100.0, range = 14900.0 / 44100.0 - lowest, smoothing = 1500.0 / 44100.0;
    // The cutoff starts at 0.1 and moves by the fraction smoothing towards its target at each
    // control step. With the pedal at 1 the target is 14900 / 44100 = 0.338, so the first step
    // gives 0.1 + 0.238 x 0.034 = 0.1081.
    double expected = 0.1;
    fxFiltersTestProcess(wah, 1, 0.0);
    expected += (1.0 * range + lowest - expected) * smoothing;
    EXPECT_NEAR(wah.getCutoff(), expected, 1e-7);
    // These 31 samples complete the first group of 32, so the cutoff must not move. The single
    // sample after them starts the next group.
    fxFiltersTestProcess(wah, 31, 0.0);
    EXPECT_NEAR(wah.getCutoff(), expected, 1e-7);
    fxFiltersTestProcess(wah, 1, 0.0);
    expected += (1.0 * range + lowest - expected) * smoothing;
    EXPECT_NEAR(wah.getCutoff(), expected, 1e-7);
}

TEST(FXWah, ModeFollowsTheSlotInThirds)
{
    // The mode is the integer part of 2.9 x value: 0.34 gives 0.986 and mode 0, 0.35 gives 1.015
    // and mode 1. The factor stays under 3 so that the value 1.0 still falls in mode 2.
    const std::pair<float, int32_t> cases[] = { { 0.0f, 0 }, { 0.34f, 0 }, { 0.35f, 1 }, { 0.68f, 1 }, { 0.69f, 2 }, { 1.0f, 2 } };
    for (auto [value, mode] : cases) {
        FX_Wah wah;
        wah.setParameter(5, value);
        EXPECT_EQ(wah.getMode(), mode) << value;
    }
}

TEST(FXWah, ARateBelow10kHzWorksAs10kHz)
{
    FX_Wah low, ten;
    low.setSampleRate(8000.0f);
    ten.setSampleRate(10000.0f);
    EXPECT_EQ(low.getSampleRate(), 10000.0f);
    FXTestSignal a = FXTestSignal::impulseAndBurst(8000, 3), b = a;
    fxTestRender(low, a, 100);
    fxTestRender(ten, b, 100);
    EXPECT_TRUE(fxFiltersTestSame(a, b));
}

TEST(FXWah, NearTenKilohertzTheTopOfTheSweepStaysStable)
{
    // These settings drove the filter to infinity at 10 kHz with the sweep
    // reaching 14.9 kHz / rate = 1.49.
    const float values[8] = { 0.815211f, 0.445449f, 0.632625f, 0.78871f, 0.334356f, 0.0441378f, 0.063378f, 0.910684f };
    // At all three rates 14900 / rate is above the cap of 1.2; even at 12 kHz it is 1.24.
    for (float rate : { 10000.0f, 11025.0f, 12000.0f }) {
        FX_Wah wah;
        for (int32_t i = 0; i < 8; ++i)
            wah.setParameter(i, values[i]);
        wah.setSampleRate(rate);
        FXTestSignal s(20000);
        VsRandom random(13);
        for (size_t i = 0; i < s.size(); ++i) {
            s.left[i] = random.bipolar();
            s.right[i] = random.bipolar();
        }
        fxTestRender(wah, s, 128);
        EXPECT_LE(wah.getCutoff(), 1.2f) << rate;
        for (size_t i = 0; i < s.size(); ++i)
            ASSERT_LT(std::fabs(s.left[i]), 20.0f) << rate << " at " << i;
    }
}

TEST(FXWah, TheSynchronisedLfoIsPlacedByTheSongPositionAndTheTempo)
{
    // Mod Wah at full depth, Rate 0.5 (a quarter note: 2 pi per beat).
    const float rate = 44100.0f;
    const double lowest = 1700.0 / rate, range = 14900.0 / rate - lowest, smoothing = 1500.0 / rate;
    for (float bpm : { 90.0f, 120.0f, 175.0f }) {
        for (double position : { 0.0, 0.3, 1.3, 7.61, -2.2, 1e12 }) {
            FX_Wah wah;
            wah.setParameter(1, 1.0f);
            wah.setParameter(3, 1.0f);
            wah.setParameter(5, 1.0f);
            wah.setParameter(7, 0.3f);
            wah.setSampleRate(rate);
            float bps = bpm / (60.0f * rate);
            wah.setTempo(bpm, bps);
            fxFiltersTestProcess(wah, 1, position);
            const float factor = float(2.0 * kFXFiltersTestPi);
            // The last slot shifts the LFO's phase in this mode: (0.3 - 0.5) x 2 pi + 4.5 = 3.243
            // radians.
            const float offset = (0.3f - 0.5f) * factor + 4.5f;
            // The position is narrowed to float before the multiplication, as the effect does it.
            // At 1e12 the rounding shifts the position by thousands of beats, so a product formed
            // in double would give an unrelated angle.
            float angle = float(std::fmod(double(float(position) * factor), 2.0 * kFXFiltersTestPi) - kFXFiltersTestPi +
                                double(offset));
            // The control step on the first sample advances the angle before using it, so one step
            // of 32 samples is already included.
            angle += factor * 32.0f * bps;
            // The cosine is cut at half its height and then scaled by the depth of 1.5, so the
            // sweep lies in -0.75 to 0.75 before the negative half is clamped to 0.
            double c = std::clamp(-std::cos(double(angle)), -0.5, 0.5);
            double v = std::clamp(c * 1.5, 0.0, 1.0);
            double expected = 0.1 + (v * range + lowest - 0.1) * smoothing;
            EXPECT_NEAR(wah.getCutoff(), expected, 1e-6) << bpm << " bpm at " << position;
        }
    }
}

TEST(FXWah, SyncAtExactlyHalfIsOffAndTheSongPositionIsThenIgnored)
{
    for (float sync : { 0.5f, 0.51f }) {
        FXTestSignal out[2];
        for (int32_t k = 0; k < 2; ++k) {
            FX_Wah wah;
            wah.setParameter(1, sync);
            wah.setParameter(3, 1.0f);
            wah.setParameter(5, 1.0f);
            wah.setSampleRate(44100.0f);
            wah.setTempo(120.0f, 120.0f / (60.0f * 44100.0f));
            out[k] = FXTestSignal::impulseAndBurst(4096, 9);
            // The two runs differ only in their song position. Without sync they must match bit
            // for bit; with sync the positions must make them differ.
            double position = k == 0 ? 0.0 : 0.37;
            for (size_t at = 0; at < out[k].size(); at += 256) {
                float* pair[2] = { out[k].left.data() + at, out[k].right.data() + at };
                wah.process(pair, 256, position, nullptr);
                position += 256.0 * 120.0 / (60.0 * 44100.0);
            }
        }
        EXPECT_EQ(fxFiltersTestSame(out[0], out[1]), sync == 0.5f) << sync;
    }
}

TEST(FXWah, ATempoThatIsNotAPositiveFiniteNumberIsIgnored)
{
    for (FX* fx : std::initializer_list<FX*> { new FX_Wah, new FX_TalkBox }) {
        std::unique_ptr<FX> owner(fx);
        fx->setSampleRate(44100.0f);
        fx->setTempo(120.0f, 120.0f / (60.0f * 44100.0f));
        FX_Wah* wah = dynamic_cast<FX_Wah*>(fx);
        float before = wah ? wah->getBeatStep() : 0.0f;
        // In each pair one member is unusable and the other is good, so both arguments have to be
        // checked. Accepting 1e-4 would change the beat step from 0.00145 to 0.0032, which the
        // comparison would show.
        for (auto [bpm, bps] : { std::pair { 0.0f, 1e-4f }, { -120.0f, 1e-4f }, { NAN, 1e-4f }, { 120.0f, 0.0f },
                                 { 120.0f, INFINITY }, { INFINITY, 1e-4f }, { 120.0f, -1e-4f } })
            fx->setTempo(bpm, bps);
        if (wah) {
            EXPECT_EQ(wah->getBeatStep(), before);
            EXPECT_NEAR(before, 32.0f * 120.0f / (60.0f * 44100.0f), 1e-9);
        }
    }
}

TEST(FXTalkBox, FormantPositionsAreWrappedIntoTheCircleInOneStep)
{
    const std::pair<float, float> cases[] = {
        { 0.0f, 0.0f }, { 5.25f, 5.25f }, { 17.5f, 17.5f }, { 18.0f, 0.0f }, { 40.0f, 4.0f }, { -1.0f, 17.0f },
        { -18.5f, 17.5f }, { NAN, 0.0f }, { INFINITY, 0.0f }, { -INFINITY, 0.0f },
    };
    for (auto [p, wrapped] : cases)
        EXPECT_FLOAT_EQ(FX_TalkBox::wrapPosition(p), wrapped) << p;
    // Repeatedly adding or subtracting 18 would never finish here, since 1e30 - 18 is still 1e30
    // in float. The upper bound includes 18 because -1e-9 + 18 rounds to exactly 18.
    for (float p : { 1e30f, -1e30f, -1e-9f, 3e38f, -3e38f }) {
        float w = FX_TalkBox::wrapPosition(p);
        EXPECT_GE(w, 0.0f) << p;
        EXPECT_LE(w, 18.0f) << p;
    }
}

TEST(FXTalkBox, VowelOneSitsAtPosition16)
{
    for (float rate : { 44100.0f, 4000.0f }) {
        FX_TalkBox box;
        box.setParameter(4, 1.0f);
        box.setParameter(5, 0.5f); // no envelope modulation
        box.setSampleRate(rate);
        fxFiltersTestProcess(box, 1, 0.0);
        float effective = rate < 10000.0f ? 10000.0f : rate;
        EXPECT_EQ(box.getSampleRate(), effective);
        // Slot 4 is scaled by 16, and a whole position takes its formants from one table row
        // without interpolation: 450 and 680 Hz. At 4 kHz the angular steps are computed for 10
        // kHz.
        EXPECT_FLOAT_EQ(box.getPosition(), 16.0f);
        EXPECT_FLOAT_EQ(box.getF1(), 450.0f * 2.0f * float(kFXFiltersTestPi) / effective);
        EXPECT_FLOAT_EQ(box.getF2(), 680.0f * 2.0f * float(kFXFiltersTestPi) / effective);
    }
}

TEST(FXTalkBox, TheSynchronisedLfoIsPlacedByTheSongPosition)
{
    const float rate = 44100.0f, bpm = 132.0f, bps = bpm / (60.0f * rate);
    for (double position : { 0.0, 0.2, 0.61, 3.9, -1.3, 1e9 }) {
        FX_TalkBox box;
        box.setParameter(1, 1.0f);
        box.setParameter(3, 1.0f); // depth 12.5 positions
        box.setParameter(5, 0.5f);
        box.setSampleRate(rate);
        box.setTempo(bpm, bps);
        fxFiltersTestProcess(box, 1, position);
        // Rate 0.5: a quarter note, two phase units per beat.
        float phase = float(std::fmod(double(float(position) * 2.0f), 2.0) - 0.5);
        phase += 2.0f * 32.0f * bps;
        if (phase > 1.0f)
            phase -= 2.0f;
        float expected = FX_TalkBox::wrapPosition(std::fabs(phase) * 12.5f);
        EXPECT_NEAR(box.getPosition(), expected, 1e-4) << position;
    }
}

TEST(FXTalkBox, HugeAndNonFiniteInputKeepsTheFormantIndexInItsTable)
{
    FX_TalkBox box;
    box.setParameter(3, 1.0f);
    box.setParameter(5, 0.0f);
    box.setParameter(6, 1.0f);
    box.setSampleRate(44100.0f);
    // One effect goes through all the levels, so the ordinary 0.0 and 0.5 run on whatever state
    // infinity and NaN left behind. A NaN position would fail both comparisons.
    for (float level : { 1e30f, -3e38f, INFINITY, NAN, 0.0f, 0.5f }) {
        for (int32_t block = 0; block < 8; ++block) {
            fxFiltersTestProcess(box, 100, 0.0, level);
            EXPECT_GE(box.getPosition(), 0.0f) << level;
            EXPECT_LE(box.getPosition(), 18.0f) << level;
        }
    }
}

TEST(FXTalkBox, AtFourKilohertzItWorksAsAtTenAndStaysBounded)
{
    FX_TalkBox low, ten;
    for (FX_TalkBox* box : { &low, &ten }) {
        box->setParameter(0, 1.0f);
        box->setParameter(2, 1.0f);
        box->setParameter(3, 1.0f);
        box->setParameter(4, 0.6f);
        box->setParameter(5, 1.0f);
    }
    low.setSampleRate(4000.0f);
    ten.setSampleRate(10000.0f);
    FXTestSignal a(40000);
    VsRandom random(5);
    for (size_t i = 0; i < a.size(); ++i) {
        a.left[i] = random.bipolar();
        a.right[i] = random.bipolar();
    }
    FXTestSignal b = a;
    fxTestRender(low, a, 64);
    fxTestRender(ten, b, 64);
    EXPECT_TRUE(fxFiltersTestSame(a, b));
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_LT(std::fabs(a.left[i]) + std::fabs(a.right[i]), 100.0f) << i;
}

namespace {

// The shelf equaliser's response from its parameters, written from the
// coefficient rules: g (1 + gb kb / (1 - (1 - kb) z^-1) + gt (1 - z^-1) / (1 - (1 - kt) z^-1)).
double fxShelfTestResponse(float output, float bassValue, float trebleValue, double rate, double w)
{
    double g = std::exp(2.7631 * output - 1.38155);
    double b = bassValue - 0.5, t = trebleValue - 0.5;
    // Boost and cut follow different laws. Full bass gives gb = 12 x 0.25 = 3, which is 4 g at
    // zero frequency, while no bass gives gb = -0.95, which leaves 0.05 g. The cap of 1.6 keeps
    // the pole at -0.6 or above: 3500 / 2000 would be 1.75.
    double kb = std::min((b > 0 ? 700.2 : 3500.0) / rate, 1.6), gb = b > 0 ? 12 * b * b : 1.9 * b;
    double kt = std::min((t > 0 ? 67000.0 : 17000.0) / rate, 1.6), gt = t > 0 ? 12 * t * t : 1.8 * t;
    std::complex<double> zi = std::polar(1.0, -w);
    std::complex<double> h = g * (1.0 + gb * kb / (1.0 - (1.0 - kb) * zi) + gt * (1.0 - zi) / (1.0 - (1.0 - kt) * zi));
    return std::abs(h);
}

} // namespace

TEST(FXShelfEQ, ASteadySineIsScaledByTheShelvesResponse)
{
    struct Case
    {
        float output, bass, treble, rate;
    };
    const Case cases[] = {
        { 0.5f, 0.5f, 0.5f, 44100.0f }, { 0.3f, 1.0f, 0.5f, 44100.0f }, { 0.2f, 0.0f, 1.0f, 44100.0f },
        { 0.5f, 0.7f, 0.2f, 96000.0f }, { 0.1f, 0.6f, 1.0f, 22050.0f }, // treble coefficient limited
        { 0.5f, 0.0f, 0.5f, 2000.0f },                                  // bass coefficient limited
        { 0.4f, 0.9f, 0.85f, 48000.0f },
    };
    const int32_t window = 4096;
    for (const Case& c : cases) {
        for (int32_t cycles : { 5, 93, 930, 1800 }) {
            double w = 2.0 * kFXFiltersTestPi * cycles / window;
            double expected = fxShelfTestResponse(c.output, c.bass, c.treble, c.rate, w);
            ASSERT_LT(0.05 * expected, 0.95) << "the case must not reach the output limit";
            FX_ShelfEQ eq;
            eq.setParameter(0, c.output);
            eq.setParameter(2, c.bass);
            eq.setParameter(3, c.treble);
            eq.setSampleRate(c.rate);
            double measured = fxTestSineGain(eq, 0.05f, cycles, window, 8192);
            EXPECT_NEAR(20.0 * std::log10(measured / expected), 0.0, 0.01)
                << c.output << " " << c.bass << " " << c.treble << " at " << c.rate << ", " << cycles << " cycles";
        }
    }
}

TEST(FXShelfEQ, CoefficientsStopAt1Point6AtLowRates)
{
    FX_ShelfEQ eq;
    eq.setParameter(2, 0.0f);
    eq.setParameter(3, 1.0f);
    eq.setSampleRate(1000.0f);
    EXPECT_EQ(eq.getBassCoefficient(), 1.6f);
    EXPECT_EQ(eq.getTrebleCoefficient(), 1.6f);
    // Going back to a high rate must restore the plain quotients, so the coefficients have to be
    // worked out anew from the parameters and not from the capped values.
    eq.setSampleRate(44100.0f);
    EXPECT_FLOAT_EQ(eq.getBassCoefficient(), 3500.0f / 44100.0f);
    EXPECT_FLOAT_EQ(eq.getTrebleCoefficient(), 67000.0f / 44100.0f);
}

TEST(FXShelfEQ, InputBeyondFullScaleGivesExactlyFullScale)
{
    FX_ShelfEQ eq;
    eq.setParameter(0, 0.8f);
    eq.setParameter(2, 0.9f);
    eq.setSampleRate(44100.0f);
    FXTestSignal s(3000);
    for (size_t i = 0; i < s.size(); ++i) {
        // Output 0.8 alone is a gain of 2.29, so 3.0 and -2.0 land far beyond full scale. The
        // exact comparison then shows a hard stop at 1 and not a curve that approaches it.
        s.left[i] = i < 1500 ? 3.0f : -2.0f;
        s.right[i] = -s.left[i];
    }
    fxTestRender(eq, s, 128);
    for (size_t i : { size_t(10), size_t(1400), size_t(2999) }) {
        EXPECT_EQ(s.left[i], i < 1500 ? 1.0f : -1.0f) << i;
        EXPECT_EQ(s.right[i], i < 1500 ? -1.0f : 1.0f) << i;
    }
}

namespace {

// A plain parametric equaliser written from the band rules, block by block.
struct FXParaTestReference
{
    struct Band
    {
        double gainValue, width, frequency;
        float c, d, f;
    };
    struct State
    {
        // previous holds the last input, because the filter is fed the sum of two successive input
        // samples.
        float band = 0, low = 0, previous = 0;
    };
    // The first entry is the band that runs on the one-band path, which may be the second band of
    // the parameters.
    Band bands[2];
    float output = 1.0f;
    float g1 = 0, g2 = 0;
    State states[2][2];
    // -1 matches no real count, so the first set is treated as a change and clears gains and
    // filter states.
    int32_t active = -1;
    // A tiny offset on the input keeps the decaying filter states out of the slow denormal range.
    // Its sign alternates from block to block so that it does not build up.
    float denormal = 1e-8f;

    // Rows count from 1 and columns from 0. Indexes outside the table give 0, which the
    // interpolation relies on: at the last column it also asks for column 9, with weight 0.
    static float table(int32_t row, int32_t column)
    {
        static const float t[8][9] = {
            { 0.000f, 0.312f, 0.609f, 0.892f, 1.151f, 1.388f, 1.583f, 1.730f, 1.849f },
            { 0.000f, 0.310f, 0.603f, 0.885f, 1.132f, 1.355f, 1.545f, 1.686f, 1.795f },
            { 0.000f, 0.308f, 0.591f, 0.860f, 1.092f, 1.301f, 1.472f, 1.597f, 1.691f },
            { 0.000f, 0.300f, 0.568f, 0.817f, 1.016f, 1.192f, 1.327f, 1.426f, 1.508f },
            { 0.000f, 0.292f, 0.527f, 0.727f, 0.878f, 1.003f, 1.095f, 1.158f, 1.201f },
            { 0.000f, 0.269f, 0.455f, 0.587f, 0.672f, 0.734f, 0.772f, 0.800f, 0.810f },
            { 0.000f, 0.230f, 0.343f, 0.402f, 0.433f, 0.450f, 0.459f, 0.465f, 0.460f },
            { 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        };
        return row >= 1 && row <= 8 && column >= 0 && column <= 8 ? t[row - 1][column] : 0.0f;
    }

    // Values: output, gain 1, freq 1, width 1, gain 2, freq 2, width 2.
    void set(const float* v, float rate)
    {
        output = std::exp(4.6052f * v[0] - 2.3026f);
        for (int32_t k = 0; k < 2; ++k) {
            Band& b = bands[k];
            float g = v[1 + 3 * k], freq = std::exp(6.2383f * v[2 + 3 * k] + 3.442f), w = v[3 + 3 * k];
            float gain = std::exp(4.6052f * g - 2.3026f);
            // A boost gives a negative c and a cut a positive one: +20 dB is a gain of 10 and c =
            // -4.5, -20 dB is 0.1 and c = 0.45.
            b.c = -0.5f * (gain - 1.0f);
            // The damping doubles with each third of the width: from 1/16 to 1/2 for a boost, from
            // 1/2 to 4 for a cut.
            b.d = std::exp(2.07944f * w - (b.c < 0 ? 2.7726f : 0.69315f));
            // A column stands for a twentieth of the sample rate, and the cap of 8 stops at 0.4 of
            // the rate. At 44.1 kHz the highest frequency, 16 kHz, gives 7.26.
            float col = std::min(20.0f * freq / rate, 8.0f);
            int32_t ci = int32_t(col);
            float cf = col - float(ci);
            // Rows follow the damping, so the widest boost and the narrowest cut, both 1/2, share
            // row 4. A cut at full width reaches row 7 and takes row 8 with weight 0.
            int32_t row = (b.c < 0 ? 1 : 4) + int32_t(3.0f * w);
            float rf = 3.0f * w - float(int32_t(3.0f * w));
            float a = table(row, ci) + cf * (table(row, ci + 1) - table(row, ci));
            float bb = table(row + 1, ci) + cf * (table(row + 1, ci + 1) - table(row + 1, ci));
            b.f = a + rf * (bb - a);
        }
        // Counts the bands that do something; a c within 0.01 of zero is flat. If only the second
        // band is active, its values move to the first entry, because the one-band path reads that
        // one.
        int32_t now = 0;
        if (std::fabs(bands[0].c) > 0.01f)
            now = 1;
        if (std::fabs(bands[1].c) > 0.01f) {
            if (now == 1)
                now = 2;
            else {
                now = 1;
                bands[0].c = bands[1].c;
                bands[0].d = bands[1].d;
                bands[0].f = bands[1].f;
            }
        }
        // With both bands flat but the output level changed, one band still has to run, since the
        // output gain is applied in that loop.
        if (now == 0 && std::fabs(output - 1.0f) > 0.01f)
            now = 1;
        // Only a change of the count restarts the filters from silence and the gains from 0. If
        // the single active band changes from one to the other, the count stays 1 and the state
        // carries on.
        if (now != active) {
            active = now;
            g1 = g2 = 0;
            for (auto& channel : states)
                for (State& s : channel)
                    s = State();
        }
    }

    void block(float* l, float* r, int32_t frames)
    {
        // A gain covers a tenth of the remaining distance per block and snaps to its target once
        // within 0.001, so that the glide ends.
        auto glide = [](float g, float c) {
            g += (c - g) * 0.1f;
            return std::fabs(c - g) < 0.001f ? c : g;
        };
        if (active >= 1)
            g1 = glide(g1, bands[0].c);
        g2 = active == 2 ? glide(g2, bands[1].c) : bands[1].c;
        float* x[2] = { l, r };
        // With no active band the loop is skipped and the samples stay bit for bit as they were.
        for (int32_t k = 0; k < 2 && active > 0; ++k) {
            for (int32_t i = 0; i < frames; ++i) {
                auto run = [](State& s, const Band& b, float g, float u) {
                    // The order matters: band is updated from the old low, then low from the new
                    // band, and previous is replaced last.
                    s.band -= ((u + s.band + s.previous) * b.d + s.low) * b.f;
                    s.low += s.band * b.f;
                    s.previous = u;
                    return u + g * s.band;
                };
                float y = run(states[k][0], bands[0], g1, x[k][i] + denormal);
                if (active == 2)
                    y = run(states[k][1], bands[1], g2, y);
                x[k][i] = y * output;
            }
        }
        denormal = -denormal;
    }
};

} // namespace

TEST(FXParaEQ, BothBandsAndTheOutputAtZeroDecibelsLeaveTheAudioAlone)
{
    FX_ParaEQ eq;
    // A gain slot of 0.5 gives exp(0) = 1 and so c = 0. Frequency and width then have no effect,
    // which the odd values in the next two slots put to the test.
    eq.setParameter(5, 0.5f);
    eq.setParameter(3, 0.9f);
    eq.setParameter(7, 1.0f);
    eq.setSampleRate(44100.0f);
    FXTestSignal s = FXTestSignal::impulseAndBurst(10000, 12), original = s;
    fxTestRender(eq, s, 100);
    EXPECT_EQ(eq.getActiveBands(), 0);
    EXPECT_TRUE(fxFiltersTestSame(s, original));
}

TEST(FXParaEQ, FollowsTheBandReferenceThroughItsSingleAndDoubleBandPaths)
{
    for (float rate : { 44100.0f, 96000.0f, 8000.0f }) {
        SCOPED_TRACE(rate);
        // Only band 2 raised: it runs on the one-band path.
        float v[7] = { 0.5f, 0.5f, 0.3f, 0.2f, 0.8f, 0.7f, 0.45f };
        FX_ParaEQ eq;
        // The reference numbers its values without a gap, while the effect's slot 1 is passed
        // over.
        const int32_t slots[7] = { 0, 2, 3, 4, 5, 6, 7 };
        for (int32_t k = 0; k < 7; ++k)
            eq.setParameter(slots[k], v[k]);
        eq.setSampleRate(rate);
        FXParaTestReference reference;
        // Takes the rate from the effect, not from the loop, so that any adjustment made by
        // setSampleRate reaches the reference too.
        reference.set(v, eq.getSampleRate());
        FXTestSignal s = FXTestSignal::impulseAndBurst(24000, 21), expected = s;
        int32_t block = 0;
        for (size_t at = 0; at < s.size(); at += 200, ++block) {
            // Sample 6000: the count goes from 1 to 2, which clears both models. Block 70 goes
            // back to 1 with the other band, this time through posted changes that must be in
            // force for the very next block.
            if (block == 30) {
                // Band 1 cut too: both bands, from silence, gains from 0.
                v[1] = 0.2f;
                v[3] = 1.0f;
                eq.setParameter(2, v[1]);
                eq.setParameter(4, v[3]);
                reference.set(v, eq.getSampleRate());
            }
            if (block == 70) {
                v[4] = 0.5f; // band 2 flat again: back to one band
                v[0] = 0.7f;
                eq.postParameter(5, v[4]);
                eq.postParameter(0, v[0]);
                reference.set(v, eq.getSampleRate());
            }
            float* pair[2] = { s.left.data() + at, s.right.data() + at };
            eq.process(pair, 200, 0.0, nullptr);
            reference.block(expected.left.data() + at, expected.right.data() + at, 200);
            EXPECT_EQ(eq.getActiveBands(), reference.active);
        }
        for (size_t i = 0; i < s.size(); ++i) {
            ASSERT_NEAR(s.left[i], expected.left[i], 1e-5) << i;
            ASSERT_NEAR(s.right[i], expected.right[i], 1e-5) << i;
        }
    }
}

TEST(FXParaEQ, ANewActiveBandStateLetsTheGainsRiseFromZeroByATenthPerBlock)
{
    FX_ParaEQ eq;
    eq.setParameter(5, 0.5f);
    eq.setSampleRate(44100.0f);
    ASSERT_EQ(eq.getActiveBands(), 0);
    eq.setParameter(2, 1.0f); // +20 dB: c = -4.5
    double g = 0.0;
    for (int32_t block = 0; block < 5; ++block) {
        fxFiltersTestProcess(eq, 16, 0.0);
        // The gain goes -0.45, -0.855, -1.22 and so on; after five blocks it has covered 41% of
        // the way. The block length of 16 plays no part.
        g += (-4.5 - g) * 0.1;
        EXPECT_EQ(eq.getActiveBands(), 1);
        EXPECT_NEAR(eq.getBandGain(0), g, 1e-4) << block;
    }
}

TEST(FXEnhancer, Below34kHzTheAudioIsLeftAloneAndTheOffsetUntouched)
{
    FX_Enhancer e;
    e.setSampleRate(32000.0f);
    EXPECT_TRUE(e.isBypassed());
    FXTestSignal s = FXTestSignal::impulseAndBurst(5000, 4), original = s;
    fxTestRender(e, s, 99);
    EXPECT_TRUE(fxFiltersTestSame(s, original));
    // The offset keeps its starting sign, so the bypass has to return before the flip that
    // otherwise ends each block.
    EXPECT_EQ(e.getDenormal(), 1e-8f);
}

TEST(FXEnhancer, FollowsThePerSampleReference)
{
    for (float rate : { 44100.0f, 96000.0f, 36000.0f }) {
        SCOPED_TRACE(rate);
        FX_Enhancer e;
        float v[5] = { 0.7f, 0.0f, 0.3f, 0.9f, 0.6f };
        for (int32_t i = 0; i < 5; ++i)
            e.setParameter(i, v[i]);
        e.setSampleRate(rate);
        FXTestSignal s = FXTestSignal::impulseAndBurst(20000, 31), expected = s;
        float band[2] = {}, low[2] = {}, previous[2] = {}, low1 = 0, low2 = 0, den = 1e-8f;
        float hg = 0, hc = 0, damp = 0, hm = 0, lg = 0, lc = 0;
        // Captures by reference, so it must be called again after each change to v. Slot 1 enters
        // none of the formulas. Both gains are exp(...) - 1, so a slot at 0 adds nothing to the
        // signal.
        auto coefficients = [&] {
            hg = std::exp(v[0]) - 1.0f;
            hc = (45000.0f * v[2] + 15000.0f) / rate;
            damp = 1.2f * (1.0f - v[2]) * (1.0f - v[2]) + 0.6f;
            hm = 1.0f - v[2];
            lg = std::exp(1.6f * v[3]) - 1.0f;
            lc = (1600.0f * v[4] * v[4] + 400.0f) / rate;
        };
        coefficients();
        int32_t block = 0;
        for (size_t at = 0; at < s.size(); at += 128, ++block) {
            // Tuning 0.8 raises the high coefficient to 51000 / rate. At 36 kHz that is 1.417 and
            // the effect must still use it unreduced, since this reference has no limit.
            if (block == 50) {
                v[2] = 0.8f;
                v[0] = 0.2f;
                e.postParameter(2, v[2]);
                e.postParameter(0, v[0]);
                coefficients();
            }
            // 20000 is not a multiple of 128, so the last block has only 32 frames.
            int32_t n = int32_t(std::min<size_t>(128, s.size() - at));
            float* pair[2] = { s.left.data() + at, s.right.data() + at };
            e.process(pair, n, 0.0, nullptr);
            for (size_t i = at; i < at + size_t(n); ++i) {
                // Reads the two low-pass stages before this sample updates them, so the bass part
                // is one sample late. Both channels get the same bass, taken from their sum.
                float lowOut = (-0.15f * low1 + low2) * lg;
                float* x[2] = { &expected.left[i], &expected.right[i] };
                float u[2];
                for (int32_t k = 0; k < 2; ++k) {
                    u[k] = *x[k] + den;
                    float ee = u[k] + previous[k] - low[k] - damp * band[k];
                    band[k] += ee * hc;
                    low[k] += band[k] * hc;
                    previous[k] = u[k];
                    *x[k] = lowOut + u[k] + hg * (ee + (2.0f * u[k] - low[k] - ee) * hm - 2.0f * hm * band[k]);
                }
                low1 += (u[0] + u[1] - low1) * lc;
                low2 += (low1 - low2) * lc;
            }
            den = -den;
        }
        for (size_t i = 0; i < s.size(); ++i) {
            ASSERT_NEAR(s.left[i], expected.left[i], 1e-5) << i;
            ASSERT_NEAR(s.right[i], expected.right[i], 1e-5) << i;
        }
    }
}

TEST(FXEnhancer, AHighTuningBetween34And41kHzStaysStable)
{
    // With the plain coefficient 60000 / 36000 the high filter's poles lie
    // outside the unit circle and the output grows to overflow.
    FX_Enhancer e;
    for (int32_t i = 0; i < 5; ++i)
        e.setParameter(i, 1.0f);
    e.setSampleRate(36000.0f);
    EXPECT_LT(e.getHighCoefficient(), 60000.0f / 36000.0f);
    FXTestSignal s(36000);
    VsRandom random(8);
    for (size_t i = 0; i < s.size(); ++i)
        s.left[i] = s.right[i] = random.bipolar();
    fxTestRender(e, s, 64);
    // Only the tail is checked: an unstable filter would have grown for 35000 samples by then.
    for (size_t i = s.size() - 1000; i < s.size(); ++i)
        ASSERT_LT(std::fabs(s.left[i]), 100.0f) << i;
    // At 44.1 kHz and above the coefficient is the plain one.
    e.setSampleRate(44100.0f);
    EXPECT_FLOAT_EQ(e.getHighCoefficient(), 60000.0f / 44100.0f);
}

namespace {

// The wah written from its steps, block by block, from its eight values.
struct FXWahTestReference
{
    float rate, smoothing, lowest, range, split;
    float mix, depth, pedal, damping, tracking, release, phaseOffset, syncFactor, step, beatStep = 0;
    bool synchronised;
    int32_t mode;
    // Starting at 1 makes the very first sample run a control step. The counter carries over
    // between blocks, so with blocks of 100 the fifth step falls on sample 28 of the second block.
    int32_t counter = 1;
    float cutoff = 0.1f, envelope = 0, energy = 0, angle = 0, den = 1e-8f;
    float low[2] = {}, band[2] = {}, lowpass[2] = {};

    FXWahTestReference(float sampleRate, const float* v) : rate(std::max(sampleRate, 10000.0f))
    {
        smoothing = 1500.0f / rate;
        lowest = 1700.0f / rate;
        // The cap applies to the top of the sweep, not to its width: at 10 kHz the range is 1.2 -
        // 0.17 = 1.03.
        range = std::min(14900.0f / rate, 1.2f) - lowest;
        split = 8000.0f / rate;
        set(v);
    }
    void set(const float* v)
    {
        const float pi = float(kFXFiltersTestPi);
        mix = v[0];
        synchronised = v[1] > 0.5f;
        syncFactor = noteValue(v[2]) * 2.0f * pi;
        // Radians per control step of 32 samples. The exponential runs from 0.05 Hz through 1 Hz
        // at 0.5 to 20 Hz.
        step = 64.0f * pi * std::exp(5.991464f * v[2] - 2.995732f) / rate;
        // Depth is signed, from -1.5 to 1.5, and 0.5 turns the modulation off. Tracking below has
        // the same scale.
        depth = 3.0f * v[3] - 1.5f;
        pedal = v[4] * v[4];
        mode = int32_t(2.9f * v[5]);
        damping = 0.415f - 0.4f * v[6];
        tracking = 3.0f * v[7] - 1.5f;
        release = 1.0f - std::exp(-(4000.0f * v[7] * v[7] + 50.0f) / rate);
        phaseOffset = (v[7] - 0.5f) * 2.0f * pi + 4.5f;
    }
    void block(float* left, float* right, int32_t frames, double position)
    {
        const float pi = float(kFXFiltersTestPi);
        float a = 1.0f - mix * mix, r = mode == 0 ? release : 0.1f * smoothing, s = step;
        if (synchronised) {
            // With sync on, the angle is set again from the song position at the start of each
            // block, so nothing accumulates from one block to the next.
            angle = float(std::fmod(double(float(position) * syncFactor), 2.0 * kFXFiltersTestPi) - kFXFiltersTestPi +
                          double(phaseOffset));
            s = syncFactor * beatStep;
        }
        for (int32_t i = 0; i < frames; ++i) {
            if (--counter == 0) {
                counter = 32;
                // The follower jumps up at once and falls by a fraction r towards 0. Silence gives
                // log(0.1) + 1.3 = -1.0, which is below the starting 0, so the envelope never
                // becomes negative.
                float e = std::log(0.1f + energy) + 1.3f;
                envelope = e > envelope ? e : envelope - r * envelope;
                // The input level can halve or double the speed of the free LFO. With sync the
                // factor must stay 1, or the LFO would leave the beat.
                float m = synchronised ? 1.0f : std::clamp(envelope * tracking + 1.0f, 0.5f, 2.0f);
                angle += s * m;
                // 64 pi is 32 whole turns, so the cosine does not jump.
                if (angle > 64.0f * pi)
                    angle -= 64.0f * pi;
                float v = mode == 0 ? depth * envelope + pedal
                          : mode == 1 ? pedal
                                      : std::clamp(-std::cos(angle), -0.5f, 0.5f) * depth + pedal;
                v = std::clamp(v, 0.0f, 1.0f);
                cutoff += (v * range + lowest - cutoff) * smoothing;
                energy = 0;
            }
            // The input is copied because the outputs are written over it, and the energy sum
            // further down needs the unprocessed values.
            float in[2] = { left[i], right[i] };
            float* out[2] = { &left[i], &right[i] };
            for (int32_t k = 0; k < 2; ++k) {
                float h = 0.5f * in[k] - lowpass[k] + den;
                // Limits the positive side only. The two branches meet: 0.5 - 0.5 x 0.5 = 0.25,
                // the value used for anything higher, so low enters the update at 0.25 at most.
                if (low[k] > 0.5f)
                    low[k] = 0.25f;
                else if (low[k] > 0.0f)
                    low[k] -= low[k] * low[k];
                lowpass[k] += h * split;
                // low uses the old band, then band uses the new low. Swapping the two lines would
                // give another filter.
                low[k] += cutoff * band[k];
                band[k] -= (low[k] + h + damping * band[k]) * cutoff;
                *out[k] = in[k] + mix * (4.0f * low[k] + a * lowpass[k] - in[k]);
            }
            energy += (in[0] + in[1]) * (in[0] + in[1]);
        }
        den = -den;
    }
};

// The TalkBox written from its steps.
struct FXTalkBoxTestReference
{
    float rate, w, mix, vowel, depth, envelopeMod, attack, release, syncFactor, step, beatStep = 0;
    bool synchronised;
    int32_t counter = 1;
    float energy = 0, envelope = 0, phase = 0, f1 = 0, f2 = 0, den = 1e-8f;
    float low1[2] = {}, band1[2] = {}, low2[2] = {}, band2[2] = {};

    FXTalkBoxTestReference(float sampleRate, const float* v) : rate(std::max(sampleRate, 10000.0f))
    {
        w = 2.0f * float(kFXFiltersTestPi) / rate;
        set(v);
    }
    void set(const float* v)
    {
        // Cubing the distance from 0.5 keeps its sign and makes the middle of the range fine: 0.5
        // gives 0, and the ends give -12.5 and 12.5 after the factor of 100.
        auto cube = [](float x) { return (x - 0.5f) * (x - 0.5f) * (x - 0.5f); };
        mix = v[0];
        synchronised = v[1] > 0.5f;
        syncFactor = 2.0f * noteValue(v[2]);
        step = 10.0f * w * std::exp(5.991464f * v[2] - 2.995732f);
        depth = 100.0f * cube(v[3]);
        vowel = 16.0f * v[4];
        envelopeMod = 100.0f * cube(v[5]);
        // The shorter settings are at the low end: slot value 0 gives 126 Hz, slot value 1 gives 1
        // Hz. The coefficient is applied once per control step, not per sample.
        attack = 1.0f - std::exp(-w * (125.0f * (1.0f - v[6]) * (1.0f - v[6]) + 1.0f));
        release = 1.0f - std::exp(-w * (125.0f * (1.0f - v[7]) * (1.0f - v[7]) + 1.0f));
    }
    void block(float* left, float* right, int32_t frames, double position)
    {
        // The table is a circle of 18 positions. The last row repeats the first, so that
        // interpolation from row 17 can read row n + 1 without wrapping.
        static const float formants[19][2] = {
            { 300, 900 },  { 350, 800 },  { 410, 800 },  { 540, 850 },  { 700, 940 },  { 780, 1090 }, { 880, 1400 },
            { 650, 1700 }, { 550, 1750 }, { 410, 2020 }, { 300, 2450 }, { 300, 2020 }, { 360, 1760 }, { 440, 1350 },
            { 520, 1030 }, { 550, 880 },  { 450, 680 },  { 300, 770 },  { 300, 900 },
        };
        float s = step;
        if (synchronised) {
            phase = float(std::fmod(double(float(position) * syncFactor), 2.0) - 0.5);
            s = syncFactor * beatStep;
        }
        for (int32_t i = 0; i < frames; ++i) {
            if (--counter == 0) {
                counter = 32;
                envelope += (energy > envelope ? attack : release) * (energy - envelope);
                energy = 0;
                phase += s;
                if (phase > 1.0f)
                    phase -= 2.0f;
                // Silence adds almost nothing, as log(0.1) + 2.3 = -0.003. Louder input moves the
                // position up or down according to the sign of envelopeMod.
                float p = std::fabs(phase) * depth + vowel + (std::log(0.1f + envelope) + 2.3f) * envelopeMod;
                while (p < 0.0f)
                    p += 18.0f;
                // The fraction is taken before the index is wrapped, so positions above 18 work
                // too: 40.25 gives row 4 and t = 0.25.
                int32_t n = int32_t(p);
                float t = p - float(n);
                n %= 18;
                f1 = (formants[n][0] + (formants[n + 1][0] - formants[n][0]) * t) * w;
                f2 = (formants[n][1] + (formants[n + 1][1] - formants[n][1]) * t) * w;
            }
            float u[2] = { left[i] + den, right[i] + den };
            float* out[2] = { &left[i], &right[i] };
            for (int32_t k = 0; k < 2; ++k) {
                low1[k] += f1 * band1[k];
                band1[k] -= (0.07f * band1[k] - u[k] + low1[k]) * f1;
                low2[k] += f2 * band2[k];
                // g is the second filter's high-pass output with its sign reversed, so the output
                // below adds the low side of the first formant to the high side of the second.
                float g = 0.07f * band2[k] - u[k] + low2[k];
                band2[k] -= f2 * g;
                *out[k] = (1.0f - mix * mix) * u[k] + 0.5f * mix * (low1[k] - g);
            }
            energy += std::fabs(u[0] + u[1]);
        }
        den = -den;
    }
};

// Runs an effect and its reference over noise in blocks of 100 frames at a
// song position that advances with the tempo; `change` values go to both at
// block 80.
template <class Reference>
void fxFiltersTestAgainstReference(FX& fx, float rate, float* v, int32_t changeSlot, float changeValue)
{
    const float bpm = 128.0f, bps = bpm / (60.0f * rate);
    for (int32_t i = 0; i < 8; ++i)
        fx.setParameter(i, v[i]);
    fx.setSampleRate(rate);
    fx.setTempo(bpm, bps);
    Reference reference(rate, v);
    reference.beatStep = 32.0f * bps;
    FXTestSignal s = FXTestSignal::impulseAndBurst(24000, 41), expected = s;
    for (size_t i = 0; i < s.size(); ++i) {
        // The added sine is in the left channel only. It makes the channels differ and keeps the
        // envelope followers supplied between bursts; expected was copied earlier and needs the
        // same samples.
        s.left[i] += 0.2f * std::sin(0.01f * float(i));
        expected.left[i] = s.left[i];
    }
    double position = 3.25;
    int32_t block = 0;
    for (size_t at = 0; at < s.size(); at += 100, ++block) {
        if (block == 80) {
            v[changeSlot] = changeValue;
            fx.postParameter(changeSlot, changeValue);
            reference.set(v);
        }
        float* pair[2] = { s.left.data() + at, s.right.data() + at };
        fx.process(pair, 100, position, nullptr);
        reference.block(expected.left.data() + at, expected.right.data() + at, 100, position);
        position += 100.0 * bps;
    }
    // The resonant filters ring well above full scale: relative tolerance.
    for (size_t i = 0; i < s.size(); ++i) {
        ASSERT_NEAR(s.left[i], expected.left[i], 2e-5 * std::max(1.0f, std::fabs(expected.left[i]))) << i;
        ASSERT_NEAR(s.right[i], expected.right[i], 2e-5 * std::max(1.0f, std::fabs(expected.right[i]))) << i;
    }
}

} // namespace

TEST(FXWah, FollowsThePerSampleReferenceInEveryMode)
{
    struct Case
    {
        float v[8];
        int32_t slot;
        float value;
    };
    // Mix, Sync, Rate, Depth, Pedal, Mode, Reso, Tracking.
    const Case cases[] = {
        { { 0.8f, 0.0f, 0.5f, 0.9f, 0.1f, 0.0f, 0.7f, 0.8f }, 7, 0.2f },  // auto, tracking changes
        { { 1.0f, 0.0f, 0.7f, 0.9f, 0.2f, 1.0f, 0.4f, 0.6f }, 2, 0.95f }, // free LFO, rate changes
        { { 0.6f, 1.0f, 0.6f, 1.0f, 0.0f, 1.0f, 0.9f, 0.3f }, 2, 0.3f },  // synchronised LFO
        { { 0.5f, 0.0f, 0.5f, 0.5f, 0.6f, 0.5f, 0.2f, 0.0f }, 5, 0.0f },  // pedal, then auto
    };
    for (float rate : { 44100.0f, 96000.0f, 8000.0f }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(rate) + " mode " + std::to_string(c.v[5]));
            // The helper changes this array, and the case is used again at the next rate.
            float v[8];
            std::copy(c.v, c.v + 8, v);
            FX_Wah wah;
            fxFiltersTestAgainstReference<FXWahTestReference>(wah, rate, v, c.slot, c.value);
        }
    }
}

TEST(FXTalkBox, FollowsThePerSampleReference)
{
    struct Case
    {
        float v[8];
        int32_t slot;
        float value;
    };
    // Mix, Sync, Rate, Depth, Vowel, Env Mod, Env Att, Env Rel.
    const Case cases[] = {
        { { 0.8f, 0.0f, 0.6f, 0.9f, 0.4f, 0.8f, 0.3f, 0.6f }, 4, 0.9f },
        { { 1.0f, 1.0f, 0.4f, 0.2f, 0.7f, 0.3f, 0.9f, 0.1f }, 2, 0.8f },
        { { 0.5f, 0.0f, 0.9f, 0.5f, 0.1f, 0.0f, 0.0f, 0.0f }, 5, 1.0f },
    };
    for (float rate : { 44100.0f, 96000.0f }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(rate) + " vowel " + std::to_string(c.v[4]));
            float v[8];
            std::copy(c.v, c.v + 8, v);
            FX_TalkBox box;
            fxFiltersTestAgainstReference<FXTalkBoxTestReference>(box, rate, v, c.slot, c.value);
        }
    }
}
