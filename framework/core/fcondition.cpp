#include "framework/core/fcondition.h"

using platform::thread::Deadline;
using platform::thread::ScopedLock;

FCondition::FCondition() = default;

FCondition::~FCondition() = default;

void FCondition::signal()
{
    ScopedLock hold(mutex);
    // Set, not added: signals given before a wait release it only once.
    signalCount = 1;
    changed.signal();
}

void FCondition::broadcast()
{
    ScopedLock hold(mutex);
    signalCount = waiterCount + 1;
    changed.broadcast();
}

void FCondition::takeSignal()
{
    if (waiterCount == 1)
        signalCount = 0;
    else
        --signalCount;
    --waiterCount;
}

void FCondition::wait()
{
    ScopedLock hold(mutex);
    ++waiterCount;
    while (signalCount == 0)
        changed.wait(mutex);
    takeSignal();
}

bool FCondition::timedWait(int32_t ms)
{
    if (ms < 0) {
        wait();
        return true;
    }
    ScopedLock hold(mutex);
    ++waiterCount;
    Deadline deadline = Deadline::after(ms);
    bool timedOut = false;
    // A signal that comes together with the time-out is still taken.
    while (signalCount == 0) {
        if (timedOut) {
            --waiterCount;
            return false;
        }
        timedOut = !changed.waitUntil(mutex, deadline);
    }
    takeSignal();
    return true;
}

void FCondition::reset()
{
    // Under the mutex: signal and broadcast write the count from other threads.
    ScopedLock hold(mutex);
    signalCount = 0;
}
