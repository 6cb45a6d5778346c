// Reads the old binary preset pool: the first byte is the byte order (bit 0),
// the rest the binary object archive of the pool's lists. What was read is
// stored in the pool's attribute form and must load into another pool.
#include "framework/editor/fpresetpool.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<uint8_t> form(data + 1, data + size);
    FMemoryStream stream(form.empty() ? nullptr : form.data(), int32_t(form.size()));
    stream.setByteSwap(data[0] & 1);
    auto* pool = new FPresetPool;
    {
        FNewArchive archive(&stream, false);
        pool->load(archive);
    }
    auto* stored = new FAttributes;
    pool->storeAttributes(*stored);
    auto* again = new FPresetPool;
    if (!again->loadAttributes(*stored))
        abort();
    stored->decRef();
    again->release();
    pool->release();
    return 0;
}
