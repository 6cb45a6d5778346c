// Whole engine blocks per CPU second: 16 looping voices of an opened
// instrument routed to their program's effect bank (four factory effects,
// sending on) and the four global effect slots, 256 frames a block.
#include "sampler/pluginshell/tests/plugin_test_support.h"

#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/voicedata/vseffect.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// The next registered effect from `from` on that the registry can make.
VsEffect* engineBlockBenchEffect(int32_t& from)
{
    VsEffectRegistry& registry = VsEffectRegistry::global();
    // The index moves past each entry tried, whether or not an effect came of it, so a later call
    // with the same variable resumes after the last one returned. Null means the registry is
    // exhausted.
    while (from < registry.getCount())
        if (VsEffect* e = registry.createEffectAt(from++))
            return e;
    return nullptr;
}

// Sets up the zone, its routing and both effect banks untimed, renders one block, starts the
// notes, and then times nothing but clearing the buffers and processing.
void engineBlockBench(benchmark::State& state)
{
    // Declared before the host, and so destroyed after it: the folder that holds the sample file
    // outlives the instrument that loads from it.
    plugintest::Bundle bundle;
    VstSampler::setVoiceEngineFactory(nullptr);
    platform::aukit::TestHost host(&VstSamplerEditEntry, plugintest::description());
    if (host.open() != 0 || host.setMaxFrames(512) != 0 || host.initialize() != 0) {
        state.SkipWithError("the instrument did not open");
        return;
    }
    VstSamplerEdit* sampler = plugintest::instrumentOf(host);
    VstSamplerPatch* program = sampler->getProgramSlot(0);

    std::vector<unsigned char> data;
    for (int32_t f = 0; f < 44100; ++f) {
        // A ramp of 200 frames from -10000 up to 9900, stored low byte first: frame 0 gives
        // -10000, which is 0xD8F0, written as F0 then D8.
        const auto v = uint16_t(int16_t(f % 200 * 100 - 10000));
        data.push_back(uint8_t(v & 0xFF));
        data.push_back(uint8_t(v >> 8));
    }
    const std::string file = bundle.home.path() + "/loop.wav";
    filesWriteBytes(file, audioWave(1, 1, 44100, 16, data));
    VstSample* zone = sampler->getSamplePool()->newSample(program);
    program->addSample(zone);
    VstPath path(file.c_str());
    zone->setSamplePath(&path);
    zone->loadAudio(false);
    zone->setLoopMode(0, 1);
    // Both loop points are multiples of the ramp's 200 frames, 195 periods apart, so the wrap
    // lands on the same phase.
    zone->setLoopStart(0, 1000);
    zone->setLoopEnd(0, 40000);
    zone->output = -9; // "Prog. FX"
    zone->setSend(0, 0.5f);
    zone->updateModulationState();
    zone->chooseKernelGroup();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sampler->getSamplePool()->waitForStreaming(2000);

    // Shared by both loops below, so the global slots continue in the registry where the program's
    // bank stopped instead of repeating its effects.
    int32_t next = 0;
    VsEffectSlots* bank = program->getProgramEffects(true);
    program->getInsertEffects(true, true);
    for (int32_t s = 0; s < 4; ++s) {
        bank->setEffect(s, engineBlockBenchEffect(next));
        bank->setSlotActive(s, true);
        bank->setSendLevel(s, 0.25f);
    }
    VsEffectSlots* global = sampler->getGlobalEffects();
    for (int32_t s = 0; s < 4; ++s) {
        global->setEffect(s, engineBlockBenchEffect(next));
        global->setSlotActive(s, true);
        global->setOutput(s, 0);
    }
    sampler->setChannelProgram(0, 0, true, false);
    sampler->updateProgramEffectFlags();
    sampler->updateGlobalEffectFlag();

    VstSamplerVoices* voices = sampler->getVoices();
    const int32_t outputs = sampler->getOutputCount(0);
    std::vector<std::vector<float>> buffers(size_t(outputs), std::vector<float>(512));
    // These point into the buffers' storage, so the buffers must not be resized from here on.
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back(b.data());
    voices->process(nullptr, pointers.data(), 256);
    // Sixteen different keys, 48 to 63, so the voices run at different pitches.
    for (int32_t k = 0; k < 16; ++k)
        voices->noteOn(0, 48 + k, 100, 0, -1);
    if (voices->getActiveCount() == 0) {
        state.SkipWithError("no voice started");
        return;
    }
    int64_t blocks = 0;
    for (auto _ : state) {
        // Only the 256 frames rendered are cleared, out of 512 allocated, and the clearing counts
        // towards the measured time.
        for (auto& b : buffers)
            std::fill(b.begin(), b.begin() + 256, 0.0f);
        voices->process(nullptr, pointers.data(), 256);
        ++blocks;
    }
    state.SetItemsProcessed(blocks);
    // Read after the last block, so it shows how many voices were still sounding at the end.
    state.counters["voices"] = double(voices->getActiveCount());
}

} // namespace

BENCHMARK(engineBlockBench)->Unit(benchmark::kMicrosecond);
