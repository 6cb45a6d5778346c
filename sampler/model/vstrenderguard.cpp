/*
 * Lets a writer wait for running passes by counting them on two sides and switching sides before
 * it waits.
 */
#include "sampler/model/vstrenderguard.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

std::atomic<uint32_t> gRenderGuardPhase { 0 };
std::atomic<int32_t> gRenderGuardReaders[2] = { { 0 }, { 0 } };
std::mutex gRenderGuardWriters;

} // namespace

int32_t VstRenderGuard::enter() noexcept
{
    for (;;) {
        uint32_t phase = gRenderGuardPhase.load();
        int32_t side = int32_t(phase & 1);
        gRenderGuardReaders[side].fetch_add(1);
        // A pass counted on a side the writer has already left would be missed.
        if (gRenderGuardPhase.load() == phase) return side;
        gRenderGuardReaders[side].fetch_sub(1);
    }
}

void VstRenderGuard::leave(int32_t token) noexcept
{
    gRenderGuardReaders[token & 1].fetch_sub(1);
}

bool VstRenderGuard::idle() noexcept
{
    return gRenderGuardReaders[0].load() == 0 && gRenderGuardReaders[1].load() == 0;
}

// Going from phase 4 to 5 sends new passes to side 1 while side 0 drains. The mutex keeps a second
// switch from refilling the draining side. Calling this inside a pass would wait for itself.
void VstRenderGuard::synchronize()
{
    std::lock_guard<std::mutex> writer(gRenderGuardWriters);
    uint32_t phase = gRenderGuardPhase.fetch_add(1);
    int32_t side = int32_t(phase & 1);
    while (gRenderGuardReaders[side].load() != 0)
        std::this_thread::yield();
}
