// Voice-seconds rendered per CPU-second (voices per core at 44.1 kHz) of the
// render kernels: one, two and six channels, unfiltered with each
// interpolation, and through each filter kind (12 dB, 24 dB, vendor) at
// quality 1, with 0, 2 and 12 modulation rows.
#include "sampler/engine/tests/enginememorystream.h"
#include "sampler/engine/vslfo.h"
#include "sampler/engine/vstsamplerrenderdata.h"
#include "sampler/engine/vstsamplervoice.h"
#include "sampler/model/tests/model_testsupport.h"
#include "sampler/streaming/sampleaudiostream.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Renders one voice over and over into eight output buffers and reports how many such voices a
// core could sustain. Each run builds its zone, engine and stream by hand, starts the voice once
// outside the timed loop and then times only render() calls of one block. The zone must be
// complete before the voice starts, and the voice must be gone before its stream is released and
// its zone deleted.
constexpr int32_t kVoiceKernelsBenchBlock = 1024;

// Arguments: channels, filter (0 none, 1 12 dB, 2 24 dB, 3 vendor), rows,
// quality.
void VoiceKernelsBench(benchmark::State& state)
{
    initLfoTables();
    const int32_t channels = int32_t(state.range(0));
    const int32_t filter = int32_t(state.range(1));
    const bool filtered = filter != 0;
    const int32_t rows = int32_t(state.range(2));
    const int32_t quality = int32_t(state.range(3));

    // Interleaved frames: channel c carries a sine at c + 1 times the base frequency, so no two
    // channels hold the same data.
    std::vector<float> frames;
    for (int32_t i = 0; i < 4096; ++i)
        for (int32_t c = 0; c < channels; ++c)
            frames.push_back(float(std::sin(i * 0.013 * (c + 1)) * 0.7));
    ModelTestPool pool;
    VstSamplerRenderData render(44100.0, 8);
    render.setSampleRate(44100.0, kVoiceKernelsBenchBlock);
    VstSample* zone = pool.newSample(nullptr);
    zone->channelCount = channels;
    zone->sampleStart = 0;
    zone->sampleEnd = 4095;
    zone->rootKey = 60;
    // Both envelopes stay bypassed in every run; the filter bypass is set here and cleared again
    // only for a filtered run.
    zone->flags |= VstSample::kFlagEnv1Bypass | VstSample::kFlagEnv2Bypass | VstSample::kFlagDcfBypass;
    if (filtered)
        zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass);
    // Rows from the block sources and constants, on volume, pan and the filter.
    static constexpr int32_t kSources[4] = {1, 17, 22, 3};
    static constexpr int32_t kTargets[4] = {1, 3, 4, 18};
    // Sources and destinations repeat every four rows while the amount source keeps moving: row 5
    // gets source 17, amount 27 and destination 3.
    for (int32_t r = 0; r < rows; ++r) {
        zone->setModSource(r, kSources[r % 4]);
        zone->setModAmountSource(r, 22 + r % 12);
        zone->setModDestination(r, kTargets[r % 4]);
    }
    for (int32_t k = 0; k < 12; ++k) {
        zone->modValues[k] = 0.55f;
        zone->modValueLow[k] = 0.0f;
        zone->modValueHigh[k] = 1.0f;
    }
    zone->updateModulationState();
    zone->filterVendor = filter == 3 ? 1 : 0;
    zone->filterSlope = filter == 2 ? 1.0f : 0.0f;
    static constexpr int32_t kGroups[3][4] = {{0, 1, 2, 11}, {3, 4, 5, 10}, {6, 7, 8, 9}};
    // Rows of the table are the channel layout, columns the filter argument: two channels with
    // filter 3 give group 10, six channels unfiltered give group 6.
    zone->kernelGroup = kGroups[channels == 1 ? 0 : (channels == 2 ? 1 : 2)][filter];

    VstSamplerVoiceEngine engine;
    engine.render = &render;
    engine.entryZone = zone;
    engine.hasEntry = true;
    engine.outputCount = 8;
    engine.quality = quality;
    // The margin grows with the quality: 1, 2 and 3 for qualities 0, 1 and 2.
    engine.margin = quality == 0 ? 1 : (quality == 1 ? 2 : 3);
    auto* stream = new EngineLoopStream(frames, channels);
    // This reference is held until the release() below, after the voice's scope has closed.
    stream->addRef();
    std::vector<float> outs(size_t(8) * kVoiceKernelsBenchBlock, 0.0f);
    float* ptrs[8];
    for (int32_t k = 0; k < 8; ++k)
        ptrs[k] = outs.data() + size_t(k) * kVoiceKernelsBenchBlock;
    {
        VstSamplerVoice voice(&engine, stream);
        voice.state = Voice::kActive;
        voice.start(61, 0.9, 0); // a semitone up: fractional positions
        // Set after start(), so these are the values in place when the first block renders.
        voice.cutoffBase = 0.4f;
        voice.resonanceBase = 0.3f;
        for (auto _ : state) {
            voice.render(nullptr, ptrs, kVoiceKernelsBenchBlock, 0);
            benchmark::DoNotOptimize(outs.data());
        }
        // A voice that stopped early would leave cheap iterations in the average, so the run is
        // reported as an error instead.
        if (voice.state != Voice::kActive)
            state.SkipWithError("the voice ended");
        voice.kill();
    }
    stream->release();
    pool.deleteSample(zone);
    // Each iteration is 1024 / 44100, about 0.0232 s of audio; 1,000 iterations in 0.1 CPU seconds
    // would give about 232.
    state.counters["voices_per_core"] = benchmark::Counter(
        double(state.iterations()) * kVoiceKernelsBenchBlock / 44100.0, benchmark::Counter::kIsRate);
}

void VoiceKernelsBenchArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"channels", "filter", "rows", "quality"});
    for (int32_t quality : {0, 1, 2})
        for (int32_t rows : {0, 2, 12}) {
            b->Args({1, 0, rows, quality});
            b->Args({1, 1, rows, quality});
            b->Args({2, 0, rows, quality});
            b->Args({6, 0, rows, quality});
        }
    // Filter 1 on one channel is left out because the loops above already add it at quality 1.
    for (int32_t filter : {1, 2, 3})
        for (int32_t channels : {1, 2, 6})
            for (int32_t rows : {0, 2, 12})
                if (filter != 1 || channels != 1)
                    b->Args({channels, filter, rows, 1});
}
BENCHMARK(VoiceKernelsBench)->Apply(VoiceKernelsBenchArgs);

} // namespace
