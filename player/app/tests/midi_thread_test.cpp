#include "midi_test_support.h"

#include "platform/vst2/vst2.h"
#include "player/app/quendrixmidi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Two MIDI threads feed the queue while the render side drains it: nothing
// is lost below the capacity, each thread's events keep their order, and the
// pool gets every event back. The render side takes up to the capacity at
// once: a side held up by a loaded machine may find more than a buffer's
// worth waiting, and those beyond a buffer's maximum are dropped.
TEST(MidiQueueThreads, ProducersAndTheRenderSide)
{
    auto* queue = new QuendrixMidi;
    QuendrixMidiBlock block(QuendrixMidi::kCapacity);
    constexpr int32_t kPerThread = 3000;
    std::atomic<int32_t> finished { 0 };
    auto produce = [&](int32_t channel) {
        for (int32_t i = 0; i < kPerThread; ++i) {
            auto* e = new PMidiEvent(0xB0 | channel, i >> 7, i & 127);
            queue->getInput()->receiveEvent(e);
            e->decRef();
        }
        finished.fetch_add(1);
    };
    std::thread a(produce, 0), b(produce, 1);
    int32_t next[2] = { 0, 0 };
    int32_t drained = 0;
    bool ordered = true;
    // The render side ends once both producers are done and the queue is empty.
    for (;;) {
        bool done = finished.load() == 2;
        int32_t n = queue->drainEvents(block.events(), QuendrixMidi::kCapacity);
        for (int32_t i = 0; i < n; ++i) {
            const VstMidiEvent& r = block.at(i);
            int32_t channel = r.midiData[0] & 15;
            int32_t value = (r.midiData[1] << 7) | r.midiData[2];
            ordered = ordered && value == next[channel];
            next[channel] = value + 1;
        }
        drained += n;
        if (done && n == 0)
            break;
        std::this_thread::yield();
    }
    a.join();
    b.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(drained + queue->countDropped(), 2 * kPerThread);
    EXPECT_EQ(queue->countDropped(), 0);
    queue->decRef();
    EXPECT_EQ(PMidiEventPool::getHeapCount(), 0);
}

// Events queued on another thread reach the receiver on the next idle pass.
TEST(MidiQueueThreads, DecoupledInputFromAnotherThread)
{
    MidiLog log;
    auto* input = new PDecoupledMidiInput(nullptr, "Proxy", &log, 0);
    std::thread sender([&] {
        for (int key : { 60, 61, 62 }) {
            auto* e = new PMidiEvent(0x90, key, 1);
            input->receiveEvent(e);
            e->decRef();
        }
    });
    sender.join();
    EXPECT_TRUE(log.events.empty());
    input->deliverQueued();
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(log.events[2]->getData1(), 62);
    input->decRef();
}
