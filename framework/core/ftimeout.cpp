#include "framework/core/ftimeout.h"

#include "framework/core/fthread.h"
#include "platform/sys/clock.h"

#include <atomic>
#include <thread>

namespace {

constexpr int64_t kTicksPerSecond = 60;
constexpr int32_t kTimeoutPollMs = 10;

std::atomic<uint64_t> deadline { 0 };

// Milliseconds since the clock's start, in whole ticks.
uint32_t nowMillis()
{
    int64_t ticks = platform::sys::monotonicMillis() * kTicksPerSecond / 1000;
    return uint32_t(ticks * 1000 / kTicksPerSecond);
}

} // namespace

uint32_t startTimeout(int32_t seconds)
{
    uint32_t now = nowMillis();
    deadline.store(uint32_t(now + uint32_t(seconds) * 1000u));
    return now;
}

bool isTimedOut()
{
    FThread::sleep(kTimeoutPollMs);
    // Compared as a difference, so the deadline holds across the wrap of the
    // 32-bit count (every 49.7 days).
    uint32_t now = nowMillis();
    return int32_t(now - uint32_t(deadline.load())) > 0;
}

FProcessorInfo::FProcessorInfo()
    : numProcessors(0)
    , numActiveProcessors(0)
{
    update();
}

void FProcessorInfo::update()
{
    unsigned n = std::thread::hardware_concurrency();
    numProcessors = n > 0 ? int32_t(n) : 1;
    numActiveProcessors = numProcessors;
}
