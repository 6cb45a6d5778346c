// The player's render path (the I/O callback, the buffer switch, the host and
// the processor) neither allocates nor takes a lock. This program counts, on
// the thread that asks, every allocation and every wait on a mutex,
// read-write lock, condition or semaphore.
#include "asiotesthost.h"
#include "player/app/vstplugrouting.h"
#include "quendrixtestplug.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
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

TEST(AsioRenderProbe, TheCountersSeeAllocationsAndLocks)
{
    std::mutex m;
    int* p = nullptr;
    {
        RenderProbeCount count;
        p = new int(3);
        std::lock_guard<std::mutex> hold(m);
        EXPECT_EQ(renderProbeAllocations, 1);
        EXPECT_EQ(renderProbeLocks, 1);
    }
    delete p;
}

// The whole chain on the device's cycle: the sine instrument with a note,
// its pairs summed onto one driver pair and one output routed to the second.
TEST(AsioRenderProbe, TheCycleNeitherAllocatesNorLocks)
{
    AsioTestDevices devices;
    platform::audio::ScriptedDevice::Script script;
    script.name = "Quad";
    script.outputs = 4;
    script.inputs = 2;
    platform::audio::ScriptedDevice* device = devices.add(script);
    devices.install();
    QuendrixTestPlug sine;
    ASSERT_NE(sine.plug, nullptr);
    sine.setSecondPairLevel(1.0f);
    QuendrixTestNote note;
    ASSERT_TRUE(startPlayerAudio(sine.plug, nullptr).started);
    QuendrixAudio::getInstance()->getRouting()->setRoute(2, 3);
    QuendrixAudio::getInstance()->applyRouting();
    device->cycle(); // the note arrives
    int64_t allocations = 0, locks = 0;
    for (int32_t cycle = 0; cycle < 16; ++cycle) {
        RenderProbeCount count;
        ASSERT_TRUE(device->cycle());
        allocations += renderProbeAllocations;
        locks += renderProbeLocks;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    float peak = 0;
    for (int32_t i = 0; i < 256; ++i)
        peak = std::max(peak, std::fabs(device->lastOutput()[i * 4]));
    EXPECT_GT(peak, 0.4f) << "the chain made sound";
    stopPlayerAudio();
}
