// Voices per core at 44.1 kHz of the special kernels beside the table kernel
// each stands in for, on the same voice: Raw Play and the single Volume row
// against the unfiltered family, the fast 12 dB path (two rows) against the
// two-integrator family, the fast 24 dB and vendor paths (two rows) against
// their families; 1, 2 and 6 channels.
#include "sampler/kernels/vskernelframe.h"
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

// Times the same voice twice, once with the special kernel it picks for itself and once with the
// general kernel put in its place. The zone is shaped by the kind argument so that start() leads
// to a special pick, and the run is abandoned if it does not. Only then may the kernel pointer be
// replaced, which keeps both timings on identical zone, stream and engine settings. The result is
// audio seconds rendered per CPU second.
constexpr int32_t kVoiceSpecialBenchBlock = 1024;

// The order matters: the set-up tests kind >= kVoiceSpecialFast to give a zone the filter and two
// rows, so filtered kinds must stay at the end.
enum : int32_t {
    kVoiceSpecialRaw = 0,
    kVoiceSpecialRow = 1,
    kVoiceSpecialFast = 2,
    kVoiceSpecialFast24dB = 3,
    kVoiceSpecialFastVendor = 4
};

// The table member that renders the same voice.
VsRenderKernel voiceSpecialBenchTable(int32_t kind, int32_t channels)
{
    // Layout 0 is mono, 1 stereo and 2 any other channel count, so six channels land in 2.
    const int32_t layout = channels == 1 ? 0 : (channels == 2 ? 1 : 2);
    if (kind == kVoiceSpecialFast24dB) {
        // One group per layout. The row count of 2 passed below must match the two rows that the
        // benchmark gives every fast kind.
        static constexpr int32_t kGroups[3] = {2, 5, 8};
        return kernelTable(kernelTableBlock(kGroups[layout]), 2);
    }
    if (kind == kVoiceSpecialFastVendor) {
        static constexpr int32_t kGroups[3] = {11, 10, 9};
        return kernelTable(kernelTableBlock(kGroups[layout]), 2);
    }
    if (kind != kVoiceSpecialFast) {
        // Raw Play has no modulation rows and the single-row kind has one. For example, the row
        // kind on two channels asks for kernelTable(4, 1).
        const int32_t rows = kind == kVoiceSpecialRow ? 1 : 0;
        return kernelTable(channels == 1 ? 0 : (channels == 2 ? 4 : 8), rows);
    }
    // Mono takes its two-row member from the table; stereo and multichannel name the template
    // instance directly.
    if (channels == 1)
        return kernelTable(1, 2);
    if (channels == 2)
        return &vsRenderKernel<VsKernelLayout::stereo, VsKernelFilter::twoPole, 2>;
    return &vsRenderKernel<VsKernelLayout::multi, VsKernelFilter::twoPole, 2>;
}

// Arguments: kind (0 Raw Play, 1 single row, 2 fast 12 dB, 3 fast 24 dB,
// 4 fast vendor), channels, table
// kernel instead (0/1).
void VoiceSpecialKernelsBench(benchmark::State& state)
{
    initLfoTables();
    const int32_t kind = int32_t(state.range(0));
    const int32_t channels = int32_t(state.range(1));
    const bool table = state.range(2) != 0;

    std::vector<float> frames;
    for (int32_t i = 0; i < 4096; ++i)
        for (int32_t c = 0; c < channels; ++c)
            frames.push_back(float(std::sin(i * 0.013 * (c + 1)) * 0.7));
    ModelTestPool pool;
    VstSamplerRenderData render(44100.0, 8);
    render.setSampleRate(44100.0, kVoiceSpecialBenchBlock);
    VstSample* zone = pool.newSample(nullptr);
    zone->channelCount = channels;
    zone->sampleStart = 0;
    zone->sampleEnd = 4095;
    zone->rootKey = 60;
    // Everything is bypassed to begin with; the fast kinds clear the filter bypass further down.
    zone->flags |= VstSample::kFlagEnv1Bypass | VstSample::kFlagEnv2Bypass | VstSample::kFlagDcfBypass;
    if (kind == kVoiceSpecialRaw)
        zone->flags |= VstSample::kFlagRawPlay;
    if (kind == kVoiceSpecialRow) {
        zone->setModSource(0, 22);
        zone->setModAmountSource(0, 23);
        zone->setModDestination(0, 3);
    }
    // All three fast kinds share the same two rows and differ only in slope and vendor setting, so
    // the plain 12 dB kind leaves both settings as the pool created them.
    if (kind >= kVoiceSpecialFast) {
        if (kind == kVoiceSpecialFast24dB)
            zone->filterSlope = 1.0f;
        if (kind == kVoiceSpecialFastVendor)
            zone->filterVendor = 1;
        zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass);
        zone->setModSource(0, 22);
        zone->setModAmountSource(0, 23);
        zone->setModDestination(0, 1);
        zone->setModSource(1, 3);
        zone->setModAmountSource(1, 24);
        zone->setModDestination(1, 4);
    }
    for (int32_t k = 0; k < 12; ++k) {
        zone->modValues[k] = 0.55f;
        zone->modValueLow[k] = 0.0f;
        zone->modValueHigh[k] = 1.0f;
    }
    // Called once the flags, rows and values are all in place, since it works from the zone's
    // state.
    zone->updateModulationState();

    VstSamplerVoiceEngine engine;
    engine.render = &render;
    engine.entryZone = zone;
    engine.hasEntry = true;
    engine.outputCount = 8;
    engine.quality = 1;
    engine.margin = 2;
    auto* stream = new EngineLoopStream(frames, channels);
    stream->addRef();
    std::vector<float> outs(size_t(8) * kVoiceSpecialBenchBlock, 0.0f);
    float* ptrs[8];
    for (int32_t k = 0; k < 8; ++k)
        ptrs[k] = outs.data() + size_t(k) * kVoiceSpecialBenchBlock;
    {
        VstSamplerVoice voice(&engine, stream);
        voice.state = Voice::kActive;
        voice.start(61, 0.9, 0); // a semitone up: fractional positions
        // Checked for table runs too, and before the override, so a pair of results is never
        // reported for a voice that had no special kernel. An error raised before the loop makes
        // the loop run no iterations.
        if (voice.getKernelPick().special == VsSpecialKernel::none)
            state.SkipWithError("the voice took no special kernel");
        // The replacement comes after start() and after the pick has been checked; only the kernel
        // changes, not the zone or the engine.
        if (table)
            voice.renderKernel = voiceSpecialBenchTable(kind, channels);
        voice.cutoffBase = 0.4f;
        voice.resonanceBase = 0.3f;
        for (auto _ : state) {
            voice.render(nullptr, ptrs, kVoiceSpecialBenchBlock, 0);
            benchmark::DoNotOptimize(outs.data());
        }
        if (voice.state != Voice::kActive)
            state.SkipWithError("the voice ended");
        // The voice is ended inside its scope, while the stream and the zone it uses still exist.
        voice.kill();
    }
    stream->release();
    pool.deleteSample(zone);
    state.counters["voices_per_core"] = benchmark::Counter(
        double(state.iterations()) * kVoiceSpecialBenchBlock / 44100.0, benchmark::Counter::kIsRate);
}

void VoiceSpecialKernelsBenchArgs(benchmark::internal::Benchmark* b)
{
    // Five kinds, three channel counts and two table values give 30 runs. The table flag varies
    // fastest, so each special kernel is listed right beside its counterpart.
    b->ArgNames({"kind", "channels", "table"});
    for (int32_t kind :
        {kVoiceSpecialRaw, kVoiceSpecialRow, kVoiceSpecialFast, kVoiceSpecialFast24dB, kVoiceSpecialFastVendor})
        for (int32_t channels : {1, 2, 6})
            for (int32_t table : {0, 1})
                b->Args({kind, channels, table});
}
BENCHMARK(VoiceSpecialKernelsBench)->Apply(VoiceSpecialKernelsBenchArgs);

} // namespace
