#include "keymaptesthelpers.h"

#include "sampler/model/vstrenderguard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

// The main thread rebuilds and clears a slot's key map while the render side
// takes the newest map each block (one guard pass, as the engine's blocks
// are) and walks cells as note-ons do. Clean under
// ThreadSanitizer; AddressSanitizer reports any read of a freed entry.
TEST(KeyMapThreads, RebuildWhileTheRenderSideLooksNotesUp)
{
    KeyMapProgram a, b;
    a.zone(0, 127, 0, 127, true, true);
    a.zone(30, 90, 20, 100);
    a.zone(60, 64, 0, 127, true);
    VstSamplerPatch* folder = b.program->newFolder();
    b.zone(0, 70, 0, 127, true, false, folder);
    b.zone(50, 127, 0, 127);
    std::set<const VstSample*> known;
    for (KeyMapProgram* p : { &a, &b }) {
        for (int32_t i = 0; i < p->program->getSampleCount(); ++i) known.insert(p->program->getSample(i));
        for (int32_t c = 0; c < p->program->getChildCount(); ++c)
            for (int32_t i = 0; i < p->program->getChild(c)->getSampleCount(); ++i)
                known.insert(p->program->getChild(c)->getSample(i));
    }

    VstSamplerChannel* slot = new VstSamplerChannel(0, 0, nullptr);
    std::atomic<bool> stop { false };
    std::atomic<int64_t> walked { 0 };
    std::atomic<int32_t> bad { 0 };
    std::thread render([&] {
        uint32_t seed = 1;
        while (!stop.load(std::memory_order_acquire)) {
            VstRenderGuard::Scope pass;
            slot->beginBlock();
            for (int32_t n = 0; n < 64; ++n) {
                seed = seed * 1664525u + 1013904223u;
                int32_t key = int32_t(seed >> 25), velocity = int32_t((seed >> 18) & 127);
                for (const KeyMapEntry* e = slot->keyMap(key, velocity); e && e->zone; e = e->next) {
                    if (!known.count(e->zone) || !(e->gain >= 0.0f && e->gain <= 1.0f) || e->zone->keyLow > key)
                        bad.fetch_add(1, std::memory_order_relaxed);
                    slot->addPlayedZone(e);
                    walked.fetch_add(1, std::memory_order_relaxed);
                }
            }
        }
    });
    for (int32_t i = 0; i < 150; ++i) {
        switch (i % 3) {
        case 0: slot->rebuildKeyMap(a.program); break;
        case 1: slot->rebuildKeyMap(b.program); break;
        default: slot->clearKeyMap(); break;
        }
        if (i % 10 == 0) std::this_thread::yield();
    }
    // Let the render side reach the newest map before stopping it.
    while (walked.load() == 0 || !slot->renderHasNewestMap()) std::this_thread::yield();
    stop.store(true, std::memory_order_release);
    render.join();
    slot->reclaimKeyMaps();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(walked.load(), 0);
    slot->release();
}

// While blocks render, replaced maps wait for the render side to pass a
// boundary, but never more than the bound: past it the main thread waits for
// the block in progress and frees them.
TEST(KeyMapThreads, OnlyABoundedNumberOfReplacedMapsWaitWhileBlocksRender)
{
    KeyMapProgram a;
    a.zone(0, 127, 0, 127);
    VstSamplerChannel* slot = new VstSamplerChannel(0, 0, nullptr);
    std::atomic<bool> stop { false };
    std::thread render([&] {
        while (!stop.load(std::memory_order_acquire)) {
            VstRenderGuard::Scope pass;
            slot->beginBlock();
            const KeyMapEntry* e = slot->keyMap(60, 100);
            EXPECT_TRUE(e != nullptr);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const int64_t before = VstKeyMap::liveCount();
    size_t most = 0;
    for (int32_t i = 0; i < 200; ++i) {
        slot->rebuildKeyMap(a.program);
        most = std::max(most, slot->countWaitingMaps());
    }
    EXPECT_LE(most, VstSamplerChannel::kMaxWaitingMaps);
    EXPECT_LE(VstKeyMap::liveCount() - before, int64_t(VstSamplerChannel::kMaxWaitingMaps) + 2);
    stop.store(true, std::memory_order_release);
    render.join();
    slot->release();
}
