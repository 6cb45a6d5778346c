/*
 * Checks that kill() waits out a render call in progress and that the zone's reference count then
 * returns to its value before the note. One test sets the render bit by hand, the other races a
 * real render loop.
 */
#include "sampler/engine/tests/vstsamplervoicetesthelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST_F(VoiceFixture, KillWaitsForTheRenderCallInProgress)
{
    const int32_t refs = zone->getRefCount();
    ASSERT_TRUE(startVoice(60, 1.0));
    // Stands for a render call that is inside its kernel.
    voice->voiceBits.fetch_or(kVoiceRenderRunning);
    std::atomic<bool> done {false};
    std::thread killer([&] {
        voice->kill();
        done = true;
    });
    // Gives a kill that does not wait the time to finish and set done.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done.load()) << "kill went on while the render thread used the voice";
    // Ends the pretended render call; until then the join below would block.
    voice->voiceBits.fetch_and(~uint32_t(kVoiceRenderRunning));
    killer.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(voice->getZone(), nullptr);
    EXPECT_EQ(zone->getRefCount(), refs);
}

TEST_F(VoiceFixture, KillDuringRenderingOnAnotherThreadLeavesNoUseOfTheZone)
{
    zone->loops[0].mode = 1;
    zone->loops[0].start = 0;
    zone->loops[0].end = kFrames;
    const int32_t refs = zone->getRefCount();
    for (int32_t round = 0; round < 20; ++round) {
        ASSERT_TRUE(startVoice(60, 1.0));
        std::atomic<bool> stop {false};
        std::thread renderer([&] {
            float l[kBlock];
            float r[kBlock];
            float* outs[2] = {l, r};
            while (!stop.load())
                voice->render(nullptr, outs, kBlock, 0);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        voice->kill();
        // Checked while the renderer still loops: the reference must be back once kill() returns,
        // not when rendering stops.
        EXPECT_EQ(zone->getRefCount(), refs);
        stop = true;
        renderer.join();
    }
}

} // namespace
