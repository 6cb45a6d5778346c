// A loop record read from any bytes, in both byte orders; what was read
// writes back as 48 bytes that read again to the same values.
#include "sampler/files/vstmemorystream.h"
#include "sampler/model/vstsampleloop.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096) return 0;
    VstMemoryStream in(static_cast<const void*>(data + 1), int64_t(size - 1));
    in.setBigEndian(data[0] & 1);
    VstSampleLoop loop;
    if (!loop.read(&in)) return 0;
    if (loop.start < 0 || loop.end < 0 || loop.reserved1 < 0 || loop.reserved3 < 0) abort();
    VstMemoryStream out;
    out.setBigEndian(data[0] & 1);
    if (!loop.write(&out) || out.getSize() != VstSampleLoop::kStoreSize) abort();
    out.rewind();
    VstSampleLoop again;
    if (!again.read(&out)) abort();
    if (std::memcmp(&again.start, &loop.start, sizeof(double)) != 0 || again.fade != loop.fade || again.mode != loop.mode)
        abort();
    return 0;
}
