// The voice's per-note stages driven with any zone values (NaN, infinities,
// huge numbers included): filter type, variant, cutoff and resonance; LFO
// wave, rate, tempo, fade and sample rate; modulation curves; kernel choice
// and output routing. Everything must stay defined and finite-indexed.
#include "sampler/engine/fuzz/fuzzinput.h"
#include "sampler/engine/vslfo.h"
#include "sampler/engine/vstsamplervoicemath.h"
#include "sampler/engine/vsvoicefilter.h"
#include "sampler/engine/vsvoicekernel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The stages draw their values from one stream in turn, so adding or moving a read shifts the
// meaning of the bytes after it, also for stored inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initLfoTables();
    // An int or float needs four bytes: with three left it reads 0 and leaves them, and later
    // nextByte calls still get them. A short input thus runs through all stages, mostly on zeros.
    FuzzInput in { data, size };
    float buffer[256];
    float right[256];

    VsVoiceFilter filter;
    filter.init(in.nextFloat(), in.nextFloat());
    filter.setType(in.nextInt());
    filter.setVariant(in.nextInt());
    filter.setCutoff(in.nextFloat());
    filter.setResonance(in.nextFloat());
    for (int32_t i = 0; i < 256; ++i) buffer[i] = right[i] = in.nextFloat();
    // Filters 64 samples singly in the left buffer only; the stereo block call then starts from
    // the filter state and partly filtered data this leaves.
    for (int32_t i = 0; i < 64; ++i) filter.processSample(&buffer[i]);
    filter.processBlockPair(buffer, right, 256);

    VsLFO lfo;
    lfo.setWaveform(uint16_t(in.nextInt()));
    lfo.setRate(double(in.nextFloat()), double(in.nextFloat()), double(in.nextFloat()));
    lfo.setFade(double(in.nextFloat()));
    lfo.setSampleRate(double(in.nextFloat()));
    lfo.setTempo(double(in.nextFloat()));
    lfo.startFade();
    lfo.process(buffer, 256);
    // A second block of 0 to 255 frames follows on the same LFO state, so a zero length is covered
    // too.
    lfo.process(buffer, int32_t(in.nextByte()));

    VsNoiseSource noise;
    noise.read(buffer, 256);
    noise.next();

    uint16_t user[128];
    for (uint16_t& u : user) u = uint16_t(in.nextInt());
    const float x = in.nextFloat();
    const int32_t func = in.nextInt();
    const float offset = in.nextFloat();
    const float range = in.nextFloat();
    // Volatile forces the results to be stored, so the calls can't be dropped as unused. The curve
    // runs first without a user table, then with one.
    volatile float shaped = voiceModCurve(x, func, offset, range, nullptr);
    shaped = voiceModCurve(x, func, offset, range, user);
    (void)shaped;

    uint8_t rows[3][12];
    for (auto& row : rows)
        for (uint8_t& b : row) b = in.nextByte();
    VsKernelChoiceInput choice;
    choice.rawPlay = in.nextByte() & 1;
    choice.oneShotRawPlay = in.nextByte() & 1;
    choice.modUsage = uint32_t(in.nextInt());
    choice.voiceBits = uint32_t(in.nextInt());
    // Gives 0 to 12, never more than the entries in each row array.
    choice.rowCount = in.nextByte() % 13;
    choice.rowSources = rows[0];
    choice.rowAmounts = rows[1];
    choice.rowDestinations = rows[2];
    choice.filterVendor = in.nextInt();
    choice.filterDb = in.nextFloat();
    choice.kernelGroup = in.nextInt();
    const VsKernelPick pick = chooseVoiceKernel(choice, VsKernelPick());
    (void)renderableKernelGroup(pick, choice.voiceBits);

    bool mono[16];
    for (bool& m : mono) m = in.nextByte() & 1;
    VsVoiceRoutingInput routing;
    // Gives 1 to 16: at least one output, and no more than mono has flags.
    routing.outputCount = 1 + in.nextByte() % 16;
    routing.monoOutputs = mono;
    routing.channelOutput = in.nextInt();
    routing.zoneOutput = in.nextInt();
    routing.channels = in.nextInt();
    routing.hasEffectSlots = in.nextByte() & 1;
    for (bool& on : routing.insertSlotOn) on = in.nextByte() & 1;
    routing.rawPlay = in.nextByte() & 1;
    routing.oneShotRawPlay = in.nextByte() & 1;
    routing.programEffectsInUse = in.nextByte() & 1;
    routing.firstSlotOutput = in.nextInt();
    const VsVoiceRouting r = voiceRouting(routing);
    // Each routed index must name an existing output; the trap ends the run at the first that
    // doesn't.
    for (int32_t index : r.outputIndex)
        if (index < 0 || index >= routing.outputCount)
            __builtin_trap();
    return 0;
}
