/*
 * Pins down the counting semaphore and the reusable barrier, first on one thread, where a wait of
 * zero milliseconds probes the count without blocking, then with several threads. The threads
 * report back through atomics and are joined before the closing checks. On a valid semaphore a
 * timeout of -1 sets no limit, so a signal must already be there or keep coming.
 */
#include "framework/core/fsemaphore.h"
#include "framework/core/tests/thread_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

} // namespace

TEST(FSemaphore, CountsWaitsAgainstSignals)
{
    FSemaphore s(1);
    ASSERT_TRUE(s.isValid());
    EXPECT_TRUE(s.wait(0));
    EXPECT_FALSE(s.wait(0));
    auto t0 = SteadyClock::now();
    EXPECT_FALSE(s.wait(50));
    EXPECT_GE(msSince(t0), 50);
    // The wait that ran out must not have used up anything: from zero, two signals allow exactly
    // two more waits and the third fails. The -1 cannot hang here because the count is already 2.
    EXPECT_EQ(s.signal(2), 2);
    EXPECT_TRUE(s.wait(-1));
    EXPECT_TRUE(s.wait(0));
    EXPECT_FALSE(s.wait(0));
}

TEST(FSemaphore, InvalidSemaphoreFailsWaitsAndIgnoresSignals)
{
    FSemaphore s(-1);
    EXPECT_FALSE(s.isValid());
    EXPECT_FALSE(s.wait(-1)); // returns at once, no wait without end
    // signal answers the number it was given here too, so its result does not tell whether the
    // semaphore is valid.
    EXPECT_EQ(s.signal(3), 3);
    EXPECT_FALSE(s.wait(0));
}

TEST(FSemaphore, SignalWakesAWaitingThread)
{
    FSemaphore s(0);
    std::atomic<bool> taken { false };
    std::thread waiter([&] { taken.store(s.wait(kGenerousMs)); });
    // Either order passes: if the signal comes before the wait, the count keeps it.
    s.signal(1);
    waiter.join();
    EXPECT_TRUE(taken.load());
}

TEST(FSemaphore, SignalOfZeroReleasesEveryWaiterWithoutAddingToTheCount)
{
    FSemaphore s(0);
    std::atomic<int32_t> released { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&] {
            if (s.wait(-1))
                released.fetch_add(1);
        });
    // A thread not yet waiting when one release comes is caught by a later one.
    auto t0 = SteadyClock::now();
    while (released.load() < 3 && msSince(t0) < kGenerousMs) {
        EXPECT_EQ(s.signal(0), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(released.load(), 3);
    EXPECT_FALSE(s.wait(0));
}

TEST(FBarrier, FirstPartiesWaitForTheLast)
{
    FBarrier barrier(3);
    std::atomic<int32_t> through { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&] {
            barrier.wait();
            through.fetch_add(1);
        });
    // Only two of the three parties have arrived, so a right barrier passes the check below
    // however slow the threads are.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(through.load(), 0);
    barrier.wait();
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(through.load(), 2);
}

// Every party counts its arrival in the round's slot before the barrier; after
// it, the slot must hold all of them, round after round.
TEST(FBarrier, IsReadyForTheNextRendezvousEveryRound)
{
    constexpr int kParties = 3;
    constexpr int kRounds = 500;
    FBarrier barrier(kParties);
    std::vector<std::atomic<int32_t>> arrived(kRounds);
    std::atomic<int32_t> early { 0 };
    std::vector<std::thread> threads;
    for (int p = 0; p < kParties; ++p)
        threads.emplace_back([&] {
            for (int r = 0; r < kRounds; ++r) {
                arrived[r].fetch_add(1);
                barrier.wait();
                // Slot r gets no more additions once its round is complete, so the exact count
                // holds even when another party is already in round r + 1.
                if (arrived[r].load() != kParties)
                    early.fetch_add(1);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(early.load(), 0);
}
