/*
 * Builds loops from descriptions and checks the values that playback uses: the clamped crossfade,
 * its region and blended frames, and the flags that follow from the loop's mode. A crossfade is
 * computed from the sample file when the loop is built, so build takes a path, which may be null
 * where there is no fade. Loops are reference counted and released, not deleted.
 */
#include "sampler/files/vstpath.h"
#include "sampler/streaming/sampleaudioloop.h"
#include "sampler/streaming/tests/streamtestsupport.h"

#include <gtest/gtest.h>

TEST(SampleAudioLoop, CrossfadeLengthIsClampedAndTheRegionCentredOnTheLoopEnd)
{
    FilesTempFolder folder;
    std::string path = streamTestWave(folder, "loop.wav", 200000);
    VstPath p(path.c_str());
    struct Case { double start, end; int32_t fade; int32_t length, regionStart, regionEnd; };
    // Half of the fade lies on each side of the loop end, and as much is needed before the loop
    // start. A start at 300 therefore allows 2 * 300 = 600 frames, 4700 to 5300, and a start at 0
    // allows none. The fourth row meets the fixed limit of 49152 frames, below its loop length of
    // 60000.
    const Case cases[] = {
        { 1000, 5000, 1000, 1000, 4500, 5500 },
        { 300, 5000, 1000, 600, 4700, 5300 },
        { 0, 5000, 1000, 0, 5000, 5000 },
        { 100000, 160000, 100000, 49152, 160000 - 24576, 160000 + 24576 },
        { 1000, 5000, 0, 0, 5000, 5000 },
    };
    for (const Case& c : cases) {
        auto* loop = new SampleAudioLoop;
        SampleLoopDescription d { c.start, c.end, 0.5, c.fade, 1 };
        EXPECT_TRUE(loop->build(0, &d, &p));
        EXPECT_TRUE(loop->isActive());
        EXPECT_EQ(loop->fadeLength, c.length) << c.start;
        EXPECT_EQ(loop->fadeRegionStart, c.regionStart) << c.start;
        EXPECT_EQ(loop->fadeRegionEnd, c.regionEnd) << c.start;
        EXPECT_EQ(loop->loopLength, int32_t(c.end - c.start));
        loop->release();
    }
}

TEST(SampleAudioLoop, CrossfadeBlendsTheRegionIntoTheLoopStart)
{
    FilesTempFolder folder;
    std::string path = streamTestWave(folder, "blend.wav", 10000);
    VstPath p(path.c_str());
    auto* loop = new SampleAudioLoop;
    SampleLoopDescription d { 1000, 5000, 0, 1000, 1 };
    ASSERT_TRUE(loop->build(0, &d, &p));
    ASSERT_NE(loop->fadeBuffer, nullptr);
    auto at = [](int64_t f) { return float(streamTestValue(f)) / 32768.0f; };
    // First frame: the file's own material at 4500; half-way: equal parts of
    // 5000 and of 1000.
    EXPECT_FLOAT_EQ(loop->fadeBuffer[0], at(4500));
    EXPECT_NEAR(loop->fadeBuffer[500], 0.5f * at(5000) + 0.5f * at(1000), 1e-6f);
    // Index 999 is frame 5499, which has almost faded out, and frame 1499 one loop length of 4000
    // before it. Playback can then go on at 1500 without a step.
    EXPECT_NEAR(loop->fadeBuffer[999], 0.999f * at(1499) + 0.001f * at(5499), 1e-5f);
    loop->release();
}

TEST(SampleAudioLoop, InactiveModesAndTheBackwardMark)
{
    struct Case { int32_t index, mode; double start, end; bool active, backward, once; };
    // Mode 4 marks backward play only at index 0 and never makes an active loop; mode 2 is active
    // and repeats once. The last row is an empty loop, inactive in spite of its mode.
    const Case cases[] = {
        { 0, 4, 10, 100, false, true, false },
        { 1, 4, 10, 100, false, false, false },
        { 0, 3, 10, 100, false, false, false },
        { 0, 2, 10, 100, true, false, true },
        { 0, 1, 100, 100, false, false, false },
    };
    for (const Case& c : cases) {
        auto* loop = new SampleAudioLoop;
        SampleLoopDescription d { c.start, c.end, 0, 0, c.mode };
        EXPECT_TRUE(loop->build(c.index, &d, nullptr));
        EXPECT_EQ(loop->isActive(), c.active) << c.index << " mode " << c.mode;
        EXPECT_EQ(loop->isBackward(), c.backward) << c.index << " mode " << c.mode;
        EXPECT_EQ(loop->repeatsOnce(), c.once) << c.index << " mode " << c.mode;
        loop->release();
    }
}

TEST(SampleAudioLoop, MissingFileLeavesACrossfadedLoopInactive)
{
    VstPath p("/nonexistent/folder/none.wav");
    auto* loop = new SampleAudioLoop;
    SampleLoopDescription d { 1000, 5000, 0, 1000, 1 };
    EXPECT_FALSE(loop->build(0, &d, &p));
    EXPECT_FALSE(loop->isActive());
    EXPECT_EQ(loop->fadeLength, 0);
    // The failed build also clears the fade in the loop's own description, so it equals one with a
    // fade of 0, not the one passed in.
    EXPECT_TRUE(loop->equals({ 1000, 5000, 0, 0, 1 }));
    loop->release();
}
