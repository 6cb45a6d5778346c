// The render path of wrapped effects neither allocates nor takes a lock. This
// program counts, on the thread that asks, every allocation and every wait
// on a mutex, read-write lock, condition or semaphore.
#include "fxwrappertesthelpers.h"
#include "platform/sys/tests/renderprobe.h"
#include "sampler/effects/fx.h"
#include "sampler/voicedata/fxwrapper.h"
#include "sampler/voicedata/vseffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

TEST(FXWrapperRender, TheCountersSeeAllocationsAndLocks)
{
    std::mutex m;
    int* p = nullptr;
    {
        RenderProbeCount count;
        p = new int(3);
        std::lock_guard<std::mutex> hold(m);
        EXPECT_EQ(renderProbeAllocations, 1);
        EXPECT_EQ(renderProbeLocks, 1);
    }
    delete p;
}

// Every factory effect, wrapped and placed in banks as the engine does:
// blocks with a tempo that changes between blocks, a moving song position and
// parameters set between blocks.
TEST(FXWrapperRender, WrappedEffectsProcessWithoutAllocatingOrLocking)
{
    std::vector<VsEffectSlots*> banks;
    std::vector<FXWrapper*> wrappers;
    char name[100];
    for (int32_t id = 0; id <= 110; ++id) {
        name[0] = 0;
        createEffect(id, name, sizeof name, nullptr);
        if (name[0] == 0)
            continue;
        VsEffectRegistryEntry entry;
        entry.factoryId = id;
        auto* w = static_cast<FXWrapper*>(createEffectWrapper(entry));
        ASSERT_NE(w, nullptr) << id;
        if (wrappers.size() % 4 == 0) {
            banks.push_back(new VsEffectSlots(4, 4));
            banks.back()->setSampleRate(48000.0f, 256);
        }
        banks.back()->setEffect(int32_t(wrappers.size() % 4), w);
        w->setActive(true);
        // Synchronised where the effect can be.
        int32_t sync = fxWrapperFind(*w, "Sync");
        if (sync >= 0)
            w->setParameter(sync, 1.0f);
        wrappers.push_back(w);
    }
    ASSERT_EQ(wrappers.size(), 28u);

    std::vector<float> left(256), right(256), outLeft(256), outRight(256);
    float* in[2] = { left.data(), right.data() };
    float* out[2] = { outLeft.data(), outRight.data() };
    int64_t allocations = 0, locks = 0;
    double position = 0.0;
    for (int32_t block = 0; block < 40; ++block) {
        for (int32_t i = 0; i < 256; ++i) {
            left[size_t(i)] = 0.5f * std::sin(0.05f * float(block * 256 + i));
            right[size_t(i)] = -left[size_t(i)];
        }
        double tempo = block % 10 < 5 ? 120.0 : 87.0 + block;
        RenderProbeCount count;
        for (FXWrapper* w : wrappers)
            for (int32_t p = 0; p < w->getNumParameters(); ++p)
                if (block % 7 == p % 7)
                    w->setParameter(p, float((block * 13 + p * 5) % 11) / 10.0f);
        for (VsEffectSlots* bank : banks) {
            bank->process(in, out, 256, tempo, position);
            for (int32_t k = 0; k < 4; ++k)
                bank->processSlot(k, in, out, 256, tempo, position);
        }
        allocations += renderProbeAllocations;
        locks += renderProbeLocks;
        position += 256.0 * tempo / (60.0 * 48000.0);
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    for (float v : outLeft)
        ASSERT_TRUE(std::isfinite(v));
    for (VsEffectSlots* bank : banks)
        delete bank;
}
