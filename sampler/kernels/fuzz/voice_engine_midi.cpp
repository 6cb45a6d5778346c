// Drives the sampler's voice engine with any MIDI over a small program whose
// zones (ranges, trigger rules, legato, release modes, per-key limits) come
// from the input. The first bytes set the pool, the zones and the slots'
// MIDI channels; then each record is a code byte and five operand bytes: an
// event list, a block of up to 256 frames, or a slot or engine setting.
#include "sampler/engine/fuzz/fuzzinput.h"
#include "sampler/kernels/vskernelsmulti.h"
#include "sampler/engine/vslfo.h"
#include "sampler/engine/vstsamplerslots.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/engine/fuzz/fuzzmidilist.h"
#include "sampler/engine/tests/enginememorystream.h"
#include "sampler/model/tests/model_testsupport.h"

#include <cstdint>
#include <vector>

// Builds a patch tree and a voice engine from the leading input bytes, then replays the remaining
// bytes as a sequence of operations on that engine. Events, audio blocks and setting changes all
// act on the same voices, so their order in the input decides which states are reached. The
// kernels and the LFO tables are set up once per process, everything else anew for each input. The
// engine lives in an inner scope so that it is destroyed before the patch tree is released.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool kernels = (registerAllKernels(), true);
    (void)kernels;
    static const bool tables = (initLfoTables(), true);
    (void)tables;
    FuzzInput in { data, size };
    ModelTestHost host;
    ModelTestPool pool(&host);
    VstSamplerPatch* root = new VstSamplerPatch(&host, &pool, nullptr, "ROOT PATCH");
    host.root = root;
    pool.setRootPatch(root);
    VstSamplerPatch* program = root->newFolder();
    {
        // Between 1 and 24 voices: a byte of 30 gives 1 + 30 % 24 = 7.
        VstSamplerVoices voices(nullptr, 1 + in.nextByte() % 24, EngineMemoryStream::make);
        const int32_t zones = in.nextByte() % 5;
        for (int32_t i = 0; i < zones; ++i) {
            VstSample* z = pool.newSample(program);
            z->position = i;
            program->addSample(z);
            // Declarators in one declaration are initialised left to right, so the four bytes are
            // read in the order a, b, c, d.
            const uint8_t a = in.nextByte(), b = in.nextByte(), c = in.nextByte(), d = in.nextByte();
            z->channelCount = 1;
            z->sampleEnd = 64 + 8 * a;
            // The low key may lie above the high key; nothing here puts them in order.
            z->keyLow = a & 127;
            z->keyHigh = b & 127;
            z->velocityLow = c & 127;
            z->velocityHigh = 127;
            // One byte feeds several fields: d = 0xCA gives conditions 2 and 1, a bool of 3 % 3 =
            // 0 and, further down, an overlap count of 2.
            z->triggerCondition[0] = d & 7;
            z->triggerCondition[1] = (d >> 3) & 7;
            z->triggerBool[0] = (d >> 6) % 3;
            z->triggerController[0] = 118 + in.nextByte() % 10; // controllers, keyboard range, key switch, second strike
            z->triggerLow[0] = float(in.nextByte()) / 255.0f;
            z->triggerHigh[0] = float(in.nextByte()) / 255.0f;
            z->triggerLogic = in.nextByte() % 6;
            z->legatoMode = c % 3;
            z->releaseMode = (c >> 2) % 7;
            z->keyOffDecay = float(in.nextByte()) / 255.0f;
            z->overlapCount = d % 4;
            if (a & 128)
                z->setMuted(true);
            // Both calls come after all of the zone's fields are set and before any slot is bound
            // to the program.
            z->updateModulationState();
            z->chooseKernelGroup();
        }
        // The byte serves twice: its low four bits choose the bound slots, and the whole value
        // shifts the MIDI channels. A value of 5 binds slots 0 and 2, which listen on channels 5
        // and 7.
        const uint8_t listening = in.nextByte();
        // Four slots at most play the program: every bound slot builds a key map.
        for (int32_t s = 0; s < 16; ++s) {
            if (s < 4 && ((listening >> s) & 1))
                voices.bindSlotProgram(s, program, true);
            voices.setSlotMidiChannel(s, (s + listening) & 15);
        }
        voices.getSlots().beginBlock();

        constexpr int32_t kMaxFrames = 256;
        std::vector<float> left(kMaxFrames), right(kMaxFrames);
        float* outputs[2] = { left.data(), right.data() };
        FuzzMidiList midi;
        while (in.more()) {
            const uint8_t code = in.nextByte();
            uint8_t op[5];
            // All five operands are read whatever the code, so records keep a fixed length and
            // changing one code byte does not shift those that follow.
            for (uint8_t& b : op) b = in.nextByte();
            switch (code % 8) {
            case 0:
            case 1:
            case 2:
            case 3:
                voices.processEvents(midi.fill(code % 3 + 1, op, 1, false));
                break;
            case 4:
            case 5:
                // Both buffers are cleared in full, even if the block to be rendered is shorter.
                for (float& f : left) f = 0;
                for (float& f : right) f = 0;
                // The modulus is 257, so lengths run from 0 to 256 and cannot pass the end of the
                // buffers; an empty block is possible.
                voices.process(nullptr, outputs, op[0] % (kMaxFrames + 1));
                break;
            case 6: {
                const int32_t s = op[0] & 15;
                voices.setSlotKeyRange(s, op[1] & 127, op[2] & 127);
                // The upper bound is at least 64 and is not masked to 127, so it can reach 255.
                voices.setSlotVelocityRange(s, op[2] & 127, op[1] | 64);
                // The signed remainder gives -47 to 47: a byte of 200 becomes -56, then -8.
                voices.setSlotTranspose(s, int8_t(op[3]) % 48);
                if (op[4] & 1)
                    voices.toggleSolo(s, op[4] & 2);
                if (op[4] & 4)
                    voices.setSlotMidiChannel(s, op[1]);
                if (op[4] & 8)
                    voices.resetSlot(s);
                break;
            }
            default:
                voices.setIgnoreProgramChange(op[0] & 1);
                voices.setNoteOffVeloToNoteOne(op[0] & 2);
                voices.setResetKeySwitchKey(op[1] & 127);
                voices.setRenderQuality(double(op[2]) / 255.0);
                if (op[3] & 1)
                    voices.startCollectingPlayedZones();
                if (op[3] & 2)
                    voices.stopCollectingPlayedZones();
                if (op[3] & 4)
                    voices.allNotesOff();
                if (op[3] & 8)
                    voices.killAllVoices();
                if (op[3] & 16)
                    voices.rebindProgram(program);
                // Qualities run from -1 to 5.
                if (op[3] & 32)
                    voices.setResamplingQuality(int32_t(op[4] % 7) - 1);
                voices.takeProgramChanged();
                // Empties the notice queue, stopping at the first kNone.
                while (voices.takeEditorNotice().kind != VsEditorNotice::kNone) {
                }
                break;
            }
        }
    }
    root->release();
    return 0;
}
