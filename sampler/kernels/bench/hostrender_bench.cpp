// Voices x seconds of audio per CPU second through the host: the instrument
// opened by the kit's test host at 44.1 kHz, one program of one looped zone
// over every key (a 16-bit mono sine of 64 frames a period the benchmark
// writes; attack 1 ms, release 100 ms), notes sent as MIDI, 256-frame blocks
// read back by the host.
//
// hostRenderBench, held notes: light (40 notes on one channel), stress (220
// on two), dense (1,000 on eight, one channel after the other), all started
// before the clock. hostTrafficBench, notes coming and going as in a song:
// light (40 lanes on four channels, 20 notes a second), stress (220 lanes on
// eight, 200 a second), dense (1,000 lanes on eight, 500 a second); each lane
// plays one note after another on keys spread over the keyboard, with random
// velocities and lengths, starting and ending inside blocks.
// hostTrafficHeldBench: the same lanes, each holding its first note, which
// weighs the traffic against held notes of the same keys. hostPitchBench:
// 208 held notes around a pitch ratio of 1 or 2 (argument 1: the ratio).
// The quality argument is the interpolation (0 linear, 2 Catmull-Rom).
// hostFixedCostBench: what a block costs apart from its voices, per second
// of audio: no note at all (argument 0), or a sparse song of one note a
// second held half a second on channel 1 (argument 1).
//
// BRISEL_RENDER_BLOCKS=N makes each benchmark render exactly N timed blocks
// in one run, so that a whole process renders a known length of audio.
// scripts/render_vs_fluidsynth.py plays the same notes through FluidSynth.
#include "sampler/pluginshell/tests/plugin_test_support.h"

#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/voicegroup.h"

#include "sampler/kernels/bench/benchsinezone.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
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
// Around ratio 1 and ratio 2 (root 60 on a 44.1 kHz sample): 16 channels of
// 13 keys, half an octave either side.
constexpr HostRenderScenario kHostPitchScenarios[2] = {{16, 54, 66}, {16, 66, 78}};
constexpr uint32_t kHostRenderBlock = 256;
constexpr double kHostRenderRate = 44100.0;

// The timed blocks one run renders, when the environment fixes them.
int64_t hostRenderFixedBlocks()
{
    const char* text = std::getenv("BRISEL_RENDER_BLOCKS");
    const long long blocks = text ? std::atoll(text) : 0;
    return blocks > 0 ? int64_t(blocks) : 0;
}

// The instrument in the test host with the benchmark's zone on program 0 of
// the first `channels` channels.
struct HostRenderRig
{
    plugintest::Bundle bundle;
    std::unique_ptr<platform::aukit::TestHost> host;
    VstSamplerVoices* voices = nullptr;
    // Every block the process renders, counted in voices, set-up and the
    // benchmark's earlier runs included: a per-block cost measured over the
    // whole process divides by it.
    static inline double voiceBlocks = 0;

    bool open(int32_t channels, int32_t quality, int32_t sampleRate)
    {
        {
            // A pool of 2,048 voices: 1,024 may play.
            VstSettingsGroup general("General");
            general.setInt("Max Voices", 2048);
        }
        VstSampler::setVoiceEngineFactory(nullptr);
        host = std::make_unique<platform::aukit::TestHost>(&VstSamplerEditEntry, plugintest::description());
        if (host->open() != 0 || host->setSampleRate(kHostRenderRate) != 0 ||
            host->setMaxFrames(kHostRenderBlock) != 0 || host->initialize() != 0)
            return false;
        // As a player plays the instrument (the plug-in writes into the
        // player's buffers): no buffers filled before each block, none copied.
        host->setReadsUnitBuffers(true);
        // The first pair of outputs read, the only one the benchmark reads:
        // a call for each of the other eight elements goes through the kit's
        // dispatch for nothing (2 % of a light row's instructions, timed as
        // the engine's); the player's host has no such calls.
        host->setReadElements(1);
        VstSamplerEdit* sampler = plugintest::instrumentOf(*host);
        VstSamplerPatch* program = sampler->getProgramSlot(0);
        const std::string file = bundle.home.path() + "/sine.wav";
        filesWriteBytes(file, audioWave(1, 1, uint32_t(sampleRate), 16, benchSineSample()));
        program->getVoiceGroup(0)->setLimit(1024);
        // Loaded before the first block, with no pause: a processor left idle
        // just before the timed blocks may run them colder.
        if (!benchAddSineZone(sampler->getSamplePool(), program, file)->isLoaded())
            return false;
        sampler->getSamplePool()->waitForStreaming(2000);
        for (int32_t c = 0; c < channels; ++c)
            sampler->setChannelProgram(c, 0, true, false);
        voices = sampler->getVoices();
        voices->setResamplingQuality(quality);
        return true;
    }

    void render()
    {
        host->render(kHostRenderBlock, 0.0f);
        voiceBlocks += double(voices->getActiveCount());
    }
};

// The block's energy on the left output, in four running sums: a single
// sum is a chain of 256 dependent additions a block, paid inside the timed
// loop and a visible share of a light row's time.
double hostRenderEnergy(const float* left)
{
    double sums[4] = {};
    for (uint32_t f = 0; f + 4 <= kHostRenderBlock; f += 4)
        for (uint32_t k = 0; k < 4; ++k)
            sums[k] += double(left[f + k]) * left[f + k];
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

void hostRenderCounters(benchmark::State& state, double voiceBlocksTimed, double energy)
{
    const double seconds = double(kHostRenderBlock) / kHostRenderRate;
    const double iterations = double(state.iterations());
    state.counters["voices"] = voiceBlocksTimed / iterations;
    state.counters["voice_blocks"] = HostRenderRig::voiceBlocks;
    state.counters["rms"] = std::sqrt(energy / (double(kHostRenderBlock) * iterations));
    state.counters["voice_seconds_per_cpu_second"] =
        benchmark::Counter(voiceBlocksTimed * seconds, benchmark::Counter::kIsRate);
    state.counters["audio_seconds_per_cpu_second"] =
        benchmark::Counter(seconds * iterations, benchmark::Counter::kIsRate);
    // Per voice and output sample: the inverse rate in nanoseconds.
    state.counters["ns_per_voice_sample"] = benchmark::Counter(voiceBlocksTimed * double(kHostRenderBlock) * 1e-9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Held notes: `start` sends all `expected` of them before the clock, at most
// a queue's worth a block, and they sound throughout.
template <class Start>
void hostHeldPlay(benchmark::State& state, int32_t channels, int32_t sampleRate, int32_t expected, Start&& start)
{
    HostRenderRig rig;
    if (!rig.open(channels, int32_t(state.range(1)), sampleRate)) {
        state.SkipWithError("the instrument did not open");
        return;
    }
    start(rig);
    if (rig.voices->getActiveCount() != expected) {
        const std::string text = "the notes do not all play: " + std::to_string(rig.voices->getActiveCount()) +
                                 " of " + std::to_string(expected);
        state.SkipWithError(text.c_str());
        return;
    }
    // The left output's level, for the comparison with another renderer.
    double energy = 0;
    for (auto _ : state) {
        rig.render();
        energy += hostRenderEnergy(rig.host->outputData(0, 0));
    }
    if (!(energy > 0) || rig.voices->getActiveCount() != expected) {
        state.SkipWithError("the render went silent or lost voices");
        return;
    }
    hostRenderCounters(state, double(expected) * double(state.iterations()), energy);
}

// The scenario's keys on each of its channels; channel c starts 17 blocks
// (0.1 s) after channel c - 1, so that the same key on two channels does not
// sound in phase.
void hostHeldRun(benchmark::State& state, const HostRenderScenario& scenario, int32_t sampleRate)
{
    const int32_t expected = scenario.channels * (scenario.keyHigh - scenario.keyLow + 1);
    hostHeldPlay(state, scenario.channels, sampleRate, expected, [&](HostRenderRig& rig) {
        for (int32_t c = 0; c < scenario.channels; ++c) {
            int32_t queued = 0;
            for (int32_t k = scenario.keyLow; k <= scenario.keyHigh; ++k) {
                rig.host->sendMidi(uint8_t(0x90 | c), uint8_t(k), 100, 0);
                if (++queued % 100 == 0)
                    rig.render();
            }
            for (int32_t b = queued / 100; b < 17; ++b)
                rig.render();
        }
    });
}

void hostRenderBench(benchmark::State& state)
{
    hostHeldRun(state, kHostRenderScenarios[state.range(0)], 12000);
}

void hostPitchBench(benchmark::State& state)
{
    hostHeldRun(state, kHostPitchScenarios[state.range(0) - 1], 44100);
}

// The song-like notes: lanes that each play one note after another, timed
// in ticks of 64 frames. The script builds the same schedule from the same
// numbers; change both together.
struct HostTrafficScenario
{
    int32_t lanes;
    int32_t channels;
    int32_t keyLow;
    int32_t keyHigh;
    int32_t period; // ticks of a lane's note and the gap after it, on average
};

constexpr int32_t kHostTrafficTick = 64;
// The gap after a note-off: the release (100 ms) and a little, so that a
// lane's next note starts once its last has ended.
constexpr int32_t kHostTrafficGap = 72;
// light 20 notes a second, stress 200, dense 500.
constexpr HostTrafficScenario kHostTrafficScenarios[3] = {
    {40, 4, 21, 108, 1378}, {220, 8, 10, 119, 758}, {1000, 8, 2, 126, 1378}};

// One lane's notes: a linear congruential sequence seeded by the lane, so
// that the schedule does not depend on the order lanes are visited in. The
// lane owns the keys keyLow + index + m * perChannel of its channel, so no
// two lanes share a key.
struct HostTrafficLane
{
    uint32_t seed = 0;
    int32_t channel = 0;
    int32_t firstKey = 0;
    int32_t keyStep = 1;
    int32_t keyCount = 1;
    int64_t next = 0; // tick of the next event
    bool sounding = false;
    int32_t key = 0;
    int32_t velocity = 0;

    uint32_t draw(uint32_t range)
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 16) % range;
    }
};

std::vector<HostTrafficLane> hostTrafficLanes(const HostTrafficScenario& s)
{
    std::vector<HostTrafficLane> lanes(size_t(s.lanes));
    const int32_t perChannel = (s.lanes + s.channels - 1) / s.channels;
    for (int32_t l = 0; l < s.lanes; ++l) {
        HostTrafficLane& lane = lanes[size_t(l)];
        lane.seed = uint32_t(l) * 2654435761u + 12345u;
        lane.channel = l % s.channels;
        lane.firstKey = s.keyLow + l / s.channels;
        lane.keyStep = perChannel;
        lane.keyCount = (s.keyHigh - lane.firstKey) / perChannel + 1;
        lane.next = lane.draw(uint32_t(s.period));
    }
    return lanes;
}

// The lane's next event, which falls at `lane.next`: a note-on (key and
// velocity drawn, held for half to one and a half of the lane's note) or
// its note-off.
void hostTrafficStep(HostTrafficLane& lane, const HostTrafficScenario& s, uint8_t& status, uint8_t& key,
    uint8_t& velocity)
{
    if (!lane.sounding) {
        lane.key = lane.firstKey + int32_t(lane.draw(uint32_t(lane.keyCount))) * lane.keyStep;
        lane.velocity = 1 + int32_t(lane.draw(127));
        const int32_t held = s.period - kHostTrafficGap;
        lane.next += held / 2 + int32_t(lane.draw(uint32_t(held)));
        lane.sounding = true;
        status = uint8_t(0x90 | lane.channel);
        velocity = uint8_t(lane.velocity);
    } else {
        lane.next += kHostTrafficGap;
        lane.sounding = false;
        status = uint8_t(0x80 | lane.channel);
        velocity = 0;
    }
    key = uint8_t(lane.key);
}

void hostTrafficBench(benchmark::State& state)
{
    const HostTrafficScenario& scenario = kHostTrafficScenarios[state.range(0)];
    HostRenderRig rig;
    if (!rig.open(scenario.channels, int32_t(state.range(1)), 12000)) {
        state.SkipWithError("the instrument did not open");
        return;
    }
    std::vector<HostTrafficLane> lanes = hostTrafficLanes(scenario);
    const int64_t ticksPerBlock = kHostRenderBlock / kHostTrafficTick;
    int64_t block = 0;
    // Each block visits only the lanes with an event in it, in lane order as
    // a pass over them all would: that pass met the dense row's thousand
    // lanes cold every block, misses of the schedule's, timed as the
    // engine's. A lane's next event lies fewer blocks ahead than the
    // buckets.
    constexpr int64_t kBuckets = 1024;
    std::vector<std::vector<int32_t>> due(static_cast<size_t>(kBuckets));
    bool scheduled = true;
    auto enter = [&](int32_t l) {
        const int64_t at = lanes[size_t(l)].next / ticksPerBlock;
        scheduled = scheduled && at >= block && at < block + kBuckets;
        due[size_t(at % kBuckets)].push_back(l);
    };
    for (int32_t l = 0; l < int32_t(lanes.size()); ++l)
        enter(l);
    std::vector<int32_t> visiting;
    auto renderNext = [&] {
        const int64_t end = (block + 1) * ticksPerBlock;
        visiting.swap(due[size_t(block % kBuckets)]);
        std::sort(visiting.begin(), visiting.end());
        for (const int32_t l : visiting) {
            HostTrafficLane& lane = lanes[size_t(l)];
            while (lane.next < end) {
                const auto offset = uint32_t((lane.next - block * ticksPerBlock) * kHostTrafficTick);
                uint8_t status = 0;
                uint8_t key = 0;
                uint8_t velocity = 0;
                hostTrafficStep(lane, scenario, status, key, velocity);
                rig.host->sendMidi(status, key, velocity, offset);
            }
            enter(l);
        }
        visiting.clear();
        rig.render();
        ++block;
    };
    // Two periods before the clock: every lane has started and the count of
    // sounding voices has settled.
    while (block * ticksPerBlock < 2 * scenario.period)
        renderNext();
    double energy = 0;
    double voiceBlocks = 0;
    for (auto _ : state) {
        renderNext();
        voiceBlocks += double(rig.voices->getActiveCount());
        energy += hostRenderEnergy(rig.host->outputData(0, 0));
    }
    const double mean = voiceBlocks / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (!scheduled) {
        state.SkipWithError("a lane's next note lay beyond the schedule's buckets");
        return;
    }
    if (!(energy > 0) || mean < 0.8 * scenario.lanes || mean > 1.2 * scenario.lanes) {
        const std::string text = "the notes did not play as scheduled: " + std::to_string(mean) + " voices on " +
                                 std::to_string(scenario.lanes) + " lanes";
        state.SkipWithError(text.c_str());
        return;
    }
    hostRenderCounters(state, voiceBlocks, energy);
}

// The traffic rows' notes held, against which their cost per voice with
// notes coming and going is weighed: each lane's first note on its channel
// and key, all started before the clock and sounding throughout, so that the
// voices spread over the keyboard and the channels as the traffic's do.
void hostTrafficHeldBench(benchmark::State& state)
{
    const HostTrafficScenario& scenario = kHostTrafficScenarios[state.range(0)];
    hostHeldPlay(state, scenario.channels, 12000, scenario.lanes, [&](HostRenderRig& rig) {
        std::vector<HostTrafficLane> lanes = hostTrafficLanes(scenario);
        // 17 blocks (0.1 s) between the channels' first notes, as above.
        int32_t queued = 0;
        for (int32_t c = 0; c < scenario.channels; ++c) {
            for (HostTrafficLane& lane : lanes) {
                if (lane.channel != c)
                    continue;
                uint8_t status = 0;
                uint8_t key = 0;
                uint8_t velocity = 0;
                hostTrafficStep(lane, scenario, status, key, velocity);
                rig.host->sendMidi(status, key, velocity, 0);
                if (++queued % 100 == 0)
                    rig.render();
            }
            for (int32_t b = 0; b < 17; ++b)
                rig.render();
        }
    });
}

void hostFixedCostBench(benchmark::State& state)
{
    const bool sparse = state.range(0) != 0;
    HostRenderRig rig;
    if (!rig.open(1, 0, 12000)) {
        state.SkipWithError("the instrument did not open");
        return;
    }
    // A second of blocks, and the half of it a note is held.
    const int64_t blocksPerSecond = int64_t(kHostRenderRate) / kHostRenderBlock;
    int64_t block = 0;
    double voiceBlocks = 0;
    for (auto _ : state) {
        if (sparse) {
            const int64_t inSecond = block % blocksPerSecond;
            if (inSecond == 0)
                rig.host->sendMidi(0x90, 60, 100, 0);
            else if (inSecond == blocksPerSecond / 2)
                rig.host->sendMidi(0x80, 60, 0, 0);
        }
        rig.render();
        voiceBlocks += double(rig.voices->getActiveCount());
        ++block;
    }
    const double seconds = double(kHostRenderBlock) / kHostRenderRate;
    state.counters["voices"] = voiceBlocks / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["audio_seconds_per_cpu_second"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
    // CPU microseconds per second of audio: the inverse rate.
    state.counters["cpu_us_per_audio_second"] = benchmark::Counter(seconds * double(state.iterations()) * 1e-6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (sparse && !(voiceBlocks > 0))
        state.SkipWithError("the sparse song's notes did not play");
}

void hostRenderFixed(benchmark::internal::Benchmark* b)
{
    if (const int64_t blocks = hostRenderFixedBlocks())
        b->Iterations(blocks);
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(hostRenderBench)->ArgNames({"scenario", "quality"})->ArgsProduct({{0, 1, 2}, {0, 2}})->Apply(hostRenderFixed);
BENCHMARK(hostTrafficBench)->ArgNames({"scenario", "quality"})->ArgsProduct({{0, 1, 2}, {0, 2}})->Apply(hostRenderFixed);
BENCHMARK(hostTrafficHeldBench)
    ->ArgNames({"scenario", "quality"})
    ->ArgsProduct({{0, 1, 2}, {0, 2}})
    ->Apply(hostRenderFixed);
BENCHMARK(hostPitchBench)->ArgNames({"ratio", "quality"})->ArgsProduct({{1, 2}, {0, 2}})->Apply(hostRenderFixed);
BENCHMARK(hostFixedCostBench)->ArgNames({"sparse"})->Arg(0)->Arg(1)->Apply(hostRenderFixed);
