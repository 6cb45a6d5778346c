#include "sampler/model/tests/model_testsupport.h"
#include "sampler/model/vstrenderguard.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

// A render thread reads a zone's curve table in guarded passes while the main
// thread replaces and removes it: no pass ever reads a freed table.
TEST(RenderGuard, CurveTablesAreFreedOnlyAfterEveryPassThatCouldHoldThem)
{
    ModelTestPool pool;
    VstSample* zone = pool.newSample(nullptr);
    zone->getModCurve(4, true)->setPoint(3, 127, 65535, true);
    // Every table of the row holds the curve: a pass that reads anything else
    // read one that was freed (or reused) under it.
    uint16_t curve[VstSample::kCurveTableSize];
    zone->getModCurve(4, false)->fillTable(curve);
    std::atomic<bool> stop { false };
    std::atomic<int64_t> passes { 0 };
    std::atomic<int64_t> wrong { 0 };
    std::thread render([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            VstRenderGuard::Scope pass;
            if (const uint16_t* table = zone->getCurveTable(4))
                if (std::memcmp(table, curve, sizeof curve) != 0)
                    wrong.fetch_add(1, std::memory_order_relaxed);
            passes.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // The replacements race the passes only once the render thread runs (late on a loaded machine).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (passes.load() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    for (int i = 0; i < 2000; ++i)
        zone->setModCurveTable(4, (i % 3) != 2);
    stop = true;
    render.join();
    EXPECT_GT(passes.load(), 0);
    EXPECT_EQ(wrong.load(), 0) << "passes that read a table other than the curve's";
    pool.deleteSample(zone);
}

TEST(RenderGuard, SynchronizeWaitsForAPassThatBeganBefore)
{
    std::atomic<int> step { 0 };
    std::thread reader([&] {
        VstRenderGuard::Scope pass;
        step = 1;
        while (step.load() != 2) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        step = 3;
    });
    while (step.load() != 1) std::this_thread::yield();
    step = 2;
    VstRenderGuard::synchronize();
    EXPECT_EQ(step.load(), 3) << "the pass had ended";
    reader.join();
    VstRenderGuard::synchronize(); // no pass: returns at once
}

