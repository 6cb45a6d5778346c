// Thread mode: the buffer switch hands each half to the real-time thread.
// The scripted device's cycles run on the test's thread; every wait for the
// real-time thread is bounded.
#include "asiotesthost.h"
#include "platform/sys/clock.h"
#include "player/app/asioxthread.h"

#include <gtest/gtest.h>

using platform::audio::ScriptedDevice;

namespace {

class AsioThreadMode : public ::testing::Test
{
protected:
    void startThreadMode(int32_t frames)
    {
        platform::sys::setCurrentClock(&clock);
        ScriptedDevice::Script s;
        s.name = "Desk";
        device = devices.add(s);
        devices.install();
        ASSERT_EQ(asioTestOpen("Desk"), kAsioOK);
        ASSERT_EQ(host.createBuffers(2, frames), kAsioOK);
        uint8_t threadMode = 1;
        ASSERT_EQ(asioFuture(int32_t(platform::audio::fourCC("HLTC")), &threadMode), kAsioSuccess);
        ASSERT_EQ(asioStart(), kAsioOK);
    }
    void TearDown() override
    {
        host.gate->signal(4);
        asioStop();
        platform::sys::setCurrentClock(nullptr);
    }
    // One device cycle, then the thread's turn.
    bool cycleConsumed()
    {
        AsioDriverState& d = asioDriverState();
        device->cycle();
        return asioTestWait([&] { return d.consumed.load() == d.produced.load(); });
    }

    platform::sys::TestClock clock { 5000000000 };
    AsioTestDevices devices;
    AsioTestHost host;
    ScriptedDevice* device = nullptr;
};

} // namespace

TEST_F(AsioThreadMode, TheFirstBufferAfterAStartIsSkippedAndTheSecondIsFollowedByAResync)
{
    startThreadMode(64);
    ASSERT_TRUE(cycleConsumed());
    EXPECT_EQ(host.switches.load(), 0);
    EXPECT_EQ(host.message(kAsioResyncRequest), 0);
    clock.advanceMillis(2);
    ASSERT_TRUE(cycleConsumed());
    EXPECT_EQ(host.switches.load(), 1);
    EXPECT_EQ(host.message(kAsioResyncRequest), 1);
    EXPECT_EQ(host.lastHalf.load(), 1) << "the second handover is the second half";
    AsioSamples position;
    AsioTimeStamp stamp;
    asioGetSamplePosition(&position, &stamp);
    EXPECT_EQ(asioDouble(position), 128);
    EXPECT_EQ(asioDouble(stamp), 5002000000.0) << "the virtual clock stamps the cycle";
    ASSERT_TRUE(cycleConsumed());
    EXPECT_EQ(host.switches.load(), 2);
    EXPECT_EQ(host.message(kAsioResyncRequest), 1);
    EXPECT_EQ(host.message(kAsioOverload), 0);
}

TEST_F(AsioThreadMode, AHostThatFallsTwoBuffersBehindIsMutedFor256Buffers)
{
    startThreadMode(1024);
    AsioDriverState& d = asioDriverState();
    ASSERT_TRUE(cycleConsumed()); // skipped
    host.holdNext.store(true);
    device->cycle();
    ASSERT_TRUE(host.entered->waitFor(10000)) << "the thread runs the host on the second buffer";
    device->cycle(); // handed over, not taken
    EXPECT_EQ(d.produced.load() - d.consumed.load(), 2);
    EXPECT_TRUE(d.thread->isBoosted()) << "it lags";
    EXPECT_EQ(d.thread->getPoliciesSet(), 0) << "27.9 ms is too long a period for a boost";
    EXPECT_EQ(host.message(kAsioOverload), 0);
    device->cycle();
    EXPECT_EQ(host.message(kAsioOverload), 1);
    EXPECT_EQ(d.produced.load(), 3) << "nothing handed over";
    EXPECT_EQ(d.muteCounter.load(), 254);
    host.gate->signal();
    ASSERT_TRUE(asioTestWait([&] { return d.consumed.load() == 3; }));
    EXPECT_EQ(host.switches.load(), 1);
    EXPECT_EQ(host.message(kAsioResyncRequest), 1);
    ASSERT_TRUE(cycleConsumed());
    EXPECT_EQ(device->lastOutput()[0], 0.0f) << "silence while muted";
    int32_t skipped = 2; // the buffer taken after the held one, and this one
    while (host.switches.load() == 1 && skipped < 400) {
        ASSERT_TRUE(cycleConsumed());
        if (host.switches.load() == 1)
            ++skipped;
    }
    EXPECT_EQ(skipped, 256);
    EXPECT_EQ(host.message(kAsioResyncRequest), 2) << "the host hears of the gap";
    EXPECT_EQ(d.muteCounter.load(), -1);
    EXPECT_FALSE(d.thread->hasQuit());
}

TEST(AsioThreadPolicy, OnlyPeriodsFromATenthOfAMillisecondToEightQualify)
{
    platform::thread::Thread none;
    struct Case
    {
        uint64_t period;
    } cases[] = { { 99999 }, { 8000001 }, { uint64_t(1024 * 1e9 / 44100 * 12 / 10) } };
    for (const Case& c : cases)
        EXPECT_FALSE(setThreadPolicy(none, nullptr, c.period)) << c.period;
    EXPECT_FALSE(setThreadPolicy(none, nullptr, 1000000)) << "no live thread";
}
