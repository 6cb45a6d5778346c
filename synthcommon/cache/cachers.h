#pragma once
#include "synthcommon/cache/icache.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace synthcommon::Cache {

// The page cache of the streaming engine. Lookups (the render thread) take no
// lock and allocate nothing: they walk a bucket's chain of atomic links, pin
// the entry they compare with a reader count, and push the entries they find
// on a lock-free touch stack. Every change takes the cache's lock; an entry
// that is unchained waits for its readers before its key and data go.
// Entries are kept until the cache is destroyed and are reused, so a reader
// never walks freed memory. The cache part keeps its size in pages: locking a
// page takes a spare entry in, unlocking gives one back.
class CacheRS : public FUnknownImplementation<ICache>
{
public:
    static constexpr uint32_t kBuckets = 16384;

    CacheRS(uint32_t cachePages, uint32_t lockCapacity);
    CacheRS(const CacheRS&) = delete;
    CacheRS& operator=(const CacheRS&) = delete;

    bool insert(IKey* key, IData* data, bool intoCachePart) override;
    bool lookup(IKey* key, IData* destination) override;
    IData* hold(IKey* key, void*& held) override;
    void letGo(void* held) override;
    IData* holdAgain(IKey* key, void* last, void*& held) override;
    bool contains(IKey* key) override;
    bool remove(IKey* key) override;
    uint32_t getUsedPages() override;
    bool adjustUse(IKey* key, bool release) override;
    uint32_t getCachePages() override;
    bool setCachePages(uint32_t count) override;
    uint32_t getLockedPages() override;
    bool setLockCapacity(uint32_t count) override;
    uint32_t getTotalPages() override;
    void setOverloadHandler(ResourceOverloadHandler* handler) override;

    // The use count of a key; -1 when absent.
    int32_t getUseCount(IKey* key);

protected:
    ~CacheRS() override;

private:
    struct Entry;
    static constexpr uint32_t kNoBucket = 0xFFFFFFFF;

    // Pins and answers the entry holding key, or null. The caller unpins.
    Entry* find(IKey* key);
    Entry* findLocked(IKey* key); // under lock; no pin
    static void unpin(Entry* e);
    void mark(Entry* e);
    void processTouches();
    Entry* evict();
    void chain(Entry* e, uint32_t bucket);
    void unchain(Entry* e);
    // Drops key and data once no reader holds the entry.
    void clear(Entry* e);
    Entry* newEntry();
    void destroy(Entry* e);
    void pushFront(Entry* e);
    void unlink(Entry* e);
    // A spare entry, made when none is left over; false without one.
    bool takeSpare(Entry*& out);
    // One spare fewer, destroyed or never made; false without one.
    bool dropSpare();
    uint32_t spareCount() const { return uint32_t(spares.size()) + unmade; }
    int32_t addUse(Entry* e);
    int32_t releaseUse(Entry* e);

    std::atomic<uint32_t> lockCapacity { 0 };
    std::atomic<uint32_t> lruCount { 0 };
    std::atomic<uint32_t> lockedCount { 0 };
    std::atomic<uint32_t> freeCount { 0 };
    Entry* lruHead = nullptr;
    Entry* lruTail = nullptr;
    std::vector<Entry*> spares;
    uint32_t unmade = 0; // spares counted but not made yet
    std::vector<Entry*> retired; // destroyed entries, reused by newEntry
    std::vector<Entry*> all;     // every entry made, freed with the cache
    std::atomic<Entry*> touchStack { nullptr };
    std::atomic<Entry*>* table = nullptr;
    std::recursive_mutex lock;
    ResourceOverloadHandler* overloadHandler = nullptr;
};

} // namespace synthcommon::Cache
