#include "sampler/pluginui/engineservicepump.h"

#include "platform/sys/clock.h"

#include <algorithm>
#include <chrono>

EngineServicePump::EngineServicePump(std::recursive_mutex& lock, std::function<uint64_t()> clock)
    : dispatchLock(lock)
    , now(std::move(clock))
{
    if (!now)
        // The thread waits in real time, whatever clock a test installed.
        now = [] { return uint64_t(platform::sys::systemClock().nowMillis()); };
}

EngineServicePump::~EngineServicePump()
{
    stop();
    // Only a pump destroyed by its own thread's service is left with it.
    if (worker.joinable())
        worker.detach();
}

void EngineServicePump::add(Target* target, bool startThread)
{
    if (!target)
        return;
    std::lock_guard<std::recursive_mutex> held(dispatchLock);
    if (std::none_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.target == target; }))
        entries.push_back({ target, target->serviceCount(), now() });
    if (startThread)
        start();
}

void EngineServicePump::remove(Target* target)
{
    std::lock_guard<std::recursive_mutex> held(dispatchLock);
    std::erase_if(entries, [&](const Entry& e) { return e.target == target; });
    if (entries.empty())
        stop();
}

int32_t EngineServicePump::targetCount()
{
    std::lock_guard<std::recursive_mutex> held(dispatchLock);
    return int32_t(entries.size());
}

void EngineServicePump::start()
{
    const bool ownThread = worker.get_id() == std::this_thread::get_id();
    if (worker.joinable() && !ownThread) {
        bool wasStopping = false;
        {
            std::lock_guard<std::mutex> guard(stateLock);
            wasStopping = stopping;
        }
        if (!wasStopping)
            return;
        // Stopped from inside its own service: it ends on its own.
        worker.join();
    }
    {
        std::lock_guard<std::mutex> guard(stateLock);
        stopping = false;
    }
    if (!ownThread)
        worker = std::thread([this] { run(); });
}

void EngineServicePump::stop()
{
    {
        std::lock_guard<std::mutex> guard(stateLock);
        stopping = true;
    }
    wakeUp.release();
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
        worker.join();
}

int32_t EngineServicePump::step()
{
    std::unique_lock<std::recursive_mutex> held(dispatchLock, std::try_to_lock);
    if (!held.owns_lock()) {
        retrySoon = woken.load(std::memory_order_acquire);
        return 0;
    }
    retrySoon = false;
    woken.store(false, std::memory_order_release);
    const auto stopped = [this] {
        std::lock_guard<std::mutex> guard(stateLock);
        return stopping;
    };
    // A stop may have come while the lock was being taken.
    if (stopped())
        return 0;
    const uint64_t t = now();
    const auto find = [this](Target* target) {
        auto e = std::find_if(entries.begin(), entries.end(), [&](const Entry& x) { return x.target == target; });
        return e == entries.end() ? nullptr : &*e;
    };
    // A service may close an instance (a host answering from its callback):
    // each target is looked up again before it is touched.
    std::vector<Target*> targets;
    targets.reserve(entries.size());
    for (const Entry& e : entries)
        targets.push_back(e.target);
    int32_t served = 0;
    for (Target* target : targets) {
        Entry* e = find(target);
        if (!e || stopped())
            continue;
        const uint64_t count = target->serviceCount();
        const bool servedNow = count != e->seenCount;
        if (servedNow) {
            e->seenCount = count;
            e->servedElsewhere = t;
        }
        if (servedNow || t - e->servedElsewhere < kQuietMs) {
            if (target->changesPending()) {
                target->serviceChanges();
                ++served;
            }
            continue;
        }
        target->service();
        ++served;
        if ((e = find(target)))
            e->seenCount = target->serviceCount();
    }
    return served;
}

void EngineServicePump::run()
{
    for (;;) {
        (void)wakeUp.try_acquire_for(std::chrono::milliseconds(retrySoon ? 1 : kPeriodMs));
        {
            std::lock_guard<std::mutex> guard(stateLock);
            if (stopping)
                return;
        }
        step();
    }
}

void EngineServicePump::wake() noexcept
{
    // One signal until the thread has looked: a busy render adds none.
    if (!woken.exchange(true, std::memory_order_acq_rel))
        wakeUp.release();
}
