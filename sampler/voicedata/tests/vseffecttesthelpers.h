/*
 * Offers an effect with predictable output whose process call can be held open from another
 * thread.
 */
#pragma once
// A small effect for the slot tests: gain on both channels, counted
// instances, registered once under "TestGain".
#include "sampler/voicedata/vseffect.h"

#include <atomic>

class TestGainEffect : public VsEffect
{
public:
    TestGainEffect() { ++alive; }
    int32_t getNumParameters() override { return 3; }
    float getParameter(int32_t i) override { return (i >= 0 && i < 3) ? params[i] : 0.0f; }
    void setParameter(int32_t i, float v) override
    {
        if (i >= 0 && i < 3) params[i] = v;
    }
    void process(float* pair[2], int32_t frames, double, double) override
    {
        // The factor is 2 * params[0], so the default of 0.5 leaves samples unchanged.
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < frames; ++i) pair[c][i] *= 2.0f * params[0];
        // Counted before the wait, so another thread that sees the count rise knows this call is
        // still inside.
        ++calls;
        while (hold.load()) { } // the threads test keeps a call running
    }

    static inline std::atomic<int32_t> alive { 0 };
    static inline std::atomic<bool> hold { false };
    float params[3] = { 0.5f, 0.25f, 0.125f };
    std::atomic<int32_t> calls { 0 };

protected:
    // Protected, so an effect ends through release and not through a plain delete.
    ~TestGainEffect() override { --alive; }
};

inline VsEffect* createTestGain(const VsEffectRegistryEntry&)
{
    return new TestGainEffect;
}

inline void registerTestEffects()
{
    // The initializer of a local static runs once, so each test may call this without adding a
    // second entry.
    static const bool done = [] {
        VsEffectRegistry::global().registerEffect("TestGain", createTestGain, 7, 2);
        return true;
    }();
    (void)done;
}
