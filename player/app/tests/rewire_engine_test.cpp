// The ReWire engine's requests over shared objects the test creates as the
// mixer's device would, with an instrument that records what reaches it.
// The engine's ReWire thread runs beside every test; the last test hands
// it requests through the semaphores.
#include "platform/rewire/rewiretestmixer.h"
#include "platform/rewire/tests/rewire_test_support.h"
#include "player/app/pmidievent.h"
#include "player/app/quendrixmidi.h"
#include "player/app/quendrixrewireengine.h"
#include "player/app/vstplughost.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace platform::rewire;

namespace {

// Output i writes (i + 1) / 100 over every frame; MIDI is recorded.
struct RecordingInstrument
{
    int32_t outputs = 2;
    int32_t renders = 0;
    int32_t lastFrames = 0;
    int32_t eventCalls = 0;
    std::vector<std::array<uint8_t, 3>> midi;
    std::vector<int32_t> deltas;
    double tempoSeen = 0;
    double quarterSeen = 0;
    int32_t flagsSeen = 0;
};
RecordingInstrument gRecording;
audioMasterCallback gRecordingHost = nullptr;

intptr_t recordingDispatch(AEffect* effect, int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
    if (opcode == effClose) {
        delete effect;
        return 0;
    }
    if (opcode == effProcessEvents) {
        const auto* events = static_cast<VstEvents*>(ptr);
        ++gRecording.eventCalls;
        for (int32_t i = 0; i < events->numEvents; ++i) {
            const auto* m = reinterpret_cast<const VstMidiEvent*>(vstEventRecords(events)[i]);
            gRecording.midi.push_back({ uint8_t(m->midiData[0]), uint8_t(m->midiData[1]), uint8_t(m->midiData[2]) });
            gRecording.deltas.push_back(m->deltaFrames);
        }
        return 1;
    }
    return 0;
}

void recordingRender(AEffect* effect, float**, float** outputs, int32_t frames)
{
    ++gRecording.renders;
    gRecording.lastFrames = frames;
    for (int32_t o = 0; o < effect->numOutputs; ++o)
        for (int32_t i = 0; i < frames; ++i)
            outputs[o][i] = float(o + 1) / 100.0f;
    if (auto* info = reinterpret_cast<VstTimeInfo*>(gRecordingHost(effect, audioMasterGetTime, 0, 0, nullptr, 0))) {
        gRecording.tempoSeen = info->tempo;
        gRecording.quarterSeen = info->ppqPos;
        gRecording.flagsSeen = info->flags;
    }
}

AEffect* recordingEntry(audioMasterCallback host)
{
    gRecordingHost = host;
    auto* effect = new AEffect;
    effect->dispatcher = &recordingDispatch;
    effect->processReplacing = &recordingRender;
    effect->numOutputs = gRecording.outputs;
    effect->flags = effFlagsCanReplacing | effFlagsIsSynth;
    return effect;
}

class ReWireEngineTest : public ::testing::Test
{
protected:
    // A device of `channels` channels of `frames`, and the engine on it with
    // an instrument of `outputs` outputs, told 512 frames at 48000 Hz.
    void open(int32_t channels, int32_t frames, int32_t events, int32_t outputs)
    {
        gRecording = RecordingInstrument();
        gRecording.outputs = outputs;
        ASSERT_TRUE(device.create(place.ipcName, channels, frames, events));
        plug = host.loadPluginEntry("Recorder", &recordingEntry);
        ASSERT_NE(plug, nullptr);
        engine = QuendrixRewireEngine::instance();
        ASSERT_TRUE(engine->getMemory().open(place.ipcName, channels, frames, events));
        engine->setPlugin(plug);
        EXPECT_FALSE(engine->isReady());
        audioInfo(512, 48000.0f);
    }

    void audioInfo(int32_t block, float rate)
    {
        uint8_t payload[8];
        std::memcpy(payload, &block, 4);
        std::memcpy(payload + 4, &rate, 4);
        engine->onAudioInfo(payload);
    }

    void TearDown() override
    {
        QuendrixRewireEngine::destroyInstance();
        if (plug)
            host.closePlugin(plug);
        device.close();
    }

    // One request handed to the engine directly, on this thread.
    uint32_t serve(const ReWireMixerRequest& request)
    {
        device.postRequest(request);
        engine->processBlock(engine->getMemory());
        return device.read32(kServedChannelsOffset);
    }

    ReWireTestPlace place;
    ReWireSharedMemory device;
    VstPlugHost host;
    VstPlug* plug = nullptr;
    QuendrixRewireEngine* engine = nullptr;
};

} // namespace

TEST_F(ReWireEngineTest, SixteenOutputsOnFourChannelsServeOnlyRequestedSharedOnes)
{
    open(4, 1024, 16, 16);
    ASSERT_TRUE(engine->isReady());
    for (int32_t o = 0; o < 16; ++o)
        EXPECT_EQ(engine->getOutputAddress(o), o < 4 ? engine->getMemory().channel(o) : engine->getScratchBuffer())
            << o;
    ReWireMixerRequest request;
    for (int32_t c : { 0, 2, 3, 5, 40 })
        request.request(c);
    request.frameCount = 256;
    EXPECT_EQ(serve(request), (1u << 0) | (1u << 2) | (1u << 3));
    EXPECT_EQ(device.read32(kServedChannelsOffset + 4), 0u);
    // The instrument wrote straight into the shared buffers, every one of them.
    for (int32_t c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(device.channel(c)[0], float(c + 1) / 100.0f) << c;
        EXPECT_FLOAT_EQ(device.channel(c)[255], float(c + 1) / 100.0f) << c;
        EXPECT_EQ(device.channel(c)[256], 0.0f) << "past the request";
    }
    EXPECT_FLOAT_EQ(engine->getScratchBuffer()[255], 0.16f);
    EXPECT_EQ(gRecording.lastFrames, 256);
    EXPECT_EQ(engine->getSamplePosition(), 256.0);
}

TEST_F(ReWireEngineTest, TheMixersTempoPositionAndMidiReachTheInstrument)
{
    open(2, 1024, 2000, 2);
    ReWireMixerRequest request;
    request.request(0);
    request.frameCount = 64;
    request.tempo = 120000;
    request.songPosition = 15360;
    request.playing = 1;
    std::vector<ReWireMixerEvent> events(1100);
    for (size_t i = 0; i < events.size(); ++i) {
        events[i].record.time = int32_t(i);
        events[i].record.channel = 0x0012;
        events[i].record.status = 0x90;
        events[i].record.data1 = uint16_t(0x100 | (i & 0x7F));
        events[i].record.data2 = 100;
    }
    request.events = events.data();
    request.eventCount = int32_t(events.size());
    serve(request);
    EXPECT_DOUBLE_EQ(gRecording.tempoSeen, 120.0);
    EXPECT_DOUBLE_EQ(gRecording.quarterSeen, 1.0);
    EXPECT_DOUBLE_EQ(host.getTimeInfo().tempo, 120.0);
    EXPECT_EQ(host.getTimeInfo().timeSigNumerator, 4);
    EXPECT_NE(host.getTimeInfo().flags & kVstTransportPlaying, 0);
    EXPECT_EQ(host.getTimeInfo().sampleRate, 48000.0);
    ASSERT_EQ(gRecording.eventCalls, 1);
    ASSERT_EQ(gRecording.midi.size(), 1024u) << "only the first 1024 pass";
    EXPECT_EQ(gRecording.midi[0], (std::array<uint8_t, 3> { 0x92, 0x00, 100 }));
    EXPECT_EQ(gRecording.midi[5][1], 5) << "low bytes of the data words";
    EXPECT_EQ(gRecording.deltas[10], 10);
    EXPECT_EQ(gRecording.deltas[63], 63);
    EXPECT_EQ(gRecording.deltas[64], 63) << "times past the block go to its last frame";
    EXPECT_EQ(gRecording.deltas[1023], 63);
    // The position counts the frames rendered since the format.
    serve(request);
    EXPECT_EQ(engine->getSamplePosition(), 128.0);
    audioInfo(256, 44100.0f);
    EXPECT_EQ(engine->getSamplePosition(), 0.0);
}

TEST_F(ReWireEngineTest, RequestsBeyondTheBoundsAreRefusedWithoutTouchingMemory)
{
    open(2, 1024, 16, 2);
    const auto untouched = [this](const char* what) {
        EXPECT_EQ(device.read32(kServedChannelsOffset), 0u) << what;
        EXPECT_EQ(device.channel(0)[0], -1.0f) << what;
        EXPECT_EQ(device.channel(1)[1023], -1.0f) << what;
        EXPECT_EQ(gRecording.renders, 0) << what;
    };
    device.channel(0)[0] = -1.0f;
    device.channel(1)[1023] = -1.0f;
    ReWireMixerRequest request;
    request.request(0);
    request.request(1);
    // Over the capacity (written past the device's own lowering).
    device.postRequest(request);
    device.write32(kFrameCountOffset, 1025);
    engine->processBlock(engine->getMemory());
    untouched("over the capacity");
    // Within the capacity but over the announced block of 512.
    request.frameCount = 600;
    serve(request);
    untouched("over the block");
    // A header that claims more channels than the panel mapped.
    request.frameCount = 16;
    device.postRequest(request);
    device.write32(kChannelCountOffset, 3);
    engine->processBlock(engine->getMemory());
    untouched("more channels than mapped");
    device.write32(kChannelCountOffset, 2);
    EXPECT_EQ(engine->getRefusedCount(), 3);
    // A format announcing a block no buffer could hold leaves the engine not ready.
    audioInfo(0, 48000.0f);
    EXPECT_FALSE(engine->isReady());
    serve(request);
    untouched("not ready");
    audioInfo(512, 48000.0f);
    EXPECT_EQ(serve(request), 3u);
    EXPECT_EQ(gRecording.renders, 1);
}

TEST_F(ReWireEngineTest, BeforeTheFormatARequestIsAnsweredWithNothingServed)
{
    gRecording = RecordingInstrument();
    ASSERT_TRUE(device.create(place.ipcName, 2, 1024, 16));
    plug = host.loadPluginEntry("Recorder", &recordingEntry);
    engine = QuendrixRewireEngine::instance();
    ASSERT_TRUE(engine->getMemory().open(place.ipcName, 2, 0, 0));
    engine->setPlugin(plug);
    ReWireMixerRequest request;
    request.request(0);
    request.frameCount = 16;
    EXPECT_EQ(serve(request), 0u);
    EXPECT_EQ(gRecording.renders, 0);
}

TEST_F(ReWireEngineTest, InHybridModeThePlayersOwnMidiJoinsARequestWithoutMixerEvents)
{
    open(2, 1024, 16, 2);
    auto* midi = new QuendrixMidi;
    auto* note = new PMidiEvent(0x90, 60, 100);
    midi->onMidiEvent(0, note);
    note->decRef();
    ReWireMixerRequest request;
    request.request(0);
    request.frameCount = 32;
    serve(request);
    ASSERT_EQ(gRecording.midi.size(), 1u);
    EXPECT_EQ(gRecording.midi[0], (std::array<uint8_t, 3> { 0x90, 60, 100 }));
    EXPECT_EQ(gRecording.deltas[0], 0);
    // With mixer events too, each list goes to the instrument in its own call,
    // and the player's events carry no offset of the mixer's.
    ReWireMixerEvent mixerNote;
    mixerNote.record.time = 7;
    mixerNote.record.status = 0x90;
    mixerNote.record.data1 = 64;
    request.events = &mixerNote;
    request.eventCount = 1;
    auto* second = new PMidiEvent(0x91, 67, 90);
    midi->onMidiEvent(0, second);
    second->decRef();
    serve(request);
    EXPECT_EQ(gRecording.eventCalls, 3);
    ASSERT_EQ(gRecording.midi.size(), 3u);
    EXPECT_EQ(gRecording.midi[1][1], 64);
    EXPECT_EQ(gRecording.deltas[1], 7);
    EXPECT_EQ(gRecording.midi[2], (std::array<uint8_t, 3> { 0x91, 67, 90 }));
    EXPECT_EQ(gRecording.deltas[2], 0);
    midi->decRef();
}

TEST_F(ReWireEngineTest, TheReWireThreadServesRequestsBetweenTheSignalsUntilStopped)
{
    open(2, 1024, 16, 2);
    ReWireMixerRequest request;
    request.request(1);
    request.frameCount = 128;
    std::vector<float> right(128, 0.0f);
    float* buffers[2] = { nullptr, right.data() };
    for (int32_t round = 0; round < 3; ++round) {
        device.postRequest(request);
        ASSERT_TRUE(device.performRequest(10000)) << round;
        uint32_t served[8] = {};
        device.collectOutputs(buffers, 2, served);
        EXPECT_EQ(served[0], 2u) << round;
    }
    EXPECT_FLOAT_EQ(right[127], 0.02f);
    EXPECT_EQ(engine->getServedCount(), 3);
    // Stopping wakes the loop, which leaves without answering the wake-up.
    engine->stop();
    EXPECT_FALSE(device.stopSignal()->tryWait());
    EXPECT_FALSE(engine->getMemory().isOpen());
}
