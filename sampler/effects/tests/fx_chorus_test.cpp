/*
 * Renders the chorus, ensemble, flanger, quad chorus and space chorus and holds the output against
 * delays and filters computed independently here. Most tests set the parameters, then the sample
 * rate, then render a signal, which is overwritten in place; the input is therefore copied first
 * where it is needed for comparison. Comparisons mostly start late or after added silence, because
 * a tap needs time to reach its delay. Depth 0 keeps the taps practically still, so plain linear
 * interpolation can serve as the reference.
 */
#include "sampler/effects/fxchorus.h"
#include "sampler/effects/tests/fxmodtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// x delayed by d samples, read linearly between its neighbours.
float fxChorusDelayed(const std::vector<float>& x, size_t t, double d)
{
    // For t = 10 and d = 1.25 this is 8.75: three quarters of the way from x[8] to x[9]. Times
    // before the start read as silence.
    const double at = double(t) - d;
    if (at < 0.0)
        return 0.0f;
    const size_t i = size_t(at);
    const double f = at - double(i);
    // A neighbour past the end counts as 0, but x[i] itself is not checked. Callers that pass a
    // line still being filled, with t entries at time t, therefore need d of at least 1.
    const double next = i + 1 < x.size() ? x[i + 1] : 0.0;
    return float(x[i] + (next - x[i]) * f);
}

} // namespace

TEST(FXChorus, WithoutDepthTheWetSignalIsTheSumAfterThePreDelay)
{
    for (float preDel : { 0.0f, 0.5f, 1.0f }) {
        SCOPED_TRACE(preDel);
        FX_Chorus fx;
        fx.setParameter(0, 1.0f);
        fx.setParameter(3, 0.0f);
        fx.setParameter(4, preDel);
        fx.setSampleRate(44100.0f);
        FXTestSignal s = fxModSine(8000, 150.0, 44100.0, 0.5f, 0.3f);
        FXTestSignal in = s;
        std::vector<float> sum(s.size());
        for (size_t i = 0; i < s.size(); ++i)
            sum[i] = in.left[i] + in.right[i];
        fxTestRender(fx, s, 100);
        // Full pre-delay is 0.024 * 44100 = 1058.4 samples, plus one sample that remains even at
        // 0; the middle setting gives 530.2.
        const double d = 0.024f * 44100.0f * preDel + 1.0f;
        // Starts beyond the longest delay of 1059.4 samples, leaving the tap time to settle.
        for (size_t i = 2048; i < s.size(); ++i) {
            // At Mix 1 no dry signal remains, and both sides carry the same half of left plus
            // right.
            const float want = 0.5f * fxChorusDelayed(sum, i, d);
            ASSERT_NEAR(s.left[i], want, 1e-5f) << i;
            ASSERT_NEAR(s.right[i], want, 1e-5f) << i;
        }
    }
}

TEST(FXChorus, DepthSweepsTheDelayBetweenThePreDelayAndTwiceTheDepthAbove)
{
    // Rate 1 Hz allows 20 ms: depth = 0.01 s at Depth 1, so the delay moves
    // over 1 .. 1 + 882 samples. Impulses every 1200 samples show it; a
    // moving tap stretches or squeezes each a little.
    FX_Chorus fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(3, 1.0f);
    fx.setSampleRate(44100.0f);
    const size_t spacing = 1200;
    FXTestSignal s(44100 * 6);
    for (size_t i = 0; i < s.size(); i += spacing)
        s.left[i] = 1.0f;
    fxTestRender(fx, s, 128);
    double lowest = 1e9, highest = 0.0;
    // The spacing exceeds the longest delay of about 883 samples, so each echo lands in the window
    // of its own impulse. The first four windows are left out, and a last partial one would lose
    // its echo.
    for (size_t start = 4 * spacing; start + spacing <= s.size(); start += spacing) {
        double weight = 0.0, moment = 0.0;
        for (size_t i = start; i < start + spacing; ++i) {
            weight += s.left[i];
            // The first moment divided by the weight is the echo's centre, which gives its delay
            // even when interpolation spreads it over several samples.
            moment += s.left[i] * double(i - start);
        }
        // Half of the single left impulse is expected. The check also keeps the divisions below
        // away from a weight near zero.
        ASSERT_NEAR(weight, 0.5, 0.05) << start;
        lowest = std::fmin(lowest, moment / weight);
        highest = std::fmax(highest, moment / weight);
    }
    EXPECT_GE(lowest, 1.0 - 1e-3);
    // The impulses sample a 1 Hz sweep some 37 times a period and need not hit its turning points,
    // so the extremes have only to come near 1 and 883.
    EXPECT_LT(lowest, 60.0);
    EXPECT_LE(highest, 883.0 + 1.0);
    EXPECT_GT(highest, 820.0);
}

TEST(FXEnsemble, WithoutDepthTheTapsReadTheNewestSamples)
{
    // Depth 0 still sweeps 0.071 samples: three taps of under a sample each,
    // no echo of an older part of the line.
    FX_Ensemble fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(3, 0.0f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s = FXTestSignal::impulse(8000);
    s.left[4000] = s.right[4000] = 1.0f;
    fxTestRender(fx, s, 64);
    // A delay below one sample splits each tap between two neighbouring outputs, so their sum is
    // compared: 3 taps * (1 + 1) * 0.2 = 1.2.
    double total = 0.0;
    for (size_t i = 4000; i < 4002; ++i)
        total += s.left[i];
    // Three taps of l + r at wet 0.2.
    EXPECT_NEAR(total, 1.2, 1e-4);
    EXPECT_LT(fxModPeak(s.left, 4002, 8000), 1e-6f);
    EXPECT_LT(fxModPeak(s.right, 4002, 8000), 1e-6f);
}

TEST(FXEnsemble, WidthSpreadsTheFirstTwoTapsApart)
{
    FX_Ensemble fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(5, 1.0f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s = fxModSine(44100, 500.0, 44100.0);
    fxTestRender(fx, s, 64);
    double difference = 0.0;
    for (size_t i = 4410; i < s.size(); ++i)
        difference = std::fmax(difference, std::fabs(s.left[i] - s.right[i]));
    EXPECT_GT(difference, 0.05);
    // The same effect continues with its lines already filled. At Width 0 both sides must be equal
    // exactly, from the first sample on.
    fx.setParameter(5, 0.0f);
    FXTestSignal t = fxModSine(44100, 500.0, 44100.0);
    fxTestRender(fx, t, 64);
    for (size_t i = 0; i < t.size(); ++i)
        ASSERT_EQ(t.left[i], t.right[i]) << i;
}

TEST(FXFlanger, WithoutDepthItInvertsTheInputAfterThePreDelay)
{
    for (float preDel : { 0.25f, 0.5f, 1.0f }) {
        SCOPED_TRACE(preDel);
        FX_Flanger fx;
        fx.setParameter(0, 1.0f);
        fx.setParameter(3, 0.0f);
        fx.setParameter(4, 0.0f);
        fx.setParameter(5, preDel);
        fx.setSampleRate(44100.0f);
        FXTestSignal s = fxModSine(8000, 100.0, 44100.0, 0.5f, 0.0f);
        // The right side gets another frequency and phase than the left, so a mix-up or blend of
        // the channels cannot go unnoticed.
        for (size_t i = 0; i < s.size(); ++i)
            s.right[i] = float(0.4 * std::cos(2.0 * M_PI * 70.0 * double(i) / 44100.0));
        const FXTestSignal in = s;
        fxTestRender(fx, s, 100);
        // Full pre-delay is 529.2 samples and 0.25 gives 132.3. Unlike the chorus there is no
        // extra sample.
        const double d = 0.012 * 44100.0 * preDel;
        for (size_t i = 1024; i < s.size(); ++i) {
            ASSERT_NEAR(s.left[i], -0.5f * fxChorusDelayed(in.left, i, d), 1e-6f) << i;
            ASSERT_NEAR(s.right[i], -0.5f * fxChorusDelayed(in.right, i, d), 1e-6f) << i;
        }
    }
}

TEST(FXFlanger, FeedbackReturnsEachEchoInvertedAndScaled)
{
    // Feedback 1 is -0.95; an impulse after the tap has settled comes back
    // every 264.6 samples with -0.5, 0.475, -0.45125 in total.
    FX_Flanger fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(3, 0.0f);
    fx.setParameter(4, 1.0f);
    fx.setSampleRate(44100.0f);
    const size_t at = 2048;
    // Long enough for three echoes, the third near 2048 + 793; a fourth, 1058 samples after the
    // impulse, would fall past the end.
    FXTestSignal s(at + 1000);
    s.left[at] = 1.0f;
    fxTestRender(fx, s, 64);
    const double expected[] = { -0.5, 0.475, -0.45125 };
    for (int k = 1; k <= 3; ++k) {
        const size_t centre = at + size_t(264.6 * k);
        double sum = 0.0;
        // The fractional delay smears the echo a little wider on each pass but keeps its sum, so
        // eleven samples around the centre are added up.
        for (size_t i = centre - 5; i < centre + 6; ++i)
            sum += s.left[i];
        EXPECT_NEAR(sum, expected[k - 1], 1e-4) << k;
    }
    // Feedback stays on its own side: an impulse on the left must leave the right silent.
    EXPECT_LT(fxModPeak(s.right, 0, s.size()), 1e-6f);
}

// A minute of audio per feedback: part of the long suite.
TEST(FXQuadChorusLong, ToneCoefficientIsHeldAndTheLoopStaysBounded)
{
    FX_QuadChorus fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(5, 0.5f);
    fx.setSampleRate(44100.0f);
    EXPECT_NEAR(fx.getToneCoefficient(), 44000.0f / 44100.0f, 1e-6f);
    fx.setSampleRate(22050.0f);
    // The same tone would give 44000 / 22050, about 2, here; the coefficient is held at 1.
    EXPECT_EQ(fx.getToneCoefficient(), 1.0f);
    // One effect serves all three settings, so each run starts with the lines and filter state the
    // previous one left.
    for (float feedback : { 0.0f, 0.5f, 1.0f }) {
        SCOPED_TRACE(feedback);
        fx.setParameter(6, feedback);
        FXTestSignal s = fxModSine(22050 * 60, 330.0, 22050.0);
        fxTestRender(fx, s, 256);
        EXPECT_TRUE(fxModFinite(s));
        EXPECT_LT(fxModPeak(s.left, s.size() - 22050, s.size()), 10.0f);
    }
}

TEST(FXSpaceChorus, CrossoverIsHeldAndTheLoopStaysBounded)
{
    FX_SpaceChorus fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(5, 1.0f);
    fx.setSampleRate(8000.0f);
    // The setting alone would give (10000 + 50) / 8000 = 1.256, so this checks the upper hold.
    EXPECT_EQ(fx.getCrossoverCoefficient(), 1.2f);
    FXTestSignal s = fxModSine(8000 * 60, 300.0, 8000.0);
    fxTestRender(fx, s, 256);
    EXPECT_TRUE(fxModFinite(s));
    EXPECT_LT(fxModPeak(s.left, s.size() - 8000, s.size()), 10.0f);
}

TEST(FXSpaceChorus, AMonoInputComesBackAsItsLowBand)
{
    // With equal sides the two lines hold the same and their taps cancel at
    // Depth 0: what is left is the crossover's low band of each side.
    FX_SpaceChorus fx;
    fx.setParameter(0, 1.0f);
    fx.setParameter(3, 0.0f);
    fx.setParameter(5, 0.5f);
    fx.setSampleRate(44100.0f);
    FXTestSignal s(20000);
    // A constant is the lowest frequency there is: once the filter has settled, the low band
    // equals the input and the high band is zero.
    for (size_t i = 0; i < s.size(); ++i)
        s.left[i] = s.right[i] = 0.5f;
    fxTestRender(fx, s, 64);
    EXPECT_NEAR(s.left.back(), 0.5f, 1e-4f);
    EXPECT_NEAR(s.right.back(), 0.5f, 1e-4f);
    FXTestSignal high = fxModSine(20000, 15000.0, 44100.0);
    fxTestRender(fx, high, 64);
    // The filter still holds the constant from the first render, so the first half is left out
    // while that dies away.
    EXPECT_LT(fxModPeak(high.left, 10000, 20000), 0.05f);
}

TEST(FXQuadChorus, ToneAndFeedbackPathFollowTheSampleBySampleReference)
{
    // Depth 0 holds all four taps at the pre-delay; once they have settled
    // (over silence), the line is the filtered input plus the fed-back taps.
    for (float tone : { 0.3f, 0.8f }) {
        SCOPED_TRACE(tone);
        const float rate = 44100.0f, mix = 0.8f;
        FX_QuadChorus fx;
        fx.setParameter(0, mix);
        fx.setParameter(3, 0.0f);
        fx.setParameter(4, 0.4f);
        fx.setParameter(5, tone);
        fx.setParameter(6, 1.0f);
        fx.setSampleRate(rate);
        const size_t quiet = 2048;
        FXTestSignal s = FXTestSignal::impulseAndBurst(12000, 41);
        s.left.insert(s.left.begin(), quiet, 0.0f);
        s.right.insert(s.right.begin(), quiet, 0.0f);
        const FXTestSignal in = s;
        fxTestRender(fx, s, 64);

        const bool highpass = tone > 0.5f;
        // Above 0.5 the tone works as a highpass, otherwise as a lowpass: 0.8 gives (32000 * 0.09
        // + 50) / 44100 = 0.066, and 0.3 gives 18400 / 44100 = 0.417.
        const float k = highpass ? (32000.0f * (tone - 0.5f) * (tone - 0.5f) + 50.0f) / rate
                                 : (160000.0f * tone * tone + 4000.0f) / rate;
        const float feedback = -0.23f - 0.01f, pre = 0.024f * rate * 0.4f + 1.0f;
        // For Mix 0.8 this gives dry 0.36 and wet 0.25 * 0.96 = 0.24.
        const float dry = 1.0f - mix * mix, wet = 0.25f * (2.0f * mix - mix * mix);
        std::vector<float> line;
        float a = 0.0f, b = 0.0f;
        for (size_t t = 0; t < in.size(); ++t) {
            // Read before the new sample is pushed. The delay of 424.36 samples exceeds 1, so the
            // read stays within what the line already holds.
            const float y = 2.0f * fxChorusDelayed(line, t, pre);
            const float l = in.left[t], r = in.right[t];
            if (t >= quiet) {
                ASSERT_NEAR(s.left[t], dry * l + wet * y, 1e-5f) << t;
                ASSERT_NEAR(s.right[t], dry * r + wet * y, 1e-5f) << t;
            }
            // f is formed from the old a and b, then a is updated, then b from the new a. Another
            // order would shift a state by one sample and miss the tolerance.
            const float f = l + r - b - a + 2.0f * y * feedback;
            a += f * k;
            b += a * k;
            line.push_back(highpass ? f : b);
        }
    }
}

TEST(FXSpaceChorus, CrossoverPathFollowsTheSampleBySampleReference)
{
    const float rate = 48000.0f, mix = 0.9f, v = 0.7f;
    FX_SpaceChorus fx;
    fx.setParameter(0, mix);
    fx.setParameter(3, 0.0f);
    fx.setParameter(4, 0.25f);
    fx.setParameter(5, v);
    fx.setSampleRate(rate);
    const size_t quiet = 2048;
    FXTestSignal s = FXTestSignal::impulseAndBurst(12000, 42);
    s.left.insert(s.left.begin(), quiet, 0.0f);
    s.right.insert(s.right.begin(), quiet, 0.0f);
    const FXTestSignal in = s;
    fxTestRender(fx, s, 100);
    // Here k is (4900 + 50) / 48000 = 0.103, the delay 289 samples and dry 0.19.
    const float k = (10000.0f * v * v + 50.0f) / rate, pre = 0.024f * rate * 0.25f + 1.0f, dry = 1.0f - mix * mix;
    std::vector<float> first, second;
    float sa = 0.0f, sb = 0.0f, sc = 0.0f, sd = 0.0f;
    for (size_t t = 0; t < in.size(); ++t) {
        const float y1 = fxChorusDelayed(first, t, pre), y2 = fxChorusDelayed(second, t, pre);
        const float l = in.left[t], r = in.right[t];
        const float lt = l - sb - sa;
        sa += lt * k;
        sb += sa * k;
        // Only the high band enters the delay lines; the low band goes to the output undelayed.
        first.push_back(lt);
        const float ru = r - sd - sc;
        sc += ru * k;
        sd += sc * k;
        second.push_back(ru);
        if (t >= quiet) {
            // The sides use the tap difference with opposite signs, and sb and sd already include
            // the current sample.
            ASSERT_NEAR(s.left[t], l * dry + (y2 - y1 + sb) * mix, 1e-5f) << t;
            ASSERT_NEAR(s.right[t], r * dry + (y1 - y2 + sd) * mix, 1e-5f) << t;
        }
    }
}
