// The JACK device's process callback and the WAV writer's cycles allocate
// nothing and wait on no lock: counted on the cycles' thread from one cycle's
// I/O callback to a later one's, so the device's own work around the
// callback (JACK's between the cycles, the writer's hand-over of its writes)
// is counted as well.
#include "platform/audio/jackdevice.h"
#include "platform/audio/nulldevice.h"
#include "platform/sys/tests/jacktestserver.h"
#include "platform/sys/tests/renderprobe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

using namespace platform::audio;

namespace {

int32_t jackProbeProc(Device&, const TimeStamp&, const BufferList*, const TimeStamp*, BufferList* output,
                      const TimeStamp*, void* client)
{
    static_cast<RenderProbeCycles*>(client)->cycle();
    if (output && output->count)
        static_cast<float*>(output->buffers[0].data)[0] = 0.25f;
    return 0;
}

} // namespace

TEST(JackDeviceProbe, CyclesAllocateNothingAndTakeNoLock)
{
    if (!JackDevice::available())
        GTEST_SKIP() << "built without JACK";
    if (!JackTestServer::installed())
        GTEST_SKIP() << "jackd is not installed";
    JackTestServer server;
    ASSERT_TRUE(server.start());
    auto device = JackDevice::connect("BriselProbe");
    ASSERT_NE(device, nullptr);
    RenderProbeCycles probe { 4, 50 };
    ASSERT_EQ(device->addIOProc(&jackProbeProc, &probe), kNoError);
    ASSERT_EQ(device->start(), kNoError);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!probe.counted() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device->stop();
    device->removeIOProc(&jackProbeProc, &probe);
    ASSERT_TRUE(probe.counted()) << "the cycles ran";
    EXPECT_EQ(probe.allocations.load(), 0);
    EXPECT_EQ(probe.locks.load(), 0);
}

// Over 200 cycles of 512 frames, 800 kB: the cycles hand three writes over.
TEST(WavFileWriterProbe, CyclesAllocateNothingAndTakeNoLock)
{
    char pattern[] = "/tmp/wavprobeXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string target = std::string(pattern) + "/out.wav";
    RenderProbeCycles probe { 4, 200 };
    {
        WavFileWriter d(target, 300000);
        ASSERT_EQ(d.addIOProc(&jackProbeProc, &probe), kNoError);
        ASSERT_EQ(d.start(), kNoError);
        EXPECT_TRUE(d.waitFinished(20000));
        d.stop();
    }
    std::remove(target.c_str());
    rmdir(pattern);
    ASSERT_TRUE(probe.counted()) << "the cycles ran";
    EXPECT_EQ(probe.allocations.load(), 0);
    EXPECT_EQ(probe.locks.load(), 0);
}
