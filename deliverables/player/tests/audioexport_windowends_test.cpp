// A song through the sampler's VST 2 entry in the player's host, as a host's
// export plays it: offline, 48 kHz, blocks of 512 frames, the song's
// messages in the block they fall in, an idle call after each block. The
// engine's window blocks end right before an unreadable page, so a kernel
// that reads past what they hold faults instead of finding whatever the
// system mapped next.
#include "platform/aukit/testhost/testhost.h"
#include "platform/bundle/image.h"
#include "platform/midi/smffile.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"
#include "player/app/vstplughost.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginui/briselvsteffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kExportRate = 48000.0;
constexpr int32_t kExportBlock = 512;

std::string exportContents() { return std::string(brisel_binary_dir()) + "/Quendrix/Contents/plugin.vst/Contents"; }

// The blocks the engine maps while this lives end on an unreadable page.
struct GuardedWindowEnds
{
    GuardedWindowEnds() { VstSamplerVoices::WindowBlock::guardEnds(true); }
    ~GuardedWindowEnds() { VstSamplerVoices::WindowBlock::guardEnds(false); }
};

class GuardedWindowsSongLong : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = std::make_unique<platform::aukit::TemporaryHome>();
        platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
    }

    void TearDown() override
    {
        platform::bundle::setContentsFolderOverride("");
        platform::ui::setBackend(nullptr);
        home.reset();
    }

    std::unique_ptr<platform::aukit::TemporaryHome> home;
};

// Bounded: a disk that never answers fails the test instead of hanging it.
bool exportPreloaded(VstSampler* instrument)
{
    for (int32_t tries = 0; tries < 20000; ++tries) {
        if (instrument->getSamplePool()->isPreloadCached())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

// Debian's openttd-openmsx tttheme2.mid through the shipped General MIDI
// bank: its voices' windows read in place reached the end of the block of
// the streams' windows, where a kernel's row of four frames took a float
// past it (a host's export crashed there, 56 s into the song).
TEST_F(GuardedWindowsSongLong, TheThemeSongRendersToItsEndWithTheWindowBlocksEndingOnAnUnreadablePage)
{
    const std::string song = "/usr/share/games/openttd/baseset/openmsx/tttheme2.mid";
    if (!std::filesystem::exists(song))
        GTEST_SKIP() << "openttd-openmsx is not installed";
    if (!std::filesystem::exists(exportContents() + "/briseldef/TimGM6mb-copyright"))
        GTEST_SKIP() << "the build had no General MIDI SoundFont (timgm6mb-soundfont) and ships the one-tone bank";
    platform::midi::SmfSong smf;
    std::string error;
    ASSERT_TRUE(platform::midi::readSmfFile(song, smf, error)) << error;

    platform::bundle::setContentsFolderOverride(exportContents());
    const GuardedWindowEnds guarded;
    auto host = std::make_unique<VstPlugHost>();
    host->setProcessLevel(kVstProcessLevelOffline);
    VstPlug* plug = host->loadPluginEntry("plugin", &BriselVstPluginMain);
    ASSERT_NE(plug, nullptr);
    VstSampler* instrument = briselVstInstrument(plug->getEffect());
    ASSERT_NE(instrument, nullptr);
    plug->setSampleRate(float(kExportRate));
    plug->setBlockSize(kExportBlock);
    ASSERT_TRUE(instrument->loadDefaultBank());
    ASSERT_TRUE(exportPreloaded(instrument));
    plug->resume();

    const int32_t outputs = plug->getNumOutputs();
    ASSERT_GE(outputs, 2);
    std::vector<std::vector<float>> buffers(static_cast<size_t>(outputs), std::vector<float>(size_t(kExportBlock)));
    std::vector<float*> out;
    for (auto& b : buffers)
        out.push_back(b.data());
    // The channel messages, one record each, sent in the block they fall in.
    std::vector<VstMidiEvent> records;
    std::vector<int64_t> frames;
    for (const platform::midi::SmfEvent& e : smf.events) {
        if (e.kind != platform::midi::SmfEvent::kMessage || e.length == 0 || e.length > 3)
            continue;
        VstMidiEvent r {};
        r.type = kVstMidiType;
        r.byteSize = int32_t(sizeof(VstMidiEvent));
        for (uint32_t k = 0; k < e.length; ++k)
            r.midiData[k] = char(smf.dataOf(e)[k]);
        records.push_back(r);
        frames.push_back(std::llround(double(e.time) * kExportRate / 1e9));
    }
    ASSERT_FALSE(records.empty());
    std::vector<char> block(vstEventsSize(int32_t(records.size())));
    auto* events = reinterpret_cast<VstEvents*>(block.data());
    const int64_t end = frames.back() + int64_t(2 * kExportRate);
    size_t next = 0;
    float loudest = 0.0f;
    for (int64_t at = 0; at < end; at += kExportBlock) {
        events->numEvents = 0;
        for (; next < records.size() && frames[next] < at + kExportBlock; ++next) {
            VstMidiEvent& r = records[next];
            r.deltaFrames = int32_t(std::max<int64_t>(frames[next] - at, 0));
            vstEventRecords(events)[events->numEvents++] = reinterpret_cast<VstEvent*>(&r);
        }
        if (events->numEvents > 0)
            plug->dispatch(effProcessEvents, 0, 0, events);
        plug->processReplacing(nullptr, out.data(), kExportBlock);
        plug->dispatch(effIdle);
        for (int32_t c = 0; c < 2; ++c)
            for (float x : buffers[size_t(c)])
                loudest = std::max(loudest, std::fabs(x));
    }
    EXPECT_GT(loudest, 0.01f);
    plug->suspend();
    host.reset();
}
