#include "sampler/pluginshell/tests/voiceengine_testsupport.h"

namespace plugintest {

namespace {

using VoiceEngineInsertOnly = VoiceEngineFixture;

} // namespace

// A program with an insert effect and no program or send effect: the voice
// plays into the insert bus, and the bus reaches the program's output.
TEST_F(VoiceEngineInsertOnly, AnInsertEffectAloneReachesTheOutput)
{
    VstSample* zone = addZone(20000);
    zone->output = -1; // insert 1
    program->getProgramEffects(true);
    VsEffectSlots* inserts = program->getInsertEffects(true, true);
    auto* effect = new EngineTestEffect();
    inserts->setEffect(0, effect); // the bank takes our reference
    inserts->setSlotActive(0, true);
    bind(0, 0);
    sampler->updateProgramEffectFlags();
    sampler->updateGlobalEffectFlag();
    ASSERT_FALSE(sampler->areProgramEffectsInUse());
    ASSERT_FALSE(sampler->areGlobalEffectsInUse());
    ASSERT_TRUE(sampler->isAnyEffectStageInUse());

    render();
    voices->beginBlock();
    voices->noteOn(0, 60, 127, 0, -1);
    render();
    EXPECT_GT(effect->blocks.load(), 0);
    // The voice and the effect's constant reach the first pair.
    EXPECT_GT(buffers[0][10], 0.5f);
    EXPECT_GT(buffers[1][10], 0.5f);
}

} // namespace plugintest
