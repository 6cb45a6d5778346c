#pragma once
#include "synthcommon/cache/icache.h"

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <vector>

namespace synthcommon::Cache {

// A plain cache of a fixed number of entries: a list of cached entries, most
// recent first, a list of locked ones (use count above 0) and an ordered map
// by key, under one mutex. A new key takes a free entry, else the least
// recent cached one; locked entries stay. A lookup hands the data over
// outside the mutex, with its key registered process-wide, and an entry
// whose key a lookup has registered is not given to another key until that
// lookup is done.
class CacheMock : public FUnknownImplementation<ICache>
{
public:
    static CacheMock* create(uint32_t entryCount) { return new CacheMock(entryCount); }

    // A present key gets the new data and one use less (into the cache part)
    // or one more.
    bool insert(IKey* key, IData* data, bool intoCachePart) override;
    // Both move an unlocked entry to the front.
    bool lookup(IKey* key, IData* destination) override;
    bool contains(IKey* key) override;
    bool remove(IKey*) override { return false; }
    uint32_t getUsedPages() override;
    bool adjustUse(IKey* key, bool release) override;
    uint32_t getCachePages() override;
    bool setCachePages(uint32_t) override { return false; }
    uint32_t getLockedPages() override;
    bool setLockCapacity(uint32_t) override { return false; }
    uint32_t getTotalPages() override { return entryCount; }
    void setOverloadHandler(ResourceOverloadHandler*) override { }

    // Lookups that may run at once across the process.
    static constexpr int32_t kLookupSlots = 32;

protected:
    explicit CacheMock(uint32_t entryCount);
    ~CacheMock() override;

private:
    struct Entry
    {
        IKey* key = nullptr;
        IData* data = nullptr;
        int32_t useCount = 0;
        bool locked = false;
        std::list<Entry*>::iterator position;
    };
    struct KeyOrder
    {
        bool operator()(IKey* a, IKey* b) const { return a->compare(b) < 0; }
    };
    Entry* find(IKey* key);
    // To the front of its list, when it is a cached one.
    void touch(Entry* e);
    // Waits while a running lookup has the entry's key registered.
    static void waitForLookups(IKey* key);

    const uint32_t entryCount;
    std::vector<Entry> entries;
    std::list<Entry*> cached;
    std::list<Entry*> lockedList;
    std::map<IKey*, Entry*, KeyOrder> byKey;
    std::mutex lock;
};

} // namespace synthcommon::Cache
