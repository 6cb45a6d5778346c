/*
 * Renders synthetic signals through FX_PanTrem, FX_Stereo and FX_Rotary and compares the output
 * with values worked out from the parameter formulas. Parameters are set by slot number and the
 * effect gets its sample rate before fxTestRender processes the signal in place, block by block;
 * where a test needs the input again it keeps a copy first. The rotary is also checked against
 * FXRotaryReference, a second implementation that carries its own rotor, filter and delay state.
 * That comparison holds only while both sides see the same settings, block size and moment of
 * change.
 */
#include "sampler/effects/fxmodulation.h"
#include "sampler/effects/tests/fxmodtesthelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A constant input of 1 turns the output into the gain curve itself, so the tremolo tests read
// gains straight from the samples.
FXTestSignal fxModulationConstant(size_t n, float left, float right)
{
    FXTestSignal s(n);
    std::fill(s.left.begin(), s.left.end(), left);
    std::fill(s.right.begin(), s.right.end(), right);
    return s;
}

// The index counts from the start of y, not from the start of the range, so results from different
// ranges can be subtracted. Of equal minima the first wins, and an empty range gives back to.
size_t fxModulationArgMin(const std::vector<float>& y, size_t from, size_t to)
{
    return size_t(std::min_element(y.begin() + long(from), y.begin() + long(to)) - y.begin());
}

} // namespace

TEST(FXPanTrem, GainSwingsFromZeroToOneAndAHalfOnceASecond)
{
    FX_PanTrem fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(4, 0.25f);
    fx.setParameter(2, 0.5f);
    fx.setParameter(3, 0.0f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s = fxModulationConstant(4 * 44100, 1.0f, 1.0f);
    fxTestRender(fx, s, 100);
    for (size_t second = 1; second < 4; ++second) {
        const size_t from = second * 44100, to = from + 44100;
        EXPECT_NEAR(*std::min_element(s.left.begin() + long(from), s.left.begin() + long(to)), 0.0f, 0.05f);
        EXPECT_NEAR(*std::max_element(s.left.begin() + long(from), s.left.begin() + long(to)), 1.5f, 0.05f);
    }
    // One cycle a second: the lowest points lie a second apart.
    const size_t first = fxModulationArgMin(s.left, 44100, 2 * 44100);
    // The window opens half a cycle after the first low point, so it can't find that one again. As
    // first is below 88200, the window ends below 154350, inside the 176400 samples.
    const size_t next = fxModulationArgMin(s.left, first + 22050, first + 66150);
    EXPECT_NEAR(double(next - first), 44100.0, 600.0);
    // Phase 0: tremolo, both sides alike.
    for (size_t i = 0; i < s.size(); ++i)
        ASSERT_EQ(s.left[i], s.right[i]) << i;
}

TEST(FXPanTrem, HalfAPhaseAutoPans)
{
    FX_PanTrem fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(4, 0.25f);
    fx.setParameter(3, 0.5f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s = fxModulationConstant(3 * 44100, 1.0f, 1.0f);
    fxTestRender(fx, s, 64);
    // The right side holds its highest gain while the left is lowest, and
    // the other way round.
    const size_t leftLow = fxModulationArgMin(s.left, 44100 + 11025, 2 * 44100 + 11025);
    EXPECT_NEAR(s.left[leftLow], 0.0f, 0.05f);
    EXPECT_NEAR(s.right[leftLow], 1.5f, 0.05f);
    const size_t rightLow = fxModulationArgMin(s.right, 44100 + 11025, 2 * 44100 + 11025);
    EXPECT_NEAR(s.right[rightLow], 0.0f, 0.05f);
    EXPECT_NEAR(s.left[rightLow], 1.5f, 0.05f);
    // Either side may reach its low point first within the shared window, so only the distance
    // counts: half a cycle, 22050 samples.
    EXPECT_NEAR(std::fabs(double(rightLow) - double(leftLow)), 22050.0, 600.0);
}

TEST(FXPanTrem, ShapeSquaresTheWave)
{
    // Shape 1 (s = 4.5): A = 7.5, B = 2.0625, C = -4.5; the gain holds at its
    // lowest (1 - d) for 60 % of a cycle and at its highest (1 + 1.0625 d)
    // for 12.5 %.
    FX_PanTrem fx;
    fx.setParameter(0, 0.8f);
    fx.setParameter(4, 1.0f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s = fxModulationConstant(3 * 44100, 1.0f, 1.0f);
    fxTestRender(fx, s, 64);
    size_t atLow = 0, atHigh = 0;
    for (size_t i = 44100; i < 2 * 44100; ++i) {
        // With d = 0.8 the levels are 1 - 0.8 = 0.2 and 1 + 1.0625 * 0.8 = 1.85. For a cycle of
        // one second the ideal counts are 26460 and 5512 samples, well above the limits of 22050
        // and 4410.
        atLow += std::fabs(s.left[i] - 0.2f) < 1e-3f;
        atHigh += std::fabs(s.left[i] - 1.85f) < 1e-3f;
    }
    EXPECT_GT(atLow, 44100u / 2);
    EXPECT_GT(atHigh, 44100u / 10);
}

TEST(FXStereo, WithoutBandsBothSidesGetTheScaledSum)
{
    // Mode 1 (Haas) can't join this list: there the right side carries the delayed copy instead of
    // the sum, as the next test shows.
    for (float mode : { 0.0f, 0.26f, 0.52f }) {
        for (float output : { 0.0f, 0.5f, 1.0f }) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(output));
            FX_Stereo fx;
            fx.setParameter(0, output);
            fx.setParameter(7, mode);
            fx.setSampleRate(44100.0f);
            // The gain is exponential in Output: about 0.125 at 0, 0.5 at 0.5 and 2 at 1.
            const float g = std::exp(2.77588f * output - 2.07944f);
            FXTestSignal s = FXTestSignal::impulseAndBurst(6000, 21);
            const FXTestSignal in = s;
            fxTestRender(fx, s, 128);
            for (size_t i = 0; i < s.size(); ++i) {
                const float want = g * (in.left[i] + in.right[i]);
                ASSERT_NEAR(s.left[i], want, 1e-6f) << i;
                ASSERT_NEAR(s.right[i], want, 1e-6f) << i;
            }
        }
    }
}

TEST(FXStereo, AllBandsAddTheDelayedSourceByMode)
{
    // Width 0.25 and every band at 1 make the weighted copy the delayed
    // source itself: 176 samples at Delay 0.5.
    struct Case
    {
        float mode;
        bool fromSum, swapped, haas;
    };
    const Case cases[] = {
        { 0.0f, false, false, false }, // Adjust
        { 0.26f, false, true, false }, // Swap
        { 0.52f, true, false, false }, // Comb
        { 1.0f, true, false, true },   // Haas
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        FX_Stereo fx;
        fx.setParameter(3, 0.25f);
        for (int32_t band = 4; band <= 6; ++band)
            fx.setParameter(band, 1.0f);
        fx.setParameter(7, c.mode);
        fx.setSampleRate(44100.0f);
        // The expected values index the input exactly 176 samples back, so any other delay ends
        // the test here.
        ASSERT_EQ(fx.getDelay(), 176);
        const float g = std::exp(2.77588f * 0.5f - 2.07944f);
        FXTestSignal s = FXTestSignal::impulseAndBurst(6000, 22);
        const FXTestSignal in = s;
        fxTestRender(fx, s, 128);
        // Starting at 200 keeps i - 176 from wrapping around, since i is unsigned.
        for (size_t i = 200; i < s.size(); ++i) {
            const float sum = in.left[i] + in.right[i];
            float copy = c.fromSum ? in.left[i - 176] + in.right[i - 176] : in.left[i - 176] - in.right[i - 176];
            if (c.swapped)
                copy = -copy;
            // Outside Haas the copy enters the two sides with opposite signs, so it cancels in
            // left + right.
            const float wantLeft = c.haas ? g * sum : g * (sum + copy);
            const float wantRight = c.haas ? g * copy : g * (sum - copy);
            ASSERT_NEAR(s.left[i], wantLeft, 1e-5f) << i;
            ASSERT_NEAR(s.right[i], wantRight, 1e-5f) << i;
        }
    }
}

TEST(FXRotary, LowRatesRunAsTwentyFourKilohertz)
{
    FX_Rotary fx;
    fx.setSampleRate(22050.0f);
    EXPECT_EQ(fx.getSampleRate(), 24000.0f);
    fx.setSampleRate(44100.0f);
    EXPECT_EQ(fx.getSampleRate(), 44100.0f);
}

TEST(FXRotary, RotorsJumpToTheirTargetSpeedAfterARateChange)
{
    FX_Rotary fx;
    fx.setParameter(2, 1.0f);
    fx.setParameter(6, 0.5f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s(64);
    fxTestRender(fx, s, 64);
    // Fast: 7.5 rotations a second, one rotation being a phase of 2.
    EXPECT_NEAR(fx.getHornSpeed() * 44100.0f / 32.0f / 2.0f, 7.5f, 0.01f);
}

TEST(FXRotary, StopSetsThePhasesToHalfTheWidth)
{
    FX_Rotary fx;
    fx.setParameter(2, 0.0f);
    fx.setParameter(5, 0.6f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s(64);
    fxTestRender(fx, s, 64);
    // Half of 0.6 is 0.3. The tolerance leaves room for the tiny speed steps a stopped rotor still
    // makes.
    EXPECT_NEAR(fx.getHornPhase(), 0.3f, 1e-4f);
    EXPECT_NEAR(fx.getDrumPhase(), 0.3f, 1e-4f);
}

// A minute of audio: part of the long suite.
TEST(FXRotaryLong, StoppedRotorsStayBoundedWithTheFastestAcceleration)
{
    // A stopped rotor's speed dithers between 0 and minus one step, so its
    // phase creeps downward for ever.
    FX_Rotary fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(2, 0.0f);
    fx.setParameter(8, 1.0f);
    fx.setParameter(9, 1.0f);
    fx.setSampleRate(44100.0f);
    // By the reference's formula slot 8 at 1 gives a horn step of about 7.2e-5, lost from the
    // phase once every 64 samples. Over a minute that adds up to about 3, more than the phase
    // range of 2, so the horn must wrap at least once.
    FXTestSignal s = fxModSine(44100 * 60, 300.0, 44100.0);
    float lowest = 0.0f, widest = 0.0f;
    fxTestRender(fx, s, 512, [&](int32_t) {
        lowest = std::fmin(lowest, fx.getHornPhase());
        widest = std::fmax(widest, std::fabs(fx.getLeftCoefficient()));
    });
    EXPECT_GE(lowest, -1.0f);
    EXPECT_GE(fx.getDrumPhase(), -2.0f);
    // The coefficient is held at 0.999; the extra 0.00001 allows for rounding while the ramp adds
    // up its increments.
    EXPECT_LT(widest, 0.99901f);
    EXPECT_TRUE(fxModFinite(s));
    EXPECT_LT(fxModPeak(s.left, s.size() - 44100, s.size()), 10.0f);
}

TEST(FXRotary, AttachedCellReceivesTheHornPosition)
{
    FX_Rotary fx;
    // Starting cell[1] at -1 makes the later 6 proof of a write, while cell[0] has to keep its 0.
    float cell[2] = { 0.0f, -1.0f };
    fx.attach(cell);
    fx.setParameter(2, 0.0f);
    fx.setParameter(5, 0.5f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s(128);
    fxTestRender(fx, s, 64);
    // After the first block the phase is 0.25: the cell holds 8 - 2.
    EXPECT_NEAR(cell[1], 6.0f, 1e-3f);
    EXPECT_EQ(cell[0], 0.0f);
}

namespace {

// The rotary speaker written out sample by sample from its description; the
// horn's delay reads the input's history by time instead of a ring buffer.
struct FXRotaryReference
{
    float rate;
    // Slots not listed start at 0. A slot the test doesn't set must agree with the effect's own
    // default; slot 7, for one, stays at 0 here.
    float p[kFXNumParams] = { 0.5f, 0.0f, 0.5f, 0.5f };
    // pending counts the blocks that still jump to the target speed. counter starts at 1 so that
    // the very first sample runs a control step.
    int32_t pending = 2, counter = 1;
    float hornPhase = 0.0f, hornSpeed = 0.0f, drumPhase = 0.0f, drumSpeed = 0.0f;
    // aL and aR are the all-pass coefficients in use, iL and iR what they gain per sample until
    // the next control step.
    float aL = 0.0f, aR = 0.0f, iL = 0.0f, iR = 0.0f, gL = 0.0f, gR = 0.0f;
    float c1 = 0.0f, c2 = 0.0f, t1 = 0.0f, t2 = 0.0f, sL[5] = {}, sR[5] = {};
    int32_t delay = 0;
    float fraction = 0.0f;
    // The sign flips after each block, so the result depends slightly on where blocks begin.
    float offset = 1e-8f;
    FXTestHistory x;

    explicit FXRotaryReference(float hostRate) : rate(hostRate < 24000.0f ? 24000.0f : hostRate) {}

    // A first-order all-pass is stable only while its coefficient stays inside -1 to 1.
    static float hold(float c) { return std::fmax(-0.999f, std::fmin(0.999f, c)); }

    // Slot 1 acts as a trigger: block() never reads its value, but setting it makes the next two
    // blocks jump to the target speeds.
    void set(int32_t slot, float v)
    {
        p[slot] = v;
        if (slot == 1)
            pending = 2;
    }

    void block(float* left, float* right, int32_t n)
    {
        const float pi = 3.14159265f;
        const float halfMix = 0.5f * p[0], dirt = p[3], width = p[5];
        // The corner frequency runs from 200 to 2600 Hz with the square of the slot: 0.4 gives
        // 2400 * 0.16 + 200 = 584 Hz.
        const float k = (2400.0f * p[4] * p[4] + 200.0f) * 2.0f * pi / rate;
        const float kT = (2400.0f * p[10] * p[10] + 200.0f) * 2.0f * pi / rate;
        const float accH = 14000.0f / (rate * rate) * std::exp((p[8] - 0.5f) * 4.6f);
        const float accD = 7000.0f / (rate * rate) * std::exp((p[9] - 0.5f) * 4.6f);
        const float tH = std::exp((p[6] - 0.5f) * 2.0f) * 64.0f / rate, tL = std::exp((p[7] - 0.5f) * 2.0f) * 64.0f / rate;
        // Truncation splits the slot into three modes: 0.3 gives 0 (stop), 0.5 gives 1 (slow) and
        // 1.0 gives 2 (fast).
        const int32_t mode = int32_t(2.9f * p[2]);
        const float hornTarget = mode == 1 ? 0.85f * tH : mode == 2 ? 7.5f * tH : 0.0f;
        const float drumTarget = mode == 1 ? 1.42f * tL : mode == 2 ? 6.63f * tL : 0.0f;
        // At 44100 the coefficient sweeps from about -0.85 to 0.10. At 24000 the top would be
        // -0.725 + 1.75 = 1.025, which is why hold() is needed.
        const float g0 = 6600.0f / rate - 1.0f, h = 42000.0f / rate, depth = 0.0003f * rate;
        const float dryGain = 1.0f - 2.0f * halfMix * halfMix, wetGain = (0.7f - 0.3f * dirt) * halfMix;
        // The phases are placed only when the rotors stop; a jump between running speeds keeps
        // them where they are.
        if (pending > 0) {
            --pending;
            hornSpeed = hornTarget;
            drumSpeed = drumTarget;
            if (hornTarget == 0.0f)
                hornPhase = drumPhase = 0.5f * width;
        }
        for (int32_t i = 0; i < n; ++i) {
            // The counter lives on between calls, so control steps come every 32 samples whatever
            // the block size.
            if (--counter == 0) {
                counter = 32;
                // The speed never settles exactly but steps around its target. With slot 8 at 0.5
                // and 44100 Hz, going from stop to 7.5 turns a second takes about 1500 steps, or
                // 1.1 seconds.
                hornSpeed += hornSpeed < hornTarget ? accH : -accH;
                hornPhase += hornSpeed;
                if (hornPhase > 1.0f)
                    hornPhase -= 2.0f;
                if (hornPhase < -1.0f)
                    hornPhase += 2.0f;
                float pr = hornPhase + width;
                if (pr > 1.0f)
                    pr -= 2.0f;
                // Dividing the remaining distance by 32 brings the coefficient to its target just
                // as the next control step falls due.
                iL = (hold(hornPhase * hornPhase * h + g0) - aL) / 32.0f;
                iR = (hold(pr * pr * h + g0) - aR) / 32.0f;
                // cos + 2 lies between 1 and 3, so the delay never reaches zero: at 44100 it moves
                // between about 13.2 and 39.7 samples.
                const float pos = (std::cos((hornPhase + 0.5f * width) * pi) + 2.0f) * depth;
                delay = int32_t(pos);
                fraction = pos - float(delay);
                drumSpeed += drumSpeed < drumTarget ? accD : -accD;
                drumPhase += drumSpeed;
                // The drum phase wraps over a span of 4, twice the horn's, so its right-hand copy
                // q has to wrap at 2 as well.
                if (drumPhase > 2.0f)
                    drumPhase -= 4.0f;
                if (drumPhase < -2.0f)
                    drumPhase += 4.0f;
                float q = drumPhase + width;
                if (q > 2.0f)
                    q -= 4.0f;
                // The drum gain moves between 0.7 and 2 and stays flat once the phase is 1.3 or
                // more from zero.
                gL = std::fmin(std::fabs(drumPhase) + 0.7f, 2.0f);
                gR = std::fmin(std::fabs(q) + 0.7f, 2.0f);
            }
            const float l = left[i], r = right[i];
            // Taken before the push, t is the index of the sample about to be stored, so a delay
            // of 0 would read the current input.
            const size_t t = x.values.size();
            x.push(l + r);
            const float u = l + r + c2 + c1 + offset;
            c2 -= u * k;
            c1 += c2 * k;
            // The clipper saturates once c2 passes 0.1 either way, whatever dirt is; dirt sets the
            // ceiling.
            const float clip = std::fmax(-dirt, std::fmin(dirt, 10.0f * dirt * c2));
            const float near = x.at(t, delay), far = x.at(t, delay + 1);
            const float v = near + (far - near) * fraction - clip * dirt;
            const float q = v + t1 + t2;
            t1 -= q * kT;
            t2 += t1 * kT;
            const float hornIn = u + t1;
            float yl = hornIn, yr = hornIn;
            // Five all-pass sections in series; s is a reference, so each section's state carries
            // over to the next sample.
            for (float& s : sL) {
                const float y = aL * yl + s;
                s = yl - aL * y;
                yl = y;
            }
            // The ramp moves after the coefficient is used; moving it before the loop would shift
            // the sweep by one sample.
            aL += iL;
            for (float& s : sR) {
                const float y = aR * yr + s;
                s = yr - aR * y;
                yr = y;
            }
            aR += iR;
            left[i] = l * dryGain + (gL * c1 - yl) * wetGain;
            right[i] = r * dryGain + (gR * c1 - yr) * wetGain;
        }
        offset = -offset;
    }
};

} // namespace

TEST(FXRotary, RendersAsTheSampleBySampleReference)
{
    for (float rate : { 22050.0f, 44100.0f, 96000.0f }) {
        SCOPED_TRACE(rate);
        FX_Rotary fx;
        FXRotaryReference ref(rate);
        const float settings[][2] = { { 0, 0.8f }, { 2, 1.0f }, { 3, 0.7f }, { 4, 0.4f }, { 5, 0.3f },
                                      { 6, 0.6f }, { 8, 0.9f }, { 9, 0.2f }, { 10, 0.6f } };
        for (const auto& s : settings) {
            fx.setParameter(int32_t(s[0]), s[1]);
            ref.set(int32_t(s[0]), s[1]);
        }
        fx.setSampleRate(rate);
        FXTestSignal a = FXTestSignal::impulseAndBurst(size_t(rate), 31), b = a;
        // Slow down, and jump to the new speed, a third of the way in.
        const int32_t change = int32_t(rate) / 3 / 200;
        fxTestRender(fx, a, 200, [&](int32_t block) {
            if (block == change) {
                fx.setParameter(2, 0.5f);
                fx.setParameter(1, 1.0f);
            }
        });
        int32_t number = 0;
        for (size_t at = 0; at < b.size(); at += 200, ++number) {
            if (number == change) {
                // Both slots change before the block is rendered. Slot 1 follows slot 2 and turns
                // what would be a gradual slowdown into a jump.
                ref.set(2, 0.5f);
                ref.set(1, 1.0f);
            }
            // The last block may be short: 44100 samples make 220 blocks of 200 and one of 100.
            const int32_t n = int32_t(std::min<size_t>(200, b.size() - at));
            ref.block(b.left.data() + at, b.right.data() + at, n);
        }
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_NEAR(a.left[i], b.left[i], 1e-5f) << i;
            ASSERT_NEAR(a.right[i], b.right[i], 1e-5f) << i;
        }
    }
}
