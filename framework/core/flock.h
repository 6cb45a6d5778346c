#pragma once
#include "platform/thread/mutex.h"

// A recursive lock: its holder may take it again. The name is not kept;
// callers pass "FLock". Any thread.
class FLock
{
public:
    explicit FLock(const char* name = "FLock");
    ~FLock();
    FLock(const FLock&) = delete;
    FLock& operator=(const FLock&) = delete;

    void lock();
    void unlock();
    // True when the lock was taken without waiting.
    bool tryLock();

private:
    platform::thread::Mutex mutex;
};

// The same recursive lock under a second type name; callers pass "FRecursiveLock".
class FRecursiveLock
{
public:
    explicit FRecursiveLock(const char* name = "FRecursiveLock");
    ~FRecursiveLock();
    FRecursiveLock(const FRecursiveLock&) = delete;
    FRecursiveLock& operator=(const FRecursiveLock&) = delete;

    void lock();
    void unlock();
    bool tryLock();

private:
    platform::thread::Mutex mutex;
};

// Holds an FLock for one scope, so every way out of the scope gives it back.
class FGuard
{
public:
    explicit FGuard(FLock& l)
        : lock(l)
    {
        lock.lock();
    }
    ~FGuard() { lock.unlock(); }
    FGuard(const FGuard&) = delete;
    FGuard& operator=(const FGuard&) = delete;

private:
    FLock& lock;
};
