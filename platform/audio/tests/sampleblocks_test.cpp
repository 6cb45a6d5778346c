// The audio path's whole-buffer loops against a sample-by-sample reference,
// at lengths around the vector widths, at offsets inside larger buffers and
// over interleaved frames of several widths; under AddressSanitizer a block
// that runs past its buffer is still reported.
#include "platform/audio/sampleblocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SAMPLEBLOCKS_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SAMPLEBLOCKS_TEST_ASAN 1
#endif

using namespace platform::audio;

namespace {

// Distinct values of both signs, none of them zero.
std::vector<float> sampleBlocksRamp(size_t count, float scale)
{
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = scale * float(int(i % 13) - 6) + scale / 7;
    return values;
}

struct SampleBlocksCase
{
    size_t count;
    size_t offset;
};

const SampleBlocksCase kSampleBlocksCases[] = { { 0, 0 }, { 1, 0 }, { 3, 1 }, { 7, 0 }, { 8, 3 }, { 17, 2 }, { 512, 0 },
                                                { 513, 1 } };

} // namespace

TEST(SampleBlocks, AddingLeavesTheSamplesAroundTheBlockAlone)
{
    for (const SampleBlocksCase& c : kSampleBlocksCases) {
        std::vector<float> dst = sampleBlocksRamp(c.count + 2 * c.offset + 2, 0.25f);
        const std::vector<float> src = sampleBlocksRamp(c.count, -0.125f);
        std::vector<float> expected = dst;
        for (size_t i = 0; i < c.count; ++i)
            expected[c.offset + 1 + i] += src[i];
        addSamples(dst.data() + c.offset + 1, src.data(), c.count);
        EXPECT_EQ(dst, expected) << c.count << " samples at " << c.offset;
    }
}

TEST(SampleBlocks, ThePeakIsTheLargestMagnitudeOrTheOneGiven)
{
    for (const SampleBlocksCase& c : kSampleBlocksCases) {
        std::vector<float> samples = sampleBlocksRamp(c.count + c.offset, 0.1f);
        if (c.count > 2)
            samples[c.offset + c.count - 1] = -0.9f; // the loudest last and negative
        float expected = 0.05f;
        for (size_t i = 0; i < c.count; ++i)
            expected = std::max(expected, std::fabs(samples[c.offset + i]));
        EXPECT_EQ(peakOfSamples(samples.data() + c.offset, c.count, 0.05f), expected) << c.count;
        EXPECT_EQ(peakOfSamples(samples.data() + c.offset, c.count, 2.0f), 2.0f) << c.count;
    }
    const float inf = std::numeric_limits<float>::infinity();
    const float loud[] = { 0.5f, -inf, 0.25f };
    EXPECT_EQ(peakOfSamples(loud, 3, 0), inf);
}

TEST(SampleBlocks, EachChannelGoesToItsPlaceInTheFramesAndBack)
{
    const size_t strides[] = { 1, 2, 3, 4, 8 };
    for (size_t stride : strides)
        for (const SampleBlocksCase& c : kSampleBlocksCases) {
            const size_t slot = c.offset % stride;
            const std::vector<float> channel = sampleBlocksRamp(c.count, 0.5f);
            std::vector<float> frames(c.count * stride, 9.0f);
            interleaveSamples(frames.data() + slot, stride, channel.data(), c.count);
            for (size_t i = 0; i < frames.size(); ++i)
                ASSERT_EQ(frames[i], i % stride == slot ? channel[i / stride] : 9.0f)
                    << "stride " << stride << ", " << c.count << " frames, sample " << i;
            std::vector<float> back(c.count + 1, 7.0f);
            deinterleaveSamples(back.data(), frames.data() + slot, stride, c.count);
            EXPECT_EQ(std::vector<float>(back.begin(), back.end() - 1), channel) << "stride " << stride;
            EXPECT_EQ(back.back(), 7.0f);
        }
}

TEST(SampleBlocks, APairGoesToFramesOfTwoAsEachChannelWouldAlone)
{
    for (const SampleBlocksCase& c : kSampleBlocksCases) {
        const std::vector<float> left = sampleBlocksRamp(c.count, 0.5f);
        const std::vector<float> right = sampleBlocksRamp(c.count, -0.25f);
        std::vector<float> expected(2 * c.count + 2, 9.0f);
        interleaveSamples(expected.data() + 1, 2, left.data(), c.count);
        interleaveSamples(expected.data() + 2, 2, right.data(), c.count);
        std::vector<float> frames(2 * c.count + 2, 9.0f);
        interleavePair(frames.data() + 1, left.data(), right.data(), c.count);
        EXPECT_EQ(frames, expected) << c.count << " frames";
    }
}

// The peak of the wide loop and its tail is the one a sample-by-sample pass
// finds, wherever the loudest sample lies; a NaN is never the peak.
TEST(SampleBlocks, ThePeakIsFoundInEveryLaneAndIgnoresNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (size_t count : { size_t(8), size_t(9), size_t(16), size_t(23), size_t(512) })
        for (size_t at = 0; at < count; at += (count > 40 ? 37 : 1)) {
            std::vector<float> samples = sampleBlocksRamp(count, 0.01f);
            samples[at] = -0.75f;
            samples[(at + 1) % count] = nan;
            EXPECT_EQ(peakOfSamples(samples.data(), count, 0.0f), 0.75f) << count << " " << at;
        }
}

// Only +0 throughout is zero: -0, the smallest denormal or a NaN anywhere,
// in a full run of the scan or in its tail, is not.
TEST(SampleBlocks, ABlockIsPositiveZeroOnlyWhenEverySampleIs)
{
    const float notZero[] = { -0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::quiet_NaN(),
                              1.0f };
    for (size_t count : { size_t(0), size_t(1), size_t(63), size_t(255), size_t(256), size_t(257), size_t(512), size_t(515) }) {
        std::vector<float> samples(count, 0.0f);
        EXPECT_TRUE(samplesArePositiveZero(samples.data(), count)) << count;
        for (size_t at : { size_t(0), count / 2, count - 1 }) {
            if (count == 0)
                break;
            for (float value : notZero) {
                samples[at] = value;
                EXPECT_FALSE(samplesArePositiveZero(samples.data(), count)) << count << " " << at << " " << value;
                samples[at] = 0.0f;
            }
        }
    }
}

TEST(SampleBlocks, AddingPositiveZeroTurnsOnlyNegativeZeroPositive)
{
    std::vector<float> samples = sampleBlocksRamp(37, 0.5f);
    samples[3] = -0.0f;
    samples[20] = -0.0f;
    std::vector<float> expected = samples;
    expected[3] = 0.0f;
    expected[20] = 0.0f;
    addPositiveZero(samples.data(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i], expected[i]) << i;
        EXPECT_FALSE(std::signbit(samples[i]) && samples[i] == 0.0f) << i;
    }
}

// The copy takes the +0 as it goes: -0 arrives as +0, every other sample as
// it was, and the source is left alone.
TEST(SampleBlocks, ACopyAddingPositiveZeroEqualsACopyAndThenTheZero)
{
    for (const size_t count : { size_t(1), size_t(7), size_t(37), size_t(256) }) {
        std::vector<float> source = sampleBlocksRamp(count, 0.5f);
        source[count / 2] = -0.0f;
        source[0] = -0.0f;
        const std::vector<float> kept = source;
        std::vector<float> expected = source;
        addPositiveZero(expected.data(), count);
        std::vector<float> copied(count, 9.0f);
        copyAddingPositiveZero(copied.data(), source.data(), count);
        EXPECT_EQ(std::memcmp(copied.data(), expected.data(), count * sizeof(float)), 0) << count;
        EXPECT_EQ(std::memcmp(source.data(), kept.data(), count * sizeof(float)), 0) << count;
        EXPECT_FALSE(std::signbit(copied[0])) << count;
    }
}

// The streaming copy takes whole 64-byte steps only to an aligned
// destination; from any source offset, before and after a tail, and
// unaligned destinations through the plain copy: each equals memcpy and
// leaves the bytes around the destination alone.
TEST(SampleBlocks, ACopyPastTheCachesEqualsAPlainCopy)
{
    const struct
    {
        size_t bytes;
        size_t to;
        size_t from;
    } cases[] = { { 0, 0, 0 },   { 63, 0, 2 },  { 64, 0, 0 },  { 64, 0, 2 },    { 65, 0, 3 },
                  { 130, 0, 1 }, { 4096, 0, 2 }, { 4096, 3, 2 }, { 4162, 16, 2 }, { 200, 8, 0 } };
    for (const auto& c : cases) {
        alignas(64) uint8_t to[4096 + 256];
        alignas(64) uint8_t from[4096 + 256];
        for (size_t i = 0; i < sizeof from; ++i) {
            from[i] = uint8_t(i * 7 + 1);
            to[i] = uint8_t(0xA5);
        }
        uint8_t expected[sizeof to];
        std::memcpy(expected, to, sizeof to);
        std::memcpy(expected + c.to, from + c.from, c.bytes);
        copyPastCaches(to + c.to, from + c.from, c.bytes);
        EXPECT_EQ(std::memcmp(to, expected, sizeof to), 0) << c.bytes << " bytes to " << c.to << " from " << c.from;
    }
}

#if defined(SAMPLEBLOCKS_TEST_ASAN)
// The ranges are checked once a block instead of at each sample: a block one
// sample too long must still fail as the plain loop would.
TEST(SampleBlocksDeathTest, ABlockPastItsBufferIsStillReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<float> small(16, 1.0f);
    std::vector<float> large(64, 1.0f);
    EXPECT_DEATH(addSamples(small.data(), large.data(), 17), "heap-buffer-overflow");
    EXPECT_DEATH(addSamples(large.data(), small.data(), 17), "heap-buffer-overflow");
    EXPECT_DEATH(peakOfSamples(small.data() + 1, 16, 0), "heap-buffer-overflow");
    EXPECT_DEATH(interleaveSamples(large.data() + 8, 4, small.data(), 15), "heap-buffer-overflow");
    EXPECT_DEATH(deinterleaveSamples(small.data(), large.data(), 4, 17), "heap-buffer-overflow");
    EXPECT_DEATH(interleavePair(large.data() + 32, small.data(), large.data(), 17), "heap-buffer-overflow");
    std::vector<float> zeros(16, 0.0f);
    EXPECT_DEATH(samplesArePositiveZero(zeros.data() + 1, 16), "heap-buffer-overflow");
    EXPECT_DEATH(copyAddingPositiveZero(small.data(), large.data(), 17), "heap-buffer-overflow");
}
#endif
