/*
 * Feeds impulses and constant signals through a stereo delay line and checks where the echo lands,
 * how loud it is and what the parameters read back. The render helper splits a signal into blocks
 * while the line keeps its state between them, and the search helper turns an output into the
 * index of its first audible sample. Delay times are fractions of the line's length, or beats when
 * synchronised, in which case the tempo arrives with each process call.
 */
#include "sampler/effects/syncdelayline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Renders an impulse on both inputs through the line in blocks; returns the
// left and right outputs.
void syncLineImpulse(SyncDelayLine& line, size_t n, int32_t block, double tempo, std::vector<float>& left,
                     std::vector<float>& right)
{
    // n must be at least 1, since the impulse is written at index 0.
    std::vector<float> inL(n, 0.0f), inR(n, 0.0f);
    inL[0] = inR[0] = 1.0f;
    left.assign(n, 0.0f);
    right.assign(n, 0.0f);
    for (size_t at = 0; at < n; at += size_t(block)) {
        // The last block is cut to what remains, for example 2284 frames after 21 blocks of 4096
        // in a run of 88300.
        int32_t frames = int32_t(std::min(size_t(block), n - at));
        const float* in[2] = { inL.data() + at, inR.data() + at };
        float* out[2] = { left.data() + at, right.data() + at };
        line.processReplace(in, out, frames, tempo);
    }
}

// Gives the size when the side stays silent, an index no caller expects. Dry signal would count as
// well, so the tests that use it leave the dry level at its default.
size_t syncLineFirstEcho(const std::vector<float>& side)
{
    for (size_t i = 0; i < side.size(); ++i)
        if (std::fabs(side[i]) > 1e-6f)
            return i;
    return side.size();
}

} // namespace

TEST(SyncDelayLine, FullTimeReturnsTheImpulseTwoSamplesBeforeTheEnd)
{
    SyncDelayLine line(0);
    EXPECT_EQ(line.getLength(), 88200);
    line.setTime(1.0f);
    EXPECT_EQ(line.getDelay(), 88198);
    std::vector<float> left, right;
    syncLineImpulse(line, 88300, 4096, 120.0, left, right);
    EXPECT_EQ(syncLineFirstEcho(left), size_t(88198));
    EXPECT_FLOAT_EQ(left[88198], 0.5f);
    EXPECT_FLOAT_EQ(right[88198], 0.5f);
}

TEST(SyncDelayLine, SynchronisedDelayFollowsTheTempo)
{
    SyncDelayLine line;
    line.setSynchronised(true);
    line.setSyncFactor(0.5);
    std::vector<float> left, right;
    // At 120 beats a minute half a beat lasts 0.25 s, which is 11025 samples at 44100 Hz. The
    // delay is read after rendering because the tempo is known only then.
    syncLineImpulse(line, 12000, 512, 120.0, left, right);
    EXPECT_EQ(line.getDelay(), 11025);
    EXPECT_EQ(syncLineFirstEcho(left), size_t(11025));
    EXPECT_FLOAT_EQ(left[11025], 0.5f);
    EXPECT_FLOAT_EQ(right[11025], 0.5f);
    EXPECT_EQ(line.getValue(6), 1.0f);
}

TEST(SyncDelayLine, WriteIndexLandingOnTheLengthWrapsToTheStart)
{
    // Read index 2 of a 100-sample line with a delay of 98: the write index
    // is 100, one past the line, unless it wraps.
    SyncDelayLine line(1);
    line.setSampleRate(100000.0);
    ASSERT_EQ(line.getLength(), 100);
    line.setTime(0.02f);
    std::vector<float> left, right;
    std::vector<float> inL(2, 0.0f), inR(2, 0.0f);
    const float* in[2] = { inL.data(), inR.data() };
    float* out[2] = { inL.data(), inR.data() };
    // Two silent frames, rendered in place, move the read index to 2 before the delay changes.
    line.processReplace(in, out, 2, 0.0);
    line.setTime(0.98f);
    EXPECT_EQ(line.getDelay(), 98);
    // Blocks of 7 don't divide 100, so the line also wraps in the middle of a block.
    syncLineImpulse(line, 300, 7, 0.0, left, right);
    EXPECT_EQ(syncLineFirstEcho(left), size_t(98));
}

TEST(SyncDelayLine, FeedbackTargetIsReachedByTheEndOfTheNextBlock)
{
    SyncDelayLine line;
    line.setTime(0.01f);
    line.setFeedback(0.8f);
    line.reset();
    // Set after the reset, so reaching the new target is left to the block that follows.
    line.setFeedback(0.3f);
    std::vector<float> in(333, 0.1f), out(333);
    const float* ins[2] = { in.data(), in.data() };
    float* outs[2] = { out.data(), out.data() };
    line.processAdd(ins, outs, 333, 120.0);
    // Exact equality is meant: adding up 333 float steps could end slightly off, so the block has
    // to finish on the target itself.
    EXPECT_EQ(line.getCurrentFeedback(), 0.3f);
    EXPECT_EQ(line.getValue(1), 0.3f);
}

TEST(SyncDelayLine, ValuesAndTheSyncTable)
{
    SyncDelayLine line;
    line.setDamping(0.2f);
    line.setSpread(0.7f);
    line.setLevel(0.6f);
    line.setWet(0.4f);
    line.setTime(0.5f);
    // In index order: time, feedback (untouched), damping, spread, level, wet, synchronisation
    // (off), and an eighth value that reads 0.
    const float expected[] = { 0.5f, 0.0f, 0.2f, 0.7f, 0.6f, 0.4f, 0.0f, 0.0f };
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(line.getValue(i), expected[i]) << i;
    EXPECT_EQ(line.getValue(-1), 0.0f);
    EXPECT_DOUBLE_EQ(line.getSyncFactor(), 0.75);
    struct Case
    {
        float v;
        double beats;
    };
    // Values outside 0 to 1 are clamped to the ends, and NaN takes the shortest entry, 0.125
    // beats.
    const Case cases[] = { { 0.0f, 0.125 }, { 0.5f, 0.75 }, { 1.0f, 4.0 }, { 2.0f, 4.0 }, { -1.0f, 0.125 }, { NAN, 0.125 } };
    for (const Case& c : cases) {
        line.setSyncValue(c.v);
        EXPECT_DOUBLE_EQ(line.getSyncFactor(), c.beats) << c.v;
    }
}

TEST(SyncDelayLine, AddingKeepsWhatTheOutputsHeld)
{
    SyncDelayLine line;
    line.setDry(1.0f);
    line.setTime(0.1f);
    std::vector<float> in(64, 0.25f), outL(64, 1.0f), outR(64, 2.0f);
    const float* ins[2] = { in.data(), in.data() };
    float* outs[2] = { outL.data(), outR.data() };
    line.processAdd(ins, outs, 64, 0.0);
    // Sample 10 comes before any echo, so the sum is the old output plus the dry input: 1 + 0.25
    // on the left and 2 + 0.25 on the right.
    EXPECT_FLOAT_EQ(outL[10], 1.25f);
    EXPECT_FLOAT_EQ(outR[10], 2.25f);
}

TEST(SyncDelayLine, TinyLinesHoldTwoSamples)
{
    SyncDelayLine line(1);
    line.setSampleRate(100.0);
    EXPECT_EQ(line.getLength(), 2);
    line.setTime(1.0f);
    // Full time is two samples short of the end, which leaves 0 for a line of length 2.
    EXPECT_EQ(line.getDelay(), 0);
    std::vector<float> left, right;
    syncLineImpulse(line, 10, 3, 120.0, left, right);
    line.setSynchronised(true);
    // Neither a NaN factor nor a huge tempo may push the delay beyond the tiny line.
    line.setSyncFactor(NAN);
    syncLineImpulse(line, 10, 3, 1e300, left, right);
    EXPECT_EQ(line.getDelay(), 0);
}
