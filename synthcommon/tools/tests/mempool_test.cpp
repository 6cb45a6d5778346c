#include "synthcommon/tools/static_mem_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

struct MemPoolTestBlock16
{
    uint64_t a, b;
};
struct MemPoolTestBlock20
{
    uint32_t v[5];
};

} // namespace

TEST(StaticMemPool, BlocksHaveTheirTypesSizeAndAreReusedAfterRelease)
{
    synthcommon::FixedBlockPool& p16 = synthcommon::static_mem_pool<MemPoolTestBlock16>::instance();
    synthcommon::FixedBlockPool& p20 = synthcommon::static_mem_pool<MemPoolTestBlock20>::instance();
    EXPECT_NE(&p16, &p20);
    EXPECT_EQ(p16.getBlockSize(), 16u);
    EXPECT_EQ(p20.getBlockSize(), 20u);
    void* a = p16.allocate();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(std::max_align_t), 0u);
    std::memset(a, 0xFF, 16); // the whole block belongs to the caller
    uint32_t before = p16.getSystemBlocks();
    p16.deallocate(a);
    void* b = p16.allocate();
    EXPECT_EQ(a, b);
    EXPECT_EQ(p16.getSystemBlocks(), before);
    p16.deallocate(b);
}

TEST(StaticMemPool, OneMoreThanThePreallocationTakesOneSystemBlock)
{
    struct Local
    {
        uint64_t a, b;
    };
    synthcommon::FixedBlockPool& pool = synthcommon::static_mem_pool<Local, 7>::instance();
    ASSERT_TRUE(pool.preallocate(10000));
    EXPECT_EQ(pool.getFreeCount(), 10000u);
    EXPECT_EQ(pool.getSystemBlocks(), 10000u);
    std::vector<void*> blocks;
    std::set<void*> distinct;
    for (int i = 0; i < 10001; ++i) {
        blocks.push_back(pool.allocate());
        ASSERT_NE(blocks.back(), nullptr);
        distinct.insert(blocks.back());
    }
    EXPECT_EQ(distinct.size(), 10001u);
    EXPECT_EQ(pool.getSystemBlocks(), 10001u);
    EXPECT_EQ(pool.getFreeCount(), 0u);
    for (void* b : blocks)
        pool.deallocate(b);
    EXPECT_EQ(pool.getFreeCount(), 10001u);
}

TEST(StaticMemPoolDeathTest, ReleasingNullIsFatal)
{
    synthcommon::FixedBlockPool& pool = synthcommon::static_mem_pool<MemPoolTestBlock16>::instance();
    EXPECT_DEATH(pool.deallocate(nullptr), "__ptr != NULL");
}

// Preallocated blocks come many to a system allocation: each is aligned,
// starts zeroed, and none overlaps another, whatever the type's size.
TEST(StaticMemPool, PreallocatedBlocksAreAlignedZeroedAndApart)
{
    struct Odd
    {
        uint8_t bytes[20];
    };
    synthcommon::FixedBlockPool& pool = synthcommon::static_mem_pool<Odd, 8>::instance();
    const uint32_t count = 5000;
    ASSERT_TRUE(pool.preallocate(count));
    std::vector<uint8_t*> blocks;
    for (uint32_t i = 0; i < count; ++i) {
        auto* b = static_cast<uint8_t*>(pool.allocate());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(std::max_align_t), 0u);
        for (size_t k = 0; k < sizeof(Odd); ++k)
            ASSERT_EQ(b[k], 0) << "block " << i << " byte " << k;
        blocks.push_back(b);
    }
    EXPECT_EQ(pool.getSystemBlocks(), count);
    // Filled whole, each keeps its own bytes.
    for (uint32_t i = 0; i < count; ++i)
        std::memset(blocks[i], int(i % 251) + 1, sizeof(Odd));
    for (uint32_t i = 0; i < count; ++i)
        for (size_t k = 0; k < sizeof(Odd); ++k)
            ASSERT_EQ(blocks[i][k], uint8_t(i % 251 + 1)) << "block " << i << " byte " << k;
    for (uint8_t* b : blocks)
        pool.deallocate(b);
    EXPECT_EQ(pool.getFreeCount(), count);
}

// Blocks made before, in and after the first preallocation's reserve (which
// lends its blocks one by one) all go round the free list: each resolves to
// its own memory, whichever kind it is.
TEST(StaticMemPool, BlocksOfEveryOriginGoRoundTheFreeList)
{
    struct Mixed
    {
        uint64_t a, b, c;
    };
    synthcommon::FixedBlockPool& pool = synthcommon::static_mem_pool<Mixed, 9>::instance();
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i)
        blocks.push_back(pool.allocate());
    ASSERT_TRUE(pool.preallocate(100));
    ASSERT_TRUE(pool.preallocate(50));
    EXPECT_EQ(pool.getSystemBlocks(), 153u);
    EXPECT_EQ(pool.getFreeCount(), 150u);
    for (int i = 0; i < 150; ++i)
        blocks.push_back(pool.allocate());
    EXPECT_EQ(pool.getFreeCount(), 0u);
    EXPECT_EQ(pool.getSystemBlocks(), 153u);
    std::set<void*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), blocks.size());
    EXPECT_EQ(distinct.count(nullptr), 0u);
    for (size_t i = 0; i < blocks.size(); ++i)
        std::memset(blocks[i], int(i + 1), sizeof(Mixed));
    for (void* b : blocks)
        pool.deallocate(b);
    EXPECT_EQ(pool.getFreeCount(), 153u);
    // Taken again, the same blocks come back with the bytes they were left with.
    std::set<void*> again;
    for (size_t i = 0; i < blocks.size(); ++i)
        again.insert(pool.allocate());
    EXPECT_EQ(again, distinct);
    EXPECT_EQ(pool.getSystemBlocks(), 153u);
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(static_cast<uint8_t*>(blocks[i])[sizeof(Mixed) - 1], uint8_t(i + 1));
    for (void* b : again)
        pool.deallocate(b);
}
