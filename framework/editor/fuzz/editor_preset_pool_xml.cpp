// Reads a preset pool file ("RAMPresets"): the whole input is the named-roots
// XML form with the outer tag "Presets". The lists read are stored again.
#include "framework/editor/fpresetpool.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* stream = new FMemoryStream;
    if (size)
        stream->writeRaw(data, int64_t(size));
    stream->rewind();
    auto* pool = new FPresetPool;
    pool->readPoolStream(stream);
    auto* stored = new FAttributes;
    pool->storeAttributes(*stored);
    auto* again = new FPresetPool;
    again->loadAttributes(*stored);
    stored->decRef();
    again->release();
    pool->release();
    stream->decRef();
    return 0;
}
