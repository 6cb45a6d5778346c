#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

// Serves the engines of the module's instances when nobody else does. What
// the render thread only records (a MIDI program change, the engine's
// notices, the effects' new rate) is carried out by serviceEngine on the
// main thread, which a host's idle call or the toolkit's timer runs; but a
// host need not idle, and the toolkit's timer fires only while its events are
// dispatched (an open editor). One thread for the module wakes every
// `kPeriodMs` and, for each instance that nobody serviced for `kQuietMs`,
// runs the service under the module's dispatch lock, which every host call
// holds too, so it never runs beside one. Like the editor's pump it only
// tries that lock: a host call under way wins, and a close that stops the
// thread from inside a host call cannot deadlock. The thread runs from the
// first instance added to the last removed. A render thread that has
// handed program changes over wakes it at once (`wake`): those are carried
// out whoever else serves the instance, and while a host call holds the
// lock the thread tries again every millisecond.
class EngineServicePump
{
public:
    static constexpr uint32_t kPeriodMs = 40;
    static constexpr uint32_t kQuietMs = 100;

    // What the pump serves: how often its engine was serviced so far (by
    // anyone), and the service itself. Both are called under the dispatch lock.
    class Target
    {
    public:
        virtual uint64_t serviceCount() = 0;
        virtual void service() = 0;
        // Work that cannot wait for the quiet time, and that work alone.
        virtual bool changesPending() { return false; }
        virtual void serviceChanges() {}

    protected:
        ~Target() = default;
    };

    // `now` gives milliseconds (a steady clock unless a test gives its own).
    explicit EngineServicePump(std::recursive_mutex& dispatchLock, std::function<uint64_t()> now = {});
    ~EngineServicePump();
    EngineServicePump(const EngineServicePump&) = delete;
    EngineServicePump& operator=(const EngineServicePump&) = delete;

    // Under the dispatch lock (taken here as well). The first target starts
    // the thread, when `startThread`; removing the last stops it (joined).
    void add(Target* target, bool startThread = true);
    void remove(Target* target);
    // Joins the thread; no service runs once it returns.
    void stop();
    bool isRunning() const { return worker.joinable(); }
    int32_t targetCount();
    // One look of the thread: every target quiet for long enough is served,
    // and every target's pending changes carried out, unless a host call
    // holds the lock. Answers the services run.
    int32_t step();
    // Any thread, the render thread too (it neither waits nor allocates):
    // the thread looks now.
    void wake() noexcept;

private:
    struct Entry
    {
        Target* target;
        uint64_t seenCount;
        // When someone else last serviced it (or it was added).
        uint64_t servedElsewhere;
    };

    void start();
    void run();

    std::recursive_mutex& dispatchLock;
    std::function<uint64_t()> now;
    // Guarded by the dispatch lock.
    std::vector<Entry> entries;
    std::mutex stateLock;
    std::counting_semaphore<> wakeUp { 0 };
    std::atomic<bool> woken { false };
    // A wake found the lock taken: the next look comes soon.
    bool retrySoon = false;
    bool stopping = false;
    std::thread worker;
};
