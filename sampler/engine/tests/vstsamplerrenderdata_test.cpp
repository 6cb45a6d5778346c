/*
 * Checks how the render data sizes, lays out and hands out its audio buffers, and what its pitch
 * tables and prefetch queue contain. Each test builds its own object: the pitch tables are ready
 * after construction, while the buffer tests call setSampleRate first because it sets up the work
 * block. Insert and reduced buffers are added on demand and follow later changes of block size.
 * One test swaps the allocator of the global gSampleMemory, which outlives the test and so has to
 * be put back.
 */
#include "sampler/engine/vstsamplerrenderdata.h"

#include "sampler/files/vstsamplememory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST(VstSamplerRenderData, RenderQualityClampsTheRatio)
{
    struct Case { double q; double ratio; };
    // Ratios from 0.95 up snap to 1.0, and lower ones are raised to at least 0.05. NaN has to end
    // at 0.05 too: every ordered comparison with it is false, so the outcome depends on which way
    // the clamp's comparisons are written.
    const Case cases[] = {{0.97, 1.0}, {0.95, 1.0}, {0.03, 0.05}, {0.5, 0.5}, {0.05, 0.05}, {1.0, 1.0}, {std::nan(""), 0.05}};
    for (const Case& c : cases) {
        VstSamplerRenderData data(44100.0, 2);
        data.setSampleRate(44100.0, 256);
        data.setRenderQuality(c.q);
        EXPECT_DOUBLE_EQ(data.getRenderRatio(), c.ratio) << c.q;
        EXPECT_DOUBLE_EQ(data.getRenderRatioInverse(), 1.0 / c.ratio) << c.q;
        // A reduced ratio has its buffers before the next block needs them.
        EXPECT_EQ(data.hasReducedBuffers(), c.ratio < 1.0) << c.q;
        // The ratio in force changes only at the next block.
        EXPECT_DOUBLE_EQ(data.currentRatio, 1.0);
    }
}

TEST(VstSamplerRenderData, SampleRateSetsConstantsAndTheWorkBlock)
{
    VstSamplerRenderData data(44100.0, 4);
    data.setSampleRate(48000.0, 0);
    EXPECT_EQ(data.getBlockSize(), 1024);
    EXPECT_DOUBLE_EQ(data.getInverseRate(), 1.0 / 48000.0);
    EXPECT_DOUBLE_EQ(data.getQuarterTurnRate(), 1.570796327 / 48000.0);
    for (int32_t i = 0; i < 1024; ++i) {
        ASSERT_EQ(data.getScratch(VstSamplerRenderData::kScratchOnes)[i], 1.0f);
        ASSERT_EQ(data.getScratch(VstSamplerRenderData::kScratchZeros)[i], 0.0f);
    }
    // Scratch, sends and program buses are consecutive block-size buffers.
    EXPECT_EQ(data.getSendLeft(0), data.getScratch(0) + 8 * 1024);
    // In units of one block, scratch takes 0 to 7, the four send pairs 8 to 15 and the sixteen
    // program bus pairs 16 to 47.
    EXPECT_EQ(data.getSendRight(3), data.getScratch(0) + 15 * 1024);
    EXPECT_EQ(data.getProgramBusLeft(0), data.getScratch(0) + 16 * 1024);
    EXPECT_EQ(data.getProgramBusRight(15), data.getScratch(0) + 47 * 1024);
    // 1024 is both the size in force and the one a size of 0 gave, so this shows only that a
    // negative size is not taken over.
    data.setSampleRate(44100.0, -5);
    EXPECT_EQ(data.getBlockSize(), 1024);
    data.setSampleRate(44100.0, 64);
    EXPECT_EQ(data.getBlockSize(), 64);
}

TEST(VstSamplerRenderData, InsertBusesAreMadeOnFirstUseAndKeptAcrossResizes)
{
    VstSamplerRenderData data(44100.0, 2);
    data.setSampleRate(44100.0, 128);
    EXPECT_FALSE(data.hasInsertBuses());
    data.ensureProgramBuffers(false);
    EXPECT_FALSE(data.hasInsertBuses());
    // Unlike ensureProgramBuffers(false) above, asking for a single bus creates the insert buses
    // even when no clearing is requested.
    float* left = data.getProgramBuffer(3, 2, false);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left, data.getInsertBus(3, 2));
    left[0] = 1.0f;
    left[128 + 127] = 2.0f; // the right buffer follows at block-size distance
    EXPECT_EQ(data.getProgramBuffer(3, 2, false)[0], 1.0f);
    float* cleared = data.getProgramBuffer(3, 2, true);
    EXPECT_EQ(cleared[0], 0.0f);
    // Index 255 is the last right sample (2 x 128 - 1), so clearing has to cover both channels.
    EXPECT_EQ(cleared[255], 0.0f);
    // Valid programs are 0 to 15 and valid inserts 0 to 3; the first value past either range gives
    // null.
    EXPECT_EQ(data.getProgramBuffer(16, 0, false), nullptr);
    EXPECT_EQ(data.getProgramBuffer(0, 4, false), nullptr);

    data.setSampleRate(44100.0, 512);
    EXPECT_TRUE(data.hasInsertBuses());
    EXPECT_NE(data.getInsertBus(15, 3), nullptr);
    data.getInsertBus(15, 3)[1023] = 1.0f; // inside the resized allocation

    VstSamplerRenderData other(44100.0, 2);
    other.setSampleRate(44100.0, 128);
    other.ensureProgramBuffers(true);
    EXPECT_TRUE(other.hasInsertBuses());
}

TEST(VstSamplerRenderData, ReducedBuffersHoldOneHistorySamplePerOutput)
{
    VstSamplerRenderData data(44100.0, 3);
    data.setSampleRate(44100.0, 100);
    data.setRenderQuality(0.5);
    ASSERT_NE(data.getReducedBuffer(2), nullptr);
    // Each output takes 100 frames plus one history sample, hence a stride of 101.
    EXPECT_EQ(data.getReducedBuffer(1), data.getReducedBuffer(0) + 101);
    EXPECT_EQ(data.getReducedBuffer(3), nullptr);
    data.setSampleRate(44100.0, 200); // re-sized with the work block
    // The stride is now 201, so output 2 starts at 2 x 201 = 402.
    EXPECT_EQ(data.getReducedBuffer(2), data.getReducedBuffer(0) + 402);
}

TEST(VstSamplerRenderData, FailedWorkBlockLeavesEveryBufferNull)
{
    VstSamplerRenderData data(44100.0, 2);
    gSampleMemory->setAllocator([](size_t) -> void* { return nullptr; });
    data.setSampleRate(44100.0, 256);
    // Restored before any expectation runs, because later allocations, including the retry below,
    // go through the same global object.
    gSampleMemory->setAllocator(nullptr);
    gSampleMemory->takeOutOfMemory();
    for (int32_t i = 0; i < VstSamplerRenderData::kScratchBuffers; ++i) EXPECT_EQ(data.getScratch(i), nullptr);
    EXPECT_EQ(data.getSendLeft(0), nullptr);
    EXPECT_EQ(data.getProgramBusRight(15), nullptr);
    // Same rate and size as the failed call: the retry must allocate again and not be skipped as
    // unchanged.
    data.setSampleRate(44100.0, 256);
    EXPECT_NE(data.getScratch(0), nullptr);
}

TEST(VstSamplerRenderData, PitchTablesCoverTwelveOctavesBothWays)
{
    VstSamplerRenderData data(44100.0, 2);
    EXPECT_EQ(data.getPitchUpTable()[0], 1.0f);
    // 65536 / 12 truncates to 5461, a third of an entry short of a full octave. That gives about
    // 1.99992, just inside the tolerance.
    EXPECT_NEAR(data.getPitchUpTable()[65536 / 12], 2.0f, 1e-4);
    EXPECT_NEAR(data.getPitchDownTable()[65536 / 12], 0.5f, 1e-4);
    EXPECT_NEAR(data.pitchFactor(1.0), 2.0f, 1e-4);
    EXPECT_NEAR(data.pitchFactor(-2.0), 0.25f, 1e-4);
    // 30 octaves clamps to 12. The wide tolerance is needed because the last table entry lies one
    // step below 12 octaves, at about 4095.5 instead of 4096.
    EXPECT_NEAR(data.pitchFactor(30.0), std::exp2(12.0), 1.0);
    EXPECT_NEAR(data.pitchFactor(-30.0), std::exp2(-12.0), 1e-5);
}

// The tables are built an octave step at a time; every entry keeps the bits
// of the direct formula.
TEST(VstSamplerRenderData, PitchTablesHoldTheFormulasBits)
{
    VstSamplerRenderData data(44100.0, 2);
    const float* up = data.getPitchUpTable();
    const float* down = data.getPitchDownTable();
    int32_t differing = 0;
    for (int32_t i = 0; i < VstSamplerRenderData::kPitchTableSize; ++i) {
        const double f = std::exp2(double(i) * 12.0 / double(VstSamplerRenderData::kPitchTableSize));
        // The reciprocal is taken in double and narrowed once; dividing by the already rounded
        // wantUp could differ in the last bit.
        const float wantUp = float(f), wantDown = float(1.0 / f);
        if (std::memcmp(&up[i], &wantUp, sizeof(float)) != 0 || std::memcmp(&down[i], &wantDown, sizeof(float)) != 0)
            ++differing;
    }
    EXPECT_EQ(differing, 0);
}

// The lines asked for later: as many as the queue holds, the entries a loop
// may read past the last pointing at the queue itself, and nothing left once
// what is left was asked for.
TEST(VstSamplerRenderData, ThePrefetchQueueHoldsItsLinesAndEmptiesOnFlush)
{
    VstSamplerRenderData data(44100.0, 2);
    VsPrefetchQueue& q = data.prefetchQueue;
    EXPECT_EQ(q.count, 0);
    // Ten lines more than the queue holds, so the surplus add calls must be dropped without
    // touching the earlier entries.
    static char lines[VsPrefetchQueue::kLines + 10][64];
    for (auto& line : lines)
        q.add(line);
    q.seal();
    EXPECT_EQ(q.count, VsPrefetchQueue::kLines);
    EXPECT_EQ(q.lines[VsPrefetchQueue::kLines - 1], lines[VsPrefetchQueue::kLines - 1]);
    // A loop taking kPerTurn entries at a time may run past count, so seal fills that many extra
    // slots with a valid address. The array therefore needs room for them beyond kLines.
    for (int32_t i = 0; i < VsPrefetchQueue::kPerTurn; ++i)
        EXPECT_EQ(q.lines[q.count + i], reinterpret_cast<const char*>(q.lines));
    // Stands for a queue that is partly worked through; flush has to reset the read position as
    // well as the count.
    q.next = 5;
    q.flush();
    EXPECT_EQ(q.count, 0);
    EXPECT_EQ(q.next, 0);
    q.add(lines[0]);
    q.seal();
    EXPECT_EQ(q.count, 1);
    EXPECT_EQ(q.lines[1], reinterpret_cast<const char*>(q.lines));
}
