#include "platform/thread/mutex.h"

#include <cstdlib>

namespace platform::thread {

Mutex::Mutex(Kind kind)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, kind == Kind::Recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL);
    // With default attributes Linux never refuses; a lock that silently does
    // not exist would be far worse than stopping.
    if (pthread_mutex_init(&handle, &attr) != 0)
        abort();
    pthread_mutexattr_destroy(&attr);
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&handle);
}

void Mutex::lock()
{
    pthread_mutex_lock(&handle);
}

void Mutex::unlock()
{
    pthread_mutex_unlock(&handle);
}

bool Mutex::tryLock()
{
    return pthread_mutex_trylock(&handle) == 0;
}

} // namespace platform::thread
