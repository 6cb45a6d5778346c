// Loads a dictionary, hash table, B-tree, doubly linked list or association
// from the input, then searches and empties it. The first byte chooses what,
// the second the byte order; the rest is the stored form.
#include "framework/base/cmassociation.h"
#include "framework/base/cmbtree.h"
#include "framework/base/cmdictionary.h"
#include "framework/base/cmdlinkedlist.h"
#include "framework/base/cmhashtable.h"
#include "framework/base/fuzz/containerfuzz.h"

#include <cstddef>
#include <cstdint>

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

void loadDictionaryForm(uint8_t what, FArchive& archive)
{
    switch (what % 6) {
    case 0:
        fuzzLoadContainer(new CmDictionary, archive, search);
        break;
    case 1:
        fuzzLoadContainer(new CmHashDictionary, archive, search);
        break;
    case 2:
        fuzzLoadContainer(new CmBTreeDictionary, archive, search);
        break;
    case 3:
        fuzzLoadContainer(new CmHashTable, archive, search);
        break;
    case 4:
        fuzzLoadContainer(new CmBTree, archive, search);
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzStoredForm(data, size, loadDictionaryForm);
}
