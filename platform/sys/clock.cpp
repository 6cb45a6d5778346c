/*
 * Reads time through one atomic pointer to the installed clock, where null stands for the
 * CLOCK_MONOTONIC one. monotonicMillis follows that pointer, but sleepMillis does not, so a
 * TestClock never shortens a sleep.
 */
#include "platform/sys/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <unistd.h>

namespace platform::sys {

namespace {

class MonotonicClock : public Clock
{
public:
    int64_t nowNanos() const override
    {
        timespec ts {};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
};

std::atomic<Clock*> installed { nullptr };

} // namespace

Clock& systemClock()
{
    static MonotonicClock clock;
    return clock;
}

TestClock::TestClock(int64_t startNanos)
    : now(startNanos)
{
}

int64_t TestClock::nowNanos() const
{
    return std::atomic_ref<const int64_t>(now).load();
}

void TestClock::set(int64_t nanos)
{
    std::atomic_ref<int64_t>(now).store(nanos);
}

void TestClock::advanceNanos(int64_t nanos)
{
    std::atomic_ref<int64_t>(now).fetch_add(nanos);
}

Clock& currentClock()
{
    Clock* c = installed.load(std::memory_order_acquire);
    return c ? *c : systemClock();
}

Clock* setCurrentClock(Clock* clock)
{
    // Only the pointer is kept: the clock must outlive its installation.
    return installed.exchange(clock, std::memory_order_acq_rel);
}

int64_t monotonicMillis()
{
    return currentClock().nowMillis();
}

void sleepMillis(int64_t ms)
{
    if (ms < 0) {
        // pause returns after each handled signal, hence the loop.
        for (;;)
            pause();
    }
    // 1500 ms becomes 1 s and 500000000 ns. An interrupted nanosleep writes the time left back
    // into ts, so the loop resumes rather than restarts.
    timespec ts { time_t(ms / 1000), long((ms % 1000) * 1000000) };
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

} // namespace platform::sys
