// The two small caches beside the page cache: the mock on plain lists and a
// map, and the least-recently-used cache on the base library's containers.
#include "synthcommon/cache/cachemock.h"
#include "synthcommon/cache/cmlrucache.h"
#include "synthcommon/cache/tests/cachetestsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using synthcommon::Cache::CacheMock;
using synthcommon::Cache::ICache;

// Makes keys and keeps one reference to each. A test must release its cache before this object is
// destroyed, or the cache's references keep the counts above 0 and the checks here fail.
struct Keys
{
    ~Keys()
    {
        for (CacheTestKey* k : made)
            EXPECT_EQ(k->release(), 0) << "key " << k->value << " still held";
    }
    CacheTestKey* operator()(uint32_t v)
    {
        made.push_back(new CacheTestKey(v));
        return made.back();
    }
    std::vector<CacheTestKey*> made;
};

// Inserts data of ten times the key and drops the test's own reference to it, also when the cache
// refuses the insert.
bool put(ICache* cache, Keys& keys, uint32_t v, bool intoCache = true)
{
    auto* d = new CacheTestData(int32_t(v) * 10);
    const bool ok = cache->insert(keys(v), d, intoCache);
    d->release();
    return ok;
}

// Asks through lookup, which in the mock also counts as a use. Calling it between inserts can
// therefore change which key the mock evicts next.
bool has(ICache* cache, uint32_t v)
{
    CacheTestKey k(v);
    CacheTestData dest;
    return cache->lookup(&k, &dest);
}

// Capacity 4, keys 1 to 4, something done to key 1, then key 5: which key went.
struct EvictionCase
{
    const char* name;
    // Builds a new cache for each case, so no case inherits the order left by another.
    std::function<ICache*()> make;
    // What is done to key 1 before the fifth insert (nothing when null).
    void (*touch)(ICache*);
    // The one key of 1 to 5 that must be missing at the end.
    uint32_t evicted;
};

void lookUpOne(ICache* cache)
{
    CacheTestKey k(1);
    CacheTestData dest;
    // A failed ASSERT leaves only this helper, and the test that called it goes on.
    ASSERT_TRUE(cache->lookup(&k, &dest));
    EXPECT_EQ(dest.value.load(), 10);
}

void askForOne(ICache* cache)
{
    CacheTestKey k(1);
    ASSERT_TRUE(cache->contains(&k));
}

TEST(SmallCaches, TheFifthKeyOfFourEvictsTheLeastRecentlyUsedOne)
{
    // Untouched, the order from the oldest is 1, 2, 3, 4 and key 1 goes. A touch that counts as a
    // use makes it 2, 3, 4, 1 and key 2 goes.
    const EvictionCase cases[] = {
        { "mock", [] { return CacheMock::create(4); }, nullptr, 1 },
        { "mock, lookup", [] { return CacheMock::create(4); }, lookUpOne, 2 },
        { "mock, contains", [] { return CacheMock::create(4); }, askForOne, 2 },
        { "lru", [] { return new CmLruCache(4, nullptr); }, nullptr, 1 },
        // Reading the data is no use of the entry; asking for it is.
        { "lru, lookup", [] { return new CmLruCache(4, nullptr); }, lookUpOne, 1 },
        { "lru, contains", [] { return new CmLruCache(4, nullptr); }, askForOne, 2 },
    };
    for (const EvictionCase& c : cases) {
        Keys keys;
        ICache* cache = c.make();
        for (uint32_t v = 1; v <= 4; ++v)
            ASSERT_TRUE(put(cache, keys, v)) << c.name;
        if (c.touch)
            c.touch(cache);
        ASSERT_TRUE(put(cache, keys, 5)) << c.name;
        // Checks all five keys, so a cache that evicted too many or the wrong one fails too. No
        // insert follows, so the uses these lookups cause do no harm.
        for (uint32_t v = 1; v <= 5; ++v)
            EXPECT_EQ(has(cache, v), v != c.evicted) << c.name << ", key " << v;
        EXPECT_EQ(cache->getTotalPages(), 4u) << c.name;
        EXPECT_EQ(cache->getUsedPages(), 4u) << c.name;
        EXPECT_EQ(cache->getCachePages(), 4u) << c.name;
        cache->release();
    }
}

TEST(SmallCaches, APresentKeyTakesTheNewDataAndTheLruCacheMovesItFirst)
{
    for (bool lru : { false, true }) {
        Keys keys;
        ICache* cache = lru ? static_cast<ICache*>(new CmLruCache(4, nullptr)) : CacheMock::create(4);
        for (uint32_t v = 1; v <= 4; ++v)
            ASSERT_TRUE(put(cache, keys, v));
        auto* fresh = new CacheTestData(77);
        // A second key object with the number 1: the entry must take 77 in place of 10 without
        // using a fifth page.
        ASSERT_TRUE(cache->insert(keys(1), fresh, true));
        fresh->release();
        CacheTestKey k(1);
        CacheTestData dest;
        ASSERT_TRUE(cache->lookup(&k, &dest));
        EXPECT_EQ(dest.value.load(), 77) << lru;
        EXPECT_EQ(cache->getUsedPages(), 4u) << lru;
        // The lookup above does not refresh an entry in this cache, so if key 1 outlives key 2 it
        // is the insert that moved it.
        if (lru) {
            // The replaced entry is the most recent one: key 2 goes next.
            ASSERT_TRUE(put(cache, keys, 5));
            EXPECT_TRUE(has(cache, 1));
            EXPECT_FALSE(has(cache, 2));
        }
        cache->release();
    }
}

TEST(SmallCaches, TheMockKeepsLockedEntriesAndRefusesANewKeyWhenAllAreLocked)
{
    Keys keys;
    CacheMock* cache = CacheMock::create(2);
    ASSERT_TRUE(put(cache, keys, 1));
    ASSERT_TRUE(put(cache, keys, 2));
    CacheTestKey k1(1), k2(2), k9(9);
    // In the mock a locked page leaves the cached count: of two pages one is locked and one
    // remains cached.
    ASSERT_TRUE(cache->adjustUse(&k1, false));
    EXPECT_EQ(cache->getLockedPages(), 1u);
    EXPECT_EQ(cache->getCachePages(), 1u);
    // Key 9 was never inserted, so there is no entry to lock.
    EXPECT_FALSE(cache->adjustUse(&k9, false));
    // The new key takes the only cached entry, never the locked one.
    ASSERT_TRUE(put(cache, keys, 3));
    EXPECT_TRUE(has(cache, 1));
    EXPECT_FALSE(has(cache, 2));
    // With the other one locked too, nothing can be reused.
    CacheTestKey k3(3);
    ASSERT_TRUE(cache->adjustUse(&k3, false));
    EXPECT_FALSE(put(cache, keys, 4)) << "nothing left to reuse";
    // Key 1 becomes the only unlocked entry, so the insert of key 4 below succeeds by taking its
    // page.
    ASSERT_TRUE(cache->adjustUse(&k1, true));
    EXPECT_EQ(cache->getLockedPages(), 1u);
    ASSERT_TRUE(put(cache, keys, 4));
    EXPECT_FALSE(has(cache, 1));
    EXPECT_TRUE(has(cache, 3));
    EXPECT_EQ(cache->getTotalPages(), 2u);
    // What the mock does not offer.
    EXPECT_FALSE(cache->remove(&k3));
    EXPECT_FALSE(cache->setCachePages(8));
    EXPECT_FALSE(cache->setLockCapacity(8));
    (void)k2;
    // Key 3 is still locked here. The release must let go of its key as well, which the destructor
    // of keys then checks.
    cache->release();
}

TEST(SmallCaches, TheLruCacheAnswersItsInterfacesAndHoldsItsOwner)
{
    auto* owner = new CacheTestData;
    auto* cache = new CmLruCache(2, owner);
    // One reference is the test's own, the other the cache's.
    EXPECT_EQ(owner->getRefCount(), 2);
    void* face = nullptr;
    // Each successful query adds a reference, so the count goes from 1 to 3 and the two releases
    // below answer 2 and 1.
    ASSERT_EQ(cache->queryInterface(ICache::iid, &face), kResultOk);
    EXPECT_EQ(face, static_cast<ICache*>(cache));
    ASSERT_EQ(cache->queryInterface(FUnknown::iid, &face), kResultOk);
    EXPECT_EQ(cache->release(), 2);
    EXPECT_EQ(cache->release(), 1);
    // A refused interface must clear the pointer and add no reference, or the last release below
    // would not reach 0.
    EXPECT_NE(cache->queryInterface(synthcommon::IKey::iid, &face), kResultOk);
    EXPECT_EQ(face, nullptr);
    {
        // The inner scope destroys the keys after the cache's last release, so their counts can be
        // checked.
        Keys keys;
        CacheTestKey k(1);
        ASSERT_TRUE(put(cache, keys, 1));
        EXPECT_FALSE(cache->remove(&k));
        EXPECT_FALSE(cache->adjustUse(&k, false));
        EXPECT_FALSE(cache->setCachePages(3));
        EXPECT_EQ(cache->getLockedPages(), 0u);
        EXPECT_EQ(cache->release(), 0);
    }
    // Destroying the cache gave back its reference to the owner.
    EXPECT_EQ(owner->getRefCount(), 1);
    owner->release();
}

} // namespace
