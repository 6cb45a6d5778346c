// Effect-slot chunks read into a bank (with one registered effect) that then
// processes a block and is written again.
#include "sampler/files/vstmemorystream.h"
#include "sampler/voicedata/vseffect.h"

#include <cstdint>
#include <cstdlib>

namespace {

// A minimal effect for the bank to create: parameter 0 scales the first channel in place and the
// second channel is left alone. Indices other than 0 and 1 read as 0 and are ignored when set.
class FuzzGainEffect : public VsEffect
{
public:
    int32_t getNumParameters() override { return 2; }
    float getParameter(int32_t i) override { return (i >= 0 && i < 2) ? p[i] : 0.0f; }
    void setParameter(int32_t i, float v) override
    {
        if (i >= 0 && i < 2) p[i] = v;
    }
    void process(float* pair[2], int32_t frames, double, double) override
    {
        for (int32_t i = 0; i < frames; ++i) pair[0][i] *= p[0];
    }
    float p[2] = { 0.5f, 0.5f };
};

VsEffect* fuzzCreateGain(const VsEffectRegistryEntry&)
{
    return new FuzzGainEffect;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the effect is registered once per process although this function runs for every
    // input.
    static const bool registered = VsEffectRegistry::global().registerEffect("Gain", fuzzCreateGain, 1, 0);
    (void)registered;
    VstMemoryStream stream(static_cast<const void*>(data), int64_t(size));
    stream.setBigEndian(true);
    VsEffectSlots bank(4, 4);
    bank.readChunk(stream);
    if (bank.getSlotCount() > 4 || bank.getLevelCount() > 4) abort();
    float l[64] = {}, r[64] = {}, ol[64] = {}, orr[64] = {};
    float* in[2] = { l, r };
    float* out[2] = { ol, orr };
    bank.process(in, out, 64, 120.0, 0.0);
    // Every slot index up to 3 is processed, even when the chunk set up fewer slots.
    for (int32_t s = 0; s < 4; ++s) bank.processSlot(s, in, out, 64, 120.0, 0.0);
    // Writing back exercises the state after both reading and processing.
    VstMemoryStream again;
    again.setBigEndian(true);
    bank.writeChunk(again);
    return 0;
}
