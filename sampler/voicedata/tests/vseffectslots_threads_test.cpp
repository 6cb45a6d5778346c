// A chunk read on the main thread while the render thread is inside a
// processing call.
#include "enginetesthelpers.h"
#include "sampler/voicedata/vseffect.h"
#include "vseffecttesthelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

TEST(VsEffectSlotsThreads, ReadingAChunkWaitsForARunningProcessCall)
{
    registerTestEffects();
    VsEffectSlots bank(4, 0);
    bank.setEffect(0, VsEffectRegistry::global().createEffectByName("TestGain"));
    bank.setAllActive(true);
    std::unique_ptr<VstMemoryStream> chunk(bigEndianStream());
    bank.writeChunk(*chunk);
    auto* effect = static_cast<TestGainEffect*>(bank.getEffect(0));

    // Has to be set before the render thread starts, or the processing call could end before the
    // chunk is read.
    TestGainEffect::hold = true;
    std::vector<float> l(64, 1.0f), r(64, 1.0f);
    float* pair[2] = { l.data(), r.data() };
    std::thread render([&] { bank.process(pair, nullptr, 64, 120.0, 0.0); });
    while (effect->calls.load() == 0) std::this_thread::yield();

    // Set after readChunk returns, so it stays false for as long as the reader is kept waiting.
    std::atomic<bool> read { false };
    std::thread main([&] {
        chunk->rewind();
        bank.readChunk(*chunk);
        read = true;
    });
    // Gives a reader that does not wait enough time to finish and be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Not an ASSERT: returning here would leave hold set and destroy two threads that were not
    // joined.
    EXPECT_FALSE(read.load());
    // Ends the spinning in process; without it the first join would never return.
    TestGainEffect::hold = false;
    render.join();
    main.join();
    EXPECT_TRUE(read.load());
    EXPECT_EQ(bank.getEffectCount(), 1);
}

TEST(VsEffectSlotsThreads, ProcessingWhileSlotsChangeStaysClean)
{
    registerTestEffects();
    VsEffectSlots bank(4, 0);
    std::atomic<bool> done { false };
    std::thread render([&] {
        std::vector<float> l(32), r(32), ol(32), orr(32);
        float* in[2] = { l.data(), r.data() };
        float* out[2] = { ol.data(), orr.data() };
        while (!done.load()) {
            for (int32_t s = 0; s < 4; ++s) bank.processSlot(s, in, out, 32, 120.0, 0.0);
            bank.process(in, out, 32, 120.0, 0.0);
        }
    });
    // Slots are refilled in turn, and the bank is emptied at 0, 50 and so on up to 250.
    for (int32_t i = 0; i < 300; ++i) {
        VsEffect* e = VsEffectRegistry::global().createEffectByName("TestGain");
        // Done before the bank gets the effect, because from then on the render thread may use it.
        e->setActive(true);
        bank.setEffect(i % 4, e);
        if (i % 50 == 0) bank.clear();
    }
    done = true;
    render.join();
}
