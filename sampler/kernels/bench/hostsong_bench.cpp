// A whole song through the instrument in the kit's test host, as the player
// plays it: a bank loaded, program changes made before the block they fall
// in (the host's idle call after the block ahead applies them), the other
// messages at their frames in 256-frame blocks at 44.1 kHz. It reports the
// voices the engine played, its own active count after every block, so that
// a comparison with another renderer can show both did the same work.
//
// Registered only when BRISEL_SONG_EVENTS names the song's messages, a text
// file whose first line is "frames N" (the frames to render) and whose
// other lines are "FRAME STATUS DATA1 DATA2" in play order, and
// BRISEL_SONG_BANK the bank (.fxb). scripts/render_vs_fluidsynth.py writes
// the file from a Standard MIDI File.
#include "sampler/pluginshell/tests/plugin_test_support.h"

#include "sampler/model/vstsamplespool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kHostSongBlock = 256;
constexpr double kHostSongRate = 44100.0;

struct HostSongMessage
{
    int64_t frame;
    uint8_t bytes[3];
};

struct HostSongEvents
{
    int64_t frames = 0;
    std::vector<HostSongMessage> messages;
};

bool hostSongRead(const char* path, HostSongEvents& song)
{
    std::ifstream in(path);
    std::string word;
    if (!(in >> word >> song.frames) || word != "frames" || song.frames <= 0)
        return false;
    int64_t frame = 0;
    int status = 0, data1 = 0, data2 = 0;
    while (in >> frame >> status >> data1 >> data2)
        song.messages.push_back({ frame, { uint8_t(status), uint8_t(data1), uint8_t(data2) } });
    return in.eof();
}

void hostSongBench(benchmark::State& state, const std::string& eventsPath, const std::string& bankPath)
{
    HostSongEvents song;
    if (!hostSongRead(eventsPath.c_str(), song)) {
        state.SkipWithError("the song's messages cannot be read");
        return;
    }
    plugintest::Bundle bundle;
    // A default bank loads as the plug-in's own, from the folder it is in.
    const size_t slash = bankPath.rfind('/');
    const bool asDefault = slash != std::string::npos && bankPath.substr(slash + 1) == VstSampler::kDefaultBankName;
    if (asDefault)
        platform::bundle::setContentsFolderOverride(bankPath.substr(0, slash));
    VstSampler::setVoiceEngineFactory(nullptr);
    platform::aukit::TestHost host(&VstSamplerEditEntry, plugintest::description());
    if (host.open() != 0 || host.setSampleRate(kHostSongRate) != 0 || host.setMaxFrames(kHostSongBlock) != 0 ||
        host.initialize() != 0) {
        state.SkipWithError("the instrument did not open");
        return;
    }
    host.setReadsUnitBuffers(true);
    VstSamplerEdit* sampler = plugintest::instrumentOf(host);
    if (!asDefault && !sampler->loadBankFile(VstPath(bankPath.c_str()), nullptr)) {
        state.SkipWithError("the bank did not load");
        return;
    }
    sampler->getSamplePool()->waitForStreaming(2000);
    VstSamplerVoices* voices = sampler->getVoices();
    const int64_t blocks = (song.frames + kHostSongBlock - 1) / kHostSongBlock;
    double voiceBlocks = 0;
    // Program changes reach the instrument with the block before theirs:
    // the engine only marks them, and the idle call after that block's
    // render (the test host makes one) loads the programs, so they play
    // from the start of their own block on, notes in it too, as in the
    // player. The first block's go with a block of silence ahead.
    size_t nextChange = 0;
    auto sendChanges = [&](int64_t before) {
        for (; nextChange < song.messages.size() && song.messages[nextChange].frame < before; ++nextChange) {
            const HostSongMessage& m = song.messages[nextChange];
            if ((m.bytes[0] & 0xF0) == 0xC0)
                host.sendMidi(m.bytes[0], m.bytes[1], 0, 0);
        }
    };
    sendChanges(kHostSongBlock);
    host.render(kHostSongBlock, 0.0f);
    for (auto _ : state) {
        size_t next = 0;
        for (int64_t b = 0; b < blocks; ++b) {
            const int64_t start = b * int64_t(kHostSongBlock);
            const int64_t end = start + int64_t(kHostSongBlock);
            sendChanges(end + kHostSongBlock);
            for (; next < song.messages.size() && song.messages[next].frame < end; ++next) {
                const HostSongMessage& m = song.messages[next];
                if ((m.bytes[0] & 0xF0) != 0xC0)
                    host.sendMidi(m.bytes[0], m.bytes[1], m.bytes[2], uint32_t(std::max<int64_t>(m.frame - start, 0)));
            }
            host.render(kHostSongBlock, 0.0f);
            voiceBlocks += double(voices->getActiveCount());
        }
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double seconds = double(blocks) * kHostSongBlock / kHostSongRate;
    state.counters["blocks"] = double(blocks);
    state.counters["voices"] = voiceBlocks / (double(blocks) * iterations);
    state.counters["voice_blocks"] = voiceBlocks / iterations;
    state.counters["audio_seconds"] = seconds;
    state.counters["voice_seconds_per_cpu_second"] =
        benchmark::Counter(voiceBlocks * kHostSongBlock / kHostSongRate, benchmark::Counter::kIsRate);
    state.counters["audio_seconds_per_cpu_second"] =
        benchmark::Counter(seconds * iterations, benchmark::Counter::kIsRate);
}

const bool hostSongRegistered = [] {
    const char* events = std::getenv("BRISEL_SONG_EVENTS");
    const char* bank = std::getenv("BRISEL_SONG_BANK");
    if (!events || !bank)
        return false;
    benchmark::RegisterBenchmark("hostSongBench", hostSongBench, std::string(events), std::string(bank))
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
