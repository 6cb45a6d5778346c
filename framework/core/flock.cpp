#include "framework/core/flock.h"

using platform::thread::Mutex;

FLock::FLock(const char*)
    : mutex(Mutex::Kind::Recursive)
{
}

FLock::~FLock() = default;

void FLock::lock()
{
    mutex.lock();
}

void FLock::unlock()
{
    mutex.unlock();
}

bool FLock::tryLock()
{
    return mutex.tryLock();
}

FRecursiveLock::FRecursiveLock(const char*)
    : mutex(Mutex::Kind::Recursive)
{
}

FRecursiveLock::~FRecursiveLock() = default;

void FRecursiveLock::lock()
{
    mutex.lock();
}

void FRecursiveLock::unlock()
{
    mutex.unlock();
}

bool FRecursiveLock::tryLock()
{
    return mutex.tryLock();
}
