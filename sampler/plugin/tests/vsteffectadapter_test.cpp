// The instrument through the published VST 2 interface, without the GUI,
// driven by a host of the test's own. Opcodes and flags are written as the
// numbers a host sends, so a header that renumbered them fails here.
#include "sampler/plugin/vsteffectadapter.h"
#include "sampler/plugin/tests/vsteffectadapter_testsupport.h"
#include "sampler/pluginshell/tests/voiceengine_testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace plugintest {

namespace {

// One host-callback call as the host saw it.
struct AdapterHostCall
{
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};

// What the test's host answers and what it was asked. One host at a time.
struct AdapterHost
{
    std::vector<AdapterHostCall> calls;
    VstTimeInfo time;
    bool answerTime = true;
    intptr_t processLevel = 0;
    // Hosts answer an automation call by setting the parameter back.
    bool echoAutomation = false;

    int32_t count(int32_t opcode) const
    {
        return int32_t(std::count_if(calls.begin(), calls.end(), [&](const AdapterHostCall& c) { return c.opcode == opcode; }));
    }
};

AdapterHost* gAdapterHost = nullptr;

intptr_t adapterHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void*, float opt)
{
    AdapterHost& host = *gAdapterHost;
    host.calls.push_back({ opcode, index, value, opt });
    switch (opcode) {
    case 0: // automate
        if (host.echoAutomation && effect)
            effect->setParameter(effect, index, opt);
        return 0;
    case 1: // version
        return 2400;
    case 7: // time
        return host.answerTime ? reinterpret_cast<intptr_t>(&host.time) : 0;
    case 23: // process level
        return host.processLevel;
    default:
        return 0;
    }
}

class VstAdapter : public ::testing::Test, protected AdapterUnderTest
{
protected:
    void SetUp() override
    {
        gAdapterHost = &host;
        effect = VstEffectAdapter::start(std::make_unique<VstEffectAdapter>(&adapterHostCallback, &VstSamplerEditEntry));
        ASSERT_NE(effect, nullptr);
        adapter = VstEffectAdapter::of(effect);
        ASSERT_NE(adapter, nullptr);
        sampler = adapter->getInstrument();
        voices = static_cast<RecordingVoices*>(sampler->getVoices());
        makeBuffers(4096);
    }

    void TearDown() override
    {
        if (effect)
            dispatch(1); // close
        gAdapterHost = nullptr;
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // One list of MIDI events (status, data 1, data 2, delta) to the effect.
    void send(const std::vector<std::array<int32_t, 4>>& messages)
    {
        std::vector<VstMidiEvent> records(messages.size());
        std::vector<char> storage(vstEventsSize(int32_t(messages.size())));
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        for (size_t i = 0; i < messages.size(); ++i) {
            for (int32_t b = 0; b < 3; ++b)
                records[i].midiData[b] = char(messages[i][size_t(b)]);
            records[i].deltaFrames = messages[i][3];
            vstEventRecords(list)[list->numEvents++] = reinterpret_cast<VstEvent*>(&records[i]);
        }
        EXPECT_EQ(dispatch(25, 0, 0, list), 1);
    }

    void fill(float value)
    {
        for (auto& b : buffers)
            std::fill(b.begin(), b.end(), value);
    }

    // A zone of program slot 0 over all keys, which channel 0 plays.
    void addZone()
    {
        VstSamplerPatch* program = sampler->getProgramSlot(0);
        engineTestAddZone(sampler, program, engineTestWave(folder, "zone.wav", 44100));
        sampler->setChannelProgram(0, 0, true, false);
        voices->rebindProgram(program);
    }

    std::vector<RecordingVoices::Record> records(Call call) const
    {
        std::vector<RecordingVoices::Record> out;
        for (int32_t i = 0; i < voices->recordCount(); ++i)
            if (voices->record(i).call == call)
                out.push_back(voices->record(i));
        return out;
    }

    float peak(int32_t output, int32_t from, int32_t to) const
    {
        float most = 0;
        for (int32_t f = from; f < to; ++f)
            most = std::max(most, std::fabs(buffers[size_t(output)][size_t(f)]));
        return most;
    }

    AdapterHost host;
    VstEffectAdapter* adapter = nullptr;
    RecordingVoices* voices = nullptr;
};

} // namespace

// What a host's scanner reads: the record and the identity queries.
TEST_F(VstAdapter, TheRecordAndTheIdentityAreThoseOfASynth)
{
    EXPECT_EQ(effect->magic, 0x56737450);
    // Synth, replacing, program chunks; no editor without the GUI.
    EXPECT_EQ(effect->flags, 0x100 | 0x10 | 0x20);
    EXPECT_EQ(effect->uniqueID, 1450398578); // 'VsSr'
    EXPECT_EQ(effect->version, 30500593);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 18);
    EXPECT_EQ(effect->numParams, 3920);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->ioRatio, 1.0f);
    EXPECT_NE(effect->process, nullptr);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_EQ(effect->processDoubleReplacing, nullptr);

    struct Query
    {
        int32_t opcode;
        intptr_t answer;
    };
    for (const Query& q : { Query { 35, 2 }, Query { 49, 30500593 }, Query { 58, 2400 }, Query { 78, 16 },
                            Query { 79, 0 }, Query { 33, 0 } }) {
        VstPinProperties room;
        EXPECT_EQ(dispatch(q.opcode, 0, 0, &room), q.answer) << q.opcode;
    }
    struct Text
    {
        int32_t opcode;
        const char* text;
    };
    for (const Text& t : { Text { 45, "Brisel 3" }, Text { 48, "Brisel 3" }, Text { 47, "Korvelund" } }) {
        char text[64] = {};
        EXPECT_EQ(dispatch(t.opcode, 0, 0, text), 1) << t.opcode;
        EXPECT_STREQ(text, t.text) << t.opcode;
    }
}

TEST_F(VstAdapter, CanDoAnswersTheInstrumentsTexts)
{
    struct Case
    {
        const char* text;
        intptr_t answer;
    };
    for (const Case& c : { Case { "receiveVstEvents", 1 }, Case { "receiveVstMidiEvent", 1 },
                           Case { "midiProgramNames", 1 }, Case { "receiveVstTimeInfo", -1 }, Case { "", -1 } })
        EXPECT_EQ(dispatch(51, 0, 0, const_cast<char*>(c.text)), c.answer) << c.text;
    EXPECT_EQ(dispatch(51), 0);
}

TEST_F(VstAdapter, TheOutputsAreNineStereoPairs)
{
    for (int32_t i = 0; i < 18; ++i) {
        VstPinProperties pin;
        ASSERT_EQ(dispatch(34, i, 0, &pin), 1) << i;
        const std::string label = "Bri " + std::to_string(i / 2 * 2 + 1) + "+" + std::to_string(i / 2 * 2 + 2);
        EXPECT_EQ(std::string(pin.label), label);
        EXPECT_EQ(pin.flags, 1 | 2) << i;
        EXPECT_EQ(pin.arrangementType, 1) << i;
    }
    for (int32_t i : { 18, -1, 1000 }) {
        VstPinProperties pin;
        EXPECT_EQ(dispatch(34, i, 0, &pin), 0) << i;
    }
    VstPinProperties input;
    EXPECT_EQ(dispatch(33, 0, 0, &input), 0);
}

// Every parameter's name, label and display, and a long program name, land
// in a host buffer of the interface's size, terminated, untouched past it,
// and as far as they go the instrument's own texts.
TEST_F(VstAdapter, TextsStayInsideTheHostsBuffers)
{
    sampler->setProgramName("A program name longer than any host buffer");
    struct Query
    {
        int32_t opcode;
        int32_t room;
    };
    constexpr unsigned char kGuard = 0x5A;
    auto check = [&](int32_t opcode, int32_t index, int32_t room, const std::string& own) {
        std::vector<unsigned char> buffer(size_t(room) + 16, kGuard);
        dispatch(opcode, index, 0, buffer.data());
        const auto end = std::find(buffer.begin(), buffer.begin() + room, 0);
        ASSERT_NE(end, buffer.begin() + room) << opcode << " " << index << ": not terminated inside " << room;
        for (size_t i = size_t(room); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], kGuard) << opcode << " " << index << ": written past " << room;
        const std::string text(buffer.begin(), end);
        EXPECT_EQ(own.compare(0, text.size(), text), 0) << opcode << " " << index;
        EXPECT_EQ(text.size(), std::min(own.size(), size_t(room - 1))) << opcode << " " << index;
    };
    char own[256];
    for (int32_t i = 0; i < effect->numParams; ++i) {
        for (const Query& q : { Query { 6, 8 }, Query { 7, 8 }, Query { 8, 24 } }) {
            std::memset(own, 0, sizeof own);
            if (q.opcode == 6)
                sampler->getParameterLabel(i, own);
            else if (q.opcode == 7)
                sampler->getParameterDisplay(i, own);
            else
                sampler->getParameterName(i, own);
            check(q.opcode, i, q.room, own);
        }
    }
    check(8, effect->numParams, 24, "");
    sampler->getProgramName(own);
    check(5, 0, 24, own);
    check(29, 0, 24, own);
    EXPECT_EQ(dispatch(29, 1, 0, own), 0);
}

// The host's events wait for the block and reach the engine then, one typed
// message each at its frame; system messages and SysEx do not go that road.
TEST_F(VstAdapter, ABlocksEventsReachTheEngineAsTypedMessagesWithTheBlock)
{
    dispatch(12, 0, 1); // resume
    voices->clearRecords();
    VstMidiSysexEvent sysex;
    char dump[4] = { char(0xF0), 0x7E, 0x09, char(0xF7) };
    sysex.dumpBytes = 4;
    sysex.sysexDump = dump;
    send({ { 0x92, 60, 100, 10 }, { 0xB2, 7, 90, 20 }, { 0xF8, 0, 0, 30 }, { 0x82, 60, 0, 500 } });
    std::vector<char> storage(vstEventsSize(1));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = 1;
    vstEventRecords(list)[0] = reinterpret_cast<VstEvent*>(&sysex);
    EXPECT_EQ(dispatch(25, 0, 0, list), 1);
    EXPECT_EQ(voices->recordCount(), 0) << "nothing reaches the engine before the block";

    effect->processReplacing(effect, nullptr, pointers.data(), 64);
    const auto events = records(Call::midiEvent);
    ASSERT_EQ(events.size(), 3u);
    const int32_t want[3][4] = { { 0x92, 60, 100, 10 }, { 0xB2, 7, 90, 20 }, { 0x82, 60, 0, 63 } };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].channel, want[i][0]) << i;
        EXPECT_EQ(events[i].data1, want[i][1]) << i;
        EXPECT_EQ(events[i].data2, want[i][2]) << i;
        EXPECT_EQ(events[i].offset, want[i][3]) << i;
    }
    // Delivered inside the block, before its render.
    int32_t lastEvent = -1;
    int32_t render = -1;
    for (int32_t i = 0; i < voices->recordCount(); ++i) {
        if (voices->record(i).call == Call::midiEvent)
            lastEvent = i;
        if (voices->record(i).call == Call::process && render < 0)
            render = i;
    }
    EXPECT_LT(lastEvent, render);

    voices->clearRecords();
    effect->processReplacing(effect, nullptr, pointers.data(), 64);
    EXPECT_TRUE(records(Call::midiEvent).empty()) << "a block's events are delivered once";
}

// A note-on's detune (cents) reaches the note, as in a list the engine parses.
TEST_F(VstAdapter, ANoteOnsDetuneReachesTheNote)
{
    addZone();
    dispatch(12, 0, 1);
    VstMidiEvent note;
    note.midiData[0] = char(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    note.detune = -25;
    std::vector<char> storage(vstEventsSize(1));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = 1;
    vstEventRecords(list)[0] = reinterpret_cast<VstEvent*>(&note);
    dispatch(25, 0, 0, list);
    effect->processReplacing(effect, nullptr, pointers.data(), 64);
    EXPECT_FLOAT_EQ(voices->getNoteDetune(0, 60), -0.25f);
}

// Events a suspended effect was sent belong to no block, program changes too.
TEST_F(VstAdapter, EventsSentWhileSuspendedAreDroppedAtResume)
{
    send({ { 0x90, 60, 100, 0 }, { 0xC1, 5, 0, 0 } });
    EXPECT_TRUE(records(Call::midiEvent).empty());
    dispatch(12, 0, 1);
    voices->clearRecords();
    effect->processReplacing(effect, nullptr, pointers.data(), 64);
    EXPECT_TRUE(records(Call::midiEvent).empty());
    EXPECT_FALSE(voices->takeProgramChanged());
}

// Programs change on the main thread: a program change reaches the engine as
// it is sent, so a host that lets the main thread run before the block has the
// block's notes find the new program; the notes themselves wait for the block.
TEST_F(VstAdapter, AProgramChangeReachesTheEngineWhenSentAndTheNotesWithTheBlock)
{
    dispatch(12, 0, 1);
    voices->clearRecords();
    send({ { 0x91, 60, 100, 0 }, { 0xC1, 5, 0, 10 }, { 0x91, 62, 100, 20 } });
    std::vector<RecordingVoices::Record> events = records(Call::midiEvent);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].channel, 0xC1);
    EXPECT_EQ(events[0].data1, 5);
    EXPECT_TRUE(voices->takeProgramChanged()) << "the main thread's next idle applies it";

    voices->clearRecords();
    effect->processReplacing(effect, nullptr, pointers.data(), 64);
    events = records(Call::midiEvent);
    ASSERT_EQ(events.size(), 2u) << "the program change is not delivered again";
    EXPECT_EQ(events[0].data1, 60);
    EXPECT_EQ(events[1].data1, 62);
    EXPECT_EQ(events[1].offset, 20);
}

TEST_F(VstAdapter, TheHostIsAskedForItsTimeOncePerBlock)
{
    dispatch(12, 0, 1);
    host.time.tempo = 97;
    host.time.ppqPos = 8;
    host.time.flags = (1 << 9) | (1 << 10);
    host.calls.clear();
    for (int32_t b = 0; b < 3; ++b) {
        send({ { 0x90, 60 + b, 100, 0 } });
        effect->processReplacing(effect, nullptr, pointers.data(), 64);
    }
    EXPECT_EQ(host.count(7), 3);
    for (const AdapterHostCall& c : host.calls) {
        if (c.opcode == 7) {
            EXPECT_EQ(c.value, (1 << 9) | (1 << 10));
        }
    }
    const VstTimeInfo* seen = sampler->getTimeInfo(0);
    EXPECT_EQ(seen->tempo, 97);
    EXPECT_EQ(seen->ppqPos, 8);

    // Without a tempo, with values that are no numbers, or without an answer:
    // 120 and position 0, as the kit gives them.
    host.time.flags = 1 << 9;
    effect->processReplacing(effect, nullptr, pointers.data(), 64);
    EXPECT_EQ(sampler->getTimeInfo(0)->tempo, 120);
    EXPECT_EQ(sampler->getTimeInfo(0)->ppqPos, 8);
    host.time.flags = (1 << 9) | (1 << 10);
    host.time.tempo = INFINITY;
    host.time.ppqPos = NAN;
    effect->processReplacing(effect, nullptr, pointers.data(), 64);
    EXPECT_EQ(sampler->getTimeInfo(0)->tempo, 120);
    EXPECT_EQ(sampler->getTimeInfo(0)->ppqPos, 0);
    host.answerTime = false;
    host.time.ppqPos = 8;
    effect->processReplacing(effect, nullptr, pointers.data(), 64);
    EXPECT_EQ(sampler->getTimeInfo(0)->tempo, 120);
    EXPECT_EQ(sampler->getTimeInfo(0)->ppqPos, 0);
}

// A note sounds from its frame on; the replacing call overwrites what the
// buffers held, the accumulating one adds to it.
TEST_F(VstAdapter, NotesSoundAndTheAccumulatingProcessAdds)
{
    host.processLevel = 4; // offline: resuming waits for the zone's start
    addZone();
    dispatch(12, 0, 1);
    send({ { 0x90, 60, 100, 100 } });
    fill(0.25f);
    effect->processReplacing(effect, nullptr, pointers.data(), 256);
    EXPECT_EQ(peak(0, 0, 100), 0.0f);
    EXPECT_GT(peak(0, 100, 256), 0.01f);
    const std::vector<float> replaced = buffers[0];

    dispatch(12, 0, 0);
    dispatch(12, 0, 1);
    send({ { 0x90, 60, 100, 100 } });
    fill(0.25f);
    effect->process(effect, nullptr, pointers.data(), 256);
    for (int32_t f = 0; f < 256; ++f)
        ASSERT_NEAR(buffers[0][size_t(f)], replaced[size_t(f)] + 0.25f, 1e-5f) << f;
}

// A host that keeps its outputs as the instrument left them ('Kept') hears
// the same blocks as one that does not, a zone routed to the third pair
// too; the outputs that stay +0 keep their flags and are not cleared again,
// until the host asks again or resumes.
TEST_F(VstAdapter, AHostThatKeepsItsOutputsHearsTheSameAndLearnsWhichStayedZero)
{
    host.processLevel = 4;
    addZone();
    VstSamplerPatch* program = sampler->getProgramSlot(0);
    VstSample* third = engineTestAddZone(sampler, program, engineTestWave(folder, "third.wav", 44100), 72, 72);
    third->output = 4;
    voices->rebindProgram(program);
    const int32_t kvCA = vstFourCC("kvCA");
    const int32_t outputs = effect->numOutputs;
    ASSERT_GE(outputs, 8);
    // Four blocks: the notes start in the first, end in the third; the
    // second is rendered in two neighbouring parts.
    auto play = [&](std::vector<uint8_t>* flags) {
        dispatch(12, 0, 0);
        dispatch(12, 0, 1);
        fill(0.25f);
        std::vector<std::vector<float>> heard;
        std::vector<float*> part(pointers.size());
        for (int32_t block = 0; block < 4; ++block) {
            if (block == 0)
                send({ { 0x90, 60, 100, 100 }, { 0x90, 72, 100, 40 } });
            if (block == 2)
                send({ { 0x80, 60, 0, 30 }, { 0x80, 72, 0, 30 } });
            if (flags)
                std::fill(flags->begin(), flags->end(), uint8_t(1));
            if (block == 1) {
                effect->processReplacing(effect, nullptr, pointers.data(), 96);
                for (size_t o = 0; o < pointers.size(); ++o)
                    part[o] = pointers[o] + 96;
                effect->processReplacing(effect, nullptr, part.data(), 160);
            } else {
                effect->processReplacing(effect, nullptr, pointers.data(), 256);
            }
            for (int32_t o = 0; o < outputs; ++o) {
                heard.emplace_back(buffers[size_t(o)].begin(), buffers[size_t(o)].begin() + 256);
                if (flags) {
                    EXPECT_EQ((*flags)[size_t(o)], peak(o, 0, 256) == 0.0f ? 1 : 0) << "block " << block << " output " << o;
                }
            }
        }
        return heard;
    };
    // Kept first: its blocks are the first that route to the third pair.
    std::vector<uint8_t> flags(size_t(outputs) + 1, 1);
    ASSERT_EQ(dispatch(50, kvCA, vstFourCC("Kept"), flags.data(), float(outputs)), 1);
    const auto kept = play(&flags);
    EXPECT_GT(peak(4, 0, 256), 0.0f) << "the release still sounds on the third pair";
    EXPECT_EQ(flags[4], 0);
    EXPECT_EQ(flags[6], 1);
    EXPECT_EQ(flags[size_t(outputs)], 1) << "no flag past the count";
    EXPECT_EQ(dispatch(50, kvCA, vstFourCC("Kept"), nullptr, 0), 0);
    const auto plain = play(nullptr);
    ASSERT_EQ(kept.size(), plain.size());
    for (size_t b = 0; b < plain.size(); ++b)
        for (size_t f = 0; f < 256; ++f)
            ASSERT_NEAR(kept[b][f], plain[b][f], 1e-6f) << "block " << b / size_t(outputs) << " output "
                                                        << b % size_t(outputs) << " frame " << f;

    // An output known +0 is not cleared: what a host broke there stays,
    // whether a voice was routed to it (5, once its voice has ended) or
    // never (3).
    ASSERT_EQ(dispatch(50, kvCA, vstFourCC("Kept"), flags.data(), float(outputs)), 1);
    for (int32_t call = 0; call < 400 && (call < 2 || peak(4, 0, 256) > 0.0f || peak(5, 0, 256) > 0.0f); ++call)
        effect->processReplacing(effect, nullptr, pointers.data(), 256);
    ASSERT_EQ(peak(5, 0, 256), 0.0f);
    buffers[3][200] = 0.5f;
    buffers[5][200] = 0.5f;
    effect->processReplacing(effect, nullptr, pointers.data(), 256);
    EXPECT_EQ(buffers[3][200], 0.5f);
    EXPECT_EQ(buffers[5][200], 0.5f);
    // Asked again, the instrument knows nothing: it clears.
    ASSERT_EQ(dispatch(50, kvCA, vstFourCC("Kept"), flags.data(), float(outputs)), 1);
    std::fill(flags.begin(), flags.end(), uint8_t(1));
    effect->processReplacing(effect, nullptr, pointers.data(), 256);
    EXPECT_EQ(buffers[3][200], 0.0f);
    EXPECT_EQ(buffers[5][200], 0.0f);
    EXPECT_EQ(flags[3], 1);
    // So does a resume, and a host that ends the arrangement.
    buffers[3][200] = 0.5f;
    dispatch(12, 0, 0);
    dispatch(12, 0, 1);
    effect->processReplacing(effect, nullptr, pointers.data(), 256);
    EXPECT_EQ(buffers[3][200], 0.0f);
    EXPECT_EQ(dispatch(50, kvCA, vstFourCC("Kept"), nullptr, 0), 0);
    buffers[3][200] = 0.5f;
    flags[3] = 7;
    effect->processReplacing(effect, nullptr, pointers.data(), 256);
    EXPECT_EQ(buffers[3][200], 0.0f);
    EXPECT_EQ(flags[3], 7) << "an ended arrangement writes no flag";
}

// A host that hands over more frames than its block size gets them rendered
// in slices, each note in the slice that holds its frame.
TEST_F(VstAdapter, ABlockLongerThanTheBlockSizeRendersInSlices)
{
    host.processLevel = 4;
    addZone();
    dispatch(11, 0, 64); // block size
    EXPECT_EQ(sampler->getBlockSize(), 64);
    dispatch(12, 0, 1);
    voices->clearRecords();
    send({ { 0x90, 60, 100, 150 } });
    effect->processReplacing(effect, nullptr, pointers.data(), 1000);
    const auto renders = records(Call::process);
    ASSERT_EQ(renders.size(), 16u);
    for (const auto& r : renders)
        EXPECT_LE(r.data1, 64);
    const auto events = records(Call::midiEvent);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].offset, 150 - 128);
    EXPECT_EQ(peak(0, 0, 150), 0.0f);
    EXPECT_GT(peak(0, 150, 1000), 0.01f);
}

// Rate and block size reach the instrument whenever the host sends them;
// while processing they are applied between a suspend and a resume.
TEST_F(VstAdapter, RateAndBlockSizeApplyAtAnyTime)
{
    dispatch(12, 0, 0);
    dispatch(10, 0, 0, nullptr, 48000); // sample rate
    dispatch(11, 0, 512);
    dispatch(12, 0, 1);
    EXPECT_EQ(sampler->getStoredSampleRate(), 48000);
    EXPECT_EQ(sampler->getBlockSize(), 512);

    voices->clearRecords();
    dispatch(43, 0, 256, nullptr, 96000); // both at once, while resumed
    EXPECT_EQ(sampler->getStoredSampleRate(), 96000);
    EXPECT_EQ(sampler->getBlockSize(), 256);
    EXPECT_FALSE(records(Call::resetAll).empty()) << "resumed again";
    effect->processReplacing(effect, nullptr, pointers.data(), 256);
    EXPECT_FALSE(records(Call::process).empty());

    // Values no host means are refused.
    for (float rate : { 0.0f, -1.0f, INFINITY, NAN })
        dispatch(10, 0, 0, nullptr, rate);
    for (intptr_t frames : { intptr_t(0), intptr_t(-5), intptr_t(1) << 20 })
        dispatch(11, 0, frames);
    EXPECT_EQ(sampler->getStoredSampleRate(), 96000);
    EXPECT_EQ(sampler->getBlockSize(), 256);
}

TEST_F(VstAdapter, ResumingOrSuspendingTwiceDoesItOnce)
{
    voices->clearRecords();
    dispatch(12, 0, 1);
    dispatch(12, 0, 1);
    EXPECT_EQ(records(Call::resetAll).size(), 1u);
    dispatch(71); // start process
    dispatch(72); // stop process
    dispatch(12, 0, 0);
    voices->clearRecords();
    dispatch(12, 0, 0);
    EXPECT_TRUE(records(Call::killAllVoices).empty());
}

// The bank chunk a host stores with its session brings the state back.
TEST_F(VstAdapter, TheBankChunkRestoresTheState)
{
    effect->setParameter(effect, 0, 0.3f);
    void* data = nullptr;
    const intptr_t size = dispatch(23, 0, 0, &data); // the bank
    ASSERT_GT(size, 0);
    ASSERT_NE(data, nullptr);
    const std::vector<char> bank(static_cast<char*>(data), static_cast<char*>(data) + size);
    void* program = nullptr;
    EXPECT_GT(dispatch(23, 1, 0, &program), 0);

    effect->setParameter(effect, 0, 0.9f);
    std::vector<char> copy = bank;
    EXPECT_EQ(dispatch(24, 0, 0, copy.data()), 0) << "no size, no chunk";
    EXPECT_EQ(dispatch(24, 0, intptr_t(copy.size())), 0) << "no data, no chunk";
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.9f);
    EXPECT_NE(dispatch(24, 0, intptr_t(copy.size()), copy.data()), 0);
    EXPECT_NEAR(effect->getParameter(effect, 0), 0.3f, 1e-6f);
}

// The editor's edits reach the host as automation framed by its gestures;
// the host's echo of the value does not come back as a second edit.
TEST_F(VstAdapter, EditsReachTheHostAsAutomationInsideGestures)
{
    host.echoAutomation = true;
    host.calls.clear();
    sampler->beginEdit(5);
    sampler->setParameterAutomated(5, 0.25f);
    sampler->endEdit(5);
    std::vector<AdapterHostCall> edits;
    for (const AdapterHostCall& c : host.calls)
        if (c.opcode == 0 || c.opcode == 43 || c.opcode == 44)
            edits.push_back(c);
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].opcode, 43);
    EXPECT_EQ(edits[0].index, 5);
    EXPECT_EQ(edits[1].opcode, 0);
    EXPECT_EQ(edits[1].index, 5);
    EXPECT_EQ(edits[1].opt, 0.25f);
    EXPECT_EQ(edits[2].opcode, 44);
    EXPECT_EQ(edits[2].index, 5);

    struct Case
    {
        int32_t index;
        intptr_t answer;
    };
    for (const Case& c : { Case { 0, 1 }, Case { 3919, 1 }, Case { 3920, 0 }, Case { -1, 0 } })
        EXPECT_EQ(dispatch(26, c.index), c.answer) << c.index;
    // Out-of-range parameters are neither set nor read.
    effect->setParameter(effect, 3920, 0.5f);
    effect->setParameter(effect, -1, 0.5f);
    EXPECT_EQ(effect->getParameter(effect, 3920), 0.0f);
}

// Without the GUI there is no editor to open; the calls are harmless.
TEST_F(VstAdapter, WithoutAnEditorTheEditorCallsAnswerNothing)
{
    ERect* rect = reinterpret_cast<ERect*>(uintptr_t(1));
    EXPECT_EQ(dispatch(13, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(dispatch(14, 0, 0, reinterpret_cast<void*>(uintptr_t(0x400001))), 0);
    dispatch(19);
    dispatch(15);
    dispatch(15);
    const int32_t kvCA = vstFourCC("kvCA");
    EXPECT_EQ(dispatch(50, kvCA, vstFourCC("?ADB")), 1);
    EXPECT_EQ(dispatch(50, kvCA, vstFourCC("Whee"), nullptr, 1), 0);
    EXPECT_EQ(dispatch(50, vstFourCC("kvCB"), vstFourCC("?ADB")), 0);
}

} // namespace plugintest
