// Blocks per CPU second of the per-voice stages a kernel runs each block:
// the LFOs, the noise source, the envelope players and the voice filter.
#include "sampler/engine/vslfo.h"
#include "sampler/engine/vsvoicefilter.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/stepenvelope.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kVoiceStagesBenchFrames = 128;

void VoiceStagesBenchLfo(benchmark::State& state)
{
    initLfoTables();
    VsLFO lfo;
    lfo.setWaveform(uint16_t(kLfoRaisedCosine));
    lfo.setRate(5.0, 0.0, 44100.0);
    lfo.setFade(0.5);
    lfo.startFade();
    float out[kVoiceStagesBenchFrames];
    for (auto _ : state) {
        lfo.process(out, kVoiceStagesBenchFrames);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(VoiceStagesBenchLfo);

void VoiceStagesBenchLfoFading(benchmark::State& state)
{
    initLfoTables();
    VsLFO lfo;
    lfo.setRate(5.0, 0.0, 44100.0);
    lfo.setFade(1.0);
    float out[kVoiceStagesBenchFrames];
    for (auto _ : state) {
        if (lfo.fadeRemaining == 0)
            lfo.startFade();
        lfo.process(out, kVoiceStagesBenchFrames);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(VoiceStagesBenchLfoFading);

void VoiceStagesBenchNoise(benchmark::State& state)
{
    VsNoiseSource noise;
    float out[kVoiceStagesBenchFrames];
    for (auto _ : state) {
        noise.read(out, kVoiceStagesBenchFrames);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(VoiceStagesBenchNoise);

void VoiceStagesBenchEnvelope(benchmark::State& state)
{
    MultiPointEnvelope model;
    MPEProcessor player(44100.0);
    player.loadFrom(model);
    player.seek(0);
    float out[kVoiceStagesBenchFrames];
    for (auto _ : state) {
        if (!player.process(out, kVoiceStagesBenchFrames))
            player.seek(0);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(VoiceStagesBenchEnvelope);

// A segment of a SoundFont zone's envelope from `level` to the sustain's
// level: its length in ms and its curve in tenths as the benchmark's
// arguments (the import writes straight attacks, decays at -0.9 and releases
// at -1).
void voiceStagesSegment(MultiPointEnvelope& model, const benchmark::State& state, double level, double sustain)
{
    const MpePoint segment {double(state.range(0)) / 10000.0, level, 0, double(state.range(1)) / 10.0};
    const MpePoint after {0.0005, sustain, 0, 0.0};
    model.setPoint(0, &segment);
    model.setPoint(1, &after);
    model.setSustainPoint(1);
}

void voiceStagesSegmentArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"ms", "curve"})
        ->Args({8000, -10})
        ->Args({2900, -10})
        ->Args({1500, -10})
        ->Args({745, -10})
        ->Args({400, -10})
        ->Args({150, -10})
        ->Args({1500, -9})
        ->Args({150, -9})
        ->Args({1500, 0});
}

// The segment played in blocks of 256 frames from its start to its end,
// again and again.
void VoiceStagesBenchEnvelopeSegment(benchmark::State& state)
{
    constexpr int32_t kFrames = 256;
    MultiPointEnvelope model;
    voiceStagesSegment(model, state, 1.0, 0.02);
    MPEProcessor player(44100.0);
    player.loadFrom(model);
    player.seek(0);
    float out[kFrames];
    for (auto _ : state) {
        player.process(out, kFrames);
        if (player.getState() != MPEProcessor::kRunning)
            player.seek(0);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(VoiceStagesBenchEnvelopeSegment)->Apply(voiceStagesSegmentArgs);

// Many voices' players of the segment, each on its own run, a block each in
// turn, entered at frames spread over it: their runs together are more than
// the first-level cache holds, as a kernel group's are. Items are blocks.
void VoiceStagesBenchEnvelopeVoices(benchmark::State& state)
{
    constexpr int32_t kFrames = 256;
    constexpr int32_t kVoices = 48;
    MultiPointEnvelope model;
    voiceStagesSegment(model, state, 0.95, 0.0);
    std::unique_ptr<MPEProcessor[]> players(new MPEProcessor[kVoices]);
    const int32_t length = int32_t(double(state.range(0)) * 44.1);
    for (int32_t i = 0; i < kVoices; ++i) {
        players[size_t(i)].loadFrom(model);
        players[size_t(i)].seek(int32_t(int64_t(length) * i / kVoices) + 37 * i);
    }
    std::vector<float> runs(size_t(kVoices * kFrames));
    for (auto _ : state) {
        for (int32_t i = 0; i < kVoices; ++i) {
            MPEProcessor& p = players[size_t(i)];
            p.process(runs.data() + i * kFrames, kFrames);
            if (p.getState() != MPEProcessor::kRunning)
                p.seek(0);
        }
        benchmark::DoNotOptimize(runs.data());
    }
    state.SetItemsProcessed(state.iterations() * kVoices);
}
BENCHMARK(VoiceStagesBenchEnvelopeVoices)->Apply(voiceStagesSegmentArgs);

void VoiceStagesBenchStepEnvelope(benchmark::State& state)
{
    StepEnvelope model;
    StepEnvelopeProcessor player(&model, 44100.0, 120.0);
    float out[kVoiceStagesBenchFrames];
    for (auto _ : state) {
        player.process(out, kVoiceStagesBenchFrames);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(VoiceStagesBenchStepEnvelope);

// Argument: filter type 0..3, 24 dB variant in the upper bit.
void VoiceStagesBenchFilter(benchmark::State& state)
{
    VsVoiceFilter filter;
    filter.init(44100.0f, 1.0f / 44100.0f);
    filter.setType(int32_t(state.range(0) & 3));
    filter.setVariant(int32_t(state.range(0) >> 2));
    filter.setResonance(0.4f);
    std::vector<float> left(kVoiceStagesBenchFrames), right(kVoiceStagesBenchFrames);
    for (int32_t i = 0; i < kVoiceStagesBenchFrames; ++i) {
        left[i] = float(std::sin(i * 0.1));
        right[i] = float(std::cos(i * 0.07));
    }
    float cutoff = 200.0f;
    for (auto _ : state) {
        cutoff = cutoff > 12000.0f ? 200.0f : cutoff * 1.05f;
        filter.setCutoff(cutoff);
        for (int32_t i = 0; i < kVoiceStagesBenchFrames; ++i) filter.processPair(&left[i], &right[i]);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(VoiceStagesBenchFilter)->DenseRange(0, 7);

} // namespace
