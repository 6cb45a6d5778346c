#include "framework/core/fsemaphore.h"

#include "platform/thread/semaphore.h"

using platform::thread::Semaphore;

FSemaphore::FSemaphore(int32_t initial)
    : handle(Semaphore::create(initial))
{
}

FSemaphore::~FSemaphore() = default;

bool FSemaphore::wait(int32_t ms)
{
    if (!handle)
        return false;
    if (ms < 0) {
        handle->wait();
        return true;
    }
    return handle->waitFor(ms);
}

int32_t FSemaphore::signal(int32_t n)
{
    if (!handle)
        return n;
    if (n <= 0)
        handle->signalAll();
    else
        handle->signal(n);
    return n;
}

FBarrier::FBarrier(int32_t count)
    : parties(count)
    , gate(Semaphore::create(0))
    , turnstile(Semaphore::create(0))
{
}

FBarrier::~FBarrier() = default;

void FBarrier::wait()
{
    if (!gate || !turnstile)
        return;
    if (entered.fetch_add(1) != 0)
        turnstile->wait();
    ++arrivals;
    if (arrivals < parties) {
        // One step, so the last party's release cannot slip in between.
        Semaphore::signalAndWait(*turnstile, *gate);
        return;
    }
    arrivals = 0;
    entered.store(0);
    gate->signalAll();
}
