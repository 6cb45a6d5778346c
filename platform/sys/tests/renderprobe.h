// Counts, on the thread that asks, every allocation and every wait on a
// mutex, read-write lock, condition or semaphore, for tests that check a
// render path does neither. It replaces the global allocation functions and
// interposes the waits, so one file of a test program includes it, once.
#pragma once

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

thread_local bool renderProbeCounting = false;
thread_local int64_t renderProbeAllocations = 0;
thread_local int64_t renderProbeLocks = 0;

void renderProbeAllocation()
{
    if (renderProbeCounting)
        ++renderProbeAllocations;
}

void renderProbeLock()
{
    if (renderProbeCounting)
        ++renderProbeLocks;
}

template <class F>
F renderProbeNext(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

struct RenderProbeCount
{
    RenderProbeCount()
    {
        renderProbeAllocations = 0;
        renderProbeLocks = 0;
        renderProbeCounting = true;
    }
    ~RenderProbeCount() { renderProbeCounting = false; }
};

// The same over cycles of a thread the test does not run (a server's
// process thread): the thread calls cycle() once a cycle, and the counts
// from the start of cycle `first` to the start of cycle first + `cycles`
// are given to the test's thread through the atomics.
struct RenderProbeCycles
{
    int32_t first;
    int32_t cycles;
    std::atomic<int32_t> seen { 0 };
    std::atomic<int64_t> allocations { -1 };
    std::atomic<int64_t> locks { -1 };

    void cycle()
    {
        const int32_t n = seen.fetch_add(1) + 1;
        if (n == first) {
            renderProbeAllocations = 0;
            renderProbeLocks = 0;
            renderProbeCounting = true;
        } else if (n == first + cycles) {
            renderProbeCounting = false;
            allocations.store(renderProbeAllocations);
            locks.store(renderProbeLocks);
        }
    }
    bool counted() const { return locks.load() >= 0; }
};

} // namespace

void* operator new(size_t size)
{
    renderProbeAllocation();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    renderProbeAllocation();
    return std::malloc(size ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

// The replacements pair new with malloc and delete with free; inlined into a
// caller, delete's free looks mismatched to GCC's check of pairs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

extern "C" {

int pthread_mutex_lock(pthread_mutex_t* m) noexcept
{
    static auto next = renderProbeNext<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    renderProbeLock();
    return next(m);
}

int pthread_mutex_trylock(pthread_mutex_t* m) noexcept
{
    static auto next = renderProbeNext<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
    renderProbeLock();
    return next(m);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* l) noexcept
{
    static auto next = renderProbeNext<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
    renderProbeLock();
    return next(l);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* l) noexcept
{
    static auto next = renderProbeNext<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
    renderProbeLock();
    return next(l);
}

int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m)
{
    static auto next = renderProbeNext<int (*)(pthread_cond_t*, pthread_mutex_t*)>("pthread_cond_wait");
    renderProbeLock();
    return next(c, m);
}

int sem_wait(sem_t* s)
{
    static auto next = renderProbeNext<int (*)(sem_t*)>("sem_wait");
    renderProbeLock();
    return next(s);
}

} // extern "C"
