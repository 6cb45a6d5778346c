/*
 * Counts under one mutex, with two ways out of a wait: taking a count, or having one's release
 * round ended by signalAll. A wait is split into enter, which registers the thread and notes the
 * round, and await, which sleeps until either happens or the deadline passes. Each enter needs its
 * await, which lowers waiters again.
 */
#include "platform/thread/semaphore.h"

namespace platform::thread {

std::unique_ptr<Semaphore> Semaphore::create(int32_t initial)
{
    if (initial < 0)
        return nullptr;
    return std::unique_ptr<Semaphore>(new Semaphore(initial));
}

Semaphore::Semaphore(int32_t initial)
    : count(initial)
{
}

Semaphore::~Semaphore() = default;

uint32_t Semaphore::enter()
{
    ScopedLock hold(mutex);
    ++waiters;
    return round;
}

bool Semaphore::await(uint32_t entered, const Deadline* deadline)
{
    ScopedLock hold(mutex);
    bool taken = false;
    bool timedOut = false;
    // The state is tested once more after a time-out, so a count that arrived
    // together with it is taken, not left behind while another waiter sleeps.
    for (;;) {
        // Tested before the count, so a thread released by signalAll leaves the count for others:
        // having entered in round 4, it goes once round is 5.
        if (round != entered) {
            taken = true;
            break;
        }
        if (count > 0) {
            --count;
            taken = true;
            break;
        }
        if (timedOut)
            break;
        if (deadline)
            timedOut = !changed.waitUntil(mutex, *deadline);
        else
            changed.wait(mutex);
    }
    --waiters;
    return taken;
}

void Semaphore::wait()
{
    await(enter(), nullptr);
}

bool Semaphore::waitFor(int64_t ms)
{
    Deadline deadline = Deadline::after(ms);
    return await(enter(), &deadline);
}

void Semaphore::signal(int32_t n)
{
    if (n <= 0)
        return;
    ScopedLock hold(mutex);
    count += n;
    if (n == 1)
        changed.signal();
    else
        changed.broadcast();
}

void Semaphore::signalAll()
{
    ScopedLock hold(mutex);
    if (waiters == 0)
        return;
    ++round;
    changed.broadcast();
}

void Semaphore::signalAndWait(Semaphore& signalled, Semaphore& waited)
{
    // Registering before the signal is what lets a signalAll that follows it reach this thread,
    // even before it sleeps.
    uint32_t entered = waited.enter();
    signalled.signal(1);
    waited.await(entered, nullptr);
}

int32_t Semaphore::waiting() const
{
    ScopedLock hold(mutex);
    return waiters;
}

} // namespace platform::thread
