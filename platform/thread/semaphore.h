#pragma once
#include "platform/thread/condition.h"
#include "platform/thread/mutex.h"

#include <cstdint>
#include <memory>

namespace platform::thread {

// A counting semaphore with timed waits on CLOCK_MONOTONIC, and a release of
// exactly the threads waiting at one moment. Any thread may call anything.
class Semaphore
{
public:
    // Null when the initial count is negative.
    static std::unique_ptr<Semaphore> create(int32_t initial);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void wait();
    // ms >= 0; 0 only tries. False when the time ran out.
    bool waitFor(int64_t ms);
    // Adds n (> 0) to the count, waking as many waiters.
    void signal(int32_t n = 1);
    // Wakes every thread that waits now without touching the count; threads
    // that arrive later wait as usual.
    void signalAll();
    // Signals `signalled` and waits on `waited` as one step: a signalAll of
    // `waited` that follows the signal is sure to release this thread.
    static void signalAndWait(Semaphore& signalled, Semaphore& waited);

    int32_t waiting() const;

private:
    explicit Semaphore(int32_t initial);

    // enter() registers the caller as a waiter and answers the release round it
    // belongs to; await() blocks until it takes a count or its round is released.
    uint32_t enter();
    bool await(uint32_t round, const Deadline* deadline);

    mutable Mutex mutex;
    ConditionVariable changed;
    int32_t count;
    int32_t waiters = 0;
    uint32_t round = 0; // advanced by signalAll
};

} // namespace platform::thread
