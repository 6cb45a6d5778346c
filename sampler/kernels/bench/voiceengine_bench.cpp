// Note-ons per CPU second through the sampler's voice engine: the slot's key
// map, the trigger rules, allocation with stealing, and each voice's start
// with its kernel choice, over a program of four overlapping zones.
#include "sampler/engine/tests/enginememorystream.h"
#include "sampler/engine/vslfo.h"
#include "sampler/engine/vstsamplerslots.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/model/tests/model_testsupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The benchmark argument is the number of modulation rows filled in each zone, which shows how the
// cost of starting a note grows with them.
void voiceEngineBenchNoteOns(benchmark::State& state)
{
    initLfoTables();
    ModelTestHost host;
    ModelTestPool pool(&host);
    VstSamplerPatch* root = new VstSamplerPatch(&host, &pool, nullptr, "ROOT PATCH");
    host.root = root;
    pool.setRootPatch(root);
    VstSamplerPatch* program = root->newFolder();
    const int32_t rows = int32_t(state.range(0));
    for (int32_t i = 0; i < 4; ++i) {
        VstSample* z = pool.newSample(program);
        z->position = i;
        program->addSample(z);
        // No audio file is loaded: the zone gets just a channel count and an end, and the voices
        // take their streams from the memory stream factory below.
        z->channelCount = 1;
        z->sampleEnd = 100000;
        z->keyLow = 0;
        z->keyHigh = 127;
        z->overlapCount = 4;
        z->flags |= VstSample::kFlagDcfBypass;
        for (int32_t r = 0; r < rows; ++r) {
            // The remainders spread the rows over sources 1 to 3 and destinations 1 to 5; row 7
            // gets source 2, amount source 29 and destination 3.
            z->modSource[r] = uint8_t(1 + r % 3);
            z->modAmountSource[r] = uint8_t(22 + r);
            z->modDestination[r] = uint8_t(1 + r % 5);
        }
        z->updateModulationState();
        z->chooseKernelGroup();
    }
    {
        // The inner scope destroys the voices before the root patch is released, as they are bound
        // to a program below it.
        VstSamplerVoices voices(nullptr, 128, EngineMemoryStream::make);
        voices.bindSlotProgram(0, program, true);
        voices.getSlots().beginBlock();
        std::vector<float> left(64), right(64);
        float* outputs[2] = { left.data(), right.data() };
        uint32_t seed = 11;
        int64_t notes = 0;
        for (auto _ : state) {
            for (int32_t i = 0; i < 16; ++i) {
                seed = seed * 1664525u + 1013904223u;
                // The top byte picks a key from 24 to 103; the first draw from seed 11 gives 61,
                // hence key 85. The fixed seed repeats the sequence in every run.
                const int32_t key = int32_t(24 + (seed >> 24) % 80);
                voices.noteOn(0, key, 100, 0, -1);
                voices.noteOff(0, key, 0, false);
                ++notes;
            }
            // Timed along with the notes, so each batch of 16 starts without voices left from the
            // last.
            voices.killAllVoices();
        }
        state.SetItemsProcessed(notes);
        (void)outputs;
    }
    root->release();
}

} // namespace

BENCHMARK(voiceEngineBenchNoteOns)->Arg(0)->Arg(2)->Arg(12);
