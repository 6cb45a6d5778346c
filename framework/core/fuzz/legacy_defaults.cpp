// The older binary settings file comes from disk: any bytes must be read
// safely, the auto-saver state included. Layout: the int32 tag 'DEF1' (or
// 'DEF2' and an int32 version), then a binary object archive of groups and
// the auto-saver stream (see FDefaultPool::readLegacy).
#include "framework/base/cmstring.h"
#include "framework/core/fdefaults.h"
#include "framework/files/fmemorystream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* stream = new FMemoryStream(const_cast<uint8_t*>(data), int32_t(size));
    auto* pool = new FDefaultPool;
    CmString saver;
    pool->addAutoSaver(&saver);
    pool->readLegacy(*stream, 100);
    pool->restoreAutoSavers();
    pool->removeAutoSaver(&saver);
    pool->release();
    stream->release();
    return 0;
}
