#include "sampler/pluginshell/tests/voiceengine_testsupport.h"
#include "sampler/voicedata/alternate.h"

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

namespace plugintest {

namespace {

// A zone whose every curve row has a table, so each voice start and each
// controller reads the zone's tables.
class CurveTableThreads : public VoiceEngineFixture
{
protected:
    void SetUp() override
    {
        VoiceEngineFixture::SetUp();
        zone = addZone(20000);
        for (int32_t row = 0; row < VstSampleParameters::kCurveRows; ++row) {
            ASSERT_NE(zone->getModCurve(row, true), nullptr);
            ASSERT_TRUE(zone->setModCurveTable(row, true));
        }
        bind();
    }

    // The host's render thread plays notes and controllers through the kit
    // while the main thread replaces the tables `edits` times.
    void playWhileReplacing(int32_t edits)
    {
        std::atomic<bool> stop { false };
        std::atomic<int32_t> blocks { 0 };
        std::thread renderer([&] {
            for (int32_t n = 0; !stop.load(std::memory_order_relaxed); ++n) {
                for (int32_t k = 0; k < 8; ++k)
                    host.sendMidi(0x90, uint8_t(36 + (n * 8 + k) % 60), uint8_t(1 + (n + k) % 127), uint32_t(k));
                host.sendMidi(0xB0, 1, uint8_t(n & 127), 8);
                for (int32_t k = 0; k < 8; ++k)
                    host.sendMidi(0x80, uint8_t(36 + (n * 8 + k + 30) % 60), 64, uint32_t(16 + k));
                host.render(64);
                blocks.fetch_add(1, std::memory_order_relaxed);
            }
        });
        while (blocks.load() == 0)
            std::this_thread::yield();
        for (int32_t i = 0; i < edits; ++i)
            zone->setModCurveTable(i % VstSampleParameters::kCurveRows, (i % 7) != 6);
        stop.store(true);
        renderer.join();
        EXPECT_GT(blocks.load(), 0);
    }

    VstSample* zone = nullptr;
};

} // namespace

// ThreadSanitizer: a replaced table is freed only after every block that
// could still read it has ended, so the free never races a voice's read.
TEST_F(CurveTableThreads, ReplacingCurveTablesWhileNotesStartDoesNotRace)
{
    playWhileReplacing(400);
}

// AddressSanitizer: many replacements while voices start and controllers
// move; a table freed under a reader shows as a use after free.
TEST_F(CurveTableThreads, ReplacedCurveTablesAreNeverReadAfterTheyAreFreed)
{
    playWhileReplacing(20000);
    // The last edits left some rows without a table and some with one.
    int32_t withTable = 0;
    for (int32_t row = 0; row < VstSampleParameters::kCurveRows; ++row)
        withTable += zone->modCurveTableExists(row) ? 1 : 0;
    EXPECT_GT(withTable, 0);
}

} // namespace plugintest

namespace plugintest {

namespace {

using AlternationThreads = VoiceEngineFixture;

} // namespace

// The editor changes the alternation's mode, per-key flag, marks, keys and
// steps while notes play through it on the render thread: ThreadSanitizer
// finds no race, and the alternation's answers stay within its steps.
TEST_F(AlternationThreads, EditingTheAlternationWhileNotesPlayDoesNotRace)
{
    addZone(20000);
    Alternate* alternation = program->getAlternate(true);
    for (int32_t i = 0; i < 4; ++i)
        alternation->addStep("step", int16_t(20 + i));
    alternation->setEnabled(true);
    bind();
    std::atomic<bool> stop { false };
    std::atomic<int32_t> blocks { 0 };
    std::thread renderer([&] {
        for (int32_t n = 0; !stop.load(std::memory_order_relaxed); ++n) {
            for (int32_t k = 0; k < 6; ++k)
                host.sendMidi(0x90, uint8_t((n * 7 + k * 5) % 128), 90, uint32_t(k));
            for (int32_t k = 0; k < 6; ++k)
                host.sendMidi(0x80, uint8_t((n * 7 + k * 5 + 40) % 128), 0, uint32_t(8 + k));
            host.render(64);
            const int32_t value = voices->getAlternationValue(0);
            EXPECT_TRUE(value == -1 || value == 0 || (value >= 20 && value <= 24)) << value;
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });
    while (blocks.load() == 0)
        std::this_thread::yield();
    for (int32_t i = 0; i < 300; ++i) {
        alternation->setMode(i % 3);
        alternation->setPerKey((i & 4) != 0);
        alternation->setStopped((i & 8) != 0);
        alternation->setMinTime((i & 16) ? 5 : 0);
        alternation->resetKey = int16_t(i % 128);
        alternation->stopKey = int16_t((i + 1) % 128);
        alternation->startKey = int16_t((i + 2) % 128);
        alternation->modeKey = int16_t((i + 3) % 128);
        if (i % 5 == 0)
            alternation->addStep("more", int16_t(24));
        if (i % 5 == 2 && alternation->getCount() > 2)
            alternation->removeStep(0, true);
        alternation->reset();
        alternation->currentValue(i);
        alternation->setEnabled(i % 7 != 6);
        std::this_thread::yield();
    }
    stop.store(true);
    renderer.join();
}

} // namespace plugintest
