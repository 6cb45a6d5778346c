// The player's render path (the I/O callback, the buffer switch, the host and
// the processor) neither allocates nor takes a lock. This program counts, on
// the thread that asks, every allocation and every wait on a mutex,
// read-write lock, condition or semaphore.
#include "asiotesthost.h"
#include "platform/sys/tests/renderprobe.h"
#include "player/app/vstplugrouting.h"
#include "quendrixtestplug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>

TEST(AsioRenderProbe, TheCountersSeeAllocationsAndLocks)
{
    std::mutex m;
    int* p = nullptr;
    {
        RenderProbeCount count;
        p = new int(3);
        std::lock_guard<std::mutex> hold(m);
        EXPECT_EQ(renderProbeAllocations, 1);
        EXPECT_EQ(renderProbeLocks, 1);
    }
    delete p;
}

// The whole chain on the device's cycle: the sine instrument with a note,
// its pairs summed onto one driver pair and one output routed to the second.
TEST(AsioRenderProbe, TheCycleNeitherAllocatesNorLocks)
{
    AsioTestDevices devices;
    platform::audio::ScriptedDevice::Script script;
    script.name = "Quad";
    script.outputs = 4;
    script.inputs = 2;
    platform::audio::ScriptedDevice* device = devices.add(script);
    devices.install();
    QuendrixTestPlug sine;
    ASSERT_NE(sine.plug, nullptr);
    sine.setSecondPairLevel(1.0f);
    QuendrixTestNote note;
    ASSERT_TRUE(startPlayerAudio(sine.plug, nullptr).started);
    QuendrixAudio::getInstance()->getRouting()->setRoute(2, 3);
    QuendrixAudio::getInstance()->applyRouting();
    device->cycle(); // the note arrives
    int64_t allocations = 0, locks = 0;
    for (int32_t cycle = 0; cycle < 16; ++cycle) {
        RenderProbeCount count;
        ASSERT_TRUE(device->cycle());
        allocations += renderProbeAllocations;
        locks += renderProbeLocks;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    float peak = 0;
    for (int32_t i = 0; i < 256; ++i)
        peak = std::max(peak, std::fabs(device->lastOutput()[i * 4]));
    EXPECT_GT(peak, 0.4f) << "the chain made sound";
    stopPlayerAudio();
}
