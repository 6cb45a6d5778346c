#pragma once
#include "platform/thread/condition.h"
#include "platform/thread/mutex.h"

#include <cstdint>

// An auto-reset event: a signal wakes one waiter or, given while nobody waits,
// stays pending for the next wait; a broadcast releases every thread waiting
// at that moment. Its mutex is held only inside its own operations. Any thread.
class FCondition
{
public:
    FCondition();
    ~FCondition();
    FCondition(const FCondition&) = delete;
    FCondition& operator=(const FCondition&) = delete;

    void signal();
    void broadcast();
    void wait();
    // Negative waits without limit; false when the time ran out with no signal.
    bool timedWait(int32_t ms);
    // Drops a pending signal.
    void reset();

private:
    // The caller holds the mutex and is one of the waiters.
    void takeSignal();

    platform::thread::Mutex mutex;
    platform::thread::ConditionVariable changed;
    int32_t signalCount = 0;
    int32_t waiterCount = 0;
};
