/*
 * Ends timed waits at an absolute point in time. Deadline turns a span in milliseconds into a time
 * on the monotonic clock, and ConditionVariable is set to that same clock, so a jump of the wall
 * clock neither shortens nor stretches a wait. A waiter holds the mutex on entry and again on
 * return.
 */
#include "platform/thread/condition.h"

#include "platform/thread/mutex.h"

#include <cerrno>
#include <cstdlib>

namespace platform::thread {

namespace {

// About a century: longer waits are waits without end in practice, and the
// sum stays far from overflow.
constexpr int64_t kLongestWaitMs = int64_t(100) * 365 * 24 * 3600 * 1000;

} // namespace

Deadline Deadline::after(int64_t ms)
{
    if (ms < 0)
        ms = 0;
    if (ms > kLongestWaitMs)
        ms = kLongestWaitMs;
    Deadline d;
    clock_gettime(CLOCK_MONOTONIC, &d.when);
    d.when.tv_sec += time_t(ms / 1000);
    d.when.tv_nsec += long((ms % 1000) * 1000000);
    // Both parts are below a second, so one carry is enough: 1500 ms after 10.7 s gives 11 s and
    // 1200000000 ns, carried to 12.2 s.
    if (d.when.tv_nsec >= 1000000000) {
        d.when.tv_sec += 1;
        d.when.tv_nsec -= 1000000000;
    }
    return d;
}

bool Deadline::hasPassed() const
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > when.tv_sec || (now.tv_sec == when.tv_sec && now.tv_nsec >= when.tv_nsec);
}

ConditionVariable::ConditionVariable()
{
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Without this, pthread_cond_timedwait would read a Deadline's time on CLOCK_REALTIME.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    if (pthread_cond_init(&handle, &attr) != 0)
        abort();
    pthread_condattr_destroy(&attr);
}

ConditionVariable::~ConditionVariable()
{
    pthread_cond_destroy(&handle);
}

void ConditionVariable::wait(Mutex& m)
{
    pthread_cond_wait(&handle, &m.handle);
}

bool ConditionVariable::waitUntil(Mutex& m, const Deadline& deadline)
{
    return pthread_cond_timedwait(&handle, &m.handle, &deadline.time()) != ETIMEDOUT;
}

void ConditionVariable::signal()
{
    pthread_cond_signal(&handle);
}

void ConditionVariable::broadcast()
{
    pthread_cond_broadcast(&handle);
}

} // namespace platform::thread
