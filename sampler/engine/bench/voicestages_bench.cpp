// Blocks per CPU second of the per-voice stages a kernel runs each block:
// the LFOs, the noise source, the envelope players and the voice filter.
#include "sampler/engine/vslfo.h"
#include "sampler/engine/vsvoicefilter.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/stepenvelope.h"

#include <benchmark/benchmark.h>

#include <cmath>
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

// A segment of a SoundFont zone's envelope, played in blocks of 256 frames
// from its start to its end, again and again. Arguments: its length in ms
// and its curve in tenths (the import writes straight attacks, decays at
// -0.9 and releases at -1).
void VoiceStagesBenchEnvelopeSegment(benchmark::State& state)
{
    constexpr int32_t kFrames = 256;
    MultiPointEnvelope model;
    const MpePoint segment {double(state.range(0)) / 10000.0, 1.0, 0, double(state.range(1)) / 10.0};
    const MpePoint sustain {0.0005, 0.02, 0, 0.0};
    model.setPoint(0, &segment);
    model.setPoint(1, &sustain);
    model.setSustainPoint(1);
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
BENCHMARK(VoiceStagesBenchEnvelopeSegment)
    ->ArgNames({"ms", "curve"})
    ->Args({8000, -10})
    ->Args({1500, -10})
    ->Args({400, -10})
    ->Args({150, -10})
    ->Args({1500, -9})
    ->Args({150, -9})
    ->Args({1500, 0});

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
