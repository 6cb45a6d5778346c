#include "sampler/kernels/multichannel/instrumententry.h"

#include "sampler/engine/pluginmodule.h"
#include "sampler/kernels/multichannel/vskernelsmulti.h"

// Opens run on the host's main thread, before the new instance renders; an
// instance already rendering reads a table that is full and stays unchanged.
extern "C" platform::aukit::Status BriselInstrumentEntry(platform::aukit::ComponentCall* call, void* storage)
{
    if (call && call->selector == platform::aukit::kSelectOpen && !kernelTableFilled())
        registerAllKernels();
    return VstSamplerEditEntry(call, storage);
}
