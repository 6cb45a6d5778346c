/*
 * Runs the host's buffer callback on a real-time thread of its own, one pass of the loop for a
 * signal of the semaphore. The I/O side calls wake, which signals and then raises or restores the
 * thread's scheduling by how far consumption lags behind production. An overload adds to a mute
 * counter that the loop counts down, skipping the host until it is below zero. To shut down,
 * requestQuit goes before join, since join only waits.
 */
#include "player/app/asioxthread.h"

#include "player/app/asiodriver.h"

namespace {
constexpr uint64_t kAsioMinBoostPeriod = 100000;
constexpr uint64_t kAsioMaxBoostPeriod = 8000000;
constexpr int32_t kAsioMuteStretch = 256;
constexpr int32_t kAsioMuteRepeat = 512;
constexpr int32_t kAsioMuteRepeatBack = -192;
constexpr int32_t kAsioMuteGiveUp = 1024;
} // namespace

bool setThreadPolicy(platform::thread::Thread& thread, const platform::thread::Scheduling* restore,
                     uint64_t periodNanos)
{
    using platform::thread::Policy;
    using platform::thread::ScheduleResult;
    // A restore record takes precedence and the period is then ignored, which is why wake can pass
    // 0 with it.
    if (restore)
        return thread.applyScheduling(*restore) != ScheduleResult::Failed;
    if (periodNanos < kAsioMinBoostPeriod || periodNanos > kAsioMaxBoostPeriod)
        return false;
    platform::thread::Scheduling boost { Policy::RoundRobin, ASIOXThread::kBoostPriority };
    return thread.applyScheduling(boost) != ScheduleResult::Failed;
}

ASIOXThread::ASIOXThread(AsioDriverState& state)
    : driver(state),
      semaphore(platform::thread::Semaphore::create(0))
{
}

ASIOXThread::~ASIOXThread()
{
    if (running.load())
        join();
}

bool ASIOXThread::start()
{
    if (!thread.startSuspended(&ASIOXThread::entry, this))
        return false;
    // Without the right to real-time scheduling the thread stays time-shared.
    thread.applyScheduling({ platform::thread::Policy::RoundRobin, kPriority });
    // Read back after the priority was applied, so that the end of a boost returns to that state
    // and not to the one before it.
    thread.readScheduling(saved);
    running.store(true);
    thread.resume();
    return true;
}

void ASIOXThread::requestQuit()
{
    quit.store(true, std::memory_order_release);
    semaphore->signal();
}

void ASIOXThread::join()
{
    if (running.exchange(false))
        thread.join();
}

intptr_t ASIOXThread::entry(void* self)
{
    return intptr_t(static_cast<ASIOXThread*>(self)->run());
}

uint32_t ASIOXThread::run()
{
    for (;;) {
        semaphore->wait();
        if (quit.load(std::memory_order_acquire))
            return kRunResult;
        if (!driver.started.load(std::memory_order_acquire))
            continue;
        driver.busyCounter.fetch_add(1);
        // The count's lowest bit names the half: with 5 consumed, half 1 is next.
        int32_t k = driver.consumed.load(std::memory_order_acquire) & 1;
        HALHalf* half = driver.slots[k];
        AsioTime* time = &driver.timeInfo;
        if (half)
            asioFillTimeInfo(*time, *half);
        // From -1, an overload makes 255: the passes that find 255 down to 0 skip the host, 256 in
        // all, and the next one finds -1 and runs it. A pass that runs the host adds its decrement
        // back, so the counter rests there.
        int32_t before = driver.muteCounter.fetch_sub(1);
        if (before < 0) {
            if (driver.callbacks && driver.callbacks->bufferSwitchTimeInfo)
                driver.callbacks->bufferSwitchTimeInfo(time, k, 1);
            driver.muteCounter.fetch_add(1);
            if (skipped) {
                skipped = false;
                if (driver.callbacks && driver.callbacks->asioMessage)
                    driver.callbacks->asioMessage(kAsioResyncRequest, 0, nullptr, nullptr);
            }
        } else {
            skipped = true;
        }
        driver.consumed.fetch_add(1, std::memory_order_acq_rel);
        driver.busyCounter.fetch_sub(1);
    }
}

void ASIOXThread::wake()
{
    semaphore->signal();
    if (!running.load(std::memory_order_relaxed))
        return;
    // Two halves waiting count as a lag. The period is asked for with a fifth added: 5 ms becomes
    // 6 and qualifies, 7 ms becomes 8.4 and is refused.
    if (driver.produced.load() - driver.consumed.load() >= 2) {
        boosted.store(true, std::memory_order_relaxed);
        if (setThreadPolicy(thread, nullptr, driver.bufferDuration * 12 / 10))
            policiesSet.fetch_add(1, std::memory_order_relaxed);
    } else if (boosted.exchange(false, std::memory_order_relaxed)) {
        setThreadPolicy(thread, &saved, 0);
    }
}

void ASIOXThread::onOverload()
{
    int32_t before = driver.muteCounter.fetch_add(kAsioMuteStretch);
    // Above 512 most of the stretch is taken back, so an overload adds 64 net: 600 becomes 856,
    // then 664. Once that result passes 1024, the thread is told to quit and a reset is requested.
    if (before > kAsioMuteRepeat) {
        int32_t now = driver.muteCounter.fetch_add(kAsioMuteRepeatBack) + kAsioMuteRepeatBack;
        if (now > kAsioMuteGiveUp) {
            quit.store(true, std::memory_order_release);
            asioSendResetRequest();
        }
    }
}
