// The instrument's chunk readers over any bytes: the first byte chooses the
// reader (0 the bank chunk through the host's setChunk, 1 the program chunk
// through setChunk, 2 the global settings chunk, 3 the bank chunk into a
// folder), the rest is the chunk. The instrument then writes its bank again.
#include "sampler/engine/vstsampler.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/model/vstsamplerpatch.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

VstSampler& instrumentChunksSampler()
{
    static VstSampler* sampler = [] {
        auto* s = new VstSampler(nullptr, 1, 3920);
        s->open();
        return s;
    }();
    return *sampler;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    VstSampler& s = instrumentChunksSampler();
    std::vector<uint8_t> body(data + 1, data + size);
    switch (data[0] & 3) {
    case 0:
        s.setChunk(body.empty() ? nullptr : body.data(), int32_t(body.size()), false);
        break;
    case 1:
        s.setChunk(body.empty() ? nullptr : body.data(), int32_t(body.size()), true);
        break;
    case 2: {
        VstMemoryStream m(static_cast<const void*>(body.data()), int64_t(body.size()));
        m.setBigEndian(true);
        s.readGlobals(m, false);
        break;
    }
    default: {
        VstMemoryStream m(static_cast<const void*>(body.data()), int64_t(body.size()));
        m.setBigEndian(true);
        VstSamplerPatch* folder = s.getProgramSlot(127);
        s.readBankChunk(m, folder);
        folder->removeAllChildren(false);
        break;
    }
    }
    void* chunk = nullptr;
    if (s.getChunk(&chunk, false) <= 0)
        abort();
    return 0;
}
