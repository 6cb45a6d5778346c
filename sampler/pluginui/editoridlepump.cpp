/*
 * Runs the idle pass from a worker thread while the host sends no idle calls. The thread loops in
 * run, sleeping on the condition variable and calling step, which checks the quiet time under the
 * state lock and then tries the dispatch lock. The host's side meets the thread through the stop
 * flag and the last idle time, both guarded by the state lock.
 */
#include "sampler/pluginui/editoridlepump.h"

#include "platform/sys/clock.h"

#include <chrono>

std::recursive_mutex& EditorIdlePump::dispatchLock()
{
    static std::recursive_mutex lock;
    return lock;
}

EditorIdlePump::EditorIdlePump(std::function<void()> pass, std::function<uint64_t()> clock)
    : pass(std::move(pass))
    , now(std::move(clock))
{
    if (!now)
        // The thread waits in real time, whatever clock a test installed.
        now = [] { return uint64_t(platform::sys::systemClock().nowMillis()); };
    lastHostIdle = now();
}

EditorIdlePump::~EditorIdlePump() { stop(); }

void EditorIdlePump::start()
{
    if (worker.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(stateLock);
        stopping = false;
        // Starting counts as an idle call, so the first pass waits out the full quiet time.
        lastHostIdle = now();
    }
    worker = std::thread([this] { run(); });
}

void EditorIdlePump::stop()
{
    {
        std::lock_guard<std::mutex> guard(stateLock);
        stopping = true;
    }
    wakeUp.notify_all();
    // A thread cannot join itself: a stop from inside the pass only sets the flag, and run returns
    // at its next wait.
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
        worker.join();
}

void EditorIdlePump::hostIdled()
{
    std::lock_guard<std::mutex> guard(stateLock);
    lastHostIdle = now();
}

bool EditorIdlePump::step()
{
    {
        std::lock_guard<std::mutex> guard(stateLock);
        // With the last idle at 1000, a look at 1199 does nothing and one at 1200 goes on.
        if (stopping || now() - lastHostIdle < kQuietMs)
            return false;
    }
    std::unique_lock<std::recursive_mutex> held(dispatchLock(), std::try_to_lock);
    if (!held.owns_lock())
        return false;
    {
        // A stop may have come while the lock was being taken.
        std::lock_guard<std::mutex> guard(stateLock);
        if (stopping)
            return false;
    }
    // The state lock is free again here, so the pass may itself call stop or hostIdled.
    pass();
    return true;
}

void EditorIdlePump::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(stateLock);
            // The predicate is tested before sleeping, so a stop signalled between two waits is
            // not missed.
            wakeUp.wait_for(guard, std::chrono::milliseconds(kPeriodMs), [this] { return stopping; });
            if (stopping)
                return;
        }
        step();
    }
}
