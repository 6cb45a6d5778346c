// "patchcategories.bin": a read that succeeds writes back bytes that read to
// the same bytes again.
#include "framework/files/fmemorystream.h"
#include "sampler/files/vspatchcategory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string patchFuzzBytes(const VsPatchCategoryIndex& index)
{
    auto* memory = new FMemoryStream;
    if (!index.write(memory))
        abort();
    std::string bytes(memory->getData() ? memory->getData() : "", size_t(memory->getSize()));
    memory->release();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* stream = new FMemoryStream;
    if (size)
        stream->writeRaw(data, int64_t(size));
    stream->seek(0, kSeekSet);
    VsPatchCategoryIndex index;
    index.add("before.fxp", { 1, 1 });
    bool ok = index.read(stream);
    stream->release();
    VsPatchCategory pair;
    if (!ok) {
        // A failed read leaves the index as it was.
        if (index.getCount() != 1 || !index.find(pair, "before.fxp"))
            abort();
        return 0;
    }
    std::string first = patchFuzzBytes(index);
    auto* again = new FMemoryStream;
    again->writeRaw(first.data(), int64_t(first.size()));
    again->seek(0, kSeekSet);
    VsPatchCategoryIndex second;
    if (!second.read(again))
        abort();
    again->release();
    // What was read holds no zero or line feed in a path: it writes back as read.
    if (patchFuzzBytes(second) != first)
        abort();
    return 0;
}
