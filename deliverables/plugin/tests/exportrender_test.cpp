// Songs through the plug-in's VST 2 entry as a host's export renders them:
// as fast as the machine goes, never idling, answering process level 0 as
// headless Ardour does, alone and beside a busy loop on the render thread's
// core. Every render must be the file a host that renders offline and idles
// after every block writes, however fast the machine renders and whatever
// the streaming threads have read by then.
#include "platform/midi/smffile.h"
#include "platform/vst2/vst2.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginshell/tests/voiceengine_testsupport.h"
#include "sampler/pluginui/briselvsteffect.h"
#include "sampler/pluginui/tests/pluginui_test_support.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kRate = 44100.0;
// Headless Ardour's period.
constexpr int32_t kPeriod = 1024;
constexpr int32_t kRuns = 10;

struct SongEvent
{
    int64_t frame;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

struct Song
{
    std::vector<SongEvent> events;
    int64_t frames = 0;
};

// A loop that keeps one core busy for as long as it lives.
class BusyLoop
{
public:
    explicit BusyLoop(int cpu)
        : worker([this, cpu] {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            sched_setaffinity(0, sizeof(set), &set);
            uint64_t n = 0;
            while (!stop.load(std::memory_order_relaxed))
                asm volatile("" : "+r"(n));
        })
    {
    }
    ~BusyLoop()
    {
        stop = true;
        worker.join();
    }
    BusyLoop(const BusyLoop&) = delete;
    BusyLoop& operator=(const BusyLoop&) = delete;

private:
    std::atomic<bool> stop { false };
    std::thread worker;
};

struct Render
{
    std::vector<float> left;
    std::vector<float> right;
};

enum class Pace
{
    asFastAsItGoes,
    idleAfterEveryBlock,
};

// The song through a fresh instance, which loads the bundle's default bank,
// in periods of kPeriod frames at the given level. With `busy`, the render
// thread keeps to the core it starts on and a busy loop shares that core.
Render renderSong(const Song& song, intptr_t level, Pace pace, bool busy)
{
    Render out;
    pluginuitest::pluginUIHeadless();
    pluginuitest::processLevelAnswer() = level;
    AEffect* e = BriselVstPluginMain(&pluginuitest::processLevelHost);
    EXPECT_NE(e, nullptr);
    if (!e)
        return out;
    const auto dispatch = [e](int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                              float opt = 0) { return e->dispatcher(e, opcode, index, value, ptr, opt); };
    dispatch(effSetSampleRate, 0, 0, nullptr, float(kRate));
    dispatch(effSetBlockSize, 0, kPeriod);
    dispatch(effMainsChanged, 0, 1);
    // The render's own thread, made after the instance's threads: a core it
    // keeps to is its own choice alone.
    std::thread render([&] {
        std::unique_ptr<BusyLoop> loop;
        if (busy) {
            const int cpu = sched_getcpu();
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            sched_setaffinity(0, sizeof(set), &set);
            loop = std::make_unique<BusyLoop>(cpu);
        }
        std::vector<std::vector<float>> buffers(size_t(e->numOutputs), std::vector<float>(kPeriod));
        std::vector<float*> outputs;
        for (auto& b : buffers)
            outputs.push_back(b.data());
        out.left.reserve(size_t(song.frames) + kPeriod);
        out.right.reserve(size_t(song.frames) + kPeriod);
        std::vector<VstMidiEvent> events;
        size_t next = 0;
        for (int64_t at = 0; at < song.frames; at += kPeriod) {
            events.clear();
            for (; next < song.events.size() && song.events[next].frame < at + kPeriod; ++next) {
                const SongEvent& s = song.events[next];
                VstMidiEvent event {};
                event.type = kVstMidiType;
                event.byteSize = int32_t(sizeof(VstMidiEvent));
                event.deltaFrames = int32_t(s.frame - at);
                event.midiData[0] = char(s.status);
                event.midiData[1] = char(s.data1);
                event.midiData[2] = char(s.data2);
                events.push_back(event);
            }
            pluginuitest::processBlock(e, events, outputs.data(), kPeriod);
            out.left.insert(out.left.end(), buffers[0].begin(), buffers[0].end());
            out.right.insert(out.right.end(), buffers[1].begin(), buffers[1].end());
            if (pace == Pace::idleAfterEveryBlock)
                dispatch(effIdle);
        }
    });
    render.join();
    dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
    pluginuitest::pluginUIPump();
    return out;
}

double peakOf(const Render& r)
{
    double peak = 0;
    for (size_t i = 0; i < r.left.size(); ++i)
        peak = std::max({ peak, std::fabs(double(r.left[i])), std::fabs(double(r.right[i])) });
    return peak;
}

SongEvent at(double seconds, uint8_t status, uint8_t data1, uint8_t data2 = 0)
{
    return { int64_t(std::llround(seconds * kRate)), status, data1, data2 };
}

// Channel 1 holds a note from 1 s and channel 2 one from 7.5 s, each on a
// file of its own that streams from disk. Channel 3 changes at 16.99 s to
// slot 40, which no channel played before, and a chord on its three zones
// follows 10 ms later.
Song ourScore()
{
    Song song;
    song.events = {
        at(1.0, 0x90, 60, 100),  at(7.5, 0x91, 62, 100),  at(16.99, 0xC2, 40),     at(17.0, 0x92, 48, 100),
        at(17.0, 0x92, 64, 100), at(17.0, 0x92, 76, 100), at(24.0, 0x82, 48, 64),  at(24.0, 0x82, 64, 64),
        at(24.0, 0x82, 76, 64),  at(25.0, 0x81, 62, 64),  at(26.0, 0x80, 60, 64),
    };
    song.frames = int64_t(27 * kRate);
    return song;
}

constexpr const char* kThemeSong = "/usr/share/games/openttd/baseset/openmsx/tttheme2.mid";

// A Standard MIDI File's channel messages at their frames, and two seconds
// after its end.
Song songOf(const std::string& path, std::string& error)
{
    Song song;
    platform::midi::SmfSong smf;
    if (!platform::midi::readSmfFile(path, smf, error))
        return song;
    for (const platform::midi::SmfEvent& e : smf.events) {
        if (e.kind != platform::midi::SmfEvent::kMessage || e.length < 1)
            continue;
        const uint8_t* d = smf.dataOf(e);
        song.events.push_back({ int64_t(std::llround(double(e.time) * 1e-9 * kRate)), d[0],
                                e.length > 1 ? d[1] : uint8_t(0), e.length > 2 ? d[2] : uint8_t(0) });
    }
    song.frames = int64_t((smf.lengthSeconds + 2) * kRate);
    return song;
}

struct ExportCase
{
    const char* name;
    bool themeSong; // else our score
    bool busy;
};

class ExportRenderLong : public ::testing::TestWithParam<ExportCase>
{
protected:
    void SetUp() override
    {
        contents = bundle.bundle + "/Contents";
        if (GetParam().themeSong) {
            if (!fs::exists(kThemeSong))
                GTEST_SKIP() << kThemeSong << " is not installed (package openttd-openmsx)";
            const std::string shipped = std::string(brisel_binary_dir()) + "/Quendrix/Contents/plugin.vst/Contents";
            if (!fs::exists(shipped + "/briseldef/TimGM6mb-copyright"))
                GTEST_SKIP() << "the build had no General MIDI SoundFont (timgm6mb-soundfont) and ships the "
                                "one-tone bank";
            fs::copy_file(shipped + "/" + VstSampler::kDefaultBankName,
                          contents + "/" + VstSampler::kDefaultBankName);
            fs::copy(shipped + "/briseldef", contents + "/briseldef");
            std::string error;
            song = songOf(kThemeSong, error);
            ASSERT_FALSE(song.events.empty()) << error;
            return;
        }
        makeScoreBank();
        song = ourScore();
    }

    // The score's bank as the bundle's default bank: slots 0 and 1 hold a
    // 25-second file each, slot 40 three 12-second files over three key
    // ranges. Files that long stream: only their first pages are read when
    // the bank loads (slots 0 and 1) or the channel changes to it (slot 40).
    void makeScoreBank()
    {
        pluginuitest::pluginUIHeadless();
        pluginuitest::processLevelAnswer() = kVstProcessLevelOffline;
        AEffect* e = BriselVstPluginMain(&pluginuitest::processLevelHost);
        ASSERT_NE(e, nullptr);
        VstSampler* instrument = briselVstInstrument(e);
        const auto add = [&](int32_t slot, const char* name, double seconds, int32_t low, int32_t high) {
            VstSamplerPatch* program = instrument->getProgramSlot(slot);
            // The bank is saved before any instance streams.
            plugintest::engineTestAddZone(instrument, program,
                                          plugintest::engineTestWave(folder, name, int32_t(seconds * kRate)), low, high,
                                          false);
            instrument->patchChanged(program, true);
        };
        add(0, "held-1.wav", 25, 0, 127);
        add(1, "held-2.wav", 25, 0, 127);
        add(40, "chord-1.wav", 12, 0, 59);
        add(40, "chord-2.wav", 12, 60, 71);
        add(40, "chord-3.wav", 12, 72, 127);
        EXPECT_TRUE(instrument->saveDefaultBank());
        e->dispatcher(e, effClose, 0, 0, nullptr, 0);
        pluginuitest::pluginUIPump();
    }

    plugintest::Bundle bundle;
    FilesTempFolder folder;
    std::string contents;
    Song song;
};

constexpr const char* kStartSong = "/usr/share/games/openttd/baseset/openmsx/mosey_along_redfarn.mid";

// A General MIDI song whose program changes and first notes share its first
// tick, through the shipped General MIDI bank, or through a bank of our own
// where every slot a channel starts on, and every slot the song's changes
// pick, holds a tone of its own pitch.
class ExportRenderStart : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (!fs::exists(kStartSong))
            GTEST_SKIP() << kStartSong << " is not installed (package openttd-openmsx)";
        if (GetParam()) {
            const std::string contents = bundle.bundle + "/Contents";
            const std::string shipped = std::string(brisel_binary_dir()) + "/Quendrix/Contents/plugin.vst/Contents";
            if (!fs::exists(shipped + "/briseldef/TimGM6mb-copyright"))
                GTEST_SKIP() << "the build had no General MIDI SoundFont (timgm6mb-soundfont) and ships the "
                                "one-tone bank";
            fs::copy_file(shipped + "/" + VstSampler::kDefaultBankName, contents + "/" + VstSampler::kDefaultBankName);
            fs::copy(shipped + "/briseldef", contents + "/briseldef");
        }
        std::string error;
        Song whole = songOf(kStartSong, error);
        ASSERT_FALSE(whole.events.empty()) << error;
        song.frames = int64_t(kSeconds * kRate);
        std::vector<int32_t> slots;
        for (int32_t c = 0; c < 16; ++c)
            slots.push_back(c);
        bool changeAndNoteAtStart = false;
        for (const SongEvent& e : whole.events) {
            if (e.frame >= song.frames)
                continue;
            song.events.push_back(e);
            if ((e.status & 0xF0) == 0xC0)
                slots.push_back(e.data1);
            changeAndNoteAtStart = changeAndNoteAtStart || (e.frame == 0 && (e.status & 0xF0) == 0x90);
        }
        ASSERT_TRUE(changeAndNoteAtStart);
        if (GetParam())
            return;
        pluginuitest::pluginUIHeadless();
        pluginuitest::processLevelAnswer() = kVstProcessLevelOffline;
        AEffect* e = BriselVstPluginMain(&pluginuitest::processLevelHost);
        ASSERT_NE(e, nullptr);
        VstSampler* instrument = briselVstInstrument(e);
        for (int32_t slot : slots) {
            VstSamplerPatch* program = instrument->getProgramSlot(slot);
            if (program->getSampleCount() > 0)
                continue;
            const std::string name = "tone-" + std::to_string(slot) + ".wav";
            VstSample* zone = plugintest::engineTestAddZone(
                instrument, program, plugintest::engineTestWave(folder, name.c_str(), int32_t(kRate / 2)), 0, 127,
                false);
            zone->rootKey = 30 + slot % 60;
            instrument->patchChanged(program, true);
        }
        EXPECT_TRUE(instrument->saveDefaultBank());
        e->dispatcher(e, effClose, 0, 0, nullptr, 0);
        pluginuitest::pluginUIPump();
    }

    // The song with everything but its first program changes `periods`
    // later.
    Song later(int32_t periods) const
    {
        Song moved = song;
        const int64_t by = int64_t(periods) * kPeriod;
        for (SongEvent& e : moved.events)
            if (e.frame > 0 || (e.status & 0xF0) != 0xC0)
                e.frame += by;
        std::stable_sort(moved.events.begin(), moved.events.end(),
                         [](const SongEvent& a, const SongEvent& b) { return a.frame < b.frame; });
        moved.frames += by;
        return moved;
    }

    // The song with the notes kLead periods after the changes, rendered
    // offline by a host that idles after every block, from the notes on.
    Render renderEarly() const
    {
        Render early = renderSong(later(kLead), kVstProcessLevelOffline, Pace::idleAfterEveryBlock, false);
        early.left.erase(early.left.begin(), early.left.begin() + kLead * kPeriod);
        early.right.erase(early.right.begin(), early.right.begin() + kLead * kPeriod);
        return early;
    }

    static constexpr int32_t kLead = 8;
    static constexpr double kSeconds = 4;
    plugintest::Bundle bundle;
    FilesTempFolder folder;
    Song song;
};

} // namespace

// Rendered offline as fast as it goes, the song starts on its programs:
// sample for sample the render of the same notes eight periods after the
// changes, which the render without the changes is not.
TEST_P(ExportRenderStart, TheFirstNotesPlayTheProgramsChangedAtTheSameTick)
{
    const Render early = renderEarly();
    ASSERT_GT(peakOf(early), 0.01);
    Song unchanged = song;
    std::erase_if(unchanged.events, [](const SongEvent& e) { return (e.status & 0xF0) == 0xC0; });
    EXPECT_NE(pluginuitest::firstDifference(
                  renderSong(unchanged, kVstProcessLevelOffline, Pace::idleAfterEveryBlock, false), early),
              -1);
    const int64_t from
        = pluginuitest::firstDifference(renderSong(song, kVstProcessLevelOffline, Pace::asFastAsItGoes, false), early);
    EXPECT_EQ(from, -1) << "differs from " << double(from) / kRate << " s on";
}

// The same at level 0 as fast as it goes, where the host does not say it
// exports: the first blocks, before the render's pace can be told, may wait
// a little for their program changes and the pages those load.
TEST_P(ExportRenderStart, TheFirstNotesPlayTheProgramsChangedAtTheSameTickAtLevel0)
{
    const Render early = renderEarly();
    const int64_t from
        = pluginuitest::firstDifference(renderSong(song, kVstProcessLevelUnknown, Pace::asFastAsItGoes, false), early);
    EXPECT_EQ(from, -1) << "differs from " << double(from) / kRate << " s on";
}

INSTANTIATE_TEST_SUITE_P(Banks, ExportRenderStart, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "general_midi" : "a_tone_a_slot";
                         });

// The score and a song of Debian's, each rendered ten times at level 0 with
// no idle call, as fast as the machine goes; alone, and with a busy loop on
// the render thread's core.
TEST_P(ExportRenderLong, EveryRenderAheadOfTheClockIsTheOfflineRender)
{
    const Render offline = renderSong(song, kVstProcessLevelOffline, Pace::idleAfterEveryBlock, false);
    ASSERT_GT(peakOf(offline), 0.01);
    for (int32_t run = 0; run < kRuns; ++run) {
        const int64_t from = pluginuitest::firstDifference(renderSong(song, kVstProcessLevelUnknown, Pace::asFastAsItGoes,
                                                        GetParam().busy),
                                             offline);
        EXPECT_EQ(from, -1) << "run " << run << " differs from " << double(from) / kRate << " s on";
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, ExportRenderLong,
                         ::testing::Values(ExportCase { "our_score", false, false },
                                           ExportCase { "our_score_beside_a_busy_loop", false, true },
                                           ExportCase { "tttheme2", true, false },
                                           ExportCase { "tttheme2_beside_a_busy_loop", true, true }),
                         [](const ::testing::TestParamInfo<ExportCase>& info) { return info.param.name; });
