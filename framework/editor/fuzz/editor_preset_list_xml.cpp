// Reads a preset list file (".pxml"): the whole input is the named-roots XML
// form with the outer tag "Presets" and the root "PresetList". A list read
// is walked and stored again.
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
    if (pool->readListStream(stream)) {
        CmIterator* it = pool->getMemoryLists().newIterator();
        while (!it->isDone()) {
            auto* list = static_cast<FPresetList*>(it->next());
            for (int32_t i = 0; i < list->getPresetCount(); ++i)
                if (!list->getPresetName(i))
                    abort();
            auto* stored = new FAttributes;
            list->storeAttributes(*stored);
            stored->decRef();
        }
        delete it;
    }
    pool->release();
    stream->decRef();
    return 0;
}
