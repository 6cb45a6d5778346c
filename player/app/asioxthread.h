#pragma once
#include "platform/thread/semaphore.h"
#include "platform/thread/thread.h"

#include <atomic>
#include <cstdint>
#include <memory>

struct AsioDriverState;

// The real-time thread of thread mode: takes each half the buffer switch
// hands over and runs the host on it. wake and onOverload run on the I/O
// thread; run on its own thread; the rest on the main thread.
class ASIOXThread
{
public:
    static constexpr int32_t kPriority = 39;
    static constexpr int32_t kBoostPriority = 70;
    static constexpr uint32_t kRunResult = 0x4153494F; // 'ASIO'

    explicit ASIOXThread(AsioDriverState& driver);
    ~ASIOXThread();

    bool start();
    void requestQuit();
    // Waits for the end of the thread.
    void join();
    void wake();
    void onOverload();

    bool isBoosted() const { return boosted.load(std::memory_order_relaxed); }
    int32_t getPoliciesSet() const { return policiesSet.load(std::memory_order_relaxed); }
    bool hasQuit() const { return quit.load(std::memory_order_acquire); }

private:
    static intptr_t entry(void* self);
    uint32_t run();

    AsioDriverState& driver;
    std::unique_ptr<platform::thread::Semaphore> semaphore;
    platform::thread::Thread thread;
    std::atomic<bool> quit { false };
    bool skipped = false; // its own thread only
    std::atomic<bool> running { false };
    std::atomic<bool> boosted { false };
    std::atomic<int32_t> policiesSet { 0 };
    platform::thread::Scheduling saved;
};

// Real-time scheduling for a thread that lags, for a period in nanoseconds:
// only periods from 0.1 to 8 ms qualify. Silently not applied when the
// system does not permit it. True when a policy was asked for.
bool setThreadPolicy(platform::thread::Thread& thread, const platform::thread::Scheduling* restore,
                     uint64_t periodNanos);
