#include "plugin_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace plugintest {

// Host MIDI from its own thread, editor requests and auditions from the main
// thread, blocks on a render thread: every host message reaches the voice
// engine on the render thread, in order, with its offset, ahead of the
// editor's events of the same block.
TEST(PluginThreads, HostMidiFromAnotherThreadReachesTheRenderThreadInOrderBeforeEditorEvents)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    ASSERT_EQ(host.setMaxFrames(256), 0);
    ASSERT_EQ(host.initialize(), 0);
    VstSamplerEdit* sampler = instrumentOf(host);
    voicesOf(host).clearRecords();

    constexpr int32_t kMessages = 3000;
    constexpr int32_t kPerBlock = 100; // the host ring never fills
    std::atomic<int32_t> blocks { 0 };
    std::atomic<bool> midiDone { false };
    std::atomic<bool> renderFailed { false };
    std::thread::id renderThread;

    std::thread render([&] {
        renderThread = std::this_thread::get_id();
        bool last = false;
        while (!last) {
            last = midiDone.load();
            if (host.render(64) != 0)
                renderFailed = true;
            blocks.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::thread midi([&] {
        for (int32_t i = 0; i < kMessages; ++i) {
            // After each batch, a whole block that began after it has drained it.
            if (i % kPerBlock == 0 && i > 0) {
                const int32_t sent = blocks.load();
                while (blocks.load() < sent + 2)
                    std::this_thread::yield();
            }
            host.sendMidi(uint8_t(0x90 | (i % 16)), uint8_t(i & 0x7F), uint8_t((i >> 7) & 0x7F), uint32_t(i % 64));
        }
        midiDone = true;
    });

    const float frames[128] = { 0.25f };
    int32_t queued = 0;
    for (int32_t round = 0; !midiDone.load(); ++round) {
        if (queued < 1000) {
            sampler->queueNote(1, 60, 100, true);
            ++queued;
        }
        sampler->setPendingPedal(2, round % 3, round % 2 == 0);
        if (round % 4 == 0)
            sampler->auditionData(frames, 2, 0, 0, 64, 1.0f, true);
        else if (round % 4 == 2)
            sampler->auditionStop();
        std::this_thread::yield();
    }
    midi.join();
    render.join();
    sampler->auditionStop();
    ASSERT_FALSE(renderFailed.load());

    const VstSamplerVoices& v = voicesOf(host);
    EXPECT_EQ(v.droppedCount(), 0);
    int32_t next = 0;
    bool editorSeenThisBlock = false;
    for (int32_t i = 0; i < v.recordCount(); ++i) {
        const VstSamplerVoices::Record& r = v.record(i);
        if (r.call == Call::process) {
            editorSeenThisBlock = false;
            continue;
        }
        if (r.call == Call::noteOn)
            editorSeenThisBlock = true;
        if (r.call != Call::midiEvent)
            continue;
        EXPECT_EQ(r.thread, renderThread);
        EXPECT_FALSE(editorSeenThisBlock) << "host message " << next << " after an editor event";
        const int32_t id = r.data1 | r.data2 << 7;
        ASSERT_EQ(id, next);
        EXPECT_EQ(r.channel, 0x90 | (id % 16));
        EXPECT_EQ(r.offset, id % 64);
        ++next;
    }
    EXPECT_EQ(next, kMessages);
    EXPECT_FALSE(recordsOf(v, { Call::noteOn }).empty());
}

} // namespace plugintest
