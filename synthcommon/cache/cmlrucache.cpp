/*
 * Keeps each entry in two containers at once: a tree that answers key lookups and a list whose
 * order decides what is evicted. Lookups search the tree with a temporary entry built around the
 * key. Dropping, evicting and destroying take an entry out of both containers before its creating
 * reference is released.
 */
#include "synthcommon/cache/cmlrucache.h"

#include "synthcommon/cache/cmcachedata.h"

CmLruCache::CmLruCache(uint32_t capacity, FUnknown* owner)
    : capacity(capacity)
    , owner(owner)
{
    if (owner)
        owner->addRef();
}

CmLruCache::~CmLruCache()
{
    // The tree is emptied first, so it never points at entries the loop below has released.
    byKey.removeAll();
    while (CmIDLink* link = recency.removeFirst())
        link->release();
    if (owner)
        owner->release();
}

int32_t CmLruCache::queryInterface(const FUID& iid, void** obj)
{
    if (iid == synthcommon::Cache::ICache::iid || iid == FUnknown::iid) {
        addRef();
        *obj = static_cast<synthcommon::Cache::ICache*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32_t CmLruCache::addRef()
{
    return refCount.fetch_add(1) + 1;
}

int32_t CmLruCache::release()
{
    const int32_t before = refCount.fetch_sub(1);
    if (before == 1) {
        delete this;
        return 0;
    }
    // Uses the local value, since another thread may delete the object once the count is lowered.
    return before - 1;
}

CmCacheData* CmLruCache::find(synthcommon::IKey* key) const
{
    if (!key)
        return nullptr;
    CmCacheData probe(key);
    return static_cast<CmCacheData*>(byKey.lookup(&probe));
}

void CmLruCache::drop(CmCacheData* entry)
{
    byKey.remove(entry);
    recency.removeLink(entry);
    entry->release();
}

bool CmLruCache::insert(synthcommon::IKey* key, synthcommon::IData* data, bool /*intoCachePart*/)
{
    if (!key || capacity == 0)
        return false;
    // A known key takes this branch even when the cache is full: with capacity 4 the count goes 4,
    // 3, 4 and no other entry is evicted.
    if (CmCacheData* old = find(key))
        drop(old);
    else if (uint32_t(recency.getCount()) >= capacity) {
        auto* last = static_cast<CmCacheData*>(recency.removeLast());
        byKey.remove(last);
        last->release();
    }
    auto* entry = new CmCacheData(key, data);
    byKey.add(entry);
    recency.prepend(entry);
    return true;
}

bool CmLruCache::lookup(synthcommon::IKey* key, synthcommon::IData* destination)
{
    CmCacheData* entry = find(key);
    if (!entry)
        return false;
    // An entry stored without data still answers true and leaves the destination untouched.
    if (destination && entry->getData())
        destination->receive(entry->getData());
    return true;
}

bool CmLruCache::contains(synthcommon::IKey* key)
{
    CmCacheData* entry = find(key);
    if (!entry)
        return false;
    if (recency.at(0) != entry) {
        recency.removeLink(entry);
        recency.prepend(entry);
    }
    return true;
}
