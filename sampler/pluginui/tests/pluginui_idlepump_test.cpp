#include "sampler/pluginui/editoridlepump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The pump serves the editor only while its host is quiet, and never while
// a host call holds the dispatch lock.

TEST(EditorIdlePump, RunsThePassOnlyAfterTheHostWasQuietAndTheLockIsFree)
{
    uint64_t now = 1000;
    int32_t passes = 0;
    EditorIdlePump pump([&] { ++passes; }, [&] { return now; });
    struct Case
    {
        uint64_t advance;
        bool hostIdles;
        bool lockHeldElsewhere;
        bool runs;
    };
    const Case cases[] = {
        { 0, false, false, false },                          // just made: the host may still come
        { EditorIdlePump::kQuietMs - 1, false, false, false }, // not quiet long enough
        { 1, false, false, true },                           // quiet: the pump serves
        { 10, true, false, false },                          // an idle call: the host serves again
        { EditorIdlePump::kQuietMs, false, true, false },    // quiet, but a host call runs
        { 0, false, false, true },
    };
    int32_t expected = 0;
    for (const Case& c : cases) {
        now += c.advance;
        if (c.hostIdles)
            pump.hostIdled();
        bool ran = false;
        if (c.lockHeldElsewhere) {
            std::atomic<bool> held { false }, release { false };
            std::thread other([&] {
                std::lock_guard<std::recursive_mutex> guard(EditorIdlePump::dispatchLock());
                held = true;
                while (!release)
                    std::this_thread::yield();
            });
            while (!held)
                std::this_thread::yield();
            ran = pump.step();
            release = true;
            other.join();
        } else {
            ran = pump.step();
        }
        expected += c.runs ? 1 : 0;
        EXPECT_EQ(ran, c.runs) << "after " << c.advance << " ms";
        EXPECT_EQ(passes, expected);
    }
}

TEST(EditorIdlePump, StopFromInsideAHostCallEndsTheThreadWithoutAPassAfter)
{
    std::atomic<int32_t> passes { 0 };
    std::atomic<uint64_t> now { 0 };
    EditorIdlePump pump([&] { ++passes; }, [&] { return now.load(); });
    pump.start();
    EXPECT_TRUE(pump.isRunning());
    now = EditorIdlePump::kQuietMs * 10;
    for (int32_t i = 0; i < 500 && passes == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(passes.load(), 0);
    {
        std::lock_guard<std::recursive_mutex> host(EditorIdlePump::dispatchLock());
        pump.stop();
    }
    EXPECT_FALSE(pump.isRunning());
    const int32_t after = passes;
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * EditorIdlePump::kPeriodMs));
    EXPECT_EQ(passes.load(), after);
}
