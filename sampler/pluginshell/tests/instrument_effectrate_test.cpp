// The rate the instrument's effect slots run at while the render quality
// renders the voices at a fraction of the host rate.
#include "voiceengine_testsupport.h"

#include "sampler/effects/fxdelays.h"
#include "sampler/voicedata/fxwrapper.h"

#include <gtest/gtest.h>

namespace plugintest {

namespace {

using InstrumentEffectRate = VoiceEngineFixture;

const FX_Delay* effectRateDelay(VsEffect* effect)
{
    auto* wrapper = dynamic_cast<FXWrapper*>(effect);
    return wrapper ? dynamic_cast<const FX_Delay*>(&wrapper->getEffect()) : nullptr;
}

} // namespace

// A program's slots made while the effects run at half the host rate (a
// program loaded, the effects page, a paste) start at that rate: a delay in
// them holds as many frames as one that was there before the switch.
TEST_F(InstrumentEffectRate, SlotsMadeAtReducedQualityTakeTheEffectsRate)
{
    const float host = sampler->getStoredSampleRate();
    VsEffect* before = VsEffectRegistry::global().createEffectByName("Delay");
    ASSERT_NE(effectRateDelay(before), nullptr);
    program->getProgramEffects(true)->setEffect(0, before);

    sampler->setRenderQuality(0.5f);
    render();
    sampler->serviceEngine();
    ASSERT_FLOAT_EQ(sampler->getEffectSampleRate(), host * 0.5f);
    EXPECT_FLOAT_EQ(before->getSampleRate(), host * 0.5f);

    VstSamplerPatch* fresh = sampler->getProgramSlot(1);
    if (!fresh)
        fresh = sampler->insertProgramSlot(1);
    ASSERT_NE(fresh, nullptr);
    for (VsEffectSlots* slots : { fresh->getProgramEffects(true), fresh->getInsertEffects(true, true) }) {
        ASSERT_NE(slots, nullptr);
        VsEffect* delay = VsEffectRegistry::global().createEffectByName("Delay");
        ASSERT_NE(delay, nullptr);
        slots->setEffect(0, delay);
        EXPECT_FLOAT_EQ(delay->getSampleRate(), sampler->getEffectSampleRate());
        EXPECT_EQ(effectRateDelay(delay)->getLeftOffset(), effectRateDelay(before)->getLeftOffset());
        EXPECT_EQ(effectRateDelay(delay)->getRightOffset(), effectRateDelay(before)->getRightOffset());
    }
}

} // namespace plugintest
