// Step-envelope records read into a model that a player then runs.
#include "sampler/files/vstmemorystream.h"
#include "sampler/voicedata/stepenvelope.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VstMemoryStream stream(static_cast<const void*>(data), int64_t(size));
    stream.setBigEndian(true);
    StepEnvelope model;
    // A failed read is not an early exit: the limits below must hold for whatever the model
    // contains.
    model.read(stream);
    if (model.getCount() > StepEnvelope::kMaxSteps || model.getDenominator() < 1) abort();
    // The player is given the model's address, so the model is declared first and outlives it.
    StepEnvelopeProcessor player(&model, 44100.0, 133.0);
    float out[1024];
    player.process(out, 1024);
    player.setTempo(40.0);
    player.process(out, 1024);
    return 0;
}
