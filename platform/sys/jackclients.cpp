/*
 * Keeps a count of lost clients still open and the time of the latest loss, in atomics without a
 * lock. Each noteLoss needs exactly one noteClosed, or mayOpen answers wrongly from then on.
 */
#include "platform/sys/jackclients.h"

#include <atomic>
#include <ctime>

namespace platform::sys::jackclients {

namespace {

std::atomic<int32_t> gLostOpen { 0 };
std::atomic<int64_t> gLastLoss { 0 };

int64_t jackClientsNow()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

void noteLoss()
{
    gLastLoss.store(jackClientsNow(), std::memory_order_release);
    gLostOpen.fetch_add(1, std::memory_order_acq_rel);
}

void noteClosed()
{
    gLostOpen.fetch_sub(1, std::memory_order_acq_rel);
}

int64_t untilMayClose()
{
    // A loss 0.5 s ago leaves 1500000000; one 3 s ago comes out negative and answers 0. A newer
    // loss restarts the wait for every lost client.
    const int64_t left = gLastLoss.load(std::memory_order_acquire) + kCloseGraceNanos - jackClientsNow();
    return left > 0 ? left : 0;
}

bool mayClose()
{
    return untilMayClose() == 0;
}

bool mayOpen()
{
    return gLostOpen.load(std::memory_order_acquire) <= 0;
}

} // namespace platform::sys::jackclients
