// Voices x seconds of audio per CPU second through the host: the instrument
// opened by the kit's test host at 44.1 kHz, one program of one looped zone
// over every key (a 16-bit mono 12 kHz sine the benchmark writes), held notes
// sent as MIDI, 256-frame blocks read back by the host. Scenarios: light
// (40 notes on one channel), stress (220 on two), dense (1,000 on eight,
// one channel after the other);
// argument 1 is the interpolation quality (0 linear, 2 Catmull-Rom).
// scripts/render_vs_fluidsynth.py plays the same notes through FluidSynth.
#include "sampler/engine/tests/plugin_test_support.h"

#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/engine/data/voicegroup.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

struct HostRenderScenario
{
    int32_t channels;
    int32_t keyLow;
    int32_t keyHigh;
};

// light, stress, dense: the same notes the comparison script writes.
constexpr HostRenderScenario kHostRenderScenarios[3] = {{1, 40, 79}, {2, 10, 119}, {8, 2, 126}};
constexpr uint32_t kHostRenderBlock = 256;
constexpr double kHostRenderRate = 44100.0;

// 12,000 frames at 12 kHz: a sine of 64 frames a period, looped over
// frames 256..11776 (whole periods).
std::vector<unsigned char> hostRenderSample()
{
    std::vector<unsigned char> data;
    for (int32_t f = 0; f < 12000; ++f) {
        const auto v = uint16_t(int16_t(std::lround(16000.0 * std::sin(2.0 * M_PI * f / 64.0))));
        data.push_back(uint8_t(v & 0xFF));
        data.push_back(uint8_t(v >> 8));
    }
    return data;
}

void hostRenderBench(benchmark::State& state)
{
    const HostRenderScenario& scenario = kHostRenderScenarios[state.range(0)];
    plugintest::Bundle bundle;
    {
        // A pool of 2,048 voices: 1,024 may play.
        VstSettingsGroup general("General");
        general.setInt("Max Voices", 2048);
    }
    VstSampler::setVoiceEngineFactory(nullptr);
    platform::aukit::TestHost host(&VstSamplerEditEntry, plugintest::description());
    if (host.open() != 0 || host.setSampleRate(kHostRenderRate) != 0 || host.setMaxFrames(kHostRenderBlock) != 0 ||
        host.initialize() != 0) {
        state.SkipWithError("the instrument did not open");
        return;
    }
    VstSamplerEdit* sampler = plugintest::instrumentOf(host);
    VstSamplerPatch* program = sampler->getProgramSlot(0);

    const std::string file = bundle.home.path() + "/sine.wav";
    filesWriteBytes(file, audioWave(1, 1, 12000, 16, hostRenderSample()));
    program->getVoiceGroup(0)->setLimit(1024);
    VstSample* zone = sampler->getSamplePool()->newSample(program);
    program->addSample(zone);
    VstPath path(file.c_str());
    zone->setSamplePath(&path);
    zone->loadAudio(false);
    VstZoneRanges ranges;
    zone->setZoneRange(ranges, 60);
    zone->setLoopMode(0, 1);
    zone->setLoopStart(0, 256);
    zone->setLoopEnd(0, 11776);
    zone->updateModulationState();
    zone->chooseKernelGroup();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sampler->getSamplePool()->waitForStreaming(2000);
    for (int32_t c = 0; c < scenario.channels; ++c)
        sampler->setChannelProgram(c, 0, true, false);
    VstSamplerVoices* voices = sampler->getVoices();
    voices->setResamplingQuality(int32_t(state.range(1)));

    // Every block the process renders, counted in voices, set-up and the
    // benchmark's earlier runs included: a per-block cost measured over the
    // whole process divides by it.
    static double voiceBlocks = 0;
    auto render = [&] {
        host.render(kHostRenderBlock, 0.0f);
        voiceBlocks += double(voices->getActiveCount());
    };
    // The notes go in as MIDI, at most a queue's worth a block; channel c
    // starts 17 blocks (0.1 s) after channel c - 1, so that the same key on
    // two channels does not sound in phase.
    for (int32_t c = 0; c < scenario.channels; ++c) {
        int32_t queued = 0;
        for (int32_t k = scenario.keyLow; k <= scenario.keyHigh; ++k) {
            host.sendMidi(uint8_t(0x90 | c), uint8_t(k), 100, 0);
            if (++queued % 100 == 0)
                render();
        }
        for (int32_t b = queued / 100; b < 17; ++b)
            render();
    }
    const int32_t expected = scenario.channels * (scenario.keyHigh - scenario.keyLow + 1);
    const int32_t playing = voices->getActiveCount();
    if (playing != expected) {
        const std::string text = "the scenario's notes do not all play: " + std::to_string(playing) + " of " +
                                 std::to_string(expected);
        state.SkipWithError(text.c_str());
        return;
    }
    // The left output's level, for the comparison with another renderer.
    double energy = 0;
    for (auto _ : state) {
        render();
        const std::vector<float>& left = host.output(0, 0);
        for (uint32_t f = 0; f < kHostRenderBlock; ++f)
            energy += double(left[f]) * left[f];
    }
    if (!(energy > 0) || voices->getActiveCount() != expected) {
        state.SkipWithError("the render went silent or lost voices");
        return;
    }
    const double seconds = double(kHostRenderBlock) / kHostRenderRate;
    state.counters["voices"] = double(playing);
    state.counters["voice_blocks"] = voiceBlocks;
    state.counters["rms"] = std::sqrt(energy / (double(kHostRenderBlock) * double(state.iterations())));
    state.counters["voice_seconds_per_cpu_second"] =
        benchmark::Counter(double(playing) * seconds * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["audio_seconds_per_cpu_second"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(hostRenderBench)
    ->ArgNames({"scenario", "quality"})
    ->ArgsProduct({{0, 1, 2}, {0, 2}})
    ->Unit(benchmark::kMicrosecond);
