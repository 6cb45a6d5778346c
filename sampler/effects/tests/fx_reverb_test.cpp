/*
 * Runs each reverb and a plain per-sample model of it over the same signal and requires the
 * outputs to agree within 1e-5. The comparison works with any model offering set, step and
 * endBlock: set turns the seven parameter values into coefficients, step replaces one stereo
 * sample, and endBlock follows each block. One parameter is posted to the effect at a block
 * boundary, and the model takes the new value before stepping through that same block. The other
 * tests check without a model when an impulse arrives and what a change of Time leaves behind.
 */
#include "sampler/effects/fxreverbs.h"
#include "sampler/effects/tests/fxtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The references below are written from the reverbs' steps with a history per
// delay line instead of a shared circular buffer: a stage or line of length L
// reads what it was given L samples before.

namespace {

float fxRevHigh(float v, float rate)
{
    return 1.0f - std::exp(-(90000.0f * v * v * v + 10000.0f) / rate);
}

// The input goes through the pre-delay, a low-pass (s) and a high-pass (x = s - h), then four
// all-passes in series, whose result feeds six parallel combs. Combs 0, 2 and 4 are heard on the
// left, 1, 3 and 5 on the right.
struct HallReference
{
    float rate, mix, gain, base, damping, kLow, kHigh;
    int32_t preDelay;
    FXTestHistory pre, ap[4], comb[6];
    float s = 0, h = 0, damp[6] = {};
    // A tiny offset that keeps the filter state out of the slow subnormal range during silence.
    // Its sign turns after each block so that it does not settle as a constant level.
    float denormal = 1e-8f;
    // Each history gets one push per step, so t is also the number of samples each held before the
    // current step.
    size_t t = 0;

    HallReference(float rate, const float v[7]) : rate(rate) { set(v); }
    void set(const float v[7])
    {
        mix = v[0];
        // Runs from -0.58 to -0.98 for v[2] in 0..1. The magnitude must stay below 1 or the comb
        // loops would not die away.
        gain = -0.4f * v[2] - 0.58f;
        base = 0.09f * rate;
        preDelay = int32_t(0.399f * rate * v[3] * v[3]);
        damping = fxRevHigh(v[4], rate);
        kLow = 2000.0f * v[5] / rate;
        kHigh = fxRevHigh(v[6], rate);
    }
    void step(float& l, float& r)
    {
        float f = 0.39f * base;
        // At 44100 Hz base is 3969 and f about 1547.9, so the last two all-passes are 1131 and
        // 1547 samples long. The lengths are truncated, not rounded.
        const int32_t apLength[4] = { int32_t(f * 0.3747f), int32_t(f * 0.2823f), int32_t(f * 0.7309f), int32_t(f) };
        const float apGain[4] = { 0.833f, 0.833f, 0.65f, 0.65f };
        int32_t combLength[6];
        float c = base;
        const float factor[6] = { 1.0f, 0.9231f, 0.9444f, 0.8971f, 0.918f, 0.8929f };
        for (int k = 0; k < 6; ++k) {
            // Each factor applies to the previous length, not to base, and c itself is not
            // truncated, so the cut fractions do not add up. At 44100 Hz the lengths fall from
            // 3969 to 2544.
            c *= factor[k];
            combLength[k] = int32_t(c);
        }
        // Pushed before the read below, so that a pre-delay of 0 yields the current sample.
        pre.push(l + r);
        s = s + (0.2f * pre.at(t, preDelay) - s) * kHigh + denormal;
        float x = s - h;
        h = h + x * kLow;
        for (int k = 0; k < 4; ++k) {
            float y = ap[k].at(t, apLength[k]) - apGain[k] * x;
            // The stored value needs y, so the delayed sample has to be read first; the same holds
            // for the combs below.
            ap[k].push(x + apGain[k] * y);
            x = y;
        }
        float d = x, y[6];
        for (int k = 0; k < 6; ++k) {
            y[k] = gain * comb[k].at(t, combLength[k]);
            // Only the damped value goes back into the loop, while the output takes the undamped
            // y. Treble therefore fades with each pass round the comb, not on the first one.
            damp[k] = damp[k] + (y[k] - damp[k]) * damping;
            comb[k].push(damp[k] + d);
        }
        float lo = l + (d + y[0] + y[2] + y[4] - l) * mix;
        float ro = r + (d + y[1] + y[3] + y[5] - r) * mix;
        l = lo;
        r = ro;
        ++t;
    }
    void endBlock() { denormal = -denormal; }
};

// Three all-passes in series, whose result is split over two more of different lengths, one for
// each output channel.
struct EarlyReference
{
    float rate, mix, d, a, kLow, kHigh;
    FXTestHistory stage[5];
    float s = 0, h = 0, denormal = 1e-8f;
    size_t t = 0;

    EarlyReference(float rate, const float v[7]) : rate(rate) { set(v); }
    void set(const float v[7])
    {
        mix = v[0];
        // The added 10 keeps every stage at 2 samples or more: with v[2] = 0 the shortest is
        // int(10 * 0.2823) = 2. With v[2] = 0.7 at 44100 Hz, d is floor(540.2) + 10 = 550.
        d = std::floor(0.025f * rate * v[2] * v[2]) + 10.0f;
        a = 0.9f - 0.4f * v[2];
        kLow = 2000.0f * v[3] / rate;
        kHigh = fxRevHigh(v[4], rate);
    }
    float run(int k, float in, float g, int32_t length)
    {
        float y = stage[k].at(t, length) - g * in;
        stage[k].push(in + g * y + denormal);
        return y;
    }
    void step(float& l, float& r)
    {
        const int32_t len[5] = { int32_t(d * 0.3747f), int32_t(d * 0.2823f), int32_t(d * 0.7309f), int32_t(d),
                                 int32_t(d * 0.913f) };
        float o = 0.83333f * a;
        s = s + (l + r - s) * kHigh + denormal;
        float x = s - h;
        h = h + (x * kLow + denormal);
        float r1 = run(0, x, o, len[0]);
        float tt = run(1, r1, o, len[1]);
        // Both final stages take u: v goes to the right output and w5, about 9 % shorter, to the
        // left, which makes the two sides differ.
        float u = run(2, tt, a, len[2]);
        float v = run(3, u, a, len[3]);
        float w5 = run(4, u, a, len[4]);
        float lo = l + (w5 - l) * mix, ro = r + (v - r) * mix;
        l = lo;
        r = ro;
        ++t;
    }
    void endBlock() { denormal = -denormal; }
};

// Stops decaying state from reaching subnormal numbers by cutting it to zero. This takes the place
// of the alternating offset in the other models, so NonLinReference has nothing to do at the end
// of a block.
float fxRevFlush(float x)
{
    return std::fabs(x) < 1e-8f ? 0.0f : x;
}

// Four all-passes feed four lines that repeat without loss, and a gate line takes each input back
// out after a fixed time. The tail therefore keeps its level and then stops instead of fading.
struct NonLinReference
{
    float rate, mix, apBase, kLow, kHigh;
    int32_t f;
    FXTestHistory ap[4], line[5];
    float s = 0, h = 0;
    size_t t = 0;

    NonLinReference(float rate, const float v[7]) : rate(rate) { set(v); }
    void set(const float v[7])
    {
        mix = v[0];
        // The gate's length in steps of 2520 samples. At 44100 Hz, v[2] = 0.4 gives int(0.23 *
        // 17.5) = 4, and v[2] = 0 gives int(0.875) = 0, which is raised to 1 so that no line has
        // length 0.
        f = int32_t((0.45f * v[2] + 0.05f) * rate / 2520.0f);
        if (f == 0)
            f = 1;
        apBase = std::floor(0.05209f * rate * (0.44f * v[2] + 0.1f));
        kLow = 2000.0f * v[3] / rate;
        kHigh = fxRevHigh(v[4], rate);
    }
    void step(float& l, float& r)
    {
        // From 6 steps on the count is made even, so that g can be exactly half of it: f = 7 gives
        // fp = 6 and g = 3. Smaller counts are used as they are.
        int32_t fp = f < 6 ? f : f / 2 * 2;
        int32_t g = fp < 6 ? fp : fp / 2;
        int32_t gate = 2520 * fp;
        // 2520 is a multiple of 504, 360, 315 and 280, so the gate spans a whole number of passes
        // through each line: 5, 7, 8 and 9 when g equals fp, twice as many when it is half.
        const int32_t lineLength[4] = { 504 * g, 360 * g, 315 * g, 280 * g };
        s = fxRevFlush(s + (l + r - s) * kHigh);
        h = fxRevFlush(h);
        float x = s - h;
        h = h + x * kLow;
        float len = apBase;
        for (int k = 0; k < 4; ++k) {
            float y = ap[k].at(t, int32_t(len)) - 0.5f * x;
            ap[k].push(fxRevFlush(x + 0.5f * y));
            x = y;
            len *= 0.79f;
        }
        float sv = x;
        // The gated copy is subtracted just as the same sound comes round in each line, so it
        // cancels there. With a length that did not divide the gate, the lossless loops would go
        // on ringing.
        float u = sv - line[0].at(t, gate);
        line[0].push(sv);
        float c[4];
        for (int k = 0; k < 4; ++k) {
            c[k] = line[k + 1].at(t, lineLength[k]);
            line[k + 1].push(fxRevFlush(c[k] + u));
        }
        // Both gains follow the square of mix and do not add up to 1: mix = 0.9 gives 0.19 dry and
        // 0.162 wet.
        float dry = 1.0f - mix * mix, wet = 0.2f * mix * mix;
        float lo = l * dry + (sv + c[0] - c[1] + c[3]) * wet;
        float ro = r * dry + (sv + c[0] - c[1] + c[2]) * wet;
        l = lo;
        r = ro;
        ++t;
    }
    void endBlock() {}
};

// Four all-passes feed four delay lines that are cross-coupled through e, f, gp and hp, which
// carry each line's result over to the next sample.
struct PlainReference
{
    float rate, mix, b, kLow, kHigh;
    FXTestHistory ap[4], line[4];
    float s = 0, h = 0, e = 0, f = 0, gp = 0, hp = 0, denormal = 1e-8f;
    size_t t = 0;

    PlainReference(float rate, const float v[7]) : rate(rate) { set(v); }
    void set(const float v[7])
    {
        mix = v[0];
        // The feedback gain rises from 0.16 at v[2] = 0 to 0.66 at 1; v[2] = 0.8 gives 0.66 - 0.5
        // * 0.04 = 0.64.
        b = 0.66f - 0.5f * (1.0f - v[2]) * (1.0f - v[2]);
        kLow = 2000.0f * v[3] / rate;
        kHigh = fxRevHigh(v[4], rate);
    }
    void step(float& l, float& r)
    {
        float g = std::floor(0.05209f * rate), hl = std::floor(0.15331f * rate);
        int32_t apLength[4], lineLength[4];
        for (int k = 0; k < 4; ++k) {
            apLength[k] = int32_t(g);
            lineLength[k] = int32_t(hl);
            g *= 0.787f;
            hl *= 0.79f;
        }
        s = s + (l + r + denormal - s) * kHigh;
        float x = s - h;
        h = h + x * kLow;
        for (int k = 0; k < 4; ++k) {
            float y = ap[k].at(t, apLength[k]) - 0.6f * x;
            ap[k].push(x + 0.6f * y);
            x = y;
        }
        float d = x;
        line[0].push(f + gp);
        e = b * line[0].at(t, lineLength[0]) + d;
        line[1].push(e + hp);
        f = b * line[1].at(t, lineLength[1]) + d;
        float g3 = line[2].at(t, lineLength[2]);
        line[2].push(e - hp);
        gp = b * g3 + d;
        float g4 = line[3].at(t, lineLength[3]);
        line[3].push(f - gp);
        hp = b * g4 + d;
        // Dividing by 0.5 + b lowers the wet level as the feedback grows. With mix = 0.6 and b =
        // 0.64 the gains are 0.64 dry and 0.15 / 1.14 = 0.13 wet.
        float dry = 1.0f - mix * mix, wet = 0.25f * mix / (0.5f + b);
        float lo = l * dry + (f + g3) * wet, ro = r * dry - (e + g4) * wet;
        l = lo;
        r = ro;
        ++t;
    }
    void endBlock() { denormal = -denormal; }
};

// Renders the effect and the reference over an impulse and a noise burst in
// blocks of 100 frames, changing one slot before block `changeAt`.
template <class Reference>
void fxRevCompare(std::unique_ptr<FX> fx, float rate, float v[7], int32_t slot, float to, int32_t changeAt)
{
    for (int32_t i = 0; i < 7; ++i)
        fx->setParameter(i, v[i]);
    fx->setSampleRate(rate);
    Reference reference(rate, v);
    // Three quarters of a second is 33075 frames at 44100 Hz, so the last of the 331 blocks has
    // only 75 frames.
    const size_t n = size_t(rate * 0.75f);
    const int32_t block = 100;
    FXTestSignal s = FXTestSignal::impulseAndBurst(n, 5);
    FXTestSignal expected = s;
    for (size_t at = 0, number = 0; at < n; at += block, ++number) {
        if (int32_t(number) == changeAt) {
            fx->postParameter(slot, to);
            // v is a pointer to the caller's array, so this changes it there too. The tests build
            // a new array for each run.
            v[slot] = to;
            reference.set(v);
        }
        size_t end = std::min(n, at + block);
        for (size_t i = at; i < end; ++i)
            reference.step(expected.left[i], expected.right[i]);
        reference.endBlock();
        float* pair[2] = { s.left.data() + at, s.right.data() + at };
        fx->process(pair, int32_t(end - at), 0.0, nullptr);
    }
    double energy = 0;
    for (size_t i = 0; i < n; ++i) {
        ASSERT_NEAR(s.left[i], expected.left[i], 1e-5f) << "left " << i;
        ASSERT_NEAR(s.right[i], expected.right[i], 1e-5f) << "right " << i;
        energy += double(expected.left[i]) * expected.left[i];
    }
    // Without this, an effect and a model that were both silent would pass.
    EXPECT_GT(energy, 1e-3);
}

} // namespace

TEST(FXReverb, HallReverbFollowsThePerSampleReference)
{
    for (float rate : { 44100.0f, 96000.0f }) {
        SCOPED_TRACE(rate);
        // No model reads v[1]; it only keeps the indices equal to the effect's slot numbers.
        float v[7] = { 0.7f, 0, 0.6f, 0.3f, 0.5f, 0.2f, 0.4f };
        fxRevCompare<HallReference>(std::make_unique<FX_HallRev>(), rate, v, 4, 0.9f, 150);
    }
}

TEST(FXReverb, EarlyReflectionsFollowTheReference)
{
    for (float rate : { 44100.0f, 96000.0f }) {
        SCOPED_TRACE(rate);
        float v[7] = { 0.8f, 0, 0.7f, 0.3f, 0.6f, 0, 0 };
        fxRevCompare<EarlyReference>(std::make_unique<FX_EarlyRef>(), rate, v, 4, 0.1f, 150);
    }
    // Time 0: the shortest reflections, d = 10 samples.
    float v[7] = { 1.0f, 0, 0.0f, 0.0f, 1.0f, 0, 0 };
    fxRevCompare<EarlyReference>(std::make_unique<FX_EarlyRef>(), 44100.0f, v, 0, 0.5f, 100);
}

TEST(FXReverb, NonLinearReverbFollowsTheReference)
{
    for (float rate : { 44100.0f, 96000.0f }) {
        SCOPED_TRACE(rate);
        float v[7] = { 0.9f, 0, 0.4f, 0.2f, 0.5f, 0, 0 };
        fxRevCompare<NonLinReference>(std::make_unique<FX_NonLinRev>(), rate, v, 3, 0.8f, 150);
    }
}

TEST(FXReverb, PlainReverbFollowsTheReference)
{
    for (float rate : { 44100.0f, 96000.0f }) {
        SCOPED_TRACE(rate);
        float v[7] = { 0.6f, 0, 0.8f, 0.4f, 0.5f, 0, 0 };
        fxRevCompare<PlainReference>(std::make_unique<FX_Reverb>(), rate, v, 0, 0.3f, 150);
    }
}

TEST(FXReverb, HallReverbImpulseArrivesAfterThePreDelay)
{
    FX_HallRev fx;
    // Fully wet, so that the impulse itself does not show at sample 0.
    fx.setParameter(0, 1.0f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s = FXTestSignal::impulse(6000);
    fxTestRender(fx, s, 256);
    // The default pre-delay of 0.5 gives int(0.399 * 44100 * 0.25) = 4398 samples. The limit
    // before it is 1e-6 and not 0 because the offset against subnormals may already be heard.
    for (size_t i = 0; i < 4398; ++i) {
        ASSERT_LT(std::fabs(s.left[i]), 1e-6f) << i;
        ASSERT_LT(std::fabs(s.right[i]), 1e-6f) << i;
    }
    // Each of the four all-passes turns the sign of what it lets straight through, so the first
    // arrival is positive again.
    EXPECT_GT(s.left[4398], 0.01f);
    EXPECT_GT(s.right[4398], 0.01f);
}

TEST(FXReverb, HallReverbWithoutPreDelayReadsTheSampleJustWritten)
{
    FX_HallRev fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(3, 0.0f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s = FXTestSignal::impulse(8);
    fxTestRender(fx, s, 8);
    EXPECT_GT(std::fabs(s.left[0]), 0.01f);
}

TEST(FXReverb, NonLinearReverbAtTheEndsOfTheTimeFollowsTheReference)
{
    // Time 1 at 44.1 kHz: eight steps, a gate of 20160 samples and lines
    // repeating 10, 14, 16 and 18 times; Time 0: no step, so one.
    for (float time : { 1.0f, 0.0f }) {
        SCOPED_TRACE(time);
        float v[7] = { 1.0f, 0, time, 0.0f, 1.0f, 0, 0 };
        // Block 300 starts at sample 30000, so the longest gate, 20160 samples, has already closed
        // once on the impulse.
        fxRevCompare<NonLinReference>(std::make_unique<FX_NonLinRev>(), 44100.0f, v, 0, 0.5f, 300);
    }
}

TEST(FXReverb, NonLinearTimeChangeStartsAgainFromSilence)
{
    FX_NonLinRev changed, fresh;
    changed.setSampleRate(44100.0f);
    FXTestSignal s = FXTestSignal::impulseAndBurst(20000, 9);
    FXTestSignal first(10000), rest(10000);
    std::copy(s.left.begin(), s.left.begin() + 10000, first.left.begin());
    std::copy(s.right.begin(), s.right.begin() + 10000, first.right.begin());
    std::copy(s.left.begin() + 10000, s.left.end(), rest.left.begin());
    std::copy(s.right.begin() + 10000, s.right.end(), rest.right.begin());
    fxTestRender(changed, first, 500);
    // Waits for the next render, so the new Time meets delay lines still filled by the first half.
    // The output can equal that of the fresh effect only if that content is dropped.
    changed.postParameter(2, 0.9f);
    fresh.setParameter(2, 0.9f);
    fresh.setSampleRate(44100.0f);
    // Rendering overwrites the signal, so each effect needs its own copy of the second half.
    FXTestSignal again = rest;
    fxTestRender(changed, rest, 500);
    fxTestRender(fresh, again, 500);
    for (size_t i = 0; i < rest.size(); ++i)
        ASSERT_NEAR(rest.left[i], again.left[i], 1e-6f) << i;
}
