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

// The reader drains ramps while the main thread posts, clears and cancels:
// the busy counter lets one of them at the queue at a time, and what meets it
// busy is refused or left for the next one in.
TEST(PortThreads, ALockedQueueIsReadWhileOtherThreadsPostAndClear)
{
    PEventQueueLocked queue;
    std::atomic<bool> stop { false };
    std::atomic<int64_t> reads { 0 };
    // The reader follows the poster's clock: one that ran ahead on its own
    // would drop every ramp as past and never read one.
    std::atomic<int32_t> clock { 0 };
    std::thread reader([&]() {
        while (!stop.load()) {
            double from = clock.load() * 0.001, to = from + 0.01;
            float start, end;
            int32_t tag;
            if (queue.readRamp(from, to, start, end, tag))
                reads.fetch_add(1, std::memory_order_relaxed);
        }
    });
    auto postAt = [&](int32_t i) {
        auto* ramp = new PRampEvent(i % 4, 0.0f, 1.0f);
        ramp->setTime(i * 0.001);
        ramp->setLength(0.05);
        // A refused post leaves the ramp with its maker, who lets it go.
        queue.post(ramp);
        ramp->release();
    };
    constexpr int32_t kRamps = 20000;
    for (int32_t i = 0; i < kRamps; ++i) {
        clock = i;
        postAt(i);
        if (i % 500 == 0)
            queue.removeAll();
        if (i % 300 == 0)
            queue.removeByTag(2);
    }
    // On one core the reader may not have run yet: feed it until it reads.
    while (reads.load() == 0) {
        postAt(clock.load());
        std::this_thread::yield();
    }
    stop = true;
    reader.join();
    queue.removeAll();
    EXPECT_FALSE(queue.isClearPending());
    EXPECT_EQ(queue.getCount(), 0);
}
