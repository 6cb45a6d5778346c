/*
 * Checks a crossfader that walks through a list of buffers, mixing a neighbouring pair with a gain
 * that changes by one step per segment. The helpers fill buffers with values that reveal their
 * source and render in blocks of a chosen size, so a wrong pair, gain or offset shows up as a
 * wrong number. The tests cover the fade itself, independence from block size, the limits of the
 * list, refused buffers and the choice of a starting pair.
 */
#include "sampler/effects/buffercrossfader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A buffer of exactly length samples whose values tell buffer and position.
std::unique_ptr<float[]> xfTestBuffer(int32_t which, int32_t length)
{
    auto b = std::make_unique<float[]>(size_t(length));
    // Buffer 1 starts at 1001. The added 1 keeps zero out of the data, so silence can't pass for a
    // sample.
    for (int32_t i = 0; i < length; ++i)
        b[size_t(i)] = float(which * 1000 + i + 1);
    return b;
}

void xfTestFill(BufferCrossfader& xf, int32_t buffers, int32_t segment, int32_t steps)
{
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    for (int32_t i = 0; i < buffers; ++i)
        ASSERT_TRUE(xf.add(xfTestBuffer(i, segment), segment, segment, steps));
}

std::vector<float> xfTestRender(BufferCrossfader& xf, int32_t frames, int32_t block)
{
    // Starts as NaN, which equals nothing, so a sample that render leaves unwritten fails the
    // comparisons.
    std::vector<float> out(size_t(frames), NAN);
    for (int32_t at = 0; at < frames; at += block)
        EXPECT_TRUE(xf.render(out.data() + at, std::min(block, frames - at)));
    return out;
}

} // namespace

TEST(BufferCrossfader, FadesByOneStepPerSegmentThenHoldsTheLastBuffer)
{
    BufferCrossfader xf;
    xfTestFill(xf, 2, 100, 4);
    std::vector<float> out = xfTestRender(xf, 1000, 1000);
    auto b0 = [](int32_t i) { return float(i + 1); };
    auto b1 = [](int32_t i) { return float(1000 + i + 1); };
    for (int32_t seg = 0; seg < 4; ++seg)
        for (int32_t i = 0; i < 100; ++i) {
            // Four steps give gains 0, 0.25, 0.5 and 0.75. The first sample of segment 2 is 0.5 *
            // 1 + 0.5 * 1001 = 501.
            float gainB = float(seg) * 0.25f;
            ASSERT_FLOAT_EQ(out[size_t(seg * 100 + i)], (1.0f - gainB) * b0(i) + gainB * b1(i)) << seg << " " << i;
        }
    // At the top of the list the pair beyond the last buffer is the last one.
    for (int32_t seg = 4; seg < 9; ++seg)
        for (int32_t i = 0; i < 100; ++i)
            ASSERT_FLOAT_EQ(out[size_t(seg * 100 + i)], b1(i)) << seg << " " << i;
    // After ten segments the walk is back on the first pair and fading upward, a quarter of the
    // way in.
    EXPECT_EQ(xf.getIndex(), 0);
    EXPECT_FALSE(xf.isBackward());
    for (int32_t i = 0; i < 100; ++i)
        ASSERT_FLOAT_EQ(out[size_t(900 + i)], 0.75f * b0(i) + 0.25f * b1(i)) << i;
}

TEST(BufferCrossfader, OutputDoesNotDependOnTheBlockSize)
{
    BufferCrossfader whole, pieces;
    xfTestFill(whole, 3, 64, 3);
    xfTestFill(pieces, 3, 64, 3);
    std::vector<float> a = xfTestRender(whole, 64 * 40, 64 * 40);
    // 37 does not divide 64, so blocks end inside segments and the position must carry over. Both
    // runs must match exactly.
    std::vector<float> b = xfTestRender(pieces, 64 * 40, 37);
    EXPECT_EQ(a, b);
}

TEST(BufferCrossfader, RenderingManySegmentsStaysInsideTheBuffers)
{
    for (int32_t count : { 2, 5 })
        for (int32_t steps : { 1, 2, 4 }) {
            SCOPED_TRACE(testing::Message() << count << " buffers, " << steps << " steps");
            BufferCrossfader xf;
            xfTestFill(xf, count, 50, steps);
            std::vector<float> out = xfTestRender(xf, 50 * 50, 33);
            // The two gains add up to one, so a mix can't exceed the largest sample: 1050 for two
            // buffers, 4050 for five. The small factor allows for rounding, and a NaN fails both
            // comparisons.
            float top = float((count - 1) * 1000 + 50);
            for (float v : out)
                ASSERT_TRUE(v >= 0.0f && v <= top * 1.0001f) << v;
        }
}

TEST(BufferCrossfader, ListHoldsAtMost255Buffers)
{
    BufferCrossfader xf;
    for (int32_t i = 0; i < BufferCrossfader::kMaxBuffers; ++i)
        ASSERT_TRUE(xf.add(xfTestBuffer(i, 4), 4, 4, 2));
    auto extra = xfTestBuffer(7, 4);
    float* kept = extra.get();
    EXPECT_FALSE(xf.add(std::move(extra), 4, 4, 2));
    // std::move only casts, so a refusing add must leave the caller owning the same buffer.
    EXPECT_EQ(extra.get(), kept);
    EXPECT_EQ(xf.getCount(), BufferCrossfader::kMaxBuffers);
    EXPECT_EQ(xf.getBuffer(BufferCrossfader::kMaxBuffers), nullptr);
    EXPECT_EQ(xf.getBuffer(254)[0], 254001.0f);
}

TEST(BufferCrossfader, RefusesBuffersThatCannotHoldASegment)
{
    BufferCrossfader xf;
    struct Case
    {
        int32_t length, segment, steps;
    };
    // In turn: a length one short of the segment, then a zero and a negative segment, then zero
    // and negative steps.
    const Case refused[] = { { 99, 100, 4 }, { 100, 0, 4 }, { 100, -5, 4 }, { 100, 100, 0 }, { 100, 100, -1 } };
    for (const Case& c : refused) {
        auto b = xfTestBuffer(0, 100);
        EXPECT_FALSE(xf.add(std::move(b), c.length, c.segment, c.steps)) << c.length << " " << c.segment;
        EXPECT_NE(b, nullptr);
    }
    EXPECT_FALSE(xf.add(nullptr, 100, 100, 4));
    EXPECT_EQ(xf.getCount(), 0);
    ASSERT_TRUE(xf.add(xfTestBuffer(0, 80), 80, 80, 4));
    // A longer segment would run past the buffer already held.
    EXPECT_FALSE(xf.add(xfTestBuffer(1, 200), 200, 100, 4));
    ASSERT_TRUE(xf.add(xfTestBuffer(1, 200), 200, 60, 4));
    // The new buffer could hold 90 samples, but the first holds only 80. A segment has to fit each
    // buffer in the list, not just the one being added.
    EXPECT_FALSE(xf.add(xfTestBuffer(2, 200), 200, 90, 4));
    EXPECT_EQ(xf.getCount(), 2);
}

TEST(BufferCrossfader, NeedsTwoBuffersToStartOrRender)
{
    BufferCrossfader xf;
    float out[8] = {};
    EXPECT_FALSE(xf.render(out, 8));
    ASSERT_TRUE(xf.add(xfTestBuffer(0, 8), 8, 8, 4));
    xf.start(0, 1);
    EXPECT_FALSE(xf.render(out, 8));
    EXPECT_EQ(xf.getStepCount(), 0);
    ASSERT_TRUE(xf.add(xfTestBuffer(1, 8), 8, 8, 4));
    EXPECT_FALSE(xf.render(nullptr, 8));
    EXPECT_TRUE(xf.render(out, 8));
    // The first sample of buffer 0 shows that the refused calls did not advance the position.
    EXPECT_EQ(out[0], 1.0f);
}

TEST(BufferCrossfader, StartPicksAPairAndAStepWithinTheList)
{
    struct Case
    {
        int32_t index, step;
        int32_t a, b;
        float gainB;
    };
    // With three buffers, index 2 has no partner above it and falls back to pair 0, as do 9 and
    // -3. A step beyond the four falls back to the middle, gain 0.5, and a negative one to 0.
    const Case cases[] = {
        { 1, 2, 1, 2, 0.5f },
        { 0, 1, 0, 1, 0.25f },
        { 2, 1, 0, 1, 0.25f },
        { 9, 9, 0, 1, 0.5f },
        { -3, 0, 0, 1, 0.0f },
        { 1, -4, 1, 2, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.index << ", " << c.step);
        BufferCrossfader xf;
        xfTestFill(xf, 3, 10, 4);
        xf.start(c.index, c.step);
        float out[10];
        ASSERT_TRUE(xf.render(out, 10));
        for (int32_t i = 0; i < 10; ++i)
            EXPECT_FLOAT_EQ(out[i], (1.0f - c.gainB) * float(c.a * 1000 + i + 1) + c.gainB * float(c.b * 1000 + i + 1));
    }
}
