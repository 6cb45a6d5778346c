/*
 * Drives a CacheRS of four cache pages through inserts, lookups, locks, resizes and holds, and
 * checks which keys survive each step. The fixture owns the cache and one reference to every key
 * it makes for an insert, while the tests probe with separate key objects on the stack that match
 * by number and hash. Most tests fill the four pages with keys 1 to 4 first, so the next insert
 * has to evict and shows the order the cache keeps.
 */
#include "synthcommon/cache/tests/cachetestsupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct CacheRSFixture : ::testing::Test
{
    ~CacheRSFixture() override
    {
        // The cache has to go first: it holds references to the keys, and only after its release
        // can each key's own release reach 0. The message reads k->value only when the count is
        // not 0, so the key still exists then.
        cache->release();
        for (CacheTestKey* k : keys)
            EXPECT_EQ(k->release(), 0) << "key " << k->value << " still held";
    }
    CacheTestKey* key(uint32_t v, uint32_t hash = 0xFFFFFFFF)
    {
        // Every call makes a new key object, also for a number used before, so a test can offer
        // the cache an equal key that is not the same object.
        keys.push_back(new CacheTestKey(v, hash));
        return keys.back();
    }
    bool put(uint32_t v, bool intoCache = true)
    {
        // Data is ten times the key, so key 3 carries 30. The release drops the test's own
        // reference whether or not the insert succeeded, which leaves the cache as the only
        // possible holder.
        auto* d = new CacheTestData(int32_t(v) * 10);
        bool ok = cache->insert(key(v), d, intoCache);
        d->release();
        return ok;
    }
    bool has(uint32_t v)
    {
        CacheTestKey k(v);
        return cache->contains(&k);
    }
    // Four cache pages plus room for two locked ones, which getTotalPages reports as 6.
    synthcommon::Cache::CacheRS* cache = new synthcommon::Cache::CacheRS(4, 2);
    std::vector<CacheTestKey*> keys;
};

using CacheRSTest = CacheRSFixture;

TEST_F(CacheRSTest, FifthKeyEvictsTheOldestUnusedKey)
{
    for (uint32_t v = 1; v <= 5; ++v)
        ASSERT_TRUE(put(v));
    EXPECT_FALSE(has(1));
    for (uint32_t v = 2; v <= 5; ++v)
        EXPECT_TRUE(has(v)) << v;
    EXPECT_EQ(cache->getCachePages(), 4u);
    EXPECT_EQ(cache->getUsedPages(), 4u);
}

TEST_F(CacheRSTest, LookingAKeyUpKeepsItAndEvictsTheNextOldest)
{
    for (uint32_t v = 1; v <= 4; ++v)
        ASSERT_TRUE(put(v));
    CacheTestKey probe(1);
    CacheTestData dest;
    // The lookup makes key 1 the most recent. From the oldest the order is then 2, 3, 4, 1, so the
    // fifth key pushes out 2.
    ASSERT_TRUE(cache->lookup(&probe, &dest));
    EXPECT_EQ(dest.value.load(), 10);
    ASSERT_TRUE(put(5));
    EXPECT_TRUE(has(1));
    EXPECT_FALSE(has(2));
}

TEST_F(CacheRSTest, LockedPagesStayAndTheCachePartKeepsItsSize)
{
    for (uint32_t v = 1; v <= 4; ++v)
        ASSERT_TRUE(put(v));
    CacheTestKey k1(1);
    // False takes a use and locks the entry, true gives the use back. The locked page is counted
    // beside the cache part, which stays at 4.
    ASSERT_TRUE(cache->adjustUse(&k1, false));
    EXPECT_EQ(cache->getCachePages(), 4u);
    EXPECT_EQ(cache->getLockedPages(), 1u);
    // Eight new keys are twice the cache part, so key 1 can only survive because it is locked.
    for (uint32_t v = 5; v <= 12; ++v)
        ASSERT_TRUE(put(v));
    EXPECT_TRUE(has(1));
    EXPECT_EQ(cache->getCachePages(), 4u);
    // Unlocked, it is the most recent page and the cache part is still 4.
    ASSERT_TRUE(cache->adjustUse(&k1, true));
    EXPECT_EQ(cache->getLockedPages(), 0u);
    EXPECT_EQ(cache->getCachePages(), 4u);
    EXPECT_TRUE(has(1));
    CacheTestKey absent(99);
    EXPECT_FALSE(cache->adjustUse(&absent, false));
}

TEST_F(CacheRSTest, LockingBeyondTheCapacityGrowsItOnlyWithConsent)
{
    for (uint32_t v = 1; v <= 4; ++v)
        ASSERT_TRUE(put(v));
    CacheTestKey k1(1), k2(2), k3(3), k4(4);
    ASSERT_TRUE(cache->adjustUse(&k1, false));
    ASSERT_TRUE(cache->adjustUse(&k2, false));
    EXPECT_EQ(cache->getTotalPages(), 6u);

    // Without a handler the third lock is taken back.
    ASSERT_TRUE(cache->adjustUse(&k3, false));
    // adjustUse still answered true although the lock did not last, so the outcome shows only in
    // the locked pages and the use count.
    EXPECT_EQ(cache->getLockedPages(), 2u);
    EXPECT_EQ(cache->getUseCount(&k3), 0);

    CacheTestOverload refuse(false);
    cache->setOverloadHandler(&refuse);
    ASSERT_TRUE(cache->adjustUse(&k3, false));
    EXPECT_EQ(cache->getLockedPages(), 2u);
    EXPECT_EQ(refuse.lastKind, 1);

    CacheTestOverload consent(true);
    cache->setOverloadHandler(&consent);
    // Each lock past the capacity asks the handler once: two calls take the capacity from 2 to 4
    // and the total from 6 to 8.
    ASSERT_TRUE(cache->adjustUse(&k3, false));
    ASSERT_TRUE(cache->adjustUse(&k4, false));
    EXPECT_EQ(cache->getLockedPages(), 4u);
    EXPECT_EQ(cache->getTotalPages(), 8u);
    EXPECT_EQ(consent.calls, 2);
    // The handlers live on this test's stack and the cache is released later, in the fixture's
    // destructor, so it must not keep a pointer to them.
    cache->setOverloadHandler(nullptr);

    // Four pages are locked, so a capacity of 3 is refused while exactly 4 still fits.
    EXPECT_FALSE(cache->setLockCapacity(3));
    EXPECT_TRUE(cache->setLockCapacity(4));
}

TEST_F(CacheRSTest, RemovingALockedKeyDestroysItsEntry)
{
    ASSERT_TRUE(put(1));
    ASSERT_TRUE(put(2));
    CacheTestKey k1(1), k2(2);
    ASSERT_TRUE(cache->adjustUse(&k1, false));
    EXPECT_TRUE(cache->remove(&k1));
    EXPECT_EQ(cache->getLockedPages(), 0u);
    EXPECT_FALSE(has(1));
    EXPECT_TRUE(cache->remove(&k2));
    EXPECT_FALSE(cache->remove(&k2));
    EXPECT_EQ(cache->getCachePages(), 4u); // the lock brought its own spare, the removal took the page
    EXPECT_EQ(cache->getUsedPages(), 0u);
}

TEST_F(CacheRSTest, PresentKeyKeepsItsDataAndALockedInsertTakesAUse)
{
    ASSERT_TRUE(put(1));
    auto* other = new CacheTestData(77);
    // The key is present, so its data stays 10 and 77 is dropped. Passing false for intoCache
    // still counts as a use, which locks the page.
    EXPECT_TRUE(cache->insert(key(1), other, false));
    other->release();
    CacheTestKey k1(1);
    CacheTestData dest;
    ASSERT_TRUE(cache->lookup(&k1, &dest));
    EXPECT_EQ(dest.value.load(), 10);
    EXPECT_EQ(cache->getUseCount(&k1), 1);
    EXPECT_EQ(cache->getLockedPages(), 1u);
}

TEST_F(CacheRSTest, KeysSharingABucketAreFoundAndEvictedApart)
{
    for (uint32_t v = 0; v < 4; ++v) {
        auto* d = new CacheTestData(int32_t(v));
        ASSERT_TRUE(cache->insert(key(v, 7), d, true));
        d->release();
    }
    for (uint32_t v = 0; v < 4; ++v) {
        CacheTestKey k(v, 7);
        // Starting at -1 tells a real copy of key 0's data, which is 0, from a destination nobody
        // wrote.
        CacheTestData dest(-1);
        ASSERT_TRUE(cache->lookup(&k, &dest)) << v;
        EXPECT_EQ(dest.value.load(), int32_t(v));
    }
    auto* d = new CacheTestData(9);
    // The lookups above ran from 0 to 3 and so kept that order, which leaves key 0 as the oldest
    // for this fifth key to evict.
    ASSERT_TRUE(cache->insert(key(9, 7), d, true));
    d->release();
    CacheTestKey k0(0, 7);
    EXPECT_FALSE(cache->contains(&k0));
}

TEST_F(CacheRSTest, ResizingTheCachePartEvictsTheOldestPages)
{
    for (uint32_t v = 1; v <= 4; ++v)
        ASSERT_TRUE(put(v));
    ASSERT_TRUE(cache->setCachePages(2));
    EXPECT_EQ(cache->getCachePages(), 2u);
    EXPECT_FALSE(has(1));
    EXPECT_FALSE(has(2));
    EXPECT_TRUE(has(4));
    ASSERT_TRUE(cache->setCachePages(6));
    EXPECT_EQ(cache->getCachePages(), 6u);
}

TEST_F(CacheRSTest, EmptyCachePartRefusesInserts)
{
    // The replacement goes into the same member, so the fixture's destructor releases the new
    // cache and not the old one a second time.
    cache->release();
    cache = new synthcommon::Cache::CacheRS(0, 0);
    EXPECT_FALSE(put(1));
}

} // namespace

// An entry held once is held again without a lookup while it keeps its key;
// once the key went and the entry serves another, holding again answers what
// a lookup answers (that key's own data, or nothing), and every pin taken is
// given back: the cache can still clear each entry.
TEST_F(CacheRSTest, HoldingAnEntryAgainAnswersOnlyItsOwnKeysData)
{
    ASSERT_TRUE(put(1));
    ASSERT_TRUE(put(2));
    CacheTestKey one(1);
    CacheTestKey two(2);
    void* first = nullptr;
    ASSERT_NE(cache->hold(&one, first), nullptr);
    // The pin is given back, but first is kept as a hint for the holdAgain calls below.
    cache->letGo(first);
    void* again = nullptr;
    auto* d = static_cast<CacheTestData*>(cache->holdAgain(&one, first, again));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->value.load(), 10);
    EXPECT_EQ(again, first);
    cache->letGo(again);
    void* other = nullptr;
    // The hint belongs to key 1's entry, so key 2 has to be found by its own lookup and comes back
    // with another handle.
    d = static_cast<CacheTestData*>(cache->holdAgain(&two, first, other));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->value.load(), 20);
    EXPECT_NE(other, first);
    cache->letGo(other);
    // Four more pages evict both; their entries are reused for the new keys.
    for (uint32_t v = 3; v <= 6; ++v)
        ASSERT_TRUE(put(v));
    ASSERT_FALSE(has(1));
    // Starts as a non-null pointer, so the check below proves that a failed holdAgain clears the
    // handle.
    void* gone = &gone;
    EXPECT_EQ(cache->holdAgain(&one, first, gone), nullptr);
    EXPECT_EQ(gone, nullptr);
    // Every new key is asked for with the same old hint. Whichever key now occupies that entry,
    // each must get its own value, 30 to 60.
    for (uint32_t v = 3; v <= 6; ++v) {
        CacheTestKey k(v);
        void* h = nullptr;
        d = static_cast<CacheTestData*>(cache->holdAgain(&k, first, h));
        ASSERT_NE(d, nullptr) << v;
        EXPECT_EQ(d->value.load(), int32_t(v) * 10);
        cache->letGo(h);
    }
    for (uint32_t v = 3; v <= 6; ++v) {
        CacheTestKey k(v);
        EXPECT_TRUE(cache->remove(&k)) << v;
    }
    EXPECT_EQ(cache->getUsedPages(), 0u);
}
