#pragma once
#include <cstdint>

namespace platform::sys {

// A source of monotonic time. Everything that waits or schedules reads the
// current clock, so tests can swap in a TestClock and need no real sleeps.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual int64_t nowNanos() const = 0;
    int64_t nowMillis() const { return nowNanos() / 1000000; }
};

// CLOCK_MONOTONIC.
Clock& systemClock();

// A clock that moves only when told to. Thread-safe.
class TestClock : public Clock
{
public:
    explicit TestClock(int64_t startNanos = 0);
    int64_t nowNanos() const override;
    void set(int64_t nanos);
    void advanceNanos(int64_t nanos);
    void advanceMillis(int64_t ms) { advanceNanos(ms * 1000000); }

private:
    alignas(8) int64_t now;
};

// The process-wide clock: the system clock unless a test installed another.
Clock& currentClock();
// Installs a clock (null restores the system clock); answers the previous one.
Clock* setCurrentClock(Clock* clock);

int64_t monotonicMillis(); // of the current clock

// Blocks the calling thread in real time; negative means for ever.
void sleepMillis(int64_t ms);

} // namespace platform::sys
