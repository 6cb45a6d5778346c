// The host's parameter calls against a program switch under way on another
// thread (its lock held): none waits for it, whichever thread calls, and
// none is lost.
#include "sampler/plugin/vsteffectadapter.h"
#include "sampler/pluginshell/tests/voiceengine_testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace plugintest {

namespace {

intptr_t threadsHostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == 1 ? 2400 : 0; // version
}

// Holds the instrument's program-switch lock on a thread of its own, as the
// thread that loads a program change does, until released.
class SwitchUnderWay
{
public:
    explicit SwitchUnderWay(std::recursive_mutex& lock)
        : holder([this, &lock] {
            std::lock_guard<std::recursive_mutex> held(lock);
            taken.set_value();
            released.get_future().wait();
        })
    {
        taken.get_future().wait();
    }
    ~SwitchUnderWay() { release(); }
    SwitchUnderWay(const SwitchUnderWay&) = delete;
    SwitchUnderWay& operator=(const SwitchUnderWay&) = delete;

    void release()
    {
        if (!holder.joinable())
            return;
        released.set_value();
        holder.join();
    }

private:
    std::promise<void> taken;
    std::promise<void> released;
    std::thread holder;
};

// A call that has not returned after this long waits for the lock.
constexpr auto kWaitsFor = std::chrono::seconds(5);

class VstAdapterThreads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        effect = VstEffectAdapter::start(std::make_unique<VstEffectAdapter>(&threadsHostCallback, &VstSamplerEditEntry));
        ASSERT_NE(effect, nullptr);
        sampler = VstEffectAdapter::of(effect)->getInstrument();
        VstSamplerPatch* program = sampler->getProgramSlot(0);
        zone = engineTestAddZone(sampler, program, engineTestWave(folder, "zone.wav", 4410));
        sampler->setChannelProgram(0, 0, true, false);
        buffers.assign(size_t(effect->numOutputs), std::vector<float>(kFrames, 0.0f));
        for (auto& b : buffers)
            pointers.push_back(b.data());
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0);
    }

    void TearDown() override
    {
        if (effect)
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
    }

    void block() { effect->processReplacing(effect, nullptr, pointers.data(), kFrames); }

    // Runs `calls` on a thread of its own while the switch holds the lock;
    // false when they have not returned within kWaitsFor (they are let go
    // on and waited for all the same). The switch ends either way.
    template <typename Calls>
    static bool returnWhileHeld(SwitchUnderWay& busy, Calls calls)
    {
        auto done = std::async(std::launch::async, calls);
        const bool returned = done.wait_for(kWaitsFor) == std::future_status::ready;
        busy.release();
        done.wait();
        return returned;
    }

    static constexpr int32_t kFrames = 256;
    Bundle bundle;
    FilesTempFolder folder;
    AEffect* effect = nullptr;
    VstSampler* sampler = nullptr;
    VstSample* zone = nullptr;
    std::vector<std::vector<float>> buffers;
    std::vector<float*> pointers;
};

} // namespace

// Automation on the render thread while a switch holds the lock: a ramp of
// 1,000 sets of channel 1's zone volume, then the master volume once. Each
// reads back as set at once, and once the lock is free the next block
// applies the last of each, which is what the zone and the block then hold.
TEST_F(VstAdapterThreads, EverySetOnTheRenderThreadWhileTheLockIsHeldPlaysItsLastValue)
{
    const int32_t zoneVolume = VstSampler::kGlobalParameters + 0;
    constexpr float kVolume = 0.3f;
    float ramp = 0;
    std::thread render([&] {
        block();
        SwitchUnderWay busy(sampler->getProgramSwitchLock());
        for (int32_t i = 1; i <= 1000; ++i) {
            ramp = float(i) / 1250.0f;
            effect->setParameter(effect, zoneVolume, ramp);
        }
        effect->setParameter(effect, 0, kVolume);
        EXPECT_EQ(effect->getParameter(effect, zoneVolume), ramp);
        EXPECT_EQ(effect->getParameter(effect, 0), kVolume);
        block();
        // Not yet applied: the lock is still held.
        EXPECT_NE(zone->getParameter(0), ramp);
        busy.release();
        block();
        EXPECT_EQ(sampler->getMasterVolume(), 2 * kVolume);
        EXPECT_NEAR(zone->getParameter(0), ramp, 1e-6f);
        EXPECT_EQ(effect->getParameter(effect, 0), kVolume);
        EXPECT_NEAR(effect->getParameter(effect, zoneVolume), ramp, 1e-6f);
    });
    render.join();
    EXPECT_EQ(sampler->getMasterVolume(), 2 * kVolume);
}

// A thread the adapter has never seen render (an audio thread before its
// first block, one of a pool of more threads than it remembers, the host's
// own threads) neither sets nor reads waiting for the switch; what it set
// takes effect at the first call that finds the lock free.
TEST_F(VstAdapterThreads, NoParameterCallWaitsForASwitchUnderWay)
{
    struct Case
    {
        const char* who;
        bool rendered;
    };
    for (const Case c : { Case { "a thread that never rendered", false }, Case { "the render thread", true } }) {
        SCOPED_TRACE(c.who);
        const float value = c.rendered ? 0.2f : 0.35f;
        float readBack = -1;
        SwitchUnderWay busy(sampler->getProgramSwitchLock());
        EXPECT_TRUE(returnWhileHeld(busy, [&] {
            if (c.rendered)
                block();
            effect->setParameter(effect, 0, value);
            effect->setParameter(effect, 2, value);
            readBack = effect->getParameter(effect, 0);
        }));
        EXPECT_EQ(readBack, value);
        // The next call from any thread that finds the lock free applies them.
        EXPECT_EQ(effect->getParameter(effect, 2), value);
        EXPECT_EQ(sampler->getMasterVolume(), 2 * value);
        EXPECT_EQ(sampler->getVolumeSensitivity(), value);
    }
}

} // namespace plugintest
