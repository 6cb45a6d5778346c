// Thread mode: the buffer switch hands each half to the real-time thread.
// The scripted device's cycles run on the test's thread; every wait for the
// real-time thread is bounded.
#include "asiotesthost.h"
#include "platform/sys/clock.h"
#include "player/app/asioxthread.h"

#include <gtest/gtest.h>

using platform::audio::ScriptedDevice;

namespace {

// Runs the driver with its real-time thread. A device cycle raises the driver's produced count on
// the test's thread, and the real-time thread raises consumed once it has dealt with that buffer,
// so comparing the two shows how far the host lags.
class AsioThreadMode : public ::testing::Test
{
protected:
    // Thread mode is switched on between creating the buffers and the start. A failed ASSERT
    // leaves just this helper, not the test that called it.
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
        ASSERT_EQ(asioFuture(int32_t(platform::audio::fourCharCode("HLTC")), &threadMode), kAsioSuccess);
        ASSERT_EQ(asioStart(), kAsioOK);
    }
    void TearDown() override
    {
        // Frees a host still held at the gate, as after a failed assertion, so that asioStop does
        // not meet a blocked thread. The clock is a member, so the global pointer to it is cleared
        // before the fixture goes.
        host.gate->signal(4);
        asioStop();
        platform::sys::setCurrentClock(nullptr);
    }
    // One device cycle, then the thread's turn.
    bool cycleConsumed()
    {
        AsioDriverState& d = asioDriverState();
        device->cycle();
        // Equal counts mean that nothing is outstanding, not that the host was called: skipped and
        // muted buffers are consumed too.
        return asioTestWait([&] { return d.consumed.load() == d.produced.load(); });
    }

    // In nanoseconds, so the virtual time starts at five seconds.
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
    // The thread has consumed this buffer without calling the host.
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
    // Two buffers of 64 frames: the skipped one counts towards the position.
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
    // Makes the host wait inside its next buffer switch until the gate is signalled.
    host.holdNext.store(true);
    device->cycle();
    ASSERT_TRUE(host.entered->waitFor(10000)) << "the thread runs the host on the second buffer";
    device->cycle(); // handed over, not taken
    // The held buffer is not consumed until the host returns, so this is 3 - 1.
    EXPECT_EQ(d.produced.load() - d.consumed.load(), 2);
    EXPECT_TRUE(d.thread->isBoosted()) << "it lags";
    // 1024 frames at 44100 last 23.2 ms, and a fifth more gives 27.9 ms, above the 8 ms limit of
    // setThreadPolicy. The thread is marked as boosted, yet no policy is set.
    EXPECT_EQ(d.thread->getPoliciesSet(), 0) << "27.9 ms is too long a period for a boost";
    EXPECT_EQ(host.message(kAsioOverload), 0);
    device->cycle();
    EXPECT_EQ(host.message(kAsioOverload), 1);
    EXPECT_EQ(d.produced.load(), 3) << "nothing handed over";
    EXPECT_EQ(d.muteCounter.load(), 254);
    host.gate->signal();
    // The released thread finishes the held buffer and then takes the third one without calling
    // the host, which leaves switches at 1.
    ASSERT_TRUE(asioTestWait([&] { return d.consumed.load() == 3; }));
    EXPECT_EQ(host.switches.load(), 1);
    EXPECT_EQ(host.message(kAsioResyncRequest), 1);
    ASSERT_TRUE(cycleConsumed());
    EXPECT_EQ(device->lastOutput()[0], 0.0f) << "silence while muted";
    int32_t skipped = 2; // the buffer taken after the held one, and this one
    // Ends with the first cycle that reaches the host again, which is not counted; 400 bounds the
    // loop if that never happens.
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
        // In nanoseconds: one below 0.1 ms, one above 8 ms, and the 27.9 ms of a 1024-frame
        // buffer.
        uint64_t period;
    } cases[] = { { 99999 }, { 8000001 }, { uint64_t(1024 * 1e9 / 44100 * 12 / 10) } };
    for (const Case& c : cases)
        EXPECT_FALSE(setThreadPolicy(none, nullptr, c.period)) << c.period;
    EXPECT_FALSE(setThreadPolicy(none, nullptr, 1000000)) << "no live thread";
}

TEST_F(AsioThreadMode, JoinedDevicesMeasureTheInputLatencyAboutASecondAfterTheStart)
{
    platform::sys::setCurrentClock(&clock);
    // Two devices of one name, one with inputs and one with outputs, are joined into a single
    // driver entry. The shared helper opens a single device, so this test does its own setup.
    ScriptedDevice::Script in;
    in.name = "Card";
    in.inputs = 2;
    in.outputs = 0;
    ScriptedDevice::Script out = in;
    out.inputs = 0;
    out.outputs = 2;
    ScriptedDevice* input = devices.add(in);
    device = devices.add(out);
    devices.install();
    ASSERT_EQ(asioTestOpen("Card (1)"), kAsioOK);
    AsioDriverState& d = asioDriverState();
    ASSERT_EQ(d.deviceCount, 2);
    AsioBufferInfo infos[3];
    infos[0].isInput = 1;
    infos[1].channelNum = 0;
    infos[2].channelNum = 1;
    host.frames = 64;
    ASSERT_EQ(asioCreateBuffers(infos, 3, 64, &host.callbacks), kAsioOK);
    ASSERT_EQ(asioStart(), kAsioOK);
    const auto period = int64_t(64 * 1e9 / 44100);
    int32_t cycles = 0;
    // The first resync follows the start, the second the measurement. The second is counted in
    // frames: 44100 / 64 gives 689 cycles, within the bound of 800.
    while (host.message(kAsioResyncRequest) < 2 && cycles < 800) {
        // Both devices at the same moment; the clock moves two buffer lengths per cycle.
        input->cycle();
        ASSERT_TRUE(cycleConsumed());
        clock.advanceNanos(2 * period);
        ++cycles;
    }
    // The output stamp leads the input by one buffer while the clock steps two.
    EXPECT_EQ(d.measuredInputLatency, 32);
    EXPECT_GE(cycles, 44100 / 64);
    int32_t inputLatency = 0, outputLatency = 0;
    ASSERT_EQ(asioGetLatencies(&inputLatency, &outputLatency), kAsioOK);
    // The measured value is what the host is told; the output latency is two buffers of 64.
    EXPECT_EQ(inputLatency, 32);
    EXPECT_EQ(outputLatency, 128);
}
