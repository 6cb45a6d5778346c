/*
 * Covers a reference-counted byte buffer and the pool that recycles its memory. The pool works in
 * two ways: takeBuffer and putBuffer pass whole buffer objects along with their reference, while
 * acquireInto and releaseFrom move just the memory block in or out of a buffer the caller keeps.
 * Both ways share the same stock, so a block put in one way can leave by the other. The last test
 * runs them from four threads at once.
 */
#include "framework/base/cmbuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(CmBuffer, ConstructorsAndEquality)
{
    CmBuffer empty;
    EXPECT_EQ(empty.getSize(), 0u);
    EXPECT_EQ(empty.getRefCount(), 1);
    CmBuffer sized(16);
    EXPECT_EQ(sized.getSize(), 16u);
    CmBuffer negative(-4);
    EXPECT_EQ(negative.getSize(), 0u);
    CmBuffer filled(4, 'x');
    EXPECT_EQ(memcmp(filled.getData(), "xxxx", 4), 0);
    CmBuffer copied("xxxx", 4);
    EXPECT_TRUE(filled.isEqual(&copied));
    EXPECT_TRUE(copied.isEqual(&filled));
    CmBuffer other("xxxy", 4);
    EXPECT_FALSE(filled.isEqual(&other));
    CmBuffer shorter("xxx", 3);
    EXPECT_FALSE(filled.isEqual(&shorter));
    EXPECT_FALSE(filled.isEqual(nullptr));
    CmObject plain;
    EXPECT_FALSE(filled.isEqual(&plain));

    // The extra reference shows that a copy starts with a count of 1 and memory of its own,
    // whatever the source's count is.
    copied.incRef();
    CmBuffer copy(copied);
    EXPECT_EQ(copy.getRefCount(), 1);
    EXPECT_TRUE(copy.isEqual(&copied));
    EXPECT_NE(copy.getData(), copied.getData());
    copied.decRef();
    CmObject* clone = filled.clone();
    EXPECT_TRUE(clone->isEqual(&filled));
    EXPECT_TRUE(clone->isTypeOf("CmBuffer"));
    clone->release();
}

TEST(CmBufferPool, AcquireIntoTakesTheFirstLargeEnoughBlock)
{
    CmBufferPool pool;
    pool.putBuffer(new CmBuffer(100));
    auto* big = new CmBuffer(300);
    uint8_t* bigData = big->getData();
    pool.putBuffer(big);
    EXPECT_EQ(pool.getCount(), 2);

    CmBuffer mine;
    // The 100-byte block is too small and is passed over; the equal data pointers show that the
    // 300-byte block was moved, not copied.
    pool.acquireInto(mine, 200);
    EXPECT_EQ(mine.getData(), bigData);
    EXPECT_EQ(mine.getSize(), 300u); // the block keeps its own size
    EXPECT_EQ(pool.getCount(), 1);

    // A buffer that holds memory grows instead.
    pool.acquireInto(mine, 400);
    EXPECT_EQ(mine.getSize(), 400u);
    EXPECT_EQ(pool.getCount(), 1);
    pool.acquireInto(mine, 0);
    EXPECT_EQ(mine.getSize(), 400u);

    // Nothing large enough: the empty buffer grows to the request.
    CmBuffer other;
    pool.acquireInto(other, 150);
    EXPECT_EQ(other.getSize(), 150u);
    EXPECT_EQ(pool.getCount(), 1);
}

TEST(CmBufferPool, ReleaseFromMovesTheBlockIntoThePool)
{
    CmBufferPool pool;
    CmBuffer mine(64);
    uint8_t* data = mine.getData();
    pool.releaseFrom(mine);
    EXPECT_EQ(mine.getSize(), 0u);
    EXPECT_EQ(mine.getData(), nullptr);
    EXPECT_EQ(pool.getCount(), 1);
    pool.releaseFrom(mine); // nothing to give
    EXPECT_EQ(pool.getCount(), 1);
    CmBuffer again;
    pool.acquireInto(again, 64);
    EXPECT_EQ(again.getData(), data);
}

TEST(CmBufferPool, TakeAndPutBuffers)
{
    CmBufferPool pool;
    CmBuffer* fresh = pool.takeBuffer(32);
    EXPECT_EQ(fresh->getSize(), 32u);
    EXPECT_EQ(fresh->getRefCount(), 1);
    pool.putBuffer(fresh);
    EXPECT_EQ(pool.getCount(), 1);
    EXPECT_EQ(pool.takeBuffer(16), fresh); // not released on the way out
    EXPECT_EQ(fresh->getRefCount(), 1);
    EXPECT_EQ(pool.getCount(), 0);
    pool.putBuffer(fresh);
    // A request for zero bytes gets a new empty buffer even though a 32-byte one is waiting.
    CmBuffer* zero = pool.takeBuffer(0);
    EXPECT_NE(zero, fresh);
    EXPECT_EQ(zero->getSize(), 0u);
    pool.putBuffer(zero); // an empty buffer is released, not pooled
    EXPECT_EQ(pool.getCount(), 1);
    pool.putBuffer(nullptr);
    EXPECT_EQ(pool.getCount(), 1);
}

TEST(CmBufferPool, TrimReleasesFromTheEnd)
{
    CmBufferPool pool;
    for (int32_t n : { 10, 20, 30, 40 })
        pool.putBuffer(new CmBuffer(n));
    // A negative limit leaves the pool as it is.
    pool.trim(-1);
    EXPECT_EQ(pool.getCount(), 4);
    pool.trim(2);
    EXPECT_EQ(pool.getCount(), 2);
    // The 10-byte buffer was put in first, so it survives the trim and is the first to fit one
    // byte.
    CmBuffer* kept = pool.takeBuffer(1);
    EXPECT_EQ(kept->getSize(), 10u);
    kept->release();
    // Just the 20-byte buffer is still pooled, too small for 25, so a new one is made and the
    // count stays at 1.
    CmBuffer* none = pool.takeBuffer(25); // the 30 and 40 are gone
    EXPECT_EQ(pool.getCount(), 1);
    none->release();
    pool.trim(0);
    EXPECT_EQ(pool.getCount(), 0);
}

TEST(CmBufferPool, SharedBetweenThreads)
{
    CmBufferPool pool;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&pool, t] {
            for (int i = 0; i < 500; ++i) {
                CmBuffer* b = pool.takeBuffer(uint32_t(64 + (i + t) % 7));
                b->getData()[0] = uint8_t(t);
                pool.putBuffer(b);
                CmBuffer mine;
                pool.acquireInto(mine, 32);
                pool.releaseFrom(mine);
                if (i % 50 == 0)
                    pool.trim(3);
            }
        });
    for (auto& t : threads)
        t.join();
    // The exact count depends on how the threads interleave. At least one block must remain,
    // because the last pool call of each thread is a releaseFrom that adds a block: 499 % 50 is
    // not 0, so no trim follows it.
    EXPECT_GE(pool.getCount(), 1);
}

} // namespace
