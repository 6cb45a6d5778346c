// A zone chunk read from any bytes, in both byte orders and with or without
// parametersOnly; a zone that read writes a chunk that reads again and writes
// the same bytes.
#include "sampler/files/vstmemorystream.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/fuzz/modelfuzzpool.h"
#include "sampler/model/vstsamplespool.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> zoneChunkFuzzWrite(VstSample& zone, bool big)
{
    VstMemoryStream out;
    out.setBigEndian(big);
    if (!zone.write(out)) abort();
    std::vector<uint8_t> bytes(size_t(out.getSize()));
    out.rewind();
    out.read(bytes.data(), int64_t(bytes.size()));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536) return 0;
    const bool big = data[0] & 1;
    const bool parametersOnly = data[0] & 2;
    ModelFuzzPool pool;
    VstSample* zone = pool.newSample(nullptr);
    VstMemoryStream in(static_cast<const void*>(data + 1), int64_t(size - 1));
    in.setBigEndian(big);
    if (zone->read(in, parametersOnly)) {
        const std::vector<uint8_t> first = zoneChunkFuzzWrite(*zone, big);
        VstSample* again = pool.newSample(nullptr);
        VstMemoryStream back(static_cast<const void*>(first.data()), int64_t(first.size()));
        back.setBigEndian(big);
        if (!again->read(back, false)) abort();
        if (zoneChunkFuzzWrite(*again, big) != first) abort();
        pool.deleteSample(again);
    }
    pool.deleteSample(zone);
    return 0;
}
