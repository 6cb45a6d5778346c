#include "synthcommon/tools/static_mem_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct MemPoolThreadBlock
{
    std::atomic<uint32_t> owner;
    uint32_t pad[3];
};

} // namespace

// Every block handed out is owned by one thread at a time: a thread stamps
// the block it got and checks the stamp before it gives the block back.
TEST(StaticMemPoolThreads, BlockIsHandedOutOnceWhileThreadsAllocateAndFree)
{
    synthcommon::FixedBlockPool& pool = synthcommon::static_mem_pool<MemPoolThreadBlock>::instance();
    ASSERT_TRUE(pool.preallocate(64));
    std::atomic<int> clashes { 0 };
    std::vector<std::thread> threads;
    for (uint32_t t = 1; t <= 4; ++t) {
        threads.emplace_back([&pool, &clashes, t] {
            std::vector<MemPoolThreadBlock*> held;
            for (int round = 0; round < 20000; ++round) {
                auto* b = static_cast<MemPoolThreadBlock*>(pool.allocate());
                if (!b) continue;
                uint32_t expected = 0;
                if (!b->owner.compare_exchange_strong(expected, t)) clashes.fetch_add(1);
                held.push_back(b);
                if (held.size() > 8 || (round & 3) == 0) {
                    MemPoolThreadBlock* back = held.front();
                    held.erase(held.begin());
                    if (back->owner.exchange(0) != t) clashes.fetch_add(1);
                    pool.deallocate(back);
                }
            }
            for (MemPoolThreadBlock* b : held) {
                if (b->owner.exchange(0) != t) clashes.fetch_add(1);
                pool.deallocate(b);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(pool.getFreeCount(), pool.getSystemBlocks());
}
