#include "framework/base/cmtlockfreequeue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace {

void* p(uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

TEST(TypedRingBuffer, HoldsOneLessThanItsCapacityAndWraps)
{
    CmTLockFreeQueue<void*> q(4);
    EXPECT_TRUE(q.push(p(1)));
    EXPECT_TRUE(q.push(p(2)));
    EXPECT_TRUE(q.push(p(3)));
    EXPECT_FALSE(q.push(p(4)));  // the write position stands on the last slot
    EXPECT_EQ(q.pop(), p(1));
    EXPECT_TRUE(q.push(p(4)));  // into the last slot; the write position wraps
    EXPECT_FALSE(q.push(p(5)));
    EXPECT_EQ(q.pop(), p(2));
    EXPECT_EQ(q.pop(), p(3));
    EXPECT_EQ(q.pop(), p(4));
    EXPECT_EQ(q.pop(), nullptr);
}

TEST(TypedRingBuffer, EmptyFullAndSuccessor)
{
    CmTRingBuffer<int> ring(3);
    EXPECT_EQ(ring.getCapacity(), 3);
    EXPECT_EQ(ring.successor(0), 1);
    EXPECT_EQ(ring.successor(2), 0);
    EXPECT_TRUE(ring.isEmpty());
    EXPECT_FALSE(ring.isFull());

    for (int32_t capacity : {-2, 0, 1}) {
        CmTRingBuffer<int> none(capacity);
        EXPECT_TRUE(none.isEmpty()) << capacity;
        EXPECT_TRUE(none.isFull()) << capacity;
    }
}

TEST(TypedLockFreeQueue, ARingThatHoldsNothingRefusesEveryPush)
{
    for (int32_t capacity : {0, 1, -5}) {
        CmTLockFreeQueue<void*> q(capacity);
        EXPECT_FALSE(q.push(p(1))) << capacity;
        EXPECT_EQ(q.pop(), nullptr) << capacity;
        EXPECT_EQ(q.peek(), nullptr) << capacity;
    }
}

TEST(TypedLockFreeQueue, PopsInPushOrderThenAnswersNull)
{
    CmTLockFreeQueue<void*> q(8);
    EXPECT_EQ(q.peek(), nullptr);
    for (uintptr_t n : {10u, 20u, 30u})
        EXPECT_TRUE(q.push(p(n)));
    EXPECT_EQ(q.peek(), p(10));
    EXPECT_EQ(q.peek(), p(10));  // peek leaves it
    EXPECT_EQ(q.pop(), p(10));
    EXPECT_EQ(q.pop(), p(20));
    EXPECT_EQ(q.pop(), p(30));
    EXPECT_EQ(q.pop(), nullptr);
}

// One producer, one consumer, a small ring so both sides often find it full
// or empty: every pointer arrives, once, in order.
TEST(TypedLockFreeQueue, PassesAMillionPointersBetweenTwoThreadsInOrder)
{
    constexpr uintptr_t total = 1000000;
    CmTLockFreeQueue<void*> q(64);
    std::atomic<bool> failed{false};

    std::thread consumer([&] {
        uintptr_t expected = 1;
        while (expected <= total) {
            void* v = q.pop();
            if (!v) {
                std::this_thread::yield();
                continue;
            }
            if (v != p(expected)) {
                failed = true;
                return;
            }
            ++expected;
        }
    });
    for (uintptr_t n = 1; n <= total; ++n) {
        while (!q.push(p(n))) {
            if (failed)
                break;
            std::this_thread::yield();
        }
        if (failed)
            break;
    }
    consumer.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(q.pop(), nullptr);
}

} // namespace
