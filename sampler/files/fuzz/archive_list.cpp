// The archive list settings text: the descriptions it holds, each stored
// again in its attribute form.
#include "framework/base/cmlinkedlist.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"
#include "sampler/files/archiveinfo.h"
#include "sampler/files/archiveinfocache.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* stream = new FMemoryStream;
    if (size)
        stream->writeRaw(data, int64_t(size));
    stream->seek(0, kSeekSet);
    CmLinkedList list;
    // The list owns the descriptions read into it, so removeAll lets them go and the loop releases
    // only its attributes.
    list.ownership = CmContainer::kTakesOver;
    ArchiveInfoCache::readDescriptions(stream, list);
    CmLinkedListIterator it(list);
    while (!it.isDone()) {
        // readDescriptions may put nothing but descriptions into the list; anything else ends the
        // run.
        auto* info = cmCast<ArchiveInfo>(it.next());
        if (!info)
            abort();
        auto* copy = new FAttributes;
        info->storeAttributes(*copy);
        ArchiveInfo back;
        back.loadAttributes(*copy);
        // The stored attributes must bring back the same GUID and as many categories; the
        // categories themselves are not compared.
        if (back.getGuid() != info->getGuid() || back.getCategories().size() != info->getCategories().size())
            abort();
        back.setPath(nullptr);
        copy->release();
    }
    list.removeAll();
    stream->release();
    return 0;
}
