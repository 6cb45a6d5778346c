#include "synthcommon/cache/tests/cachetestsupport.h"
#include "synthcommon/tools/static_mem_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Two writers run write(w) to its end while two readers run read(r, stop)
// until the writers are done.
template <class Write, class Read>
void cacheWritersBesideReaders(Write write, Read read)
{
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&write, w] { write(w); });
    for (int r = 0; r < 2; ++r)
        threads.emplace_back([&read, &stop, r] { read(r, stop); });
    threads[0].join();
    threads[1].join();
    stop.store(true);
    for (size_t i = 2; i < threads.size(); ++i)
        threads[i].join();
}

} // namespace

// Readers look pages up without a lock while writers insert, lock, unlock and
// remove them: every page found carries the data of its own key.
TEST(CacheRSThreads, LookupsWhileWritersChangeTheCacheSeeOnlyTheirOwnData)
{
    auto* cache = new synthcommon::Cache::CacheRS(64, 16);
    CacheTestOverload consent(true);
    cache->setOverloadHandler(&consent);
    std::atomic<int> wrong { 0 };
    std::atomic<int> found { 0 };
    cacheWritersBesideReaders(
        [cache](int w) {
            for (uint32_t round = 0; round < 6000; ++round) {
                uint32_t v = (round * 7 + uint32_t(w) * 13) % 200;
                auto* k = new CacheTestKey(v, v % 5); // few buckets: long, busy chains
                auto* d = new CacheTestData(int32_t(v));
                cache->insert(k, d, true);
                if (round % 3 == 0) cache->adjustUse(k, false);
                if (round % 3 == 1) cache->adjustUse(k, true);
                if (round % 11 == 0) cache->remove(k);
                k->release();
                d->release();
            }
        },
        [cache, &wrong, &found](int, std::atomic<bool>& stop) {
            uint32_t v = 0;
            while (!stop.load()) {
                CacheTestKey k(v, v % 5);
                CacheTestData dest(-1);
                if (cache->lookup(&k, &dest)) {
                    found.fetch_add(1);
                    if (dest.value.load() != int32_t(v)) wrong.fetch_add(1);
                }
                v = (v + 1) % 200;
            }
        });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(found.load(), 0);
    EXPECT_EQ(cache->getCachePages() >= 64, true);
    cache->release();
}

// Readers that hold a page again through the entry they held last, while
// writers evict, remove and reuse entries: every page held carries its own
// key's data, and every pin is given back (the writers finish).
TEST(CacheRSThreads, HoldingAgainWhileWritersReuseEntriesSeesOnlyItsOwnData)
{
    auto* cache = new synthcommon::Cache::CacheRS(16, 4);
    std::atomic<int> wrong { 0 };
    std::atomic<int> again { 0 };
    cacheWritersBesideReaders(
        [cache](int w) {
            for (uint32_t round = 0; round < 6000; ++round) {
                uint32_t v = (round * 5 + uint32_t(w) * 11) % 40;
                auto* k = new CacheTestKey(v, v % 3);
                auto* d = new CacheTestData(int32_t(v));
                cache->insert(k, d, true);
                if (round % 7 == 0) cache->remove(k);
                k->release();
                d->release();
            }
        },
        [cache, &wrong, &again](int r, std::atomic<bool>& stop) {
            void* last[40] = {};
            uint32_t v = uint32_t(r);
            while (!stop.load()) {
                CacheTestKey k(v, v % 3);
                void* held = nullptr;
                auto* d = static_cast<CacheTestData*>(cache->holdAgain(&k, last[v], held));
                if (d) {
                    again.fetch_add(held == last[v] ? 1 : 0);
                    if (d->value.load() != int32_t(v)) wrong.fetch_add(1);
                    cache->letGo(held);
                }
                last[v] = held;
                v = (v + 3) % 40;
            }
        });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(again.load(), 0);
    cache->release();
}

// A page held where it lies stays whole until it is let go: removing it, or
// evicting it by inserting past the cache's size, waits for the reader, and
// a held key that is absent gives nothing to let go.
TEST(CacheRSThreads, AHeldEntryOutlastsItsRemovalUntilItIsLetGo)
{
    for (bool evict : {false, true}) {
        SCOPED_TRACE(evict ? "evicted" : "removed");
        auto* cache = new synthcommon::Cache::CacheRS(4, 2);
        auto* k = new CacheTestKey(7);
        auto* d = new CacheTestData(70);
        ASSERT_TRUE(cache->insert(k, d, true));
        d->release();
        void* held = nullptr;
        auto* kept = static_cast<CacheTestData*>(cache->hold(k, held));
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(held, nullptr);
        std::atomic<bool> done { false };
        std::thread writer([&] {
            if (evict) {
                for (uint32_t v = 100; v < 108; ++v) {
                    auto* other = new CacheTestKey(v);
                    auto* data = new CacheTestData(int32_t(v));
                    cache->insert(other, data, true);
                    other->release();
                    data->release();
                }
            } else {
                cache->remove(k);
            }
            done.store(true);
        });
        // The writer cannot finish meanwhile (a wait this long only lets a
        // broken hold show; a held one passes whatever the timing).
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(done.load());
        EXPECT_EQ(kept->value.load(), 70);
        cache->letGo(held);
        writer.join();
        EXPECT_TRUE(done.load());
        EXPECT_FALSE(cache->contains(k));
        void* none = &none;
        EXPECT_EQ(cache->hold(k, none), nullptr);
        EXPECT_EQ(none, nullptr);
        k->release();
        cache->release();
    }
}
