// MIDI events per CPU second through the voice allocator with a full pool:
// parsing with running status, allocation with stealing, note-offs and the
// block walk, in 64-frame blocks with a few events each.
#include "sampler/engine/voice.h"
#include "sampler/engine/voicer.h"
#include "sampler/pluginbase/vstplugtypes.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32_t kVoicerBenchFrames = 64;

// Fades when stolen and ends a block after its release, like a short sample.
class VoicerBenchVoice : public Voice
{
public:
    VoicerBenchVoice()
        : Voice(nullptr, 0)
    {
    }
    void render(float**, float** outputs, int32_t frames, int32_t) override
    {
        for (int32_t i = 0; i < frames; ++i) outputs[0][i] += float(level);
        level *= 0.99;
        if (released || stolen) state = kFinished;
    }
    bool release() override { return true; }
    bool fadeOut() override { return true; }
};

void voicerBenchEvents(benchmark::State& state)
{
    const int32_t poolSize = int32_t(state.range(0));
    const int32_t perBlock = int32_t(state.range(1));
    Voicer voicer(nullptr, 0);
    for (int32_t i = 0; i < poolSize; ++i) voicer.addVoice(new VoicerBenchVoice());
    voicer.setStealMode(Voicer::kStealQuietest);
    std::vector<float> left(kVoicerBenchFrames), right(kVoicerBenchFrames);
    float* outputs[2] = { left.data(), right.data() };

    // Fill the pool first so every note-on steals.
    for (int32_t k = 0; k < poolSize; ++k) voicer.noteOn(k & 15, 24 + k % 80, 100, 0, -1);

    VstMidiEvent event;
    VstEvents list;
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    uint32_t seed = 7;
    int64_t events = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < perBlock; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const uint8_t key = uint8_t(24 + (seed >> 24) % 80);
            const uint8_t channel = uint8_t((seed >> 12) & 3);
            const bool on = (seed >> 8) & 3;
            event.deltaFrames = int32_t((seed >> 16) % kVoicerBenchFrames);
            event.midiData[0] = char((on ? 0x90 : 0x80) | channel);
            event.midiData[1] = char(key);
            event.midiData[2] = char(64 + (seed & 63));
            voicer.processEvents(&list);
        }
        events += perBlock;
        voicer.processReplacing(nullptr, outputs, kVoicerBenchFrames);
        benchmark::DoNotOptimize(left.data());
    }
    state.counters["events"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate);
    state.counters["active"] = voicer.getActiveCount();
}

} // namespace

BENCHMARK(voicerBenchEvents)->Args({ 64, 4 })->Args({ 256, 4 })->Args({ 256, 32 });
