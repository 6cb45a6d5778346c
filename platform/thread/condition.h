#pragma once
#include <cstdint>
#include <ctime>
#include <pthread.h>

namespace platform::thread {

class Mutex;

// A point in time on CLOCK_MONOTONIC, where timed waits end. Waits are real
// (the kernel wakes the thread), so they use the system's clock, not the
// injectable one.
class Deadline
{
public:
    // Now plus ms milliseconds (ms >= 0), split into whole seconds and the
    // remaining nanoseconds so any length waits in full.
    static Deadline after(int64_t ms);
    bool hasPassed() const;
    const timespec& time() const { return when; }

private:
    timespec when {};
};

// A condition variable on CLOCK_MONOTONIC, waited on with a plain Mutex.
class ConditionVariable
{
public:
    ConditionVariable();
    ~ConditionVariable();
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    // The caller holds m. Spurious wake-ups happen; callers test their state.
    void wait(Mutex& m);
    // False when the deadline passed.
    bool waitUntil(Mutex& m, const Deadline& deadline);
    void signal();
    void broadcast();

private:
    pthread_cond_t handle;
};

} // namespace platform::thread
