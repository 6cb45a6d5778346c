/*
 * Checks a converter that interpolates linearly and keeps its last input sample and fractional
 * position between calls. The expected values come from a model in which the stream is one silent
 * sample followed by the input, and output k reads position k * step. Some tests work these values
 * by hand, and one compares a whole signal with the model and then with the same signal cut into
 * pieces. The others cover refused calls, which must leave the state as it was, and changes of
 * step.
 */
#include "sampler/effects/asamplerateconverter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

std::vector<float> srcTestSignal(size_t n)
{
    std::vector<float> v(n);
    // Two waves of unrelated pitch, so a skipped or repeated sample shifts the values visibly.
    for (size_t i = 0; i < n; ++i)
        v[i] = float(std::sin(0.05 * double(i)) + 0.25 * std::cos(0.731 * double(i)));
    return v;
}

// Runs the input through a fresh converter in calls of the given sizes
// (cycled); answers the concatenated outputs.
std::vector<float> srcTestRun(double step, const std::vector<float>& in, const std::vector<int32_t>& sizes)
{
    ASampleRateConverter src;
    src.setStep(step);
    std::vector<float> out;
    // Room for four outputs per input; the smallest step used, 0.3, makes 3334 from 1000.
    std::vector<float> block(in.size() * 4 + 8);
    size_t at = 0;
    for (size_t call = 0; at < in.size(); ++call) {
        int32_t n = std::min(sizes[call % sizes.size()], int32_t(in.size() - at));
        // Asked before convert, which moves the position this count depends on.
        int32_t expected = src.outputsFor(n);
        int32_t written = src.convert(in.data() + at, block.data(), n, int32_t(block.size()));
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_EQ(written, expected);
        out.insert(out.end(), block.begin(), block.begin() + written);
        at += size_t(n);
    }
    return out;
}

} // namespace

TEST(ASampleRateConverter, HalfStepInterpolatesBetweenTheLastSampleAndTheNewOnes)
{
    ASampleRateConverter src;
    src.setStep(0.5);
    const float first[2] = { 0.5f, 2.0f };
    // Positions 0, 0.5, 1 and 1.5 in the stream 0, 0.5, 2 give 0, 0.25, 0.5 and 1.25.
    float out[16];
    // A fresh stream starts at one silent sample.
    ASSERT_EQ(src.convert(first, out, 2, 16), 4);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.25f);
    EXPECT_EQ(out[2], 0.5f);
    EXPECT_EQ(out[3], 1.25f);
    EXPECT_EQ(src.getPosition(), 0.0);
    EXPECT_EQ(src.getLastSample(), 2.0f);

    const float s = 2.0f;
    const float x[4] = { 4.0f, -2.0f, 1.0f, 3.0f };
    ASSERT_EQ(src.convert(x, out, 4, 16), 8);
    // The last input of a call is not output by that call at this step; it opens the next one, so
    // the row starts with s.
    const float expected[8]
        = { s, (s + x[0]) / 2, x[0], (x[0] + x[1]) / 2, x[1], (x[1] + x[2]) / 2, x[2], (x[2] + x[3]) / 2 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(src.getLastSample(), x[3]);
}

TEST(ASampleRateConverter, OutputsDoNotDependOnHowTheInputIsSplit)
{
    const std::vector<float> in = srcTestSignal(1000);
    // The stream the outputs read: one silent sample, then the input.
    std::vector<double> stream(1, 0.0);
    stream.insert(stream.end(), in.begin(), in.end());
    for (double step : { 0.3, 1.0, 1.7, 2.5 }) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        std::vector<float> whole = srcTestRun(step, in, { 1000 });
        size_t count = 0;
        // An output exists for each position below the input length: step 2.5 gives 400 for 1000
        // samples. The stream is one sample longer than the input, so stream[i + 1] stays inside
        // it.
        while (double(count) * step < double(in.size()))
            ++count;
        ASSERT_EQ(whole.size(), count);
        for (size_t k = 0; k < whole.size(); ++k) {
            double t = double(k) * step;
            size_t i = size_t(std::floor(t));
            double f = t - double(i);
            ASSERT_NEAR(whole[k], (1.0 - f) * stream[i] + f * stream[i + 1], 1e-6) << k;
        }
        // The model is met within a tolerance, but the splits must agree bit for bit.
        for (const std::vector<int32_t>& sizes :
            std::vector<std::vector<int32_t>> { { 1 }, { 2, 1, 3 }, { 64 }, { 7, 37, 1, 250 } })
            EXPECT_EQ(srcTestRun(step, in, sizes), whole);
    }
}

TEST(ASampleRateConverter, UnusableStepWritesNothingAndChangesNothing)
{
    const float in[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    float out[64] = {};
    for (double step : { 0.0, -1.0, double(NAN), double(INFINITY) }) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        ASampleRateConverter src;
        src.setStep(step);
        EXPECT_EQ(src.outputsFor(4), 0);
        EXPECT_EQ(src.convert(in, out, 4, 64), 0);
        EXPECT_EQ(src.getLastSample(), 0.0f);
        EXPECT_EQ(src.getPosition(), 0.0);
        // The array starts zeroed and the first input is 1, so this looks for a stray write.
        EXPECT_EQ(out[0], 0.0f);
    }
}

TEST(ASampleRateConverter, CallWhoseOutputsDoNotFitIsRefusedWhole)
{
    ASampleRateConverter src;
    src.setStep(0.25);
    const float in[3] = { 1.0f, 2.0f, 3.0f };
    float out[12];
    ASSERT_EQ(src.outputsFor(3), 12);
    // Twelve outputs are due and eleven fit, so nothing is consumed. The full call below then
    // still starts from the silent sample and ends at position 11 * 0.25, which reads 2.75.
    EXPECT_EQ(src.convert(in, out, 3, 11), 0);
    EXPECT_EQ(src.getLastSample(), 0.0f);
    EXPECT_EQ(src.getPosition(), 0.0);
    EXPECT_EQ(src.convert(in, nullptr, 3, 0), 0);
    EXPECT_EQ(src.convert(in, out, 3, 12), 12);
    EXPECT_EQ(out[11], 2.75f);
    EXPECT_EQ(src.getLastSample(), 3.0f);

    // A step this small asks for more outputs than any buffer holds.
    src.setStep(1e-300);
    // The true count, about 1e303, is held at the largest int32_t.
    EXPECT_EQ(src.outputsFor(1000), INT32_MAX);
    EXPECT_EQ(src.convert(in, out, 3, 12), 0);
}

TEST(ASampleRateConverter, LargeStepSkipsWholeCalls)
{
    ASampleRateConverter src;
    src.setStep(5.0);
    const float in[2] = { 1.0f, 2.0f };
    float out[4];
    // The joined stream is 0, 1, 2, 1, 2, 1, 2 and outputs fall at 0 and 5. The second call covers
    // positions 2 and 3 and writes nothing, leaving the next output 1 past its end; the third call
    // then reads 1.
    EXPECT_EQ(src.convert(in, out, 2, 4), 1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(src.convert(in, out, 2, 4), 0);
    EXPECT_EQ(src.getPosition(), 1.0);
    EXPECT_EQ(src.getLastSample(), 2.0f);
    EXPECT_EQ(src.convert(in, out, 2, 4), 1);
    EXPECT_EQ(out[0], 1.0f);
}

TEST(ASampleRateConverter, NewStepTakesOverFromTheNextOutput)
{
    ASampleRateConverter src;
    src.setStep(1.0);
    const float a[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    float out[8];
    ASSERT_EQ(src.convert(a, out, 4, 8), 4);
    EXPECT_EQ(out[3], 3.0f);
    src.setStep(0.5);
    // Changing the step does not move the position.
    EXPECT_EQ(src.getPosition(), 0.0);
    const float b[2] = { 5.0f, 6.0f };
    ASSERT_EQ(src.convert(b, out, 2, 8), 4);
    const float expected[4] = { 4.0f, 4.5f, 5.0f, 5.5f };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    // A step that cannot be used pauses the stream where it stands.
    src.setStep(0.0);
    EXPECT_EQ(src.convert(b, out, 2, 8), 0);
    src.setStep(2.0);
    // The paused call took no input, so the stream still stands on 6. Position 2 lies at the end
    // of this call and belongs to the next.
    ASSERT_EQ(src.convert(b, out, 2, 8), 1);
    EXPECT_EQ(out[0], 6.0f);
}
