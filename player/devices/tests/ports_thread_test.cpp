#include "player/devices/pevent.h"
#include "player/devices/pport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Counts what arrives; called on the delivering thread.
class CountingPort : public PPort
{
public:
    CountingPort(const char* name, bool input, bool multi)
        : PPort(nullptr, name)
    {
        setFlag(kInput, input);
        setFlag(kMulti, multi);
    }
    bool receiveEvent(PEvent*) override
    {
        received.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    std::atomic<int64_t> received { 0 };
};

} // namespace

// One thread delivers events through a port while the main thread connects
// and disconnects its peers: the delivery takes no lock and must never see a
// freed list.
TEST(PortThreads, DeliveryRunsWhileTheMainThreadRewiresThePorts)
{
    CountingPort source("Source", false, true);
    CountingPort a("A", true, true), b("B", true, false), c("C", true, true);
    auto* event = new PEvent;
    std::atomic<bool> stop { false };
    std::atomic<int64_t> sent { 0 };

    std::thread midi([&]() {
        while (!stop.load()) {
            source.sendEvent(event);
            sent.fetch_add(1, std::memory_order_relaxed);
        }
    });
    constexpr int32_t kRounds = 3000;
    for (int32_t i = 0; i < kRounds; ++i) {
        source.connect(&a);
        source.connect(&b);
        if (i % 3 == 0)
            source.connect(&c);
        source.disconnect(&a);
        if (i % 2 == 0)
            source.disconnectAll();
    }
    // Let some deliveries land on a stable wiring too.
    source.connect(&a);
    while (a.received.load() == 0)
        std::this_thread::yield();
    stop = true;
    midi.join();
    source.disconnectAll();

    EXPECT_GT(sent.load(), 0);
    EXPECT_EQ(source.getConnectionCount(), 0);
    EXPECT_EQ(a.getConnectionCount(), 0);
    EXPECT_LE(a.received.load(), sent.load());
    EXPECT_EQ(event->getRefCount(), 1);
    event->release();
}
