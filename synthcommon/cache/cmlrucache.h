#pragma once
#include "framework/base/cmbtree.h"
#include "framework/base/cmilinkedlist.h"
#include "synthcommon/cache/icache.h"

#include <atomic>
#include <cstdint>

// A least-recently-used cache of a fixed number of entries on the base
// library's containers: the entries sit in a B-tree by key and in a list by
// recency, most recent first. A full cache drops its last entry for a new
// key. Reading the data does not count as a use; asking whether a key is
// there does. No locked part: every entry may go. One thread at a time.
class CmLruCache : public synthcommon::Cache::ICache
{
public:
    // Keeps a reference of the owner while it lives.
    CmLruCache(uint32_t capacity, FUnknown* owner);
    CmLruCache(const CmLruCache&) = delete;
    CmLruCache& operator=(const CmLruCache&) = delete;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override;
    int32_t release() override;

    // A present key gets the new data; either way the entry comes first.
    bool insert(synthcommon::IKey* key, synthcommon::IData* data, bool intoCachePart) override;
    // Leaves the order as it is.
    bool lookup(synthcommon::IKey* key, synthcommon::IData* destination) override;
    // Moves a present key to the front.
    bool contains(synthcommon::IKey* key) override;
    bool remove(synthcommon::IKey*) override { return false; }
    uint32_t getUsedPages() override { return uint32_t(recency.getCount()); }
    bool adjustUse(synthcommon::IKey*, bool) override { return false; }
    uint32_t getCachePages() override { return uint32_t(recency.getCount()); }
    bool setCachePages(uint32_t) override { return false; }
    uint32_t getLockedPages() override { return 0; }
    bool setLockCapacity(uint32_t) override { return false; }
    uint32_t getTotalPages() override { return capacity; }
    void setOverloadHandler(synthcommon::ResourceOverloadHandler*) override { }

protected:
    ~CmLruCache() override;

private:
    class CmCacheData* find(synthcommon::IKey* key) const;
    // Out of both containers; the entry is released.
    void drop(class CmCacheData* entry);

    std::atomic<int32_t> refCount { 1 };
    uint32_t capacity;
    FUnknown* owner;
    CmBTree byKey;
    // Holds the entries' references.
    CmIDLinkedList recency;
};
