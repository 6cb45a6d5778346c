#include "synthcommon/cache/cachers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// Counts the allocations of the calling thread while counting is on. Replaced
// in every plain form, for this test program only.
namespace {

thread_local bool tGrowthCounting = false;
thread_local int64_t tGrowthAllocations = 0;

void* growthNew(size_t bytes) noexcept
{
    if (tGrowthCounting) ++tGrowthAllocations;
    return std::malloc(bytes ? bytes : 1);
}

// Out of line: inlined into a caller of the replaced new, the compiler takes
// the free for a mismatch with the standard one.
__attribute__((noinline)) void growthDelete(void* p) noexcept { std::free(p); }

// The allocations made by what runs, on this thread.
template <class Work>
int64_t growthCount(Work work)
{
    tGrowthAllocations = 0;
    tGrowthCounting = true;
    work();
    tGrowthCounting = false;
    return tGrowthAllocations;
}

// A cache part of many pages (a stored bank may ask for 154,581); the bound
// below is per page, so a smaller count shows the same growth.
constexpr uint32_t kGrowthPages = 20000;
// Beyond one allocation per entry: the table and the doublings of the lists.
constexpr int64_t kGrowthSlack = 3 * 40 + 8;

} // namespace

void* operator new(size_t bytes)
{
    if (void* p = growthNew(bytes)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t bytes)
{
    if (void* p = growthNew(bytes)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return growthNew(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return growthNew(bytes); }
void operator delete(void* p) noexcept { growthDelete(p); }
void operator delete(void* p, size_t) noexcept { growthDelete(p); }
void operator delete[](void* p) noexcept { growthDelete(p); }
void operator delete[](void* p, size_t) noexcept { growthDelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { growthDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { growthDelete(p); }

TEST(CacheRSGrowth, ABigCachePartGrowsItsListsInFewSteps)
{
    synthcommon::Cache::CacheRS* made = nullptr;
    const int64_t atConstruction = growthCount([&] { made = new synthcommon::Cache::CacheRS(kGrowthPages, 0); });
    EXPECT_EQ(made->getCachePages(), kGrowthPages);
    EXPECT_LE(atConstruction, int64_t(kGrowthPages) + kGrowthSlack);
    made->release();

    auto* cache = new synthcommon::Cache::CacheRS(4, 0);
    const int64_t resized = growthCount([&] { EXPECT_TRUE(cache->setCachePages(kGrowthPages)); });
    EXPECT_EQ(cache->getCachePages(), kGrowthPages);
    EXPECT_LE(resized, int64_t(kGrowthPages - 4) + kGrowthSlack);
    cache->release();
}
