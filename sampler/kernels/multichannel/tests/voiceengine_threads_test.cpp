#include "sampler/engine/tests/voiceengine_testsupport.h"

#include <thread>

namespace plugintest {

namespace {

using VoiceEngineThreads = VoiceEngineFixture;

} // namespace

// The main thread changes slots, solo, quality and zone tunings while the
// render thread plays notes: every change that touches playing voices goes
// through the engine's requests, so nothing races (ThreadSanitizer) and no
// voice is left behind.
TEST_F(VoiceEngineThreads, SlotChangesFromTheMainThreadMeetPlayingNotesOnlyThroughRequests)
{
    VstSample* zone = addZone(20000);
    bind();
    render();
    std::atomic<bool> stop { false };
    std::thread renderer([&] {
        int32_t n = 0;
        while (!stop.load()) {
            voices->beginBlock();
            voices->noteOn(n & 3, 48 + n % 24, 100, 0, -1);
            if (n % 3 == 0)
                voices->noteOff(n & 3, 48 + (n + 21) % 24, 0, false);
            voices->process(nullptr, pointers.data(), 64);
            ++n;
        }
    });
    for (int32_t i = 0; i < 200; ++i) {
        voices->toggleSolo(i & 3, (i & 4) != 0);
        voices->setSlotKeyRange(i & 3, 0, 100 + (i & 15));
        voices->setSlotTranspose(i & 3, (i % 5) - 2);
        voices->refreshZonePitch(zone);
        voices->refreshZoneFilter(zone);
        voices->setResamplingQuality(i % 3);
        while (voices->takeEditorNotice().kind != VsEditorNotice::kNone) {
        }
        std::this_thread::yield();
    }
    stop.store(true);
    renderer.join();
    voices->killAllVoices();
    EXPECT_EQ(voices->getActiveCount(), 0);
    EXPECT_EQ(zone->keyVoices[60].load(), 0);
}

} // namespace plugintest
