// A patch chunk over any bytes, in both byte orders, into a detached patch
// with a pool that never streams. A tree that read writes a chunk that reads
// again and writes the same bytes.
#include "sampler/files/vstmemorystream.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/fuzz/modelfuzzpool.h"
#include "sampler/model/vstsamplespool.h"

#include <cstdlib>
#include <vector>

namespace {

std::vector<uint8_t> patchChunkFuzzWrite(VstSamplerPatch& patch, bool big)
{
    VstMemoryStream out;
    out.setBigEndian(big);
    if (!patch.write(out)) abort();
    std::vector<uint8_t> bytes(size_t(out.getSize()));
    out.rewind();
    out.read(bytes.data(), int64_t(bytes.size()));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 262144) return 0;
    const bool big = data[0] & 1;
    IVstSamplerHost host;
    ModelFuzzPool pool;
    VstSamplerPatch* patch = new VstSamplerPatch(&host, &pool, nullptr, "Fuzz");
    VstMemoryStream in(static_cast<const void*>(data + 1), int64_t(size - 1));
    in.setBigEndian(big);
    if (patch->read(in)) {
        const bool order = in.isBigEndian();
        const std::vector<uint8_t> first = patchChunkFuzzWrite(*patch, order);
        VstSamplerPatch* again = new VstSamplerPatch(&host, &pool, nullptr, "Again");
        VstMemoryStream back(static_cast<const void*>(first.data()), int64_t(first.size()));
        back.setBigEndian(order);
        if (!again->read(back)) abort();
        if (patchChunkFuzzWrite(*again, order) != first) abort();
        again->release();
    }
    patch->release();
    if (pool.getZoneCount() != 0) abort();
    return 0;
}
