// The settings file "Defaults" comes from disk: the document is read as the
// defaults pool reads it (its root "Defaults", groups with their values, the
// auto-saver state), the auto-savers get their state, and the pool is stored
// again, which must read back.
#include "framework/base/cmarray.h"
#include "framework/base/cmbitset.h"
#include "framework/base/cmdate.h"
#include "framework/base/cmstring.h"
#include "framework/core/fdefaults.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fuzz/fuzzwalk.h"
#include "framework/xml/fxmlarchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* stream = new FMemoryStream;
    if (size)
        stream->writeRaw(data, int64_t(size));
    stream->rewind();
    auto* list = new FAttributes;
    bool read;
    {
        FXmlArchive archive(stream, false);
        read = archive.read(FDefaultPool::kRootName, *list);
    }
    if (read) {
        auto* pool = new FDefaultPool;
        CmString text;
        CmArray array;
        CmBitSet bits;
        CmDate date;
        pool->addAutoSaver(&text);
        pool->addAutoSaver(&array);
        pool->addAutoSaver(&bits);
        pool->addAutoSaver(&date);
        pool->loadAttributes(*list);
        pool->restoreAutoSavers();
        // Every group and value is looked at, as the program's readers do.
        CmIterator* it = pool->getGroups().newIterator();
        while (!it->isDone())
            if (auto* group = cmCast<FDefaults>(it->next()))
                group->getValueCount();
        delete it;

        auto* again = new FAttributes;
        if (pool->storeAttributes(*again)) {
            auto* out = new FMemoryStream;
            bool written;
            {
                FXmlArchive writer(out, true);
                written = writer.write(FDefaultPool::kRootName, *again);
            }
            if (written) {
                out->rewind();
                auto* back = new FAttributes;
                FXmlArchive reader(out, false);
                if (!reader.read(FDefaultPool::kRootName, *back))
                    abort();
                releaseRecords(back);
                back->decRef();
            }
            out->decRef();
        }
        releaseRecords(again);
        again->decRef();
        pool->removeAutoSaver(&text);
        pool->removeAutoSaver(&array);
        pool->removeAutoSaver(&bits);
        pool->removeAutoSaver(&date);
        pool->release();
        array.ownership = CmContainer::kTakesOver;
    }
    releaseRecords(list);
    list->decRef();
    stream->decRef();
    return 0;
}
