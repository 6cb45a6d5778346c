#pragma once
#include "synthcommon/cache/cacheinterfaces.h"

#include <cstdint>

namespace synthcommon {

// Asked when a resource budget is exceeded. Kinds: 1 memory budget exceeded,
// 2 an allocation failed, 4 a zone could not be allocated. True: go on (grow
// the budget, retry the allocation).
class ResourceOverloadHandler
{
public:
    virtual bool handleOverload(int32_t kind) = 0;

protected:
    ~ResourceOverloadHandler() = default;
};

namespace Cache {

// A cache of data under keys, split into a cache part kept in least-recently
// used order and a locked part for entries whose use count is above 0.
class ICache : public FUnknown
{
public:
    // Into the cache part, or locked (one use). A present key keeps its data.
    virtual bool insert(IKey* key, IData* data, bool intoCachePart) = 0;
    // The destination receives the data of the key; false when absent.
    virtual bool lookup(IKey* key, IData* destination) = 0;
    // The data of the key, kept as it is (neither dropped nor replaced)
    // until letGo with `held`; null when absent or where a cache cannot keep
    // it so. For a reader that works on the data where it lies for a while;
    // a change of the entry waits for it.
    virtual IData* hold(IKey* key, void*& held)
    {
        (void)key;
        held = nullptr;
        return nullptr;
    }
    virtual void letGo(void* held) { (void)held; }
    // hold, for a key that an earlier hold answered with `last` (let go
    // since): while that entry still holds the key it is kept again without
    // a lookup. `last` must come from this cache.
    virtual IData* holdAgain(IKey* key, void* last, void*& held)
    {
        (void)last;
        return hold(key, held);
    }
    virtual bool contains(IKey* key) = 0;
    virtual bool remove(IKey* key) = 0;
    virtual uint32_t getUsedPages() = 0;
    // One use more (release false) or one less; false when the key is absent.
    virtual bool adjustUse(IKey* key, bool release) = 0;
    virtual uint32_t getCachePages() = 0;
    virtual bool setCachePages(uint32_t count) = 0;
    virtual uint32_t getLockedPages() = 0;
    virtual bool setLockCapacity(uint32_t count) = 0;
    virtual uint32_t getTotalPages() = 0;
    virtual void setOverloadHandler(ResourceOverloadHandler* handler) = 0;

    static constexpr FUID iid { 0x73E77E21, 0x2175449A, 0xB2DD1AB6, 0x3987C26B };

protected:
    virtual ~ICache() = default;
};

} // namespace Cache
} // namespace synthcommon
