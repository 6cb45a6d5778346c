// Reads an "Edit Modifiers" settings file (root "EditModifiers") into a pool
// holding the sets "Controls" and "Drag & Drop": the whole input is the file.
// Every key read must be a combination of the four modifier bits, and the
// pool written again must read back the same keys.
#include "framework/core/geditmodifiers.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

GEditModifierPool* fuzzModifierPool()
{
    auto* pool = new GEditModifierPool;
    auto* controls = new GEditModifiers("Controls");
    controls->setModifiers("Reset to Default Value", 4);
    auto* drag = new GEditModifiers("Drag & Drop");
    drag->setModifiers("Copy", 2);
    drag->setModifiers("Shared Copy", 3);
    drag->setModifiers("Constraint Direction", 4);
    pool->addModifiers(controls);
    pool->addModifiers(drag);
    return pool;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* stream = new FMemoryStream;
    if (size)
        stream->writeRaw(data, int64_t(size));
    stream->rewind();
    GEditModifierPool* pool = fuzzModifierPool();
    readSettingsStream(stream, "EditModifiers", pool);
    for (int32_t s = 0; s < pool->getCount(); ++s)
        for (int32_t a = 0; a < pool->at(s)->getActionCount(); ++a)
            if (pool->at(s)->getModifiersAt(a) & ~int64_t(15))
                abort();
    FAttributes list;
    pool->storeAttributes(list);
    GEditModifierPool* again = fuzzModifierPool();
    again->loadAttributes(list);
    for (int32_t s = 0; s < pool->getCount(); ++s)
        for (int32_t a = 0; a < pool->at(s)->getActionCount(); ++a)
            if (pool->at(s)->getModifiersAt(a) != again->at(s)->getModifiersAt(a))
                abort();
    again->release();
    pool->release();
    stream->decRef();
    return 0;
}
