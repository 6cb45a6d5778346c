// The JACK device's process callback allocates nothing and waits on no lock:
// counted on JACK's process thread from one cycle's I/O callback to a later
// one's, so the device's own work around the callback and JACK's between
// the cycles are counted as well.
#include "platform/audio/jackdevice.h"
#include "platform/sys/tests/jacktestserver.h"
#include "platform/sys/tests/renderprobe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace platform::audio;

namespace {

constexpr int32_t kProbeFirstCycle = 4;
constexpr int32_t kProbeCycles = 50;

struct JackProbe
{
    std::atomic<int32_t> cycles { 0 };
    std::atomic<int64_t> allocations { -1 };
    std::atomic<int64_t> locks { -1 };
};

int32_t jackProbeProc(Device&, const TimeStamp&, const BufferList*, const TimeStamp*, BufferList* output,
                      const TimeStamp*, void* client)
{
    auto* probe = static_cast<JackProbe*>(client);
    const int32_t n = probe->cycles.fetch_add(1) + 1;
    if (output && output->count)
        static_cast<float*>(output->buffers[0].data)[0] = 0.25f;
    if (n == kProbeFirstCycle) {
        renderProbeAllocations = 0;
        renderProbeLocks = 0;
        renderProbeCounting = true;
    } else if (n == kProbeFirstCycle + kProbeCycles) {
        renderProbeCounting = false;
        probe->allocations.store(renderProbeAllocations);
        probe->locks.store(renderProbeLocks);
    }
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
    JackProbe probe;
    ASSERT_EQ(device->addIOProc(&jackProbeProc, &probe), kNoError);
    ASSERT_EQ(device->start(), kNoError);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (probe.locks.load() < 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device->stop();
    device->removeIOProc(&jackProbeProc, &probe);
    ASSERT_GE(probe.locks.load(), 0) << "the cycles ran";
    EXPECT_EQ(probe.allocations.load(), 0);
    EXPECT_EQ(probe.locks.load(), 0);
}
