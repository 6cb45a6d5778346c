#include "sampler/engine/tests/allocationcount.h"
#include "sampler/pluginshell/tests/voiceengine_testsupport.h"
#include "sampler/voicedata/voicegroup.h"
#include "sampler/engine/vskernels.h"
#include "sampler/kernels/vskernelsmulti.h"

#include <atomic>
#include <mutex>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>
#include <thread>

// The test program counts allocations and mutex locks on the counting thread
// while counting is on. Under a sanitizer with an allocator of its own the
// allocations are counted by its hooks: a malloc of the program's own would
// hand its blocks past that allocator (its realloc and the loader's dlerror
// refuse them). Otherwise the program's own malloc and free count and hand
// over to the C library's. pthread_mutex_lock is always the program's own.
// They run before the sanitizers are set up, so they are not instrumented and
// use the atomic built-ins, not thread-local storage.
#define RENDER_ROAD_PLAIN __attribute__((no_sanitize_address, no_sanitize_thread, no_sanitize("undefined"), noinline))

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define RENDER_ROAD_SANITIZER_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RENDER_ROAD_SANITIZER_HOOKS 1
#endif

#if defined(RENDER_ROAD_SANITIZER_HOOKS)
// The sanitizers' common interface (gcc ships no header of it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace {

bool gRenderRoadCounting = false;
pthread_t gRenderRoadThread {};
bool gRenderRoadResolving = false;
int64_t gRenderRoadMallocs = 0;
int64_t gRenderRoadFrees = 0;
int64_t gRenderRoadLocks = 0;

using RenderRoadLock = int (*)(pthread_mutex_t*);
RenderRoadLock gRenderRoadNextLock = nullptr;

RENDER_ROAD_PLAIN bool renderRoadCounted()
{
    return __atomic_load_n(&gRenderRoadCounting, __ATOMIC_ACQUIRE)
        && pthread_equal(__atomic_load_n(&gRenderRoadThread, __ATOMIC_RELAXED), pthread_self());
}

RENDER_ROAD_PLAIN void renderRoadCount(int64_t* counter)
{
    if (renderRoadCounted())
        __atomic_fetch_add(counter, 1, __ATOMIC_RELAXED);
}

#if defined(RENDER_ROAD_SANITIZER_HOOKS)

RENDER_ROAD_PLAIN void renderRoadMallocHook(const volatile void*, size_t)
{
    renderRoadCount(&gRenderRoadMallocs);
}

RENDER_ROAD_PLAIN void renderRoadFreeHook(const volatile void*)
{
    renderRoadCount(&gRenderRoadFrees);
}

[[maybe_unused]] const bool gRenderRoadHooked
    = __sanitizer_install_malloc_and_free_hooks(&renderRoadMallocHook, &renderRoadFreeHook) != 0;

// The first lock looks the next one up; locks the lookup itself takes are
// passed over.
RENDER_ROAD_PLAIN bool renderRoadResolve()
{
    if (__atomic_load_n(&gRenderRoadNextLock, __ATOMIC_ACQUIRE))
        return true;
    if (__atomic_exchange_n(&gRenderRoadResolving, true, __ATOMIC_SEQ_CST))
        return false;
    auto nextLock = reinterpret_cast<RenderRoadLock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    __atomic_store_n(&gRenderRoadNextLock, nextLock, __ATOMIC_RELEASE);
    __atomic_store_n(&gRenderRoadResolving, false, __ATOMIC_SEQ_CST);
    return true;
}

#else

// Looking up the next malloc may itself allocate: those blocks come from here.
alignas(16) unsigned char gRenderRoadArena[16384];
size_t gRenderRoadArenaUsed = 0;

using RenderRoadMalloc = void* (*)(size_t);
using RenderRoadFree = void (*)(void*);
RenderRoadMalloc gRenderRoadNextMalloc = nullptr;
RenderRoadFree gRenderRoadNextFree = nullptr;

// The first call of any of the three looks all three up at once; calls the
// lookup itself makes are served without them (the arena, a dropped free).
RENDER_ROAD_PLAIN bool renderRoadResolve()
{
    if (__atomic_load_n(&gRenderRoadNextLock, __ATOMIC_ACQUIRE))
        return true;
    if (__atomic_exchange_n(&gRenderRoadResolving, true, __ATOMIC_SEQ_CST))
        return false;
    auto nextMalloc = reinterpret_cast<RenderRoadMalloc>(dlsym(RTLD_NEXT, "malloc"));
    __atomic_store_n(&gRenderRoadNextMalloc, nextMalloc, __ATOMIC_RELEASE);
    auto nextFree = reinterpret_cast<RenderRoadFree>(dlsym(RTLD_NEXT, "free"));
    __atomic_store_n(&gRenderRoadNextFree, nextFree, __ATOMIC_RELEASE);
    auto nextLock = reinterpret_cast<RenderRoadLock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    __atomic_store_n(&gRenderRoadNextLock, nextLock, __ATOMIC_RELEASE);
    __atomic_store_n(&gRenderRoadResolving, false, __ATOMIC_SEQ_CST);
    return true;
}

#endif

} // namespace

#if !defined(RENDER_ROAD_SANITIZER_HOOKS)

extern "C" RENDER_ROAD_PLAIN void* malloc(size_t bytes) noexcept
{
    renderRoadCount(&gRenderRoadMallocs);
    RenderRoadMalloc next = renderRoadResolve() ? __atomic_load_n(&gRenderRoadNextMalloc, __ATOMIC_ACQUIRE) : nullptr;
    if (next)
        return next(bytes);
    const size_t size = (bytes + 15) & ~size_t(15);
    const size_t at = __atomic_fetch_add(&gRenderRoadArenaUsed, size, __ATOMIC_RELAXED);
    return at + size <= sizeof gRenderRoadArena ? gRenderRoadArena + at : nullptr;
}

extern "C" RENDER_ROAD_PLAIN void free(void* p) noexcept
{
    renderRoadCount(&gRenderRoadFrees);
    const auto* b = static_cast<const unsigned char*>(p);
    if (!p || (b >= gRenderRoadArena && b < gRenderRoadArena + sizeof gRenderRoadArena))
        return;
    RenderRoadFree next = renderRoadResolve() ? __atomic_load_n(&gRenderRoadNextFree, __ATOMIC_ACQUIRE) : nullptr;
    if (next)
        next(p);
}

#endif

extern "C" RENDER_ROAD_PLAIN int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
{
    renderRoadCount(&gRenderRoadLocks);
    RenderRoadLock next = renderRoadResolve() ? __atomic_load_n(&gRenderRoadNextLock, __ATOMIC_ACQUIRE) : nullptr;
    return next ? next(mutex) : 0;
}

namespace plugintest {

namespace {

// Counts allocator calls and mutex locks on the calling thread only.
struct RenderRoadCount
{
    int64_t mallocs = 0;
    int64_t frees = 0;
    int64_t locks = 0;
    int32_t news = 0;

    static void begin()
    {
        __atomic_store_n(&gRenderRoadMallocs, 0, __ATOMIC_RELAXED);
        __atomic_store_n(&gRenderRoadFrees, 0, __ATOMIC_RELAXED);
        __atomic_store_n(&gRenderRoadLocks, 0, __ATOMIC_RELAXED);
        engineTestCountAllocations(true);
        __atomic_store_n(&gRenderRoadThread, pthread_self(), __ATOMIC_RELAXED);
        __atomic_store_n(&gRenderRoadCounting, true, __ATOMIC_RELEASE);
    }
    static RenderRoadCount end()
    {
        __atomic_store_n(&gRenderRoadCounting, false, __ATOMIC_RELEASE);
        engineTestCountAllocations(false);
        RenderRoadCount c;
        c.mallocs = __atomic_load_n(&gRenderRoadMallocs, __ATOMIC_RELAXED);
        c.frees = __atomic_load_n(&gRenderRoadFrees, __ATOMIC_RELAXED);
        c.locks = __atomic_load_n(&gRenderRoadLocks, __ATOMIC_RELAXED);
        c.news = engineTestAllocations();
        return c;
    }
};

class InstrumentRenderRoad : public VoiceEngineFixture
{
protected:
    // Sixty-four keys on two channels, controllers, pitch bend, note-offs and
    // program changes through the kit and the editor's queue, then the
    // blocks; answers the most voices seen. steadyGains: no volume or pan
    // changes, so that groups of voices whose gains hold still play too.
    int32_t play(int32_t blocks, bool steadyGains = false)
    {
        int32_t most = 0;
        for (int32_t b = 0; b < blocks; ++b) {
            if (b % 24 == 0) {
                for (int32_t k = 0; k < 64; ++k)
                    host.sendMidi(uint8_t(0x90 | (k & 1)), uint8_t(36 + k), uint8_t(60 + k), uint32_t(k));
            }
            host.sendMidi(0xB0, 1, uint8_t((b * 5) & 127), 3);
            if (!steadyGains) {
                host.sendMidi(0xB1, 7, uint8_t(90 + (b & 15)), 4);
                host.sendMidi(0xB0, 10, uint8_t(b & 127), 5);
            }
            host.sendMidi(0xB1, 64, b % 12 < 6 ? 127 : 0, 6);
            // A channel that plays nothing changes its program inside a
            // block now and then, which the instrument takes at once.
            if (b % 24 == 12)
                host.sendMidi(0xC2, uint8_t((b / 24) % 2), 0, 9);
            host.sendMidi(0xE0, 0, uint8_t(64 + (b & 31)), 7);
            host.sendMidi(0xE1, 0, uint8_t(64 - (b & 31)), 8);
            // The editor's queue: a bend and a key of the focus channel.
            sampler->queuePitchBend(0, 8192 + (b & 63) * 16);
            sampler->queueNote(0, 100, 90, b % 2 == 0);
            if (b % 24 == 20)
                for (int32_t k = 0; k < 64; ++k)
                    host.sendMidi(uint8_t(0x80 | (k & 1)), uint8_t(36 + k), 64, uint32_t(100 + k));
            host.render(kBlock);
            most = std::max(most, voices->getActiveCount());
        }
        return most;
    }
};

} // namespace

// From the host's MIDI call to the kernels' output, with program and insert
// effects on and 64 voices sounding: after warm-up the rendering thread
// never calls the allocator and never takes a mutex.
TEST_F(InstrumentRenderRoad, MidiAndBlocksThroughTheKitAllocateNothingAndLockNothing)
{
    VstSample* zone = addZone(40000);
    zone->output = -9; // the program's effect bus
    zone->setSend(0, 0.5f);
    zone->updateModulationState();
    ASSERT_NE(zone->getVoiceGroupRecord(), nullptr);
    zone->getVoiceGroupRecord()->setLimit(128);
    VsEffectSlots* programBank = program->getProgramEffects(true);
    programBank->setEffect(0, new EngineTestEffect());
    programBank->setSlotActive(0, true);
    programBank->setSendLevel(0, 0.5f);
    VsEffectSlots* inserts = program->getInsertEffects(true, true);
    auto* insert = new EngineTestEffect();
    inserts->setEffect(0, insert);
    inserts->setSlotActive(0, true);
    bind(0, 0);
    bind(1, 0);
    sampler->updateProgramEffectFlags();
    ASSERT_TRUE(sampler->areProgramEffectsInUse());
    ASSERT_TRUE(sampler->isAnyEffectStageInUse());

    RenderRoadCount counted;
    int32_t most = 0;
    std::thread renderer([&] {
        play(48); // warm-up: first blocks of this size, first notes
        RenderRoadCount::begin();
        most = play(96);
        counted = RenderRoadCount::end();
    });
    renderer.join();
    EXPECT_GE(most, 64);
    EXPECT_EQ(counted.mallocs, 0);
    EXPECT_EQ(counted.frees, 0);
    EXPECT_EQ(counted.news, 0);
    EXPECT_EQ(counted.locks, 0);
}

namespace {

std::atomic<bool> gRenderRoadWoken {false};

void renderRoadWake() { gRenderRoadWoken.store(true, std::memory_order_release); }

} // namespace

// The same road where a service thread loads the blocks' program changes, as
// the plug-in's does where the host never idles: the block that hands its
// changes over wakes it, and the next one waits for the load while it runs
// ahead of the clock; neither allocates nor takes a mutex on the rendering
// thread.
TEST_F(InstrumentRenderRoad, ProgramChangesHandedToAServiceThreadAllocateNothingAndLockNothing)
{
    addZone(40000);
    bind(0, 0);
    bind(1, 0);
    gRenderRoadWoken.store(false);
    sampler->setServiceWake(renderRoadWake);
    std::atomic<bool> done {false};
    std::atomic<int32_t> served {0};
    std::thread service([&] {
        while (!done.load(std::memory_order_acquire)) {
            if (gRenderRoadWoken.exchange(false, std::memory_order_acq_rel)) {
                sampler->serviceEngine(false);
                served.fetch_add(1, std::memory_order_relaxed);
            }
            std::this_thread::yield();
        }
    });
    RenderRoadCount counted;
    std::thread renderer([&] {
        play(48);
        RenderRoadCount::begin();
        play(96);
        counted = RenderRoadCount::end();
    });
    renderer.join();
    done.store(true, std::memory_order_release);
    service.join();
    sampler->setServiceWake(nullptr);
    EXPECT_GE(served.load(), 4) << "the blocks' program changes reached the service";
    EXPECT_EQ(counted.mallocs, 0);
    EXPECT_EQ(counted.frees, 0);
    EXPECT_EQ(counted.news, 0);
    EXPECT_EQ(counted.locks, 0);
}

// A render ahead of the clock whose voice finds its next page missing (it
// left the cache, and the streaming jobs are held meanwhile) asks for it and
// waits for the streaming threads: the rendering thread still neither
// allocates nor takes a mutex, and the voice plays the file on, no silence.
TEST_F(InstrumentRenderRoad, AVoiceWaitingAheadOfTheClockForItsPagesAllocatesNothingAndLocksNothing)
{
    // Ten seconds, of which the preload is cached once the zone is made.
    VstSample* zone = sampler->getSamplePool()->newSample(program);
    zone->position = program->getSampleCount();
    program->addSample(zone);
    VstPath where(wave("long.wav", 441000).c_str());
    zone->setSamplePath(&where);
    ASSERT_TRUE(zone->loadAudio(false));
    zone->flags |= VstSample::kFlagDcfBypass | VstSample::kFlagEnv1Bypass | VstSample::kFlagEnv2Bypass;
    zone->updateModulationState();
    zone->chooseKernelGroup();
    for (int32_t i = 0; i < 2000 && !sampler->getSamplePool()->isPreloadCached(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(sampler->getSamplePool()->isPreloadCached());
    bind(0, 0);
    SampleAudioFileNewDs* file = zone->getStream();
    ASSERT_NE(file, nullptr);
    // Past the pages the preload keeps.
    const int32_t fpp = file->getFramesPerPage();
    const int32_t first = int32_t(sampler->getSamplePool()->getPreloadTime() * 44100.0 / double(fpp + 1)) + 3;
    ASSERT_LT(first + 2, file->getPageCount());
    SampleAudioFileNewDs::Manager& manager = SampleAudioFileNewDs::Manager::instance();
    // The render is past the first page dropped once this many blocks are done.
    const int32_t reach = first * fpp / kBlock + 1;
    std::atomic<int32_t> rendered {0};
    std::atomic<bool> holding {false}, done {false};
    std::thread holder([&] {
        synthcommon::Scheduler::gLockToStopExecution().lockWrite();
        holding.store(true);
        // The jobs go on once the render has waited a while (at that page).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int32_t seen = -1;
        auto since = std::chrono::steady_clock::now();
        while (!done.load() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const int32_t now = rendered.load();
            if (now != seen) {
                seen = now;
                since = std::chrono::steady_clock::now();
            } else if (now > 0 && std::chrono::steady_clock::now() - since > std::chrono::milliseconds(30)) {
                break;
            }
        }
        synthcommon::Scheduler::gLockToStopExecution().unlockWrite();
    });
    while (!holding.load())
        std::this_thread::yield();
    for (int32_t p = first; p < file->getPageCount(); ++p) {
        synthcommon::IKey* key = file->makePageKey(uint32_t(p));
        manager.getCache()->remove(key);
        key->release();
    }
    manager.takeDropoutFlag();

    RenderRoadCount counted;
    int32_t silent = 0;
    std::thread renderer([&] {
        host.sendMidi(0x90, 60, 100, 0);
        for (int32_t b = 0; b < 8; ++b) // first blocks of this size, the note's start
            host.render(kBlock);
        RenderRoadCount::begin();
        for (int32_t b = 8; b < reach + 64; ++b) {
            host.render(kBlock);
            rendered.store(b + 1);
            const float* out = host.outputData(0, 0);
            for (int32_t i = 0; i < kBlock; ++i)
                silent += out[i] == 0.0f;
        }
        counted = RenderRoadCount::end();
    });
    renderer.join();
    done.store(true);
    holder.join();
    EXPECT_FALSE(manager.takeDropoutFlag());
    EXPECT_EQ(silent, 0);
    EXPECT_EQ(counted.mallocs, 0);
    EXPECT_EQ(counted.frees, 0);
    EXPECT_EQ(counted.news, 0);
    EXPECT_EQ(counted.locks, 0);
}

namespace {

std::atomic<int32_t> gRenderRoadGroups {0};
std::atomic<int32_t> gRenderRoadEights {0};

void renderRoadCountedGroup(VstSamplerVoice* const* voices, float** const* outputs, int32_t count, int32_t frames)
{
    gRenderRoadGroups.fetch_add(1, std::memory_order_relaxed);
    if (count == 8)
        gRenderRoadEights.fetch_add(1, std::memory_order_relaxed);
    renderFast12dBGroup(voices, outputs, count, frames);
}

} // namespace

// The same road with filtered, enveloped voices and no sends: the engine
// renders them in groups (of eight where the processor has the wide loop,
// else four), and the rendering thread still neither allocates nor locks,
// also where the gains hold still (the loops for steady voices) and a low
// root makes the high notes' groups read the file's frames where the stream
// holds them; a loop makes the streams read across its jump, and hold
// frames from before it; a filter envelope amount of a half moves no
// cutoff, and the released voices' groups then follow no controls.
struct InstrumentGroupedRoadCase
{
    int32_t root;
    bool steadyGains;
    bool loop;
    float envelope;
};

class InstrumentGroupedRoad : public InstrumentRenderRoad,
                              public ::testing::WithParamInterface<InstrumentGroupedRoadCase>
{
};

TEST_P(InstrumentGroupedRoad, GroupedVoicesAllocateNothingAndLockNothing)
{
    VstSample* zone = addZone(40000);
    zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass | VstSample::kFlagEnv1Bypass | VstSample::kFlagEnv2Bypass);
    zone->filterEnvAmount = GetParam().envelope;
    zone->rootKey = GetParam().root;
    if (GetParam().loop) {
        zone->setLoopMode(0, 1);
        zone->setLoopStart(0, 300);
        zone->setLoopEnd(0, 11000);
    }
    zone->updateModulationState();
    zone->chooseKernelGroup();
    ASSERT_NE(zone->getVoiceGroupRecord(), nullptr);
    zone->getVoiceGroupRecord()->setLimit(128);
    bind(0, 0);
    bind(1, 0);
    const bool wide = allowWideVoiceGroups(true);
    registerGroupKernel(&renderRoadCountedGroup);

    RenderRoadCount counted;
    int32_t most = 0;
    std::thread renderer([&] {
        play(48, GetParam().steadyGains);
        gRenderRoadGroups = 0;
        gRenderRoadEights = 0;
        RenderRoadCount::begin();
        most = play(96, GetParam().steadyGains);
        counted = RenderRoadCount::end();
    });
    renderer.join();
    registerGroupKernel(&renderFast12dBGroup);
    EXPECT_GE(most, 64);
    EXPECT_GT(gRenderRoadGroups.load(), 100);
    if (wide) {
        EXPECT_GT(gRenderRoadEights.load(), 100);
    }
    EXPECT_EQ(counted.mallocs, 0);
    EXPECT_EQ(counted.frees, 0);
    EXPECT_EQ(counted.news, 0);
    EXPECT_EQ(counted.locks, 0);
}

INSTANTIATE_TEST_SUITE_P(Roots, InstrumentGroupedRoad,
    ::testing::Values(InstrumentGroupedRoadCase {60, false, false, 0.8f},
        InstrumentGroupedRoadCase {36, true, false, 0.8f}, InstrumentGroupedRoadCase {36, true, true, 0.8f},
        InstrumentGroupedRoadCase {60, false, false, 0.5f}));

// An allocation the optimiser may not remove: an optimised build drops a
// new that is deleted at once, which the counters would then not see.
template <class T>
T* renderRoadKept(T* p)
{
    asm volatile("" : : "r"(p) : "memory");
    return p;
}

// The counters see what they are meant to see.
TEST(RenderRoadCount, CountsAllocationsAndLocksOfTheCountingThreadOnly)
{
    std::atomic<int32_t> step { 0 };
    std::thread other([&] {
        while (step.load() != 1)
            std::this_thread::yield();
        delete renderRoadKept(new int(1));
        std::free(renderRoadKept(std::malloc(8)));
        std::mutex m;
        m.lock();
        m.unlock();
        step.store(2);
    });
    RenderRoadCount::begin();
    step.store(1);
    while (step.load() != 2)
        std::this_thread::yield();
    const RenderRoadCount quiet = RenderRoadCount::end();
    other.join();
    EXPECT_EQ(quiet.mallocs, 0);
    EXPECT_EQ(quiet.frees, 0);
    EXPECT_EQ(quiet.news, 0);
    EXPECT_EQ(quiet.locks, 0);

    RenderRoadCount::begin();
    std::free(renderRoadKept(std::malloc(8)));
    std::mutex m;
    m.lock();
    m.unlock();
    delete renderRoadKept(new int(2));
    const RenderRoadCount c = RenderRoadCount::end();
    EXPECT_GE(c.mallocs, 2);
    EXPECT_GE(c.frees, 2);
    EXPECT_EQ(c.news, 1);
    EXPECT_GE(c.locks, 1);
}

} // namespace plugintest
