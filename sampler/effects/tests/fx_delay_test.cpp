/*
 * Checks the delay effects by sending impulses through them and comparing the positions and gains
 * of the echoes with values worked out by hand. Offsets are also read directly where rendering is
 * not needed. FX_Delay drops its tempo on a rate change while FX_StereoDel keeps it, so the order
 * of the rate and tempo calls is part of what is tested. The tape delay has too much moving state
 * for an echo list and runs beside a per-sample model, which must share its random seed, block
 * split and parameter changes.
 */
#include "sampler/effects/fxdelays.h"
#include "sampler/effects/tests/fxtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

// The non-zero samples of one side, by position.
std::map<size_t, float> fxDelayEchoes(const std::vector<float>& side, float threshold = 1e-6f)
{
    std::map<size_t, float> echoes;
    // The threshold hides the denormal offset of 1e-8 but keeps quiet echoes, and negative ones
    // keep their sign.
    for (size_t i = 0; i < side.size(); ++i)
        if (std::fabs(side[i]) > threshold)
            echoes[i] = side[i];
    return echoes;
}

// Compares the complete list of echoes. The count is checked first, so an extra echo fails as well
// as a missing one. A failed ASSERT leaves only this helper, and the calling test goes on.
void fxDelayExpectEchoes(const std::vector<float>& side, const std::map<size_t, float>& expected)
{
    std::map<size_t, float> echoes = fxDelayEchoes(side);
    ASSERT_EQ(echoes.size(), expected.size());
    for (const auto& [at, gain] : expected) {
        ASSERT_TRUE(echoes.count(at)) << "no echo at " << at;
        // operator[] would insert a zero for a missing position; the ASSERT above rules that out.
        EXPECT_NEAR(echoes[at], gain, 1e-5f) << at;
    }
}

} // namespace

TEST(FXDelay, LengthsAtTheEndsOfTheDelaySlot)
{
    FX_Delay fx;
    fx.setSampleRate(44100.0f);
    // The line holds 1.51 s, 66591 samples at this rate, and the longest offset is one less. The
    // shortest is 1.5 ms, 66.15 cut to 66, and full balance to one side halves the other to 33.
    const int32_t n = int32_t(1.51f * 44100.0f);
    struct Case
    {
        float delay, balance;
        int32_t left, right;
    };
    const Case cases[] = {
        { 1.0f, 0.5f, n - 1, n - 1 },
        { 0.0f, 0.5f, 66, 66 },
        { 0.0f, 1.0f, 66, 33 },
        { 0.0f, 0.0f, 33, 66 },
        // Out of range values count as their limits.
        { 7.0f, 0.5f, n - 1, n - 1 },
        { std::nanf(""), 0.5f, 66, 66 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        // Both parameters are written for each case because the instance is reused. The offsets
        // are read without rendering, so setParameter has to take effect at once.
        fx.setParameter(4, c.balance);
        fx.setParameter(2, c.delay);
        EXPECT_EQ(fx.getLeftOffset(), c.left);
        EXPECT_EQ(fx.getRightOffset(), c.right);
    }
}

TEST(FXDelay, ImpulseEchoesWithTheFeedbackGain)
{
    for (float feedback : { 0.5f, 1.0f }) {
        SCOPED_TRACE(feedback);
        FX_Delay fx;
        fx.setParameter(0, 1.0f);
        fx.setParameter(2, 0.0f);
        fx.setParameter(3, feedback);
        fx.setSampleRate(44100.0f);
        // 240 frames have room for three echoes at multiples of 66; the fourth, at 264, falls past
        // the end.
        FXTestSignal s = FXTestSignal::impulse(240);
        fxTestRender(fx, s, 64);
        // Each pass through the feedback multiplies by g: feedback 0.5 gives 0.4975 and then about
        // 0.2475.
        float g = 0.995f * feedback;
        std::map<size_t, float> expected = { { 66, 1.0f }, { 132, g }, { 198, g * g } };
        fxDelayExpectEchoes(s.left, expected);
        fxDelayExpectEchoes(s.right, expected);
    }
}

TEST(FXDelay, BalanceMovesOneSideAndTheLongerTapFeedsBack)
{
    FX_Delay fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(2, 0.0f);
    // Without feedback each side has one echo, which shows its own tap alone.
    fx.setParameter(3, 0.0f);
    fx.setParameter(4, 1.0f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s = FXTestSignal::impulse(240);
    fxTestRender(fx, s, 64);
    fxDelayExpectEchoes(s.left, { { 66, 1.0f } });
    fxDelayExpectEchoes(s.right, { { 33, 1.0f } });
}

TEST(FXDelay, HighDampingValuesSwitchTheDampingOff)
{
    // At 0.97 the damping lowpass smears the echo; from 0.98 on it is exact.
    for (float damp : { 0.97f, 0.98f }) {
        FX_Delay fx;
        fx.setParameter(0, 1.0f);
        fx.setParameter(2, 0.0f);
        fx.setParameter(5, damp);
        fx.setSampleRate(44100.0f);
        FXTestSignal s = FXTestSignal::impulse(100);
        fxTestRender(fx, s, 100);
        // Compares two truths, so it checks both directions: from 0.98 on the echo must be exact,
        // and at 0.97 it must not be.
        EXPECT_EQ(std::fabs(s.left[66] - 1.0f) < 1e-6f, damp >= 0.98f) << damp;
    }
}

TEST(FXDelay, SynchronisedAt120BpmGivesTheHalvedNoteLength)
{
    // Through the effect's own tempo call, as the wrapper makes it after the
    // rate: 120 bpm at 44.1 kHz, Delay 1 (8/4 = 176400 samples, halved twice).
    FX_Delay fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(1, 1.0f);
    fx.setParameter(2, 1.0f);
    fx.setParameter(3, 0.0f);
    fx.setSampleRate(44100.0f);
    // The second argument is beats per sample, so a beat lasts 22050 samples and eight last
    // 176400. One halving gives 88200, still longer than the line of 66591; the second gives
    // 44100, which fits.
    fx.setTempo(120.0f, 120.0f / (60.0f * 44100.0f));
    EXPECT_EQ(fx.getLeftOffset(), 44100);
    FXTestSignal s = FXTestSignal::impulse(44200);
    fxTestRender(fx, s, 512);
    fxDelayExpectEchoes(s.left, { { 44100, 1.0f } });
    // The rate forgets the tempo: synchronised without a tempo is no delay.
    fx.setSampleRate(44100.0f);
    EXPECT_EQ(fx.getLeftOffset(), 0);
}

TEST(FXDelay, BadTemposAreIgnored)
{
    FX_Delay fx;
    FX_StereoDel stereo;
    FX_TapeDel tape;
    // Before any rate (no line yet) a tempo must not hang the halving either.
    for (FX* e : std::initializer_list<FX*>{ &fx, &stereo, &tape }) {
        e->setParameter(1, 1.0f);
        e->setTempo(120.0f, 120.0f / (60.0f * 44100.0f));
        e->setSampleRate(44100.0f);
    }
    // FX_Delay lost its tempo in the rate call of the loop, so it is set again; otherwise the
    // offset to preserve would be 0.
    fx.setTempo(120.0f, 120.0f / (60.0f * 44100.0f));
    int32_t before = fx.getLeftOffset();
    // Zero, negative, NAN and infinite tempos, and one whose beat would last 1e30 samples, far
    // outside int32_t. For the stereo and tape delays the test is that the calls return.
    const float bad[][2] = { { 0.0f, 0.0f }, { -120.0f, -1e-3f }, { NAN, NAN }, { INFINITY, INFINITY }, { 120.0f, 1e-30f } };
    for (const auto& t : bad) {
        fx.setTempo(t[0], t[1]);
        stereo.setTempo(t[0], t[1]);
        tape.setTempo(t[0], t[1]);
        EXPECT_EQ(fx.getLeftOffset(), before);
    }
}

TEST(FXDelay, LongDelayHoldsFourSeconds)
{
    std::unique_ptr<FX> fx = createEffect(12, nullptr, 0, nullptr);
    // The cast is unchecked, so id 12 must go on creating an FX_Delay. The expected offset is
    // 176840 samples, just over four seconds.
    auto* delay = static_cast<FX_Delay*>(fx.get());
    fx->setSampleRate(44100.0f);
    fx->setParameter(2, 1.0f);
    EXPECT_EQ(delay->getLeftOffset(), int32_t(4.01f * 44100.0f) - 1);
}

TEST(FXStereoDelay, FeedbackRoutesEchoesStraightOrCrossed)
{
    struct Case
    {
        float feedback;
        std::map<size_t, float> left, right;
    };
    // The input is on the left only. Feedback 0 crosses over: the echoes alternate right, left,
    // right and lose a factor of 0.99 each time. Feedback 1 keeps them on the left with the same
    // loss, and 0.5 is the middle without repeats, leaving one echo on the right.
    const Case cases[] = {
        { 0.0f, { { 132, 0.99f } }, { { 66, 1.0f }, { 198, 0.9801f } } },
        { 1.0f, { { 66, 1.0f }, { 132, 0.99f }, { 198, 0.9801f } }, {} },
        { 0.5f, {}, { { 66, 1.0f } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feedback);
        FX_StereoDel fx;
        fx.setParameter(0, 1.0f);
        fx.setParameter(2, 0.0f);
        fx.setParameter(3, c.feedback);
        fx.setParameter(5, 1.0f);
        fx.setSampleRate(44100.0f);
        FXTestSignal s = FXTestSignal::impulse(240, 1.0f, 0.0f);
        fxTestRender(fx, s, 50);
        fxDelayExpectEchoes(s.left, c.left);
        fxDelayExpectEchoes(s.right, c.right);
    }
}

TEST(FXStereoDelay, KeepsItsTempoAcrossARateChange)
{
    FX_StereoDel fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(1, 1.0f);
    fx.setParameter(2, 0.5f); // a quarter note
    fx.setParameter(3, 0.5f);
    fx.setSampleRate(44100.0f);
    fx.setTempo(120.0f, 120.0f / (60.0f * 44100.0f));
    // No tempo call follows this rate. The echo at 22050, half a second, appears only if the
    // earlier tempo survived.
    fx.setSampleRate(44100.0f);
    FXTestSignal s = FXTestSignal::impulse(22100);
    fxTestRender(fx, s, 1000);
    fxDelayExpectEchoes(s.right, { { 22050, 1.0f } });
}

namespace {

// The tape delay from its steps; the tape is a history, the wow line literal.
struct TapeReference
{
    float rate;
    int32_t n;
    float mix, feedback, vintage, pan, volume, k1, k2, coefficient, wowLimit, depth, base;
    int32_t heads[4];
    // tape holds what was recorded. table is the short wow line in front of it: 256 positions,
    // with index 256 repeating index 0 so that interpolation can read ri + 1 when ri is 255.
    FXTestHistory tape;
    float table[258] = {};
    float e = 1, s1 = 0, s2 = 0, rf = 0, inc = -1, denormal = 1e-8f;
    int32_t wi = 0, ri = 0;
    VsRandom random;
    size_t t = 0;

    TapeReference(float rate, const float v[11], VsRandom random) : rate(rate), random(random)
    {
        n = int32_t(3.01f * rate);
        // The furthest the wow may lag, about 5.5 samples at 44.1 kHz and 12 at 96 kHz.
        wowLimit = 0.0025f * rate * 0.05f;
        set(v);
    }
    // Recomputes what depends on the parameters and leaves the running state alone, so it can be
    // called between blocks as a parameter change.
    void set(const float v[11])
    {
        mix = v[0];
        base = (2.95f * v[2] * v[2] + 0.05f) * rate;
        feedback = 0.25f * v[3] * v[3];
        vintage = v[4];
        k2 = 1.0f - std::exp(-(57000.0f - 50000.0f * v[4]) / rate);
        k1 = 1.0f - std::exp(-5000.0f * v[4] / rate);
        coefficient = 1.0f - std::exp(-std::exp(6.9f * v[4]) / rate);
        depth = v[4] * v[4] * wowLimit;
        float b = base;
        while (b >= float(n))
            b *= 0.5f;
        // A head sits between an eighth and the whole of b: a value of 0.2 gives 0.3 * b.
        for (int k = 0; k < 4; ++k)
            heads[k] = int32_t((0.875f * v[5 + k] + 0.125f) * b);
        pan = 0.5f - 0.5f * v[9];
        volume = 2.0f * v[10] * v[10];
    }
    // Advances the model by one sample. The heads are read first, from tape recorded earlier, and
    // the new sample is pushed last; swapping the two would shift the echoes by one sample.
    void step(float& l, float& r)
    {
        float a = 1.0f + vintage * vintage;
        float fb = a * feedback, wet = 0.25f * mix * a, dry = 1.0f - mix * mix;
        float h4 = tape.at(t, heads[3]), h3 = tape.at(t, heads[2]), h2 = tape.at(t, heads[1]), h1 = tape.at(t, heads[0]);
        // Heads 3 and 4 share the pan: p goes left and the rest of their sum goes right, so moving
        // the pan keeps the total. Head 2 is heard only on the left and head 1 only on the right.
        float p = h4 + (h3 - h4) * pan;
        float lo = dry * l + wet * (h2 + volume * p);
        float ro = dry * r + wet * (h1 + volume * (h3 + h4 - p));
        float target = 3.0f * std::fabs(h3 + h4);
        // Rises towards the target when that is louder and otherwise falls back towards 1. As e
        // never drops below 1, the division below can only reduce the feedback.
        e = e < target ? e - (e - target) * coefficient : e - (e - 1.0f) * coefficient;
        float q = fb * (h3 + h4) / e;
        float x = l + r + q;
        float y = x - s1;
        s1 = s1 + y * k1 + denormal;
        s2 = s2 + (y + q - s2) * k2 + denormal;
        table[wi] = s2;
        wi -= 1;
        // Both indices run downwards. wi starts at 0, so the very first step already wraps and
        // draws a random number, and later ones follow every 256 samples. The effect must draw
        // equally often or the two drift apart.
        if (wi < 0) {
            wi = 255;
            table[256] = table[0];
            // Index 0 was just written and older samples lie above it, so the read position is
            // itself the lag at this moment.
            float pos = float(ri) + rf;
            float goal = pos + random.bipolar() * depth;
            if (goal < 1.0f)
                goal = 1.0f;
            if (goal > wowLimit)
                goal = wowLimit;
            // Reaches the goal in 256 samples while keeping pace with the write index: from lag 3
            // to lag 4 the increment is 1/256 - 1.
            inc = (goal - pos) / 256.0f - 1.0f;
        }
        rf += inc;
        // Brings the fraction back to 0 or above by stepping the index down, past 0 to 255.
        while (rf < 0.0f) {
            rf += 1.0f;
            ri = ri == 0 ? 255 : ri - 1;
        }
        tape.push(table[ri] + rf * (table[ri + 1] - table[ri]));
        l = lo;
        r = ro;
        ++t;
    }
    // The effect changes the sign once per process call, so this has to be called after the same
    // blocks.
    void endBlock() { denormal = -denormal; }
};

} // namespace

TEST(FXTapeDelay, FollowsThePerSampleReference)
{
    for (float rate : { 44100.0f, 96000.0f }) {
        SCOPED_TRACE(rate);
        float v[11] = { 0.7f, 0.0f, 0.1f, 0.9f, 0.6f, 0.1f, 0.3f, 0.5f, 0.8f, 0.3f, 0.7f };
        VsSharedRandom::instance().seed(1234);
        FX_TapeDel fx;
        // Seeding again gives the model the random stream that the effect met at its construction.
        // Anything else drawing from the shared generator in between would give the two different
        // wow.
        VsSharedRandom::instance().seed(1234);
        TapeReference reference(rate, v, VsSharedRandom::instance().split());
        for (int32_t i = 0; i < 11; ++i)
            fx.setParameter(i, v[i]);
        fx.setSampleRate(rate);
        const size_t n = size_t(rate * 0.75f);
        FXTestSignal s = FXTestSignal::impulseAndBurst(n, 3);
        FXTestSignal expected = s;
        const size_t block = 128;
        for (size_t at = 0, number = 0; at < n; at += block, ++number) {
            // Frame 12800. Effect and model both change before this block is rendered.
            if (number == 100) {
                // A head and the feedback move between blocks.
                fx.postParameter(7, 0.2f);
                fx.postParameter(3, 0.5f);
                v[7] = 0.2f;
                v[3] = 0.5f;
                reference.set(v);
            }
            size_t end = std::min(n, at + block);
            for (size_t i = at; i < end; ++i)
                reference.step(expected.left[i], expected.right[i]);
            reference.endBlock();
            float* pair[2] = { s.left.data() + at, s.right.data() + at };
            fx.process(pair, int32_t(end - at), 0.0, nullptr);
        }
        double energy = 0;
        for (size_t i = 0; i < n; ++i) {
            ASSERT_NEAR(s.left[i], expected.left[i], 1e-5f) << i;
            ASSERT_NEAR(s.right[i], expected.right[i], 1e-5f) << i;
            energy += double(s.right[i]) * s.right[i];
        }
        // Guards against a match of two silent signals.
        EXPECT_GT(energy, 1e-3);
    }
}

TEST(FXTapeDelay, HeadsSitBetweenAnEighthAndAllOfTheDelay)
{
    FX_TapeDel fx;
    fx.setParameter(2, 1.0f);
    fx.setParameter(8, 1.0f);
    fx.setSampleRate(44100.0f);
    const float b = (2.95f + 0.05f) * 44100.0f;
    // b is 132300 samples, so the first head is at 16537 and the last at the full length.
    EXPECT_EQ(fx.getHeadOffset(0), int32_t(0.125f * b));
    EXPECT_EQ(fx.getHeadOffset(3), int32_t(b));
}

TEST(FXTapeDelay, WithoutVolumeOnlyHeadsOneAndTwoAreHeard)
{
    FX_TapeDel fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(2, 0.0f); // b = 0.05 s = 2205 samples
    fx.setParameter(3, 1.0f);
    fx.setParameter(5, 0.2f); // head 1, right
    fx.setParameter(6, 0.6f); // head 2, left
    fx.setParameter(7, 1.0f);
    fx.setParameter(8, 0.9f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s = FXTestSignal::impulse(4000);
    fxTestRender(fx, s, 256);
    // Skips frame 0, where the impulse itself lies. Finding nothing returns 0, which is far from
    // the expected 661 and 1433 and therefore fails.
    auto first = [](const std::vector<float>& side) {
        for (size_t i = 1; i < side.size(); ++i)
            if (std::fabs(side[i]) > 1e-4f)
                return i;
        return size_t(0);
    };
    const float b = 0.05f * 44100.0f;
    int32_t h1 = int32_t((0.875f * 0.2f + 0.125f) * b), h2 = int32_t((0.875f * 0.6f + 0.125f) * b);
    // The record path delays by its wow line, a few samples at most.
    EXPECT_NEAR(double(first(s.right)), double(h1), 8.0);
    EXPECT_NEAR(double(first(s.left)), double(h2), 8.0);
}
