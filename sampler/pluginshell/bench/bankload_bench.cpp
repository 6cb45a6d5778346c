// What loading a bank costs the thread that loads it, the most of what an
// instrument's start costs: the instrument opened once in the kit's test
// host, then the bank loaded again and again. Each load reads the programs
// and their zones, places their samples relative to the bank's stored place,
// builds the channels' key maps, opens the samples the channels play and
// drops the programs the load before left. The time is the loading thread's
// CPU time.
//
// Registered only when BRISEL_SONG_BANK names the bank (.fxb), the player's
// default bank for one, as for hostSongBench.
#include "sampler/pluginshell/tests/plugin_test_support.h"

#include "sampler/files/vstpath.h"
#include "sampler/model/vstsamplespool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

void bankLoadBench(benchmark::State& state, const std::string& bankPath)
{
    plugintest::Bundle bundle;
    VstSampler::setVoiceEngineFactory(nullptr);
    platform::aukit::TestHost host(&VstSamplerEditEntry, plugintest::description());
    if (host.open() != 0 || host.setSampleRate(44100.0) != 0 || host.setMaxFrames(256) != 0 || host.initialize() != 0) {
        state.SkipWithError("the instrument did not open");
        return;
    }
    VstSamplerEdit* sampler = plugintest::instrumentOf(host);
    const VstPath bank(bankPath.c_str());
    for (auto _ : state) {
        if (!sampler->loadBankFile(bank, nullptr)) {
            state.SkipWithError("the bank did not load");
            return;
        }
        // The streams' preload is the streaming threads' work, not the load's.
        state.PauseTiming();
        sampler->getSamplePool()->waitForStreaming(2000);
        state.ResumeTiming();
    }
    state.counters["zones"] = double(sampler->getSamplePool()->getZoneCount());
}

const bool bankLoadRegistered = [] {
    const char* bank = std::getenv("BRISEL_SONG_BANK");
    if (!bank)
        return false;
    benchmark::RegisterBenchmark("bankLoadBench", bankLoadBench, std::string(bank))->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
