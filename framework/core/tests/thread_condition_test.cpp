#include "framework/core/fcondition.h"
#include "framework/core/tests/thread_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

} // namespace

// Each row: what happens before, then what two zero-length waits answer.
TEST(FCondition, PendingSignalsAreHeldOnceAndTakenOnce)
{
    struct Row
    {
        const char* what;
        void (*before)(FCondition&);
        bool first;
        bool second;
    };
    const Row rows[] = {
        { "nothing", [](FCondition&) {}, false, false },
        { "one signal", [](FCondition& c) { c.signal(); }, true, false },
        { "two signals are one", [](FCondition& c) { c.signal(); c.signal(); }, true, false },
        { "broadcast with nobody waiting", [](FCondition& c) { c.broadcast(); }, true, false },
        { "signal then reset", [](FCondition& c) { c.signal(); c.reset(); }, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FCondition c;
        row.before(c);
        EXPECT_EQ(c.timedWait(0), row.first);
        EXPECT_EQ(c.timedWait(0), row.second);
    }
}

TEST(FCondition, WaitReturnsAtOnceForAPendingSignal)
{
    FCondition c;
    c.signal();
    c.wait();
    EXPECT_FALSE(c.timedWait(0));
    c.signal();
    EXPECT_TRUE(c.timedWait(-1));
}

TEST(FCondition, TimedWaitRunsOutAndASignalAfterwardsIsStillSeen)
{
    FCondition c;
    auto t0 = SteadyClock::now();
    EXPECT_FALSE(c.timedWait(50));
    EXPECT_GE(msSince(t0), 50);
    EXPECT_FALSE(c.timedWait(0)); // the time-out left no signal behind
    c.signal();
    EXPECT_TRUE(c.timedWait(0));
}

TEST(FCondition, SignalWakesAWaitingThread)
{
    FCondition c;
    std::atomic<bool> woken { false };
    std::thread waiter([&] {
        woken.store(c.timedWait(kGenerousMs));
    });
    c.signal();
    waiter.join();
    EXPECT_TRUE(woken.load());
}

TEST(FCondition, BroadcastReleasesEveryWaiter)
{
    FCondition c;
    std::atomic<int32_t> released { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            c.wait();
            released.fetch_add(1);
        });
    // Threads not yet inside their wait when a broadcast comes are caught by a later one.
    auto t0 = SteadyClock::now();
    while (released.load() < 4 && msSince(t0) < kGenerousMs) {
        c.broadcast();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(released.load(), 4);
}

// Signalling, resetting and waiting from different threads at once: the
// pending count is only ever touched under the condition's mutex, which
// ThreadSanitizer checks.
TEST(FCondition, ResetRacesSafelyWithSignalAndWait)
{
    FCondition c;
    std::atomic<bool> stop { false };
    std::thread signaller([&] {
        while (!stop.load())
            c.signal();
    });
    std::thread resetter([&] {
        while (!stop.load())
            c.reset();
    });
    for (int i = 0; i < 2000; ++i)
        c.timedWait(0);
    stop.store(true);
    signaller.join();
    resetter.join();
    c.signal();
    EXPECT_TRUE(c.timedWait(0));
}
