/*
 * Checks two containers of raw pointers: a queue between one producer and one consumer that hands
 * its entries to a callback, and a locked list that several threads use at once. The callback
 * appends to a global log, which each queue test clears first and then compares with what it
 * pushed. The entries are small numbers dressed up as pointers and are not dereferenced.
 */
#include "framework/core/flockfreequeue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

std::vector<void*> gDrained;

void collect(void* p)
{
    gDrained.push_back(p);
}

// Numbers start at 1 in these tests because 0 would be a null pointer, which has a meaning of its
// own in both containers.
void* ptr(uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

} // namespace

TEST(LockFreeQueue, CapacityFourHoldsThreeUntilOneIsDrained)
{
    gDrained.clear();
    FLockFreeQueue queue(4, &collect);
    EXPECT_TRUE(queue.push(ptr(1)));
    EXPECT_TRUE(queue.push(ptr(2)));
    EXPECT_TRUE(queue.push(ptr(3)));
    // One slot stays unused, so capacity 4 takes three entries and refuses the fourth until a
    // drain makes room.
    EXPECT_FALSE(queue.push(ptr(4)));
    EXPECT_EQ(queue.drain(), -1);
    EXPECT_EQ(gDrained, (std::vector<void*> { ptr(1), ptr(2), ptr(3) }));
    EXPECT_TRUE(queue.push(ptr(4)));
}

TEST(LockFreeQueue, DrainingAnEmptyQueueCallsNothing)
{
    gDrained.clear();
    FLockFreeQueue queue(4, &collect);
    EXPECT_EQ(queue.drain(), -1);
    EXPECT_TRUE(gDrained.empty());
    FLockFreeQueue none(0, &collect);
    EXPECT_FALSE(none.push(ptr(1)));
    EXPECT_EQ(none.drain(), -1);
}

TEST(LockFreeQueue, ANullEntryEndsADrainAndIsConsumed)
{
    gDrained.clear();
    FLockFreeQueue queue(8, &collect);
    queue.push(ptr(0xA));
    queue.push(nullptr);
    queue.push(ptr(0xB));
    // A drain answers 0 when it stops at a null and -1 when it has run empty. The null is used up
    // without reaching the callback, so the next drain goes on with 0xB.
    EXPECT_EQ(queue.drain(), 0);
    EXPECT_EQ(gDrained, std::vector<void*> { ptr(0xA) });
    EXPECT_EQ(queue.drain(), -1);
    EXPECT_EQ(gDrained, (std::vector<void*> { ptr(0xA), ptr(0xB) }));
}

TEST(LockFreeQueue, DestroyingAQueueHandsWhatIsLeftToTheCallback)
{
    gDrained.clear();
    {
        FLockFreeQueue queue(8, &collect);
        queue.push(ptr(1));
        queue.push(ptr(2));
    }
    EXPECT_EQ(gDrained, (std::vector<void*> { ptr(1), ptr(2) }));
    FLockFreeQueue silent(4, nullptr);
    silent.push(ptr(1));
    EXPECT_EQ(silent.drain(), -1);
}

TEST(LockFreeQueue, OneProducerOneConsumerKeepOrder)
{
    gDrained.clear();
    constexpr uintptr_t kCount = 20000;
    FLockFreeQueue queue(64, &collect);
    std::thread producer([&] {
        for (uintptr_t i = 1; i <= kCount;) {
            // A full queue refuses the push; the number moves on only after a success, so none is
            // lost or repeated.
            if (queue.push(ptr(i)))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    while (gDrained.size() < kCount) {
        queue.drain();
        std::this_thread::yield();
    }
    producer.join();
    for (uintptr_t i = 0; i < kCount; ++i)
        ASSERT_EQ(gDrained[i], ptr(i + 1));
}

TEST(LockedList, PopsFromBothEndsAndAnswersNullWhenEmpty)
{
    FLockedList list;
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.popFirst(), nullptr);
    EXPECT_EQ(list.popLast(), nullptr);
    list.append(ptr(2));
    list.prepend(ptr(1));
    list.append(ptr(3));
    EXPECT_EQ(list.getCount(), 3);
    EXPECT_EQ(list.at(1), ptr(2));
    EXPECT_EQ(list.popLast(), ptr(3));
    EXPECT_EQ(list.popFirst(), ptr(1));
    EXPECT_EQ(list.popFirst(), ptr(2));
    EXPECT_TRUE(list.isEmpty());
    list.append(ptr(7));
    EXPECT_TRUE(list.remove(ptr(7)));
    EXPECT_FALSE(list.remove(ptr(7)));
}

TEST(LockedList, ManyThreadsAppendWhileOthersTake)
{
    constexpr int kThreads = 4;
    constexpr uintptr_t kEach = 2000;
    FLockedList list;
    std::atomic<int> taken { 0 };
    std::atomic<bool> done { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (uintptr_t i = 1; i <= kEach; ++i) {
                if (i % 2)
                    list.append(ptr(i));
                else
                    list.prepend(ptr(i));
                (void)t;
            }
        });
    }
    std::thread taker([&] {
        // The flag is read before isEmpty: once it is set no more entries come, so an empty list
        // is then final. Testing in the other order could miss a late entry.
        while (!done.load() || !list.isEmpty()) {
            if (list.popFirst())
                ++taken;
            if (list.popLast())
                ++taken;
        }
    });
    for (auto& t : threads)
        t.join();
    done.store(true);
    taker.join();
    EXPECT_EQ(taken.load(), int(kThreads * kEach));
}
