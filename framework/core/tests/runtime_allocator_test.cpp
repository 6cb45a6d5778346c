#include "framework/core/fallocator.h"
#include "framework/core/fhostclasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

TEST(Allocators, NamedAllocatorsAreRegisteredWithOneStaticInstanceEach)
{
    ASSERT_NE(gAllocator, nullptr);
    EXPECT_STREQ(gSharedAllocator->getClassName(), "FSharedAllocator");
    EXPECT_TRUE(gLockedAllocator->isKindOf("FAllocator"));
    const FClassRegistry::FClassWrapper* shared = FClassRegistry::findClass("FSharedAllocator");
    ASSERT_NE(shared, nullptr);
    EXPECT_STREQ(shared->getParent()->getName(), "FAllocator");
    EXPECT_STREQ(FClassRegistry::findClass("FLockedAllocator")->getParent()->getName(), "FAllocator");
    EXPECT_STREQ(FClassRegistry::findClass("FAllocator")->getParent()->getName(), "CmObject");

    void* p = gAllocator->allocate(16);
    ASSERT_NE(p, nullptr);
    memset(p, 1, 16);
    p = gSharedAllocator->reallocate(p, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(gLockedAllocator->free(p));
}

TEST(Allocators, MemoryAllocatorInterfaceIsAnUncountedHostClass)
{
    runStartupRegistrations();
    FUnknown* u = FHostClasses::createInstance(IMemoryAllocator::iid);
    ASSERT_EQ(u, static_cast<FUnknown*>(&FMemoryAllocatorImp::instance()));
    IMemoryAllocator& m = FMemoryAllocatorImp::instance();
    EXPECT_EQ(m.addRef(), 1);
    EXPECT_EQ(m.release(), 1);
    void* p = m.allocate(10);
    p = m.reallocate(p, 100);
    m.free(p);
    m.free(nullptr);
    void* q = &m;
    EXPECT_EQ(m.queryInterface(FUID(1, 2, 3, 4), &q), kNoInterface);
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(m.queryInterface(IMemoryAllocator::iid, &q), kResultOk);
    EXPECT_EQ(q, static_cast<IMemoryAllocator*>(&m));
}

TEST(Allocators, BlockCacheKeepsAtMostItsMaximumAndHandsCachedBlocksOutFirst)
{
    FBlockCache cache(2, 112);
    void* a = cache.get();
    void* b = cache.get();
    void* c = cache.get();
    cache.put(a);
    cache.put(b);
    cache.put(c); // freed: the cache is full
    cache.put(nullptr);
    EXPECT_EQ(cache.getCachedCount(), 2);
    std::set<void*> got { cache.get(), cache.get() };
    EXPECT_EQ(got, (std::set<void*> { a, b }));
    EXPECT_EQ(cache.getCachedCount(), 0);
    void* fresh = cache.get();
    EXPECT_NE(fresh, nullptr);
    for (void* p : got)
        cache.put(p);
    cache.put(fresh);
}

TEST(Allocators, FixedPoolGrowsByChunksAndReusesLastFreedFirst)
{
    FFixedPool pool(4, 24);
    std::vector<void*> objects;
    for (int i = 0; i < 4; ++i)
        objects.push_back(pool.allocate());
    EXPECT_EQ(pool.getChunkCount(), 1);
    // Objects of a chunk come in address order.
    EXPECT_EQ(static_cast<char*>(objects[1]) - static_cast<char*>(objects[0]), 24);
    objects.push_back(pool.allocate());
    EXPECT_EQ(pool.getChunkCount(), 2);
    pool.free(objects[1]);
    pool.free(objects[3]);
    EXPECT_EQ(pool.allocate(), objects[3]);
    EXPECT_EQ(pool.allocate(), objects[1]);
    void* chain = pool.grow();
    EXPECT_NE(chain, nullptr);
    EXPECT_EQ(pool.getChunkCount(), 3);
}

TEST(Allocators, ObjectBlockPoolMakesOneBlockOfItsObjectSize)
{
    FObjectBlockPool pool(32);
    EXPECT_EQ(pool.getBlockCount(), 1);
    FObjectBlock block(12);
    EXPECT_EQ(block.objectSize, 12);
    EXPECT_EQ(block.used, 0);
    block.index[FObjectBlock::kObjectCount - 1] = 7;
    block.data[FObjectBlock::kObjectCount * 12 - 1] = 1;
}

TEST(Allocators, BlockAllocatorDoublesItsBlockLengthForLargeRequests)
{
    FBlockAllocator allocator(1024);
    void* big = allocator.allocate(600);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(allocator.getBlockLength(), 2048);
    EXPECT_EQ(allocator.getBlockCount(), 1);
    memset(big, 0xAB, 600);
}

TEST(Allocators, BlockAllocatorFillsUntouchedSpaceInOrder)
{
    FBlockAllocator allocator(1024);
    auto* a = static_cast<uint8_t*>(allocator.allocate(100));
    auto* b = static_cast<uint8_t*>(allocator.allocate(100));
    ASSERT_NE(a, nullptr);
    // The second piece follows the first one's payload and its own header.
    EXPECT_EQ(b - a, 104 + 8);
    EXPECT_EQ(allocator.getBlockCount(), 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
}

TEST(Allocators, BlockAllocatorSplitsLargeFreePiecesAndTakesCloseOnesWhole)
{
    FBlockAllocator allocator(4096);
    auto* big = static_cast<uint8_t*>(allocator.allocate(400));
    auto* guard = static_cast<uint8_t*>(allocator.allocate(16));
    allocator.free(big);
    auto* small = static_cast<uint8_t*>(allocator.allocate(100));
    EXPECT_EQ(small, big); // split: 2 x 104 < 400
    auto* rest = static_cast<uint8_t*>(allocator.allocate(200));
    EXPECT_EQ(rest, big + 104 + 8); // the split-off remainder
    allocator.free(small);
    allocator.free(rest);
    (void)guard;

    FBlockAllocator whole(4096);
    auto* piece = static_cast<uint8_t*>(whole.allocate(400));
    auto* after = static_cast<uint8_t*>(whole.allocate(16));
    whole.free(piece);
    EXPECT_EQ(whole.allocate(300), piece); // 2 x 304 >= 400: taken whole
    // Nothing was split off: the next request goes behind the guard piece.
    EXPECT_GT(static_cast<uint8_t*>(whole.allocate(50)), after);
}

TEST(Allocators, BlockAllocatorMergesNeighbouringFreePieces)
{
    FBlockAllocator allocator(4096);
    auto* a = static_cast<uint8_t*>(allocator.allocate(64));
    auto* b = static_cast<uint8_t*>(allocator.allocate(64));
    allocator.allocate(16);
    allocator.free(a);
    allocator.free(b);
    // 64 + 64 + 8 >= 120: the two free pieces become one.
    EXPECT_EQ(allocator.allocate(120), a);
}

TEST(Allocators, BlockAllocatorNeverSplitsOffAnEmptyPiece)
{
    // A split that left a rest of size 0 would read as untouched space to the
    // end of the block and hand out memory already in use.
    FBlockAllocator allocator(4096);
    auto* a = static_cast<uint8_t*>(allocator.allocate(24));
    auto* b = static_cast<uint8_t*>(allocator.allocate(64));
    memset(b, 0x5A, 64);
    allocator.free(a);
    auto* c = static_cast<uint8_t*>(allocator.allocate(8)); // 2 x 8 < 24, but 24 - 8 - 8 = 8: split
    EXPECT_EQ(c, a);
    auto* d = static_cast<uint8_t*>(allocator.allocate(8));
    EXPECT_EQ(d, a + 16);
    auto* e = static_cast<uint8_t*>(allocator.allocate(8));
    EXPECT_NE(e, b);
    EXPECT_GT(e, b);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(b[i], 0x5A);
    EXPECT_EQ(allocator.allocate(-1), nullptr);
}

TEST(Allocators, PoolsServeSeveralThreads)
{
    FBlockCache cache(8, 64);
    FFixedPool pool(16, 32);
    FBlockAllocator blocks(4096);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                void* c = cache.get();
                memset(c, t, 64);
                cache.put(c);
                void* p = pool.allocate();
                memset(p, t, 32);
                pool.free(p);
                if (i % 50 == 0)
                    pool.grow();
                void* b = blocks.allocate(24 + i % 100);
                memset(b, t, 24);
                blocks.free(b);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_LE(cache.getCachedCount(), 8);
}
