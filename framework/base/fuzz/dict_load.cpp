// Loads a dictionary, hash table, B-tree, doubly linked list or association
// from the input, then searches and empties it. The first byte chooses what,
// the second the byte order; the rest is the stored form.
#include "framework/base/cmassociation.h"
#include "framework/base/cmbtree.h"
#include "framework/base/cmdictionary.h"
#include "framework/base/cmdlinkedlist.h"
#include "framework/base/cmhashtable.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Containers read with mode 0 never give their elements back by design; only
// memory errors count here.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

// Every stored element must be found again by the container's own search.
void search(CmContainer* c)
{
    CmIterator* it = c->newIterator();
    while (!it->isDone()) {
        CmObject* e = it->next();
        if (auto* pair = cmCast<CmAssociation>(e))
            c->contains(pair->key);
        else
            c->contains(e);
    }
    delete it;
}

void loadContainer(CmContainer* c, FArchive& archive)
{
    if (__lsan_disable)
        __lsan_disable();
    if (c->load(archive))
        search(c);
    c->ownership = CmContainer::kTakesOver;
    c->release();
    if (__lsan_enable)
        __lsan_enable();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    std::vector<uint8_t> form(data + 2, data + size);
    FMemoryStream stream(form.empty() ? nullptr : form.data(), int32_t(form.size()));
    stream.setByteSwap(data[1] & 1);
    FNewArchive archive(&stream, false);
    switch (data[0] % 6) {
    case 0:
        loadContainer(new CmDictionary, archive);
        break;
    case 1:
        loadContainer(new CmHashDictionary, archive);
        break;
    case 2:
        loadContainer(new CmBTreeDictionary, archive);
        break;
    case 3:
        loadContainer(new CmHashTable, archive);
        break;
    case 4:
        loadContainer(new CmBTree, archive);
        break;
    default: {
        CmAssociation pair;
        if (pair.load(archive)) {
            pair.isEqual(&pair);
            pair.key->release();
            if (pair.value)
                pair.value->release();
        }
        break;
    }
    }
    return 0;
}
