// The engines' service of the module: what the render thread only records
// (a MIDI program change) is carried out whether or not the host idles.
#include "pluginui_test_support.h"

#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginui/briselvsteffect.h"
#include "sampler/pluginui/editoridlepump.h"
#include "sampler/pluginui/engineservicepump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pluginuitest {

namespace {

intptr_t serviceTestHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    // Offline: resuming waits until the zones' audio is cached.
    return opcode == audioMasterGetCurrentProcessLevel ? kVstProcessLevelOffline : 0;
}

class ServiceTarget : public EngineServicePump::Target
{
public:
    uint64_t serviceCount() override { return count; }
    void service() override
    {
        ++count;
        ++services;
    }
    uint64_t count = 0;
    int32_t services = 0;
};

// Runs `body` while another thread holds the lock.
template <typename Body>
void whileHeldElsewhere(std::recursive_mutex& lock, Body body)
{
    std::atomic<bool> held { false }, release { false };
    std::thread other([&] {
        std::lock_guard<std::recursive_mutex> guard(lock);
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!held)
        std::this_thread::yield();
    body();
    release = true;
    other.join();
}

constexpr int32_t kBlock = 512;
constexpr int32_t kNoteBlocks = 8;
// How long the host that never idles waits between the program change's
// block and the note's, at most: until the channel reports its new program.
constexpr auto kLongestWait = std::chrono::seconds(5);

struct Played
{
    bool changed = false;
    std::vector<float> left;
    std::vector<float> right;
};

// A host that sends channel 1 a program change to slot 1 (where a tone lies;
// slot 0, which the channel starts on, is empty) in one block, then a note
// in the next, and renders it. One that idles calls effIdle after every
// block; one that never does waits for the channel to report the new
// program before the note's block. No editor opens, nothing pumps the
// toolkit.
Played playProgramChangeThenNote(bool idles, FilesTempFolder& folder)
{
    Played played;
    pluginUIHeadless();
    AEffect* e = BriselVstPluginMain(&serviceTestHost);
    EXPECT_NE(e, nullptr);
    if (!e)
        return played;
    const auto dispatch = [e](int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                              float opt = 0) { return e->dispatcher(e, opcode, index, value, ptr, opt); };
    VstSampler* instrument = briselVstInstrument(e);
    VstSamplerPatch* tone = instrument->getProgramSlot(1);
    EXPECT_EQ(instrument->getProgramSlot(0)->getSampleCount(), 0);
    plugintest::engineTestAddZone(instrument, tone, plugintest::engineTestWave(folder, "tone.wav", 44100));
    instrument->patchChanged(tone, true);
    dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effSetBlockSize, 0, kBlock);
    dispatch(effMainsChanged, 0, 1);

    std::vector<std::vector<float>> buffers(size_t(e->numOutputs), std::vector<float>(kBlock));
    std::vector<float*> outputs;
    for (auto& b : buffers)
        outputs.push_back(b.data());
    const auto block = [&](uint8_t status, uint8_t data1, uint8_t data2) {
        VstMidiEvent event {};
        event.type = kVstMidiType;
        event.byteSize = int32_t(sizeof(VstMidiEvent));
        event.midiData[0] = char(status);
        event.midiData[1] = char(data1);
        event.midiData[2] = char(data2);
        alignas(VstEvents) char list[vstEventsSize(1)] = {};
        auto* events = reinterpret_cast<VstEvents*>(list);
        events->numEvents = status ? 1 : 0;
        vstEventRecords(events)[0] = reinterpret_cast<VstEvent*>(&event);
        dispatch(effProcessEvents, 0, 0, events);
        e->processReplacing(e, nullptr, outputs.data(), kBlock);
        played.left.insert(played.left.end(), buffers[0].begin(), buffers[0].end());
        played.right.insert(played.right.end(), buffers[1].begin(), buffers[1].end());
        if (idles)
            dispatch(effIdle);
    };
    const auto channelProgram = [&] {
        MidiProgramName name {};
        return dispatch(effGetCurrentMidiProgram, 0, 0, &name);
    };

    block(0xC0, 1, 0);
    if (!idles) {
        const auto until = std::chrono::steady_clock::now() + kLongestWait;
        while (channelProgram() != 1 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    played.changed = channelProgram() == 1;
    block(0x90, 60, 100);
    for (int32_t i = 1; i < kNoteBlocks; ++i)
        block(0, 0, 0);
    dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
    return played;
}

double rms(const std::vector<float>& samples)
{
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

struct ScoreEvent
{
    int32_t block;
    uint8_t status;
    uint8_t data1;
    int32_t offset;
};

constexpr int32_t kScoreBlock = 256;
constexpr int32_t kScoreBlocks = 44;

// Channel 1 starts on an empty slot. A lead-in, then program changes
// between slots 1 and 2 (one tone at two root keys): one with a note later
// in its own block (in a render that may wait, that note plays the new
// program), one right before a note's block, two in neighbouring blocks.
const std::vector<ScoreEvent>& programChangeScore()
{
    static const std::vector<ScoreEvent> score = {
        { 16, 0xC0, 1, 0 },   { 17, 0x90, 60, 0 },  { 20, 0x80, 60, 0 },  { 22, 0xC0, 2, 0 },
        { 22, 0x90, 64, 100 }, { 23, 0x90, 62, 0 },  { 26, 0x80, 64, 0 },  { 26, 0x80, 62, 0 },
        { 28, 0xC0, 1, 0 },   { 29, 0xC0, 2, 0 },   { 30, 0x90, 67, 10 }, { 33, 0x80, 67, 0 },
        { 35, 0x90, 60, 0 },  { 36, 0xC0, 1, 200 }, { 37, 0x90, 65, 0 },  { 40, 0x80, 60, 0 },
        { 40, 0x80, 65, 0 },
    };
    return score;
}

enum class Pace
{
    asFastAsItGoes,
    idleAfterEveryBlock,
    realTime,
};

struct ScoreRender
{
    std::vector<float> left;
    std::vector<float> right;
};

// The score through the VST entry in a host that answers `level` and never
// idles unless told to; no editor opens, nothing pumps the toolkit. A
// real-time host starts each block at its time on the clock. With `halves`
// slot 1 sounds only below key 64 and slot 2 only from it.
ScoreRender renderScore(FilesTempFolder& folder, intptr_t level, Pace pace,
                        const std::vector<ScoreEvent>& score = programChangeScore(), int32_t blocks = kScoreBlocks,
                        int32_t frames = kScoreBlock, bool halves = false)
{
    ScoreRender out;
    pluginUIHeadless();
    processLevelAnswer() = level;
    AEffect* e = BriselVstPluginMain(&processLevelHost);
    EXPECT_NE(e, nullptr);
    if (!e)
        return out;
    const auto dispatch = [e](int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                              float opt = 0) { return e->dispatcher(e, opcode, index, value, ptr, opt); };
    VstSampler* instrument = briselVstInstrument(e);
    const std::string wave = plugintest::engineTestWave(folder, "tone.wav", 44100);
    for (int32_t slot : { 1, 2 }) {
        VstSamplerPatch* program = instrument->getProgramSlot(slot);
        const int32_t low = halves && slot == 2 ? 64 : 0;
        const int32_t high = halves && slot == 1 ? 63 : 127;
        plugintest::engineTestAddZone(instrument, program, wave, low, high)->rootKey = slot == 1 ? 60 : 67;
        instrument->patchChanged(program, true);
    }
    EXPECT_EQ(instrument->getProgramSlot(0)->getSampleCount(), 0);
    dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effSetBlockSize, 0, frames);
    dispatch(effMainsChanged, 0, 1);

    std::vector<std::vector<float>> buffers(size_t(e->numOutputs), std::vector<float>(size_t(frames)));
    std::vector<float*> outputs;
    for (auto& b : buffers)
        outputs.push_back(b.data());
    const auto blockTime = std::chrono::microseconds(int64_t(1e6 * frames / 44100.0));
    const auto start = std::chrono::steady_clock::now();
    for (int32_t b = 0; b < blocks; ++b) {
        if (pace == Pace::realTime)
            std::this_thread::sleep_until(start + b * blockTime);
        std::vector<VstMidiEvent> events;
        for (const ScoreEvent& s : score) {
            if (s.block != b)
                continue;
            VstMidiEvent event {};
            event.type = kVstMidiType;
            event.byteSize = int32_t(sizeof(VstMidiEvent));
            event.deltaFrames = s.offset;
            event.midiData[0] = char(s.status);
            event.midiData[1] = char(s.data1);
            event.midiData[2] = char(s.status == 0x90 ? 100 : 0);
            events.push_back(event);
        }
        processBlock(e, events, outputs.data(), frames);
        out.left.insert(out.left.end(), buffers[0].begin(), buffers[0].end());
        out.right.insert(out.right.end(), buffers[1].begin(), buffers[1].end());
        if (pace == Pace::idleAfterEveryBlock)
            dispatch(effIdle);
    }
    dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
    return out;
}

} // namespace

// A host that never idles and opens no editor: the note after a
// program change plays the new program, sample for sample as in a host that
// idles after every block.
TEST(EngineService, ANoteAfterAProgramChangePlaysTheNewProgramInAHostThatNeverIdles)
{
    FilesTempFolder folder;
    const Played idling = playProgramChangeThenNote(true, folder);
    const Played quiet = playProgramChangeThenNote(false, folder);
    ASSERT_TRUE(idling.changed);
    EXPECT_TRUE(quiet.changed) << "the channel still plays slot 0 after " << kLongestWait.count() << " s";
    EXPECT_GT(rms(idling.left), 0.01);
    ASSERT_EQ(quiet.left.size(), idling.left.size());
    size_t differ = 0;
    for (size_t i = 0; i < idling.left.size(); ++i)
        differ += quiet.left[i] != idling.left[i] || quiet.right[i] != idling.right[i];
    EXPECT_EQ(differ, 0u) << "of " << idling.left.size() << " frames";
}

// The chunk a host was given stays its own while the host never idles: it
// writes it out whenever it likes (a session save), while the thread serves
// the instance; the next chunk call or a host idle may free it.
TEST(EngineService, TheChunkAHostWasGivenLivesOnWhileTheThreadServes)
{
    pluginUIHeadless();
    AEffect* e = BriselVstPluginMain(&serviceTestHost);
    ASSERT_NE(e, nullptr);
    VstSampler* instrument = briselVstInstrument(e);
    void* data = nullptr;
    const intptr_t size = e->dispatcher(e, effGetChunk, 0, 0, &data, 0);
    ASSERT_GT(size, 0);
    ASSERT_NE(data, nullptr);
    const auto* bytes = static_cast<const char*>(data);
    const std::vector<char> given(bytes, bytes + size);
    const uint64_t served = instrument->getServiceCount();
    const auto until = std::chrono::steady_clock::now() + kLongestWait;
    // Served at least twice: once is no proof the chunk's memory is left alone.
    while (instrument->getServiceCount() < served + 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(EngineServicePump::kPeriodMs));
    EXPECT_GE(instrument->getServiceCount(), served + 2);
    const std::vector<char> read(bytes, bytes + size);
    EXPECT_TRUE(read == given);
    // The host hands the same bytes back: read before anything is freed.
    EXPECT_EQ(e->dispatcher(e, effSetChunk, 0, size, data, 0), 1);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0);
    pluginUIPump();
}

// A program change takes effect by the audio, not by the clock: in a host
// that renders as fast as it goes and never idles, whether it says it
// renders offline or says nothing (as headless Ardour does), every run
// renders as a host that idles after every block does.
TEST(EngineService, ARenderAsFastAsItGoesHearsEveryProgramChangeAsAnIdlingHostDoes)
{
    FilesTempFolder folder;
    const ScoreRender idling = renderScore(folder, kVstProcessLevelOffline, Pace::idleAfterEveryBlock);
    ASSERT_GT(rms(idling.left), 0.01);
    // Not the same song without its changes: the channel starts on no program.
    std::vector<ScoreEvent> unchanged;
    for (const ScoreEvent& s : programChangeScore())
        if (s.status != 0xC0)
            unchanged.push_back(s);
    EXPECT_EQ(rms(renderScore(folder, kVstProcessLevelOffline, Pace::idleAfterEveryBlock, unchanged).left), 0.0);
    struct Case
    {
        intptr_t level;
        int32_t runs;
    };
    for (const Case c : { Case { kVstProcessLevelOffline, 10 }, Case { kVstProcessLevelUnknown, 3 } })
        for (int32_t run = 0; run < c.runs; ++run) {
            const int64_t at = firstDifference(renderScore(folder, c.level, Pace::asFastAsItGoes), idling);
            EXPECT_EQ(at, -1) << "level " << c.level << ", run " << run << ": from block " << at / kScoreBlock;
        }
}

namespace {

constexpr int32_t kChordBlock = 512;

// Channel 1 changes to slot 1 at 0 s, and a chord follows `seconds` and
// `lead` blocks later.
std::vector<ScoreEvent> chordAfterChange(double seconds, int32_t lead)
{
    const int32_t frame = int32_t(std::lround(seconds * 44100.0)) + lead * kChordBlock;
    std::vector<ScoreEvent> score = { { 0, 0xC0, 1, 0 } };
    for (uint8_t key : { 60, 64, 67 })
        score.push_back({ frame / kChordBlock, 0x90, key, frame % kChordBlock });
    for (uint8_t key : { 60, 64, 67 })
        score.push_back({ frame / kChordBlock + 12, 0x80, key, frame % kChordBlock });
    return score;
}

// The chord `seconds` after the change, rendered at `level` as fast as it
// goes, against the chord eight blocks later rendered offline by a host that
// idles after every block: the first frame where they differ, -1 where none.
int64_t chordRightAfterChangeDiffers(FilesTempFolder& folder, intptr_t level, double seconds)
{
    constexpr int32_t kBlocks = 24;
    constexpr int32_t kLead = 8;
    ScoreRender early = renderScore(folder, kVstProcessLevelOffline, Pace::idleAfterEveryBlock,
                                    chordAfterChange(seconds, kLead), kBlocks + kLead, kChordBlock);
    early.left.erase(early.left.begin(), early.left.begin() + kLead * kChordBlock);
    early.right.erase(early.right.begin(), early.right.begin() + kLead * kChordBlock);
    EXPECT_GT(rms(early.left), 0.01);
    const ScoreRender played
        = renderScore(folder, level, Pace::asFastAsItGoes, chordAfterChange(seconds, 0), kBlocks, kChordBlock);
    return firstDifference(played, early);
}

} // namespace

// A program change at 0 s and a chord on its channel in the same block or
// soon after, as a General MIDI file starts: in a render that may wait the
// chord plays the new program, sample for sample as a chord long after the
// change. Offline from the first block; as fast as it goes where the host
// says nothing, once the render is ahead of the clock.
TEST(EngineService, AChordRightAfterItsProgramChangePlaysTheNewProgram)
{
    FilesTempFolder folder;
    struct Case
    {
        intptr_t level;
        double chord;
    };
    for (const Case c : { Case { kVstProcessLevelOffline, 0.0 }, Case { kVstProcessLevelOffline, 0.010 },
                          Case { kVstProcessLevelOffline, 0.030 }, Case { kVstProcessLevelOffline, 0.060 },
                          Case { kVstProcessLevelUnknown, 0.060 } }) {
        const int64_t at = chordRightAfterChangeDiffers(folder, c.level, c.chord);
        EXPECT_EQ(at, -1) << "level " << c.level << ", chord at " << c.chord << " s: from block " << at / kChordBlock;
    }
}

// A block that carries a note, its channel's program change and another
// note: offline, the note before the change plays the old program and the
// one after it the new, as each does alone.
TEST(EngineService, ANoteBeforeAProgramChangeInItsBlockPlaysTheOldProgram)
{
    FilesTempFolder folder;
    constexpr int32_t kBlocks = 24;
    const auto render = [&](const std::vector<ScoreEvent>& score) {
        return renderScore(folder, kVstProcessLevelOffline, Pace::asFastAsItGoes, score, kBlocks, kChordBlock, true);
    };
    const ScoreRender both = render({ { 0, 0xC0, 1, 0 }, { 10, 0x90, 60, 100 }, { 10, 0xC0, 2, 200 },
                                      { 10, 0x90, 70, 300 }, { 20, 0x80, 60, 0 }, { 20, 0x80, 70, 0 } });
    const ScoreRender before = render({ { 0, 0xC0, 1, 0 }, { 10, 0x90, 60, 100 }, { 20, 0x80, 60, 0 } });
    const ScoreRender after = render({ { 0, 0xC0, 2, 0 }, { 10, 0x90, 70, 300 }, { 20, 0x80, 70, 0 } });
    ASSERT_GT(rms(before.left), 0.01);
    ASSERT_GT(rms(after.left), 0.01);
    ASSERT_EQ(both.left.size(), before.left.size());
    double error = 0;
    for (size_t i = 0; i < both.left.size(); ++i)
        error = std::max({ error, std::fabs(double(both.left[i]) - before.left[i] - after.left[i]),
                           std::fabs(double(both.right[i]) - before.right[i] - after.right[i]) });
    EXPECT_LT(error, 1e-5);
}

// The same within the first periods of a render as fast as it goes where the
// host says nothing: before the render's pace can be told, its first blocks
// may wait a little for their program changes.
TEST(EngineService, AChordInTheFirstPeriodsAfterItsProgramChangePlaysTheNewProgramAtLevel0)
{
    FilesTempFolder folder;
    for (const double chord : { 0.0, 0.010, 0.030 }) {
        const int64_t at = chordRightAfterChangeDiffers(folder, kVstProcessLevelUnknown, chord);
        EXPECT_EQ(at, -1) << "chord at " << chord << " s: from block " << at / kChordBlock;
    }
}

// A real-time host that never idles hears a program change in the block
// after the one that carried it, or the one after that: the render never
// waits for it.
TEST(EngineService, ARealTimeRenderHearsAProgramChangeWithinTwoBlocks)
{
    FilesTempFolder folder;
    // Short blocks: a look of the thread's own every so often would come
    // several blocks late.
    constexpr int32_t kFrames = 256;
    constexpr int32_t kChangeBlock = 4;
    constexpr int32_t kBlocks = kChangeBlock + 24;
    // Channel 1 starts on an empty slot; a note in each block after the
    // change sounds once its block finds the new program.
    std::vector<ScoreEvent> score = { { kChangeBlock, 0xC0, 1, 0 } };
    for (int32_t b = kChangeBlock + 1; b < kBlocks; ++b)
        score.push_back({ b, 0x90, uint8_t(40 + b), 0 });
    for (int32_t run = 0; run < 5; ++run) {
        const ScoreRender played = renderScore(folder, kVstProcessLevelRealtime, Pace::realTime, score, kBlocks, kFrames);
        int32_t heard = -1;
        for (size_t i = 0; i < played.left.size() && heard < 0; ++i)
            if (played.left[i] != 0.0f)
                heard = int32_t(i / kFrames);
        ASSERT_GT(heard, kChangeBlock) << "run " << run;
        EXPECT_LE(heard - kChangeBlock, 2) << "run " << run;
    }
}

// The host's parameter calls meet the thread that loads the programs of
// MIDI program changes: a host thread reads and writes the parameters of the
// channel whose program the render's changes switch, and parameters of
// channels of their own (one the host's, one the render's), while the render
// thread sends the changes and automates too, and a program switch holds
// the instrument's lock for long stretches now and then. Every set reads
// back as set on its own thread, and in the zone once the calls are done; a
// parameter of the switching channel reads back as a value of the range.
// The render never waits for a switch: the share of the stretches' time it
// spends inside its blocks stays below halfway between the share of its own
// unloaded blocks and all of it (a render that waits for the lock spends all
// of a stretch in a block). The ThreadSanitizer build tells any race. No
// note plays: what the voices read of a zone is another matter.
TEST(EngineService, ParameterCallsMeetTheProgramChangesTheThreadLoads)
{
    FilesTempFolder folder;
    pluginUIHeadless();
    processLevelAnswer() = kVstProcessLevelRealtime;
    AEffect* e = BriselVstPluginMain(&processLevelHost);
    ASSERT_NE(e, nullptr);
    VstSampler* instrument = briselVstInstrument(e);
    const std::string wave = plugintest::engineTestWave(folder, "tone.wav", 4410);
    // Slots 1 and 2 for the changes of channel 1; channels 4 and 5 play
    // slots 3 and 4, which they start on.
    constexpr int32_t kHostChannel = 3;
    constexpr int32_t kRenderChannel = 4;
    std::vector<VstSample*> zones;
    for (int32_t slot : { 1, 2, kHostChannel, kRenderChannel }) {
        VstSamplerPatch* program = instrument->getProgramSlot(slot);
        zones.push_back(plugintest::engineTestAddZone(instrument, program, wave));
        instrument->patchChanged(program, true);
    }
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, kScoreBlock, nullptr, 0);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);
    // Zone parameters: one the voices' pitch follows, one the filter's.
    constexpr int32_t kTune = 15;
    constexpr int32_t kCutoff = 7;
    const auto zoneParameter = [](int32_t channel, int32_t p) {
        return VstSampler::kGlobalParameters + channel * VstSampler::kZoneParameters + p;
    };
    const auto valueOf = [](int32_t n) { return float(n % 97) / 96.0f; };

    // Unloaded blocks first, then the loaded ones, each a block's time after
    // the one before ended, as a real-time host renders: never ahead of the
    // clock (a host that catches up on late blocks is another matter).
    constexpr int32_t kUnloadedBlocks = 40;
    constexpr int32_t kBlocks = kUnloadedBlocks + 200;
    std::atomic<bool> loaded { false }, done { false };
    std::atomic<int32_t> renderMisread { 0 }, hostMisread { 0 }, garbage { 0 };
    std::atomic<float> renderLast { -1 }, hostLast { -1 };
    // When each block and each switch began and ended.
    using Span = std::pair<std::chrono::steady_clock::time_point, std::chrono::steady_clock::time_point>;
    std::vector<Span> blockSpans = std::vector<Span>(size_t(kBlocks));
    std::vector<Span> switchSpans;
    std::thread render([&] {
        std::vector<std::vector<float>> buffers(size_t(e->numOutputs), std::vector<float>(kScoreBlock));
        std::vector<float*> outputs;
        for (auto& b : buffers)
            outputs.push_back(b.data());
        const auto blockTime = std::chrono::microseconds(int64_t(1e6 * kScoreBlock / 44100.0));
        for (int32_t b = 0; b < kBlocks; ++b) {
            if (b > 0)
                std::this_thread::sleep_until(blockSpans[size_t(b - 1)].second + blockTime);
            const bool unloaded = b < kUnloadedBlocks;
            if (b == kUnloadedBlocks)
                loaded = true;
            VstMidiEvent event {};
            event.type = kVstMidiType;
            event.byteSize = int32_t(sizeof(VstMidiEvent));
            event.midiData[0] = char(b % 2 || unloaded ? 0xB0 : 0xC0);
            event.midiData[1] = char(b % 2 || unloaded ? 1 : 1 + (b / 2) % 2);
            alignas(VstEvents) char list[vstEventsSize(1)] = {};
            auto* events = reinterpret_cast<VstEvents*>(list);
            events->numEvents = 1;
            vstEventRecords(events)[0] = reinterpret_cast<VstEvent*>(&event);
            blockSpans[size_t(b)].first = std::chrono::steady_clock::now();
            e->dispatcher(e, effProcessEvents, 0, 0, events, 0);
            e->processReplacing(e, nullptr, outputs.data(), kScoreBlock);
            blockSpans[size_t(b)].second = std::chrono::steady_clock::now();
            // Automation from the render thread itself.
            const int32_t index = zoneParameter(kRenderChannel, kCutoff);
            e->setParameter(e, index, valueOf(b));
            renderLast = valueOf(b);
            renderMisread += e->getParameter(e, index) != valueOf(b);
        }
        done = true;
    });
    // A program switch now and then: the lock held for 60 ms, then free for
    // 20 ms.
    std::thread program([&] {
        while (!loaded)
            std::this_thread::yield();
        while (!done) {
            {
                std::lock_guard<std::recursive_mutex> held(instrument->getProgramSwitchLock());
                const auto from = std::chrono::steady_clock::now();
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
                switchSpans.emplace_back(from, std::chrono::steady_clock::now());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    int32_t calls = 0;
    while (!loaded)
        std::this_thread::yield();
    while (!done) {
        for (int32_t p : { kTune, kCutoff }) {
            const float value = e->getParameter(e, zoneParameter(0, p));
            garbage += !(value >= 0.0f && value <= 1.0f);
            e->setParameter(e, zoneParameter(0, p), value);
        }
        const int32_t index = zoneParameter(kHostChannel, kCutoff);
        e->setParameter(e, index, valueOf(calls));
        hostLast = valueOf(calls);
        hostMisread += e->getParameter(e, index) != valueOf(calls);
        ++calls;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    render.join();
    program.join();
    EXPECT_EQ(renderMisread.load(), 0);
    EXPECT_EQ(hostMisread.load(), 0);
    EXPECT_EQ(garbage.load(), 0);
    // Nothing set is lost: the zones hold the last values.
    EXPECT_EQ(e->getParameter(e, zoneParameter(kRenderChannel, kCutoff)), renderLast.load());
    EXPECT_EQ(e->getParameter(e, zoneParameter(kHostChannel, kCutoff)), hostLast.load());
    EXPECT_EQ(zones[3]->getParameter(kCutoff), renderLast.load());
    EXPECT_EQ(zones[2]->getParameter(kCutoff), hostLast.load());
    // The time the render spent inside its blocks within each of the spans.
    const auto inside = [&](const Span& span) {
        double seconds = 0;
        for (const Span& block : blockSpans)
            if (block.first < span.second && span.first < block.second)
                seconds += std::chrono::duration<double>(std::min(block.second, span.second)
                                                         - std::max(block.first, span.first))
                               .count();
        return seconds;
    };
    const auto seconds = [](const Span& span) { return std::chrono::duration<double>(span.second - span.first).count(); };
    const Span unloaded { blockSpans.front().first, blockSpans[size_t(kUnloadedBlocks)].first };
    const double unloadedShare = inside(unloaded) / seconds(unloaded);
    double switchInside = 0, switchTime = 0;
    for (const Span& span : switchSpans) {
        switchInside += inside(span);
        switchTime += seconds(span);
    }
    ASSERT_GT(switchTime, 0.0);
    EXPECT_LT(switchInside / switchTime, (1 + unloadedShare) / 2)
        << "the unloaded blocks take " << unloadedShare << " of their time";
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0);
    pluginUIPump();
}

// The thread runs from the first instance opened to the last one closed, and
// the close that stops it, inside a host call holding the dispatch lock,
// joins it.
TEST(EngineService, RunsFromTheFirstInstanceOpenedToTheLastClosed)
{
    pluginUIHeadless();
    ASSERT_FALSE(isBriselVstServiceRunning());
    AEffect* first = BriselVstPluginMain(&serviceTestHost);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(isBriselVstServiceRunning());
    AEffect* second = BriselVstPluginMain(&serviceTestHost);
    ASSERT_NE(second, nullptr);
    first->dispatcher(first, effClose, 0, 0, nullptr, 0);
    EXPECT_TRUE(isBriselVstServiceRunning());
    second->dispatcher(second, effClose, 0, 0, nullptr, 0);
    EXPECT_FALSE(isBriselVstServiceRunning());
    pluginUIPump();
}

// Each instance is served only once nobody else serviced it for the quiet
// time, and then at every look until someone does again; never while a host
// call holds the lock.
TEST(EngineService, ServesAnInstanceOnlyWhileNobodyElseDoes)
{
    std::recursive_mutex lock;
    uint64_t now = 1000;
    EngineServicePump pump(lock, [&] { return now; });
    ServiceTarget idled; // its host idles now and then
    ServiceTarget quiet; // its host never does
    pump.add(&idled, false);
    pump.add(&quiet, false);
    EXPECT_FALSE(pump.isRunning());
    struct Case
    {
        uint64_t advance;
        bool hostIdles;
        bool lockHeldElsewhere;
        bool servesIdled;
        bool servesQuiet;
    };
    constexpr uint64_t kQuiet = EngineServicePump::kQuietMs;
    const Case cases[] = {
        { 0, false, false, false, false },          // just added
        { kQuiet - 1, false, false, false, false }, // not quiet long enough
        { 1, false, false, true, true },            // quiet: both served
        { 0, false, false, true, true },            // and at every look after
        { 10, true, false, false, true },           // the host idles one of them
        { kQuiet - 1, false, false, false, true },
        { 1, false, false, true, true },
        { kQuiet, false, true, false, false },      // a host call holds the lock
        { 0, false, false, true, true },
    };
    int32_t idledServices = 0;
    int32_t quietServices = 0;
    for (const Case& c : cases) {
        now += c.advance;
        if (c.hostIdles)
            ++idled.count;
        int32_t served = 0;
        if (c.lockHeldElsewhere)
            whileHeldElsewhere(lock, [&] { served = pump.step(); });
        else
            served = pump.step();
        idledServices += c.servesIdled;
        quietServices += c.servesQuiet;
        SCOPED_TRACE(testing::Message() << "after " << c.advance << " ms");
        EXPECT_EQ(served, int32_t(c.servesIdled) + int32_t(c.servesQuiet));
        EXPECT_EQ(idled.services, idledServices);
        EXPECT_EQ(quiet.services, quietServices);
    }
    pump.remove(&quiet);
    now += kQuiet;
    EXPECT_EQ(pump.step(), 1);
    EXPECT_EQ(quiet.services, quietServices);
}

} // namespace pluginuitest
