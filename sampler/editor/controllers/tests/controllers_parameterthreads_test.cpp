// A host that reads and sets the instrument's parameters on a thread of its
// own while it renders on another and never idles: the module's service
// thread loads the programs the render's program changes choose and hands
// the editor its notices meanwhile, and the host suspends and resumes
// between the render's runs. ThreadSanitizer reports any race; in every
// build the values the host reads back are the ones it set.
#include "controllers_test_support.h"

#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginui/briselvsteffect.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace controllerstest {

namespace {

// The host renders in real time and resumes offline: a resume waits for
// the zones' preload.
std::atomic<intptr_t> parameterThreadsLevel { kVstProcessLevelRealtime };

intptr_t parameterThreadsHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterGetCurrentProcessLevel ? parameterThreadsLevel.load() : 0;
}

void resumeOffline(AEffect* e)
{
    parameterThreadsLevel = kVstProcessLevelOffline;
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);
    parameterThreadsLevel = kVstProcessLevelRealtime;
}

constexpr int32_t kFrames = 256;
// The channel whose notes play, in the program slot of its number, which it
// starts on; the host's thread leaves its zones alone.
constexpr int32_t kNoteChannel = 15;

// One run of the render, 100 blocks and 150 ms at least (the service thread
// serves an instance nobody else served for 100 ms): a program change on
// channel 1 to slot 1 or 2 and a note on the note channel in every other
// block, a controller and the note's end in the others.
void renderRun(AEffect* e, int32_t& changes)
{
    std::vector<std::vector<float>> buffers(size_t(e->numOutputs), std::vector<float>(kFrames));
    std::vector<float*> outputs;
    for (auto& b : buffers)
        outputs.push_back(b.data());
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    for (int32_t b = 0; b < 100 || b % 2 || std::chrono::steady_clock::now() < until; ++b) {
        const bool change = b % 2 == 0;
        const std::array<std::array<uint8_t, 3>, 2> messages = { {
            { uint8_t(change ? 0xC0 : 0xB0), uint8_t(change ? 1 + changes % 2 : 7), uint8_t(change ? 0 : 100) },
            { uint8_t((change ? 0x90 : 0x80) | kNoteChannel), 60, 100 },
        } };
        changes += change;
        std::array<VstMidiEvent, 2> records {};
        alignas(VstEvents) char list[vstEventsSize(2)] = {};
        auto* events = reinterpret_cast<VstEvents*>(list);
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].type = kVstMidiType;
            records[i].byteSize = int32_t(sizeof(VstMidiEvent));
            for (size_t k = 0; k < 3; ++k)
                records[i].midiData[k] = char(messages[i][k]);
            vstEventRecords(events)[events->numEvents++] = reinterpret_cast<VstEvent*>(&records[i]);
        }
        e->dispatcher(e, effProcessEvents, 0, 0, events, 0);
        e->processReplacing(e, nullptr, outputs.data(), kFrames);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
}

} // namespace

// Channel 1 alternates between two programs of one streamed zone each;
// notes play on channel 16, in the program it starts on (slot 16). The host's thread goes
// over every seventh parameter of the 3,920 (the globals and every other
// channel's zone parameters, channel 1's among them), reads each and sets it
// back, moves the master volume and the volume sensitivity between two
// values, and on every pass sets two zone parameters that move the zones'
// preload (the octave, which the highest note's speed follows, and one that
// tells the stream) on every channel. Between the render's runs the host
// suspends and resumes offline. The editor either was never built (nothing
// of it may be built now, on the service thread) or the host's thread built
// it before.
TEST(ParameterThreads, AHostThreadsParameterCallsMeetNothingOfTheServiceThread)
{
    FilesTempFolder folder;
    pluginUIHeadless();
    setPluginEditorFactory(&TestEditor::make);
    const std::string wave = plugintest::engineTestWave(folder, "tone.wav", 88200);
    for (const bool built : { false, true }) {
        SCOPED_TRACE(built ? "the editor built before" : "the editor never built");
        AEffect* e = BriselVstPluginMain(&parameterThreadsHost);
        ASSERT_NE(e, nullptr);
        VstSampler* instrument = briselVstInstrument(e);
        auto* editor = dynamic_cast<TestEditor*>(instrument->getEditorObject());
        ASSERT_NE(editor, nullptr);
        for (int32_t slot : { 1, 2, kNoteChannel }) {
            VstSamplerPatch* program = instrument->getProgramSlot(slot);
            // Up to its root key: the preload is the part of the sample the
            // highest note plays in the preload time.
            VstSample* zone = plugintest::engineTestAddZone(instrument, program, wave, 0, 60);
            EXPECT_NE(zone->getStream(), nullptr) << "slot " << slot;
            instrument->patchChanged(program, true);
        }
        if (built) {
            EXPECT_NE(editor->findController("macro"), nullptr);
        }
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        e->dispatcher(e, effSetBlockSize, 0, kFrames, nullptr, 0);
        resumeOffline(e);

        constexpr int32_t kOctave = 15;
        constexpr int32_t kNoTranspose = 22;
        const int32_t noteChannelZone = VstSampler::kGlobalParameters + kNoteChannel * VstSampler::kZoneParameters;
        std::atomic<bool> done { false };
        std::atomic<int32_t> passes { 0 };
        // What the host thread read back differently from what it had just
        // set, and the last values it set.
        std::atomic<int32_t> misread { 0 };
        std::atomic<float> lastVolume { 0 }, lastSensitivity { 0 };
        std::thread host([&] {
            for (int32_t pass = 0; !done; ++pass) {
                const float volume = pass % 2 ? 0.4f : 0.5f;
                const float sensitivity = pass % 2 ? 0.25f : 0.75f;
                e->setParameter(e, 0, volume);
                e->setParameter(e, 2, sensitivity);
                lastVolume = volume;
                lastSensitivity = sensitivity;
                misread += e->getParameter(e, 0) != volume;
                misread += e->getParameter(e, 2) != sensitivity;
                for (int32_t index = pass % 7; index < noteChannelZone && !done; index += 7)
                    e->setParameter(e, index, e->getParameter(e, index));
                for (int32_t c = 0; c < kNoteChannel; ++c) {
                    const int32_t zone = VstSampler::kGlobalParameters + c * VstSampler::kZoneParameters;
                    e->setParameter(e, zone + kOctave, pass % 2 ? 0.4f : 0.5f);
                    e->setParameter(e, zone + kNoTranspose, float(pass % 2));
                }
                ++passes;
            }
        });
        const uint64_t served = instrument->getServiceCount();
        int32_t changes = 0;
        for (int32_t run = 0; run < 4; ++run) {
            renderRun(e, changes);
            e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0);
            resumeOffline(e);
        }
        done = true;
        host.join();
        EXPECT_GT(passes.load(), 1);
        EXPECT_GE(instrument->getServiceCount(), served + 2);
        EXPECT_EQ(misread.load(), 0);
        EXPECT_EQ(e->getParameter(e, 0), lastVolume.load());
        EXPECT_EQ(e->getParameter(e, 2), lastSensitivity.load());
        EXPECT_EQ(instrument->getMasterVolume(), 2 * lastVolume.load());
        EXPECT_EQ(instrument->getVolumeSensitivity(), lastSensitivity.load());
        // The thread served the program changes: channel 1 comes to play the last one's.
        MidiProgramName name {};
        const auto channelProgram = [&] { return e->dispatcher(e, effGetCurrentMidiProgram, 0, 0, &name, 0); };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (channelProgram() != 1 + (changes - 1) % 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(channelProgram(), 1 + (changes - 1) % 2);
        e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0);
        e->dispatcher(e, effClose, 0, 0, nullptr, 0);
    }
    setPluginEditorFactory(nullptr);
    pluginUIPump();
}

} // namespace controllerstest
