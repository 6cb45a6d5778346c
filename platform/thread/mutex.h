#pragma once
#include <pthread.h>

namespace platform::thread {

// A POSIX mutex. Recursive ones may be taken again by their holder; plain ones
// are what condition variables wait with.
class Mutex
{
public:
    enum class Kind { Plain, Recursive };

    explicit Mutex(Kind kind = Kind::Plain);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    void unlock();
    // True when the mutex was taken without waiting.
    bool tryLock();

private:
    friend class ConditionVariable;
    pthread_mutex_t handle;
};

class ScopedLock
{
public:
    explicit ScopedLock(Mutex& m)
        : mutex(m)
    {
        mutex.lock();
    }
    ~ScopedLock() { mutex.unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Mutex& mutex;
};

} // namespace platform::thread
