/*
 * Exercises parameter handling on the instrument: global values, zone parameters reached by
 * channel, group edits, quick controls, channel focus, key tuning and effect routing. Most tests
 * run on a bare VstSampler opened by the fixture with no host and fill its program slots with
 * zones through addZone. Host indexes start with 128 globals, followed by 237 parameters for each
 * of 16 channels, so index 128 + c * 237 + p is parameter p on channel c. Channels begin on the
 * program slot of the same number, which is why the tests can write by channel and look at that
 * slot's zones.
 */
#include "plugin_test_support.h"

#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <gtest/gtest.h>

#include <vector>

namespace plugintest {

namespace {

class ParametersFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last argument is the full parameter count, 128 + 16 * 237.
        sampler = std::make_unique<VstSampler>(nullptr, 1, 3920);
        sampler->open();
    }

    // Appends a zone after those already in the program and sets just the one parameter p. The
    // order of calls matters to tests where the first zone acts as the reference.
    VstSample* addZone(VstSamplerPatch* program, float value, int32_t p)
    {
        VstSample* zone = sampler->getSamplePool()->newSample(program);
        zone->position = program->getSampleCount();
        program->addSample(zone);
        zone->setParameter(p, value);
        return zone;
    }

    Bundle bundle;
    std::unique_ptr<VstSampler> sampler;
};

} // namespace

TEST_F(ParametersFixture, GlobalParametersMapTheirValues)
{
    // The tune parameter snaps to the middle when it is very close. With 400 cents across the
    // range, 0.499 is 0.4 cents off and becomes exactly 0.5, while 0.4975 is a whole cent off and
    // is kept.
    sampler->setParameter(1, 0.499f);
    EXPECT_EQ(sampler->getParameter(1), 0.5f);
    EXPECT_EQ(sampler->getGlobalTune(), 0.0);
    sampler->setParameter(1, 0.4975f);
    EXPECT_FLOAT_EQ(sampler->getParameter(1), 0.4975f);
    sampler->setParameter(1, 1.0f);
    EXPECT_FLOAT_EQ(sampler->getParameter(1), 1.0f);
    sampler->setParameter(0, 0.5f);
    EXPECT_EQ(sampler->getMasterVolume(), 1.0f);
    EXPECT_EQ(sampler->getParameter(0), 0.5f);
    sampler->setParameter(2, 0.3f);
    EXPECT_EQ(sampler->getParameter(2), 0.3f);
    // An unused global index ignores the write and reads 0.
    sampler->setParameter(50, 0.3f);
    EXPECT_EQ(sampler->getParameter(50), 0.0f);
}

TEST_F(ParametersFixture, TheLastParameterIsChannel15sLastAndTheNextIsIgnored)
{
    VstSample* last = addZone(sampler->getProgramSlot(15), 0.0f, 236);
    VstSample* first = addZone(sampler->getProgramSlot(0), 0.0f, 0);
    const float before = last->getParameter(236);
    // 128 + 15 * 237 + 236 = 3919, the highest valid index.
    sampler->setParameter(3919, 1.0f);
    EXPECT_NE(last->getParameter(236), before);
    EXPECT_EQ(sampler->getParameter(3919), last->getParameter(236));
    const float firstBefore = first->getParameter(0);
    // Carried on past the end, these two would be parameter 0 of channels 16 and 17. The zone on
    // channel 0 is watched in case such an index wrapped around to it.
    sampler->setParameter(3920, 1.0f);
    sampler->setParameter(3920 + 237, 1.0f);
    EXPECT_EQ(first->getParameter(0), firstBefore);
    EXPECT_EQ(sampler->getParameter(3920), 0.0f);
}

TEST_F(ParametersFixture, ZonesExcludedFromAutomationKeepTheirValue)
{
    VstSamplerPatch* program = sampler->getProgramSlot(2);
    VstSample* moved = addZone(program, 0.2f, 0);
    VstSample* kept = addZone(program, 0.2f, 0);
    // Or-ed in, so the other bits of the word keep their state.
    kept->muteWord |= VstSample::kMuteExcludeFromAutomation;
    sampler->setParameter(128 + 2 * 237 + 0, 0.8f);
    EXPECT_FLOAT_EQ(moved->getParameter(0), 0.8f);
    EXPECT_FLOAT_EQ(kept->getParameter(0), 0.2f);
}

// What a zone parameter reads is the first zone a set writes: the program's
// own, else its folders', in order, passing over zones kept out of
// automation; a program with no such zone reads 0.
TEST_F(ParametersFixture, AZoneParameterReadsTheFirstZoneASetWrites)
{
    constexpr int32_t kVolume = 128 + 3 * 237 + 0;
    VstSamplerPatch* program = sampler->getProgramSlot(3);
    EXPECT_EQ(sampler->getParameter(kVolume), 0.0f);

    VstSamplerPatch* empty = program->newFolder();
    VstSamplerPatch* outer = program->newFolder();
    VstSamplerPatch* inner = outer->newFolder();
    // This zone comes first in folder order but is excluded, so its 0.9 must never be read.
    addZone(empty, 0.9f, 0)->muteWord |= VstSample::kMuteExcludeFromAutomation;
    // The inner zone is added before the outer one, which shows that depth decides here and not
    // the order of creation.
    addZone(inner, 0.3f, 0);
    addZone(outer, 0.7f, 0);
    EXPECT_FLOAT_EQ(sampler->getParameter(kVolume), 0.7f) << "a folder's own zone before its folders'";

    VstSample* own = addZone(program, 0.6f, 0);
    EXPECT_FLOAT_EQ(sampler->getParameter(kVolume), 0.6f) << "the program's own zone before its folders'";
    own->muteWord |= VstSample::kMuteExcludeFromAutomation;
    EXPECT_FLOAT_EQ(sampler->getParameter(kVolume), 0.7f) << "a zone kept out of automation is passed over";

    sampler->setParameter(kVolume, 0.25f);
    EXPECT_FLOAT_EQ(sampler->getParameter(kVolume), 0.25f);
}

// A host restoring what it read writes every parameter back: nothing of any
// zone changes, though the zones of the program differ; a new value still
// reaches them all.
TEST_F(ParametersFixture, WritingBackWhatEveryParameterReadsChangesNoZone)
{
    constexpr int32_t kChannel = 4;
    VstSamplerPatch* program = sampler->getProgramSlot(kChannel);
    VstSamplerPatch* low = program->newFolder();
    VstSamplerPatch* high = program->newFolder();
    std::vector<VstSample*> zones;
    for (int32_t z = 0; z < 4; ++z) {
        VstSample* zone = addZone(z < 2 ? low : high, 0.0f, 0);
        // Gives the four zones different values for every parameter, in tenths from 0 to 1:
        // parameter 0 gets 0.0, 0.3, 0.6 and 0.9. If all zones agreed, spreading one zone's value
        // to the others would go unnoticed.
        for (int32_t p = 0; p < VstSampler::kZoneParameters; ++p)
            zone->setParameter(p, float((p * 7 + z * 3) % 11) / 10.0f);
        zones.push_back(zone);
    }
    const auto values = [&] {
        std::vector<float> all;
        for (const VstSample* zone : zones)
            for (int32_t p = 0; p < VstSampler::kZoneParameters; ++p)
                all.push_back(zone->getParameter(p));
        return all;
    };
    const std::vector<float> before = values();
    // Each read gives the first zone's value. Writing that same value must be taken as no change,
    // or all four zones would end up with the first one's settings.
    for (int32_t i = 0; i < 3920; ++i)
        sampler->setParameter(i, sampler->getParameter(i));
    EXPECT_EQ(values(), before);

    // 0.35 lies between the tenths used above, so it differs from every stored value and counts as
    // a real change.
    constexpr int32_t kPan = 128 + kChannel * 237 + 1;
    sampler->setParameter(kPan, 0.35f);
    for (const VstSample* zone : zones)
        EXPECT_FLOAT_EQ(zone->getParameter(1), 0.35f);
}

// The first zone, at 0.5, is the reference and the others keep their relative place. All steps
// between beginEdit and endEdit start from the values held when the edit began, so moving back and
// forth does not build up drift.
TEST_F(ParametersFixture, ProportionalAndRatioGroupEdits)
{
    VstSamplerPatch* program = sampler->getProgramSlot(0);
    const int32_t pan = 1;
    addZone(program, 0.5f, pan);
    VstSample* low = addZone(program, 0.2f, pan);
    VstSample* high = addZone(program, 0.9f, pan);
    sampler->beginEdit(0);
    // Upwards, each zone covers the same share of its way to 1. The reference goes half of its
    // way, so 0.2 becomes 0.2 + 0.8 / 2 = 0.6 and 0.9 becomes 0.95.
    sampler->setPatchParameter(program, pan, 0.75f, true);
    EXPECT_NEAR(low->getParameter(pan), 0.6f, 1e-3);
    EXPECT_NEAR(high->getParameter(pan), 0.95f, 1e-3);
    // Downwards, each zone is scaled towards 0: 0.25 / 0.5 halves the starting 0.2 to 0.1.
    // Starting from the 0.6 of the previous step would give 0.2 instead.
    sampler->setPatchParameter(program, pan, 0.25f, true);
    EXPECT_NEAR(low->getParameter(pan), 0.1f, 1e-3);
    EXPECT_NEAR(high->getParameter(pan), 0.45f, 1e-3);
    sampler->setPatchParameter(program, pan, 1.0f, true);
    EXPECT_EQ(low->getParameter(pan), 1.0f);
    sampler->endEdit(0);

    // Volume moves by the ratio of the new value to the reference.
    VstSamplerPatch* other = sampler->getProgramSlot(1);
    addZone(other, 0.5f, 0);
    VstSample* quiet = addZone(other, 0.4f, 0);
    sampler->beginEdit(0);
    // The ratio is 0.25 / 0.5, so 0.4 drops to 0.2.
    sampler->setPatchParameter(other, 0, 0.25f, true);
    EXPECT_NEAR(quiet->getParameter(0), 0.2f, 1e-3);
    sampler->endEdit(0);
}

// Reporting a parameter makes the host set it straight back. That echo must not reach the zones,
// while a later set from the host must.
TEST(InstrumentParameters, TheHostsEchoOfAReportedParameterIsIgnored)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    ASSERT_EQ(host.initialize(), 0); // only then does the host's set reach the instrument
    VstSamplerEdit* s = instrumentOf(host);
    // Parameter 365 is channel 1's program parameter 0.
    VstSamplerPatch* program = s->getProgramSlot(1);
    VstSample* zone = s->getSamplePool()->newSample(program);
    program->addSample(zone);
    zone->setParameter(0, 0.2f);
    const float kept = zone->getParameter(0);
    // The zone keeps its old value although 0.8 was reported, and the index of -1 afterwards shows
    // the guard is down again.
    s->setParameterAutomated(365, 0.8f);
    EXPECT_EQ(zone->getParameter(0), kept);
    EXPECT_EQ(s->getAutomatingIndex(), -1);
    float reported = 0;
    ASSERT_EQ(host.getParameter(365, reported), 0);
    // Same parameter, but now from the host on its own account, so it gets through.
    ASSERT_EQ(host.setParameter(365, 0.6f), 0);
    EXPECT_NE(zone->getParameter(0), kept);
}

TEST_F(ParametersFixture, AQuickControlInSwitchModeSendsEitherEnd)
{
    VstSamplerPatch* program = sampler->getProgramSlot(0);
    VstSample* zone = addZone(program, 0.3f, 1);
    VsUserParamSet* set = program->getQuickControls(true);
    set->setTarget(0, 1);
    set->setKind(0, int16_t(0x0102));
    // Anything above 0.5 sends 1 and exactly 0.5 still sends 0, so no value in between reaches the
    // zone.
    sampler->setQuickControl(0, 10000, 0.51f, true);
    EXPECT_EQ(zone->getParameter(1), 1.0f);
    sampler->setQuickControl(0, 10000, 0.5f, true);
    EXPECT_EQ(zone->getParameter(1), 0.0f);
    // 10000 addresses the first control. 9999 lies just below and is ignored, or the zone would
    // jump to 1.
    sampler->setQuickControl(0, 9999, 1.0f, true);
    EXPECT_EQ(zone->getParameter(1), 0.0f);
}

TEST_F(ParametersFixture, ChannelsAndTheFocus)
{
    EXPECT_EQ(sampler->getChannelProgram(5), 5);
    char name[64];
    sampler->getProgramSlot(17)->getName(name);
    EXPECT_STREQ(name, "Program 18");
    VstSamplerPatch* focus = sampler->getFocusPatch();
    // Channel 3 gets a new program without the focus following it.
    sampler->setChannelProgram(3, 10, false, false);
    EXPECT_EQ(sampler->getFocusPatch(), focus);
    EXPECT_EQ(sampler->getChannelProgram(3), 10);

    VstSamplerPatch* program = sampler->getProgramSlot(6);
    VstSample* a = addZone(program, 0.1f, 0);
    VstSample* b = addZone(program, 0.1f, 0);
    // Here the focus moves along: the program's zones are all selected and the first becomes the
    // current one.
    sampler->setChannelProgram(0, 6, false, true);
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(sampler->getCurrentSample(), a);
    EXPECT_EQ(sampler->getFocusPatch(), program);

    sampler->setFocusChannel(16);
    sampler->setFocusChannel(0);
    EXPECT_EQ(sampler->getFocusChannel(), 0);
    // The focus follows the channel's assigned program, slot 10 since the change above, and not
    // the slot with the channel's number.
    sampler->setFocusChannel(3);
    EXPECT_EQ(sampler->getFocusPatch(), sampler->getProgramSlot(10));

    VstSamplerPatch* former0 = sampler->getProgramSlot(0);
    VstSamplerPatch* former127 = sampler->getProgramSlot(127);
    // Inserting at 0 takes the patch from the last slot and moves the others up by one, so the
    // table keeps its size. The order of the root's children follows, and slot 128 is refused with
    // null.
    EXPECT_EQ(sampler->insertProgramSlot(0), former127);
    EXPECT_EQ(sampler->getProgramSlot(1), former0);
    EXPECT_EQ(sampler->getRootPatch()->getChild(0), former127);
    EXPECT_EQ(sampler->insertProgramSlot(128), nullptr);
}

} // namespace plugintest

namespace plugintest {

TEST_F(ParametersFixture, KeyTuningTables)
{
    // Tuning is returned in octaves, so cents are divided by 1200: 0.025 is 30 cents.
    sampler->setKeyTuning(2);
    EXPECT_DOUBLE_EQ(sampler->getKeyTuning(0), 0.025);
    EXPECT_DOUBLE_EQ(sampler->getKeyTuning(1), -20.0 / 1200.0);
    EXPECT_EQ(sampler->getKeyTuning(3), 0.0);
    sampler->setKeyTuning(0);
    EXPECT_DOUBLE_EQ(sampler->getKeyTuning(21), 9.0 / 1200.0);
    EXPECT_DOUBLE_EQ(sampler->getKeyTuning(63), 4.0 / 1200.0);
    EXPECT_EQ(sampler->getKeyTuning(64), 0.0);
    // This table's values end at key 108; from 109 on the answer is 0.
    EXPECT_DOUBLE_EQ(sampler->getKeyTuning(106), -38.0 / 1200.0);
    EXPECT_DOUBLE_EQ(sampler->getKeyTuning(108), -26.0 / 1200.0);
    EXPECT_EQ(sampler->getKeyTuning(109), 0.0);
    // -1 selects no table, and the loop makes sure nothing of the previous one remains.
    sampler->setKeyTuning(-1);
    for (int32_t k = 0; k < 128; ++k)
        EXPECT_EQ(sampler->getKeyTuning(k), 0.0);
    double cents[128] = {};
    cents[60] = 12.0;
    // With -1 and an array, the caller's own cents are used: 12 / 1200 = 0.01.
    sampler->setKeyTuning(-1, cents);
    EXPECT_DOUBLE_EQ(sampler->getKeyTuning(60), 0.01);
}

} // namespace plugintest

namespace plugintest {

TEST_F(ParametersFixture, ZonesRoutedToBussesSwitchTheEffectStagesOn)
{
    EXPECT_FALSE(sampler->areGlobalEffectsInUse());
    EXPECT_FALSE(sampler->isAnyEffectStageInUse());
    VstSamplerPatch* program = sampler->getProgramSlot(4);
    // The zone sits in a child folder, so the check has to look below the program's own zones.
    VstSample* zone = addZone(program->newFolder(), 0.5f, 0);
    zone->setSend(2, 0.5f);
    // The routing is evaluated again on this call, so it must follow each edit before the answers
    // are read.
    sampler->patchChanged(program, false);
    EXPECT_TRUE(sampler->areGlobalEffectsInUse());
    zone->setSend(2, 0.0f);
    // With the send at 0 the global stage goes off, yet output -1 still keeps some stage in use,
    // and it is not the program effects.
    zone->output = -1;
    sampler->patchChanged(program, false);
    EXPECT_FALSE(sampler->areGlobalEffectsInUse());
    EXPECT_TRUE(sampler->isAnyEffectStageInUse());
    EXPECT_FALSE(sampler->areProgramEffectsInUse());
}

} // namespace plugintest
