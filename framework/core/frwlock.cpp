/*
 * Counts readers and write holds under a short state lock and lets blocked threads sleep on one
 * gate for readers and one for writers. Unlocking lowers a count and broadcasts to those waiting,
 * and each woken thread tests the counts again before it goes in.
 */
#include "framework/core/frwlock.h"

#include "framework/core/fatomic.h"

using platform::thread::ThreadId;

FRwLock::FRwLock(const char*)
    : stateLock("FLock")
{
}

FRwLock::~FRwLock() = default;

void FRwLock::lockRead()
{
    ThreadId self = ThreadId::current();
    stateLock.lock();
    while (writers > 0 && owner != self) {
        // Counted before the state lock is let go, so an unlock that slips in ahead of the wait
        // already sees a waiter and broadcasts.
        atomicIncrement(&waitingReaders);
        stateLock.unlock();
        readerGate.wait();
        stateLock.lock();
        atomicDecrement(&waitingReaders);
    }
    atomicIncrement(&readers);
    // A broadcast meant for several readers can be used up by one of them when
    // the others had not reached the gate yet; whoever gets in passes it on.
    if (waitingReaders > 0)
        readerGate.broadcast();
    stateLock.unlock();
}

bool FRwLock::tryLockRead()
{
    ThreadId self = ThreadId::current();
    stateLock.lock();
    const bool got = writers == 0 || owner == self;
    if (got)
        atomicIncrement(&readers);
    stateLock.unlock();
    return got;
}

// The owner may enter again, and each call needs its own unlockWrite: two calls make writers 2.
// Any read lock blocks, the caller's own included, so those must be given back first.
void FRwLock::lockWrite()
{
    ThreadId self = ThreadId::current();
    stateLock.lock();
    while (readers > 0 || (writers > 0 && owner != self)) {
        atomicIncrement(&waitingWriters);
        stateLock.unlock();
        writerGate.wait();
        stateLock.lock();
        atomicDecrement(&waitingWriters);
    }
    owner = self;
    atomicIncrement(&writers);
    stateLock.unlock();
}

void FRwLock::unlockRead()
{
    stateLock.lock();
    atomicDecrement(&readers);
    if (waitingWriters > 0)
        writerGate.broadcast();
    stateLock.unlock();
}

void FRwLock::unlockWrite()
{
    stateLock.lock();
    atomicDecrement(&writers);
    if (waitingWriters > 0)
        writerGate.broadcast();
    if (waitingReaders > 0)
        readerGate.broadcast();
    stateLock.unlock();
}
