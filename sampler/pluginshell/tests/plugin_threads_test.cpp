/*
 * Renders blocks on one thread while other threads feed the instrument, then judges the outcome
 * after the threads are joined. The first test follows numbered MIDI messages from a host thread
 * through the recorded calls, with editor requests running alongside. The second starts and stops
 * a zone preview and checks each rendered sample. Values used by several threads during a run are
 * atomic, and the voices' records are read only once rendering has ended.
 */
#include "plugin_test_support.h"

#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/model/tests/model_testsupport.h"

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
    // A plain variable is enough: the render thread writes it once, and it is read only after the
    // join.
    std::thread::id renderThread;

    std::thread render([&] {
        renderThread = std::this_thread::get_id();
        bool last = false;
        while (!last) {
            // Read before the block is rendered, not after. Once the flag is seen set, one more
            // whole block follows and takes the messages sent just before it.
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
                // Two blocks are awaited because the first to finish may already have been running
                // when the batch ended. With sent at 7, block 8 may have begun too early, but
                // block 9 begins after it.
                const int32_t sent = blocks.load();
                while (blocks.load() < sent + 2)
                    std::this_thread::yield();
            }
            // The message carries its own index, low seven bits as the note and the next seven as
            // the velocity. Index 300 becomes note 44 and velocity 2, on channel 12 with offset
            // 44.
            host.sendMidi(uint8_t(0x90 | (i % 16)), uint8_t(i & 0x7F), uint8_t((i >> 7) & 0x7F), uint32_t(i % 64));
        }
        midiDone = true;
    });

    // Two channels of 64 frames. Only the first value is 0.25; the rest of the array is zero.
    const float frames[128] = { 0.25f };
    int32_t queued = 0;
    for (int32_t round = 0; !midiDone.load(); ++round) {
        // The number of rounds depends on the other threads, so the queued notes are capped at
        // 1000.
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

    const RecordingVoices& v = voicesOf(host);
    // A record lost by the recorder would look like a lost message, so this is ruled out first.
    EXPECT_EQ(v.droppedCount(), 0);
    int32_t next = 0;
    bool editorSeenThisBlock = false;
    for (int32_t i = 0; i < v.recordCount(); ++i) {
        const RecordingVoices::Record& r = v.record(i);
        // The process record closes a block: the events recorded before it belong to that block,
        // so the flag starts afresh after it.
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
        // Puts the index together again: note 44 and velocity 2 give 44 + 2 * 128 = 300. Comparing
        // it with next catches a lost, doubled or swapped message.
        const int32_t id = r.data1 | r.data2 << 7;
        ASSERT_EQ(id, next);
        EXPECT_EQ(r.channel, 0x90 | (id % 16));
        EXPECT_EQ(r.offset, id % 64);
        ++next;
    }
    EXPECT_EQ(next, kMessages);
    // Without a single editor note the order check above would have proved nothing.
    EXPECT_FALSE(recordsOf(v, { Call::noteOn }).empty());
}

// Zone previews installed and stopped on the main thread while blocks
// render: the render thread only ever mixes whole, published buffers.
TEST(PluginThreads, ZonePreviewsComeAndGoWhileBlocksRender)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    ASSERT_EQ(host.setMaxFrames(256), 0);
    ASSERT_EQ(host.initialize(), 0);
    VstSamplerEdit* sampler = instrumentOf(host);

    FilesTempFolder folder;
    std::vector<unsigned char> data;
    for (int32_t f = 0; f < 2000; ++f) {
        data.push_back(0x00);
        data.push_back(0x20); // 8192: a quarter of full scale
    }
    const std::string path = folder.file("quarter.wav");
    filesWriteBytes(path, audioWave(1, 1, 44100, 16, data));
    ModelTestHost zoneHost;
    VstSamplesPoolMock pool(&zoneHost);
    auto* root = new VstSamplerPatch(&zoneHost, &pool, nullptr, "ROOT PATCH");
    zoneHost.root = root;
    pool.setRootPatch(root);
    VstSamplerPatch* program = root->newFolder();
    VstSample* zone = pool.newSample(program);
    program->addSample(zone);
    VstPath p(path.c_str());
    zone->setSamplePath(&p);
    ASSERT_TRUE(zone->loadAudio(false));

    std::atomic<bool> done { false };
    std::atomic<int32_t> wrong { 0 };
    std::atomic<int32_t> sounding { 0 };
    std::thread render([&] {
        while (!done.load()) {
            if (host.render(64, 0.0f) != 0)
                wrong.fetch_add(1);
            for (uint32_t f = 0; f < 64; ++f) {
                const float v = host.output(0, 0)[f];
                // The sample is constant, so silence and 0.25 are the only values a whole buffer
                // can yield. Anything else counts as wrong.
                if (v != 0.0f && v != 0.25f)
                    wrong.fetch_add(1);
                if (v == 0.25f)
                    sounding.fetch_add(1);
            }
        }
    });
    for (int32_t round = 0; round < 300; ++round) {
        // Even rounds start the preview and odd rounds stop it, which gives 150 of each while
        // blocks go on rendering.
        if (round % 2 == 0)
            EXPECT_TRUE(sampler->auditionZone(zone, 1.0f, true));
        else
            sampler->auditionStop();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    done = true;
    render.join();
    sampler->auditionStop();
    // Released only after the render thread has ended and the preview has been stopped, since the
    // zone belongs to this tree.
    root->release();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(sounding.load(), 0);
}

} // namespace plugintest
