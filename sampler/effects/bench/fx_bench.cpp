// How many instances of each effect one core runs in real time: 64-frame
// blocks at 44.1 kHz; "instances" is seconds of audio per second of CPU.
#include "sampler/effects/fx.h"
#include "sampler/effects/fxreverbs.h"
#include "sampler/effects/syncdelayline.h"
#include "sampler/effects/vsrandom.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t kFXBenchFrames = 64;
constexpr float kFXBenchRate = 44100.0f;

void fxBenchNoise(std::vector<float>& l, std::vector<float>& r)
{
    VsRandom random(3);
    for (size_t i = 0; i < l.size(); ++i) {
        l[i] = 0.5f * random.bipolar();
        r[i] = 0.5f * random.bipolar();
    }
}

void fxBenchEffect(benchmark::State& state, std::unique_ptr<FX> fx)
{
    fx->setSampleRate(kFXBenchRate);
    fx->setTempo(120.0f, 120.0f / (60.0f * kFXBenchRate));
    std::vector<float> l(kFXBenchFrames), r(kFXBenchFrames);
    fxBenchNoise(l, r);
    float* pair[2] = { l.data(), r.data() };
    for (auto _ : state) {
        fx->process(pair, kFXBenchFrames, 0.0, nullptr);
        benchmark::DoNotOptimize(l.data());
        benchmark::ClobberMemory();
    }
    state.counters["instances"] = benchmark::Counter(double(state.iterations()) * kFXBenchFrames / kFXBenchRate,
                                                     benchmark::Counter::kIsRate);
}

void fxBenchById(benchmark::State& state)
{
    fxBenchEffect(state, createEffect(int32_t(state.range(0)), nullptr, 0, nullptr));
}

void fxBenchPlainReverb(benchmark::State& state)
{
    fxBenchEffect(state, std::make_unique<FX_Reverb>());
}

void fxBenchSyncDelayLine(benchmark::State& state)
{
    SyncDelayLine line;
    line.setTime(0.3f);
    line.setFeedback(0.5f);
    std::vector<float> l(kFXBenchFrames), r(kFXBenchFrames), outL(kFXBenchFrames), outR(kFXBenchFrames);
    fxBenchNoise(l, r);
    const float* in[2] = { l.data(), r.data() };
    float* out[2] = { outL.data(), outR.data() };
    for (auto _ : state) {
        line.processReplace(in, out, kFXBenchFrames, 120.0);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    state.counters["instances"] = benchmark::Counter(double(state.iterations()) * kFXBenchFrames / kFXBenchRate,
                                                     benchmark::Counter::kIsRate);
}

} // namespace

// Hall Reverb, Non-Linear Reverb, Early Reflections, Delay, Stereo Delay,
// Long Delay, Tape Delay.
BENCHMARK(fxBenchById)->ArgName("id")->Arg(1)->Arg(5)->Arg(6)->Arg(10)->Arg(11)->Arg(12)->Arg(13);
// Wah Pedal, TalkBox, Shelf EQ, Parametric EQ, Enhancer, Limiter, Compressor,
// Multiband, Gate, Distortion, Overdrive, Bit Reduction, Amp Simulator.
BENCHMARK(fxBenchById)->ArgName("id")->Arg(71)->Arg(72)->Arg(80)->Arg(81)->Arg(85)->Arg(90)->Arg(91)->Arg(92)->Arg(95)->Arg(100)->Arg(101)->Arg(102)->Arg(103);
BENCHMARK(fxBenchPlainReverb);
BENCHMARK(fxBenchSyncDelayLine);
