// How many instances of each modulation effect one core runs in real time:
// 64-frame blocks at 44.1 kHz; "instances" is seconds of audio per second of
// CPU.
#include "sampler/effects/fx.h"
#include "sampler/effects/fxchorus.h"
#include "sampler/effects/fxphasers.h"
#include "sampler/effects/fxpitch.h"
#include "sampler/effects/vsrandom.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kFXModBenchFrames = 64;
constexpr float kFXModBenchRate = 44100.0f;

void fxModBenchEffect(benchmark::State& state, std::unique_ptr<FX> fx)
{
    fx->setSampleRate(kFXModBenchRate);
    fx->setTempo(120.0f, 120.0f / (60.0f * kFXModBenchRate));
    // A second of noise, copied in block by block (a few percent of the
    // cheapest effect's time), so no effect settles into silence.
    const size_t span = size_t(kFXModBenchRate) / kFXModBenchFrames * kFXModBenchFrames;
    std::vector<float> noiseLeft(span), noiseRight(span);
    VsRandom random(5);
    for (size_t i = 0; i < span; ++i) {
        noiseLeft[i] = 0.5f * random.bipolar();
        noiseRight[i] = 0.5f * random.bipolar();
    }
    std::vector<float> l(kFXModBenchFrames), r(kFXModBenchFrames);
    float* pair[2] = { l.data(), r.data() };
    size_t at = 0;
    for (auto _ : state) {
        std::copy_n(noiseLeft.begin() + long(at), kFXModBenchFrames, l.begin());
        std::copy_n(noiseRight.begin() + long(at), kFXModBenchFrames, r.begin());
        at = (at + kFXModBenchFrames) % span;
        fx->process(pair, kFXModBenchFrames, 0.0, nullptr);
        benchmark::DoNotOptimize(l.data());
        benchmark::ClobberMemory();
    }
    state.counters["instances"] = benchmark::Counter(double(state.iterations()) * kFXModBenchFrames / kFXModBenchRate,
                                                     benchmark::Counter::kIsRate);
}

void fxModBenchById(benchmark::State& state)
{
    fxModBenchEffect(state, createEffect(int32_t(state.range(0)), nullptr, 0, nullptr));
}

void fxModBenchVocoder(benchmark::State& state)
{
    std::unique_ptr<FX> fx = createEffect(110, nullptr, 0, nullptr);
    fx->setParameter(2, 1.0f);
    fxModBenchEffect(state, std::move(fx));
}

template <class T>
void fxModBenchUnlisted(benchmark::State& state)
{
    fxModBenchEffect(state, std::make_unique<T>());
}

} // namespace

// Chorus, Ensemble, Flanger, Phaser, Pan / Tremolo, Stereo Width, Rotary
// Speaker, Modulate L/R (its default mode, envelope modulation).
BENCHMARK(fxModBenchById)->ArgName("id")->Arg(20)->Arg(23)->Arg(30)->Arg(40)->Arg(50)->Arg(51)->Arg(55)->Arg(110);
BENCHMARK(fxModBenchVocoder);
BENCHMARK_TEMPLATE(fxModBenchUnlisted, FX_QuadChorus);
BENCHMARK_TEMPLATE(fxModBenchUnlisted, FX_SpaceChorus);
BENCHMARK_TEMPLATE(fxModBenchUnlisted, FX_DeepPhaser);
BENCHMARK_TEMPLATE(fxModBenchUnlisted, FX_Detune);
BENCHMARK_TEMPLATE(fxModBenchUnlisted, FX_Pitch);
