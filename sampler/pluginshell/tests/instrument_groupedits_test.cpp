/*
 * Drives the sampler through its public calls and checks what group edits, copies, quick controls,
 * slot replacement and renaming leave behind in the zones and programs. Most tests build zones in
 * program slot 0 of a bare sampler, give them differing start values, and compare the results with
 * arithmetic on those values. For a relative edit the order matters: a reference is captured
 * first, by captureEditReference or beginEdit, and later relative values are measured against that
 * capture. The controller tests run the instrument inside a test host instead, because they need
 * recorded voice calls and rendered blocks.
 */
#include "plugin_test_support.h"

#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/stepenvelope.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>

namespace plugintest {

namespace {

// An envelope duration (units of 10 s) as its normalised parameter value.
float groupEditNorm(double duration) { return float(std::pow(duration, std::log10(2.0))); }

// Changes the duration and level of one point by copying it, altering the copy and writing it
// back, so the point's curve keeps its value. The index must name an existing point.
void groupEditSetPoint(MultiPointEnvelope* envelope, int32_t index, double duration, double level)
{
    MpePoint point = envelope->getPoint(index);
    point.duration = duration;
    point.level = level;
    envelope->setPoint(index, &point);
}

// Compares with exact floating-point equality and no tolerance, which suits copies but not values
// that went through a parameter conversion.
bool groupEditSameEnvelope(const MultiPointEnvelope& a, const MultiPointEnvelope& b)
{
    // The counts are compared first because the loop below uses a's count to index both envelopes.
    if (a.getCount() != b.getCount() || a.getSustainPoint() != b.getSustainPoint())
        return false;
    for (int32_t i = 0; i < a.getCount(); ++i) {
        const MpePoint& p = a.getPoint(i);
        const MpePoint& q = b.getPoint(i);
        if (p.duration != q.duration || p.level != q.level || p.curve != q.curve)
            return false;
    }
    return true;
}

// Gives a test an opened sampler without a host. The tests treat the first zone they add as the
// reference of a group edit, so the order of the addZone calls matters.
class GroupEditFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sampler = std::make_unique<VstSampler>(nullptr, 1, 3920);
        sampler->open();
        program = sampler->getProgramSlot(0);
    }

    VstSample* addZone(VstSamplerPatch* patch)
    {
        VstSample* zone = sampler->getSamplePool()->newSample(patch);
        // The position is taken before the zone is added, so the first zone in an empty patch gets
        // 0, the second 1, and so on.
        zone->position = patch->getSampleCount();
        patch->addSample(zone);
        return zone;
    }

    // A zone whose amplifier envelope has the given first duration.
    VstSample* addAttackZone(double attack)
    {
        VstSample* zone = addZone(program);
        groupEditSetPoint(zone->getAmpEnvelope(), 0, attack, 0.0);
        return zone;
    }

    static double attackOf(const VstSample* zone) { return zone->getAmpEnvelope()->getPoint(0).duration; }

    // Members are destroyed in reverse order of declaration, so the sampler goes before the
    // bundle. Keep the bundle declared first.
    Bundle bundle;
    std::unique_ptr<VstSampler> sampler;
    // Borrowed from the sampler's slot 0 and never released here. It goes stale once a test
    // replaces that slot and releases the former patch.
    VstSamplerPatch* program = nullptr;
};

} // namespace

// Durations move by addition. The reference goes from 0.1 to 0.3, a change of +0.2, so 0.2 becomes
// 0.4 and 0.05 becomes 0.25.
TEST_F(GroupEditFixture, AnAttackEditShiftsEveryZoneByTheReferencesChangeFromWhereItStarted)
{
    VstSample* reference = addAttackZone(0.1);
    VstSample* longer = addAttackZone(0.2);
    VstSample* shorter = addAttackZone(0.05);
    sampler->beginEdit(154);
    sampler->captureEditReference(154, program);
    EXPECT_TRUE(sampler->isEnvelopeEdit());

    sampler->setPatchParameter(program, 154, groupEditNorm(0.3), true);
    EXPECT_NEAR(attackOf(reference), 0.3, 1e-5);
    EXPECT_NEAR(attackOf(longer), 0.4, 1e-5);
    EXPECT_NEAR(attackOf(shorter), 0.25, 1e-5);

    // A later step of the same gesture starts from the capture again.
    sampler->setPatchParameter(program, 154, groupEditNorm(0.5), true);
    // The change is now 0.5 - 0.1 = +0.4, applied to the captured 0.2 and 0.05. Adding to the
    // previous step's results instead would let errors and limits pile up during a drag.
    EXPECT_NEAR(attackOf(longer), 0.6, 1e-5);
    EXPECT_NEAR(attackOf(shorter), 0.45, 1e-5);

    // The ends move the zones too, limited to the range.
    sampler->setPatchParameter(program, 154, 1.0f, true);
    // The change of +0.9 would take the longer zone to 1.1, so it stops at exactly 1.0, while the
    // shorter one reaches 0.95.
    EXPECT_EQ(attackOf(longer), 1.0);
    EXPECT_NEAR(attackOf(shorter), 0.95, 1e-5);
    EXPECT_NEAR(attackOf(reference), 1.0, 1e-5);
    sampler->setPatchParameter(program, 154, 0.0f, true);
    // The change is -0.1 from the capture. The longer zone returns to 0.2 - 0.1 = 0.1 although it
    // was limited a step earlier, so limiting loses no offset. The shorter one would reach -0.05
    // and stops at 0.
    EXPECT_NEAR(attackOf(longer), 0.1, 1e-5);
    EXPECT_EQ(attackOf(shorter), 0.0);
    EXPECT_LT(attackOf(reference), 1e-9);
    sampler->endEdit(154);

    // Outside a relative edit the value is set as it is.
    sampler->setPatchParameter(program, 154, groupEditNorm(0.3), false);
    // With the last argument false, both zones take the same 0.3 and their earlier distance is
    // gone.
    EXPECT_NEAR(attackOf(longer), 0.3, 1e-5);
    EXPECT_NEAR(attackOf(shorter), 0.3, 1e-5);
}

// The edited point index comes from the reference zone, so another zone's envelope may be too
// short to have it. Such a zone must be skipped rather than have its nearest point changed.
TEST_F(GroupEditFixture, AZoneWithoutTheEditedPointKeepsItsEnvelope)
{
    // Five points, sustaining at point 3.
    auto addWideZone = [this](double duration) {
        VstSample* zone = addZone(program);
        MultiPointEnvelope* wide = zone->getAmpEnvelope();
        wide->insertPoint(3);
        wide->setSustainPoint(3);
        groupEditSetPoint(wide, 3, duration, 0.5);
        return zone;
    };
    VstSample* reference = addWideZone(0.2);
    VstSample* other = addWideZone(0.3);
    VstSample* narrow = addZone(program);
    // Removing one of the default four points leaves indices 0 to 2, so this zone has no point 3
    // to edit.
    narrow->getAmpEnvelope()->removePoint(1);
    ASSERT_EQ(narrow->getAmpEnvelope()->getCount(), 3);
    const MultiPointEnvelope before(*narrow->getAmpEnvelope());

    // The capture names parameter 154 while the edit below uses 240. Both belong to the amplifier
    // envelope, and one capture covers the whole envelope.
    sampler->captureEditReference(154, program);
    // "DCA Release": the duration at the reference's sustain point (3).
    sampler->setPatchParameter(program, 240, groupEditNorm(0.4), true);
    EXPECT_NEAR(reference->getAmpEnvelope()->getPoint(3).duration, 0.4, 1e-5);
    // The reference moved from 0.2 to 0.4, so this zone moves from 0.3 to 0.5.
    EXPECT_NEAR(other->getAmpEnvelope()->getPoint(3).duration, 0.5, 1e-5);
    EXPECT_TRUE(groupEditSameEnvelope(*narrow->getAmpEnvelope(), before));
}

// Levels move by proportion, not by addition: going up, a zone covers the same share of its
// distance to 1 as the reference does, and going down, the same share of its distance to 0. Zones
// therefore keep their order and stay in range without being cut off.
TEST_F(GroupEditFixture, ALevelEditMovesZonesInProportionAndAnUnmovedValueChangesNothing)
{
    const int32_t level2 = 163; // "Env2 Level2": the amplifier envelope's point 1
    VstSample* reference = addZone(program);
    VstSample* low = addZone(program);
    VstSample* high = addZone(program);
    // The envelope stores the cube of the parameter value, so 0.125 reads back as 0.5. The three
    // zones start at parameter values 0.5, 0.2 and 0.9.
    groupEditSetPoint(reference->getAmpEnvelope(), 1, 0.25, 0.5 * 0.5 * 0.5);
    groupEditSetPoint(low->getAmpEnvelope(), 1, 0.25, 0.2 * 0.2 * 0.2);
    groupEditSetPoint(high->getAmpEnvelope(), 1, 0.25, 0.9 * 0.9 * 0.9);

    sampler->beginEdit(level2);
    // This is the reference's own start value, so the share moved is zero and the other zones must
    // stay where they are.
    sampler->setPatchParameter(program, level2, 0.5f, true);
    EXPECT_TRUE(sampler->isEnvelopeEdit());
    EXPECT_NEAR(low->getParameter(level2), 0.2, 1e-5);
    EXPECT_NEAR(high->getParameter(level2), 0.9, 1e-5);
    sampler->setPatchParameter(program, level2, 0.75f, true);
    // From 0.5 to 0.75 is half of the way to 1. The low zone goes 0.2 + 0.5 * 0.8 = 0.6, the high
    // one 0.9 + 0.5 * 0.1 = 0.95.
    EXPECT_NEAR(low->getParameter(level2), 0.6, 1e-5);
    EXPECT_NEAR(high->getParameter(level2), 0.95, 1e-5);
    sampler->setPatchParameter(program, level2, 0.25f, true);
    // From 0.5 to 0.25 halves the reference, so the captured 0.2 and 0.9 halve to 0.1 and 0.45.
    // The results of the 0.75 step play no part.
    EXPECT_NEAR(low->getParameter(level2), 0.1, 1e-5);
    EXPECT_NEAR(high->getParameter(level2), 0.45, 1e-5);
    EXPECT_NEAR(reference->getParameter(level2), 0.25, 1e-5);
    sampler->endEdit(level2);
}

// setFocusPatchParameter takes no patch and edits the selected zones of the focus patch, so the
// selection and the current zone have to be set up before the edit.
TEST_F(GroupEditFixture, ASustainLevelEditFromTheEditorScalesBySelectedZonesOnly)
{
    const int32_t sustain = 239; // "DCA Sustain"
    VstSample* reference = addZone(program);
    VstSample* other = addZone(program);
    VstSample* unselected = addZone(program);
    // The default amplifier envelope sustains at point 2.
    groupEditSetPoint(reference->getAmpEnvelope(), 2, 0.0, 0.125);
    // The other and the unselected zone start at the same value, 0.4, so only the selection can
    // explain a difference between them afterwards.
    groupEditSetPoint(other->getAmpEnvelope(), 2, 0.0, 0.4 * 0.4 * 0.4);
    groupEditSetPoint(unselected->getAmpEnvelope(), 2, 0.0, 0.4 * 0.4 * 0.4);
    reference->setSelected(true);
    other->setSelected(true);
    sampler->changeCurrentSample(reference);
    ASSERT_EQ(sampler->getFocusPatch(), program);

    sampler->setRelativeGroupEdit(true);
    sampler->captureEditReference(154, nullptr);
    sampler->beginEdit(sustain);
    sampler->setFocusPatchParameter(sustain, 0.25f, true);
    EXPECT_NEAR(reference->getParameter(sustain), 0.25, 1e-5);
    // The reference halves from 0.5 to 0.25, so 0.4 becomes 0.2.
    EXPECT_NEAR(other->getParameter(sustain), 0.2, 1e-5);
    EXPECT_NEAR(unselected->getParameter(sustain), 0.4, 1e-5);
    sampler->endEdit(sustain);
}

// A relative edit needs a capture that fits its parameter. Using one left over from another
// parameter or envelope would measure the change from an unrelated start value, so the value is
// written directly instead.
TEST_F(GroupEditFixture, ARelativeEditWithoutACaptureOfItsParameterSetsTheValueAsItIs)
{
    VstSample* a = addAttackZone(0.1);
    VstSample* b = addAttackZone(0.2);
    a->setParameter(0, 0.5f);
    b->setParameter(0, 0.2f);
    a->setParameter(1, 0.5f);
    b->setParameter(1, 0.2f);
    groupEditSetPoint(b->getAmpEnvelope(), 2, 0.2, 1.0);
    // A gesture on "Pan" leaves its capture behind.
    sampler->beginEdit(1);
    sampler->setPatchParameter(program, 1, 0.75f, true);
    sampler->endEdit(1);
    // There is no beginEdit for parameter 0, and the last capture belongs to parameter 1. The
    // zones start at 0.5 and 0.2, so both ending at 0.3 shows a direct write.
    sampler->setPatchParameter(program, 0, 0.3f, true);
    EXPECT_FLOAT_EQ(a->getParameter(0), 0.3f);
    EXPECT_FLOAT_EQ(b->getParameter(0), 0.3f);

    // A capture of the amplifier envelope is no start for the filter's.
    sampler->captureEditReference(154, program);
    const float release = groupEditNorm(0.3);
    sampler->setPatchParameter(program, 242, release, true);
    for (VstSample* zone : { a, b })
        EXPECT_FLOAT_EQ(zone->getParameter(242), release);
    // The amplifier's own release still moves relatively.
    sampler->captureEditReference(154, program);
    // Zone a still has its default release, so the start is read from the envelope instead of
    // being written as a number. Adding 0.1 to it moves b from 0.2 to 0.3.
    const double referenceRelease = a->getAmpEnvelope()->getPoint(2).duration;
    sampler->setPatchParameter(program, 240, groupEditNorm(referenceRelease + 0.1), true);
    EXPECT_NEAR(b->getAmpEnvelope()->getPoint(2).duration, 0.3, 1e-5);
}

// The parameter passed to the capture decides the envelope: 140 picks the filter's and 160 the
// amplifier's. The sampler keeps a snapshot of the reference's envelope, and the zones under the
// patch each get their own copy to start from.
TEST_F(GroupEditFixture, CaptureChoosesTheEnvelopeOfEveryZoneAndCopiesTheReferences)
{
    VstSample* reference = addZone(program);
    VstSample* other = addZone(program);
    // Makes the reference's filter envelope differ from the other zone's, so the snapshot check
    // below can tell which zone it was taken from.
    groupEditSetPoint(reference->getFilterEnvelope(), 0, 0.07, 0.3);
    sampler->captureEditReference(140, program);
    EXPECT_TRUE(sampler->isEnvelopeEdit());
    for (VstSample* zone : { reference, other }) {
        EXPECT_EQ(zone->editEnvelopeIsAmp, 0);
        ASSERT_NE(zone->editEnvelope, nullptr);
        EXPECT_TRUE(groupEditSameEnvelope(*zone->editEnvelope, *zone->getFilterEnvelope()));
    }
    EXPECT_TRUE(groupEditSameEnvelope(*sampler->getEnvelopeSnapshot(), *reference->getFilterEnvelope()));

    sampler->captureEditReference(160, program);
    EXPECT_EQ(other->editEnvelopeIsAmp, 1);
    EXPECT_TRUE(groupEditSameEnvelope(*sampler->getEnvelopeSnapshot(), *reference->getAmpEnvelope()));

    // Without a reference zone the snapshot is a fresh envelope.
    sampler->captureEditReference(140, sampler->getProgramSlot(9));
    EXPECT_TRUE(groupEditSameEnvelope(*sampler->getEnvelopeSnapshot(), MultiPointEnvelope(32)));

    // A parameter outside the envelopes ends the envelope edit state that the earlier captures
    // switched on.
    sampler->captureEditReference(1, program);
    EXPECT_FALSE(sampler->isEnvelopeEdit());
}

// ---------------------------------------------------------------- copies to the zones

namespace {

// Adds a selected zone, an unselected one, and a selected one inside a folder of the program. The
// last shows that copies descend into folders; the unselected one shows that they respect the
// selection.
class ZoneCopiesFixture : public GroupEditFixture
{
protected:
    void SetUp() override
    {
        // The base set-up must run first, since addZone needs the sampler and the program it
        // creates.
        GroupEditFixture::SetUp();
        selected = addZone(program);
        selected->setSelected(true);
        unselected = addZone(program);
        VstSamplerPatch* folder = program->newFolder();
        ASSERT_NE(folder, nullptr);
        inFolder = addZone(folder);
        inFolder->setSelected(true);
    }

    VstSample* selected = nullptr;
    VstSample* unselected = nullptr;
    VstSample* inFolder = nullptr;
};

} // namespace

// Kinds 0 and 1 copy the whole envelope to the filter and the amplifier; kinds 2 and 3 copy just
// the curves to the same two targets, leaving durations and levels alone.
TEST_F(ZoneCopiesFixture, EnvelopesReachTheSelectedZonesWholeOrByTheirCurves)
{
    MultiPointEnvelope envelope(32);
    groupEditSetPoint(&envelope, 0, 0.11, 0.2);
    MpePoint bent = envelope.getPoint(1);
    bent.curve = 0.7;
    bent.level = 0.6;
    envelope.setPoint(1, &bent);
    // One copy serves for both envelopes of the unselected zone, because its filter and amplifier
    // envelopes start out equal.
    const MultiPointEnvelope untouched(*unselected->getFilterEnvelope());

    struct Case
    {
        int32_t kind;
        bool amp;
        bool whole;
    } cases[] = { { 0, false, true }, { 1, true, true }, { 2, false, false }, { 3, true, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Both envelopes go back to the default before each case. Otherwise a level copied by a
        // whole-envelope case would still be there when a curves-only case expects 1.0.
        for (VstSample* zone : { selected, inFolder }) {
            *zone->getFilterEnvelope() = MultiPointEnvelope(32);
            *zone->getAmpEnvelope() = MultiPointEnvelope(32);
        }
        sampler->copyEnvelopeToZones(&envelope, c.kind);
        for (VstSample* zone : { selected, inFolder }) {
            MultiPointEnvelope* target = c.amp ? zone->getAmpEnvelope() : zone->getFilterEnvelope();
            MultiPointEnvelope* other = c.amp ? zone->getFilterEnvelope() : zone->getAmpEnvelope();
            EXPECT_EQ(target->getPoint(1).curve, 0.7);
            // A curves-only copy leaves the default level 1.0 at point 1 and the default duration
            // 0.0 at point 0.
            EXPECT_EQ(target->getPoint(1).level, c.whole ? 0.6 : 1.0);
            EXPECT_EQ(target->getPoint(0).duration, c.whole ? 0.11 : 0.0);
            EXPECT_TRUE(groupEditSameEnvelope(*other, MultiPointEnvelope(32)));
        }
        EXPECT_TRUE(groupEditSameEnvelope(*unselected->getFilterEnvelope(), untouched));
        EXPECT_TRUE(groupEditSameEnvelope(*unselected->getAmpEnvelope(), untouched));
    }

    // A zone's own envelope as the source, and unknown kinds, change nothing.
    const MultiPointEnvelope kept(*selected->getAmpEnvelope());
    sampler->copyEnvelopeToZones(selected->getAmpEnvelope(), 1);
    sampler->copyEnvelopeToZones(&envelope, 4);
    sampler->copyEnvelopeToZones(nullptr, 0);
    EXPECT_TRUE(groupEditSameEnvelope(*selected->getAmpEnvelope(), kept));
}

TEST_F(ZoneCopiesFixture, StepEnvelopesAndModulationCurvesReachTheSelectedZones)
{
    StepEnvelope steps(8, StepEnvelope::kSync);
    *steps.getStep(3) = 0.625;
    sampler->copyStepEnvelopeToZones(&steps);
    for (VstSample* zone : { selected, inFolder }) {
        EXPECT_EQ(zone->getStepEnvelope()->getCount(), 8);
        // 0.625 is exact in binary, so an exact comparison holds.
        EXPECT_EQ(*zone->getStepEnvelope()->getStep(3), 0.625);
    }
    EXPECT_NE(unselected->getStepEnvelope()->getCount(), 8);

    XFadeEnvelope curve(4);
    curve.setPoint(1, 40, 30000, true);
    sampler->copyModCurveToZones(&curve, 3, true);
    for (VstSample* zone : { selected, inFolder }) {
        // With false as the second argument, the lookup returns null for a zone that has no curve
        // in the row, as the unselected zone shows below.
        ASSERT_NE(zone->getModCurve(3, false), nullptr);
        EXPECT_TRUE(zone->getModCurve(3, false)->equals(curve));
        EXPECT_TRUE(zone->modCurveTableExists(3));
    }
    EXPECT_EQ(unselected->getModCurve(3, false), nullptr);

    // Switching the table off keeps the curve; rows outside the table are ignored.
    sampler->copyModCurveToZones(&curve, 3, false);
    EXPECT_FALSE(selected->modCurveTableExists(3));
    EXPECT_NE(selected->getModCurve(3, false), nullptr);
    // kCurveRows is one past the last row and -1 one before the first. Nothing is checked
    // afterwards; the calls just have to return.
    sampler->copyModCurveToZones(&curve, VstSample::kCurveRows, true);
    sampler->copyModCurveToZones(&curve, -1, true);
}

// ---------------------------------------------------------------- quick controls

namespace {

// A minimal effect that remembers what was set, so a test can read parameter values directly.
// Out-of-range indices read as 0 and are ignored when written, and process leaves the audio
// buffers as they are.
class GroupEditTestEffect : public VsEffect
{
public:
    int32_t getNumParameters() override { return 3; }
    float getParameter(int32_t index) override { return index >= 0 && index < 3 ? values[index] : 0.0f; }
    void setParameter(int32_t index, float value) override
    {
        if (index >= 0 && index < 3)
            values[index] = value;
    }
    void process(float*[2], int32_t, double, double) override { }
    float values[3] = {};
};

} // namespace

TEST_F(GroupEditFixture, QuickControlsReachTheProgramsInsertEffects)
{
    addZone(program); // an empty program has no effect stages
    auto* effect = new GroupEditTestEffect();
    VsEffectSlots* slots = program->getInsertEffects(true, true);
    ASSERT_NE(slots, nullptr);
    slots->setEffect(0, effect);
    // The slot starts switched off and the flags are then refreshed, so that a later true from
    // isAnyEffectStageInUse can only come from the quick control.
    slots->setSlotActive(0, false);
    sampler->updateProgramEffectFlags();
    ASSERT_FALSE(sampler->isAnyEffectStageInUse());

    VsUserParamSet* set = program->getQuickControls(true);
    set->setTarget(0, 356); // slot 0, parameter 1
    set->setTarget(1, 408); // slot 0 on or off
    set->setKind(1, int16_t(0x0102));
    // Quick controls are addressed as 10000 plus their index, here index 0 on channel 0. The value
    // passes through to the effect parameter unchanged.
    sampler->setQuickControl(0, 10000, 0.75f, false);
    EXPECT_EQ(effect->values[1], 0.75f);
    // An on/off target turns the value into a switch: 0.9 activates the effect and 0.3 deactivates
    // it. The in-use flag follows without another call to updateProgramEffectFlags.
    sampler->setQuickControl(0, 10001, 0.9f, false);
    EXPECT_TRUE(effect->isActive());
    EXPECT_TRUE(sampler->isAnyEffectStageInUse());
    sampler->setQuickControl(0, 10001, 0.3f, false);
    EXPECT_FALSE(effect->isActive());
    EXPECT_FALSE(sampler->isAnyEffectStageInUse());

    // Another channel's program has no such control.
    sampler->setQuickControl(1, 10000, 0.25f, false);
    EXPECT_EQ(effect->values[1], 0.75f);
}

namespace {

// Runs the instrument in a test host with one zone in program slot 2. Targets 413 and 416 refer to
// the zone's controller entries 0 and 3, which hold 74 and 11.
class QuickControllerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(host.open(), 0);
        ASSERT_EQ(host.setMaxFrames(512), 0);
        ASSERT_EQ(host.initialize(), 0);
        sampler = instrumentOf(host);
        VstSamplerPatch* program = sampler->getProgramSlot(2);
        VstSample* zone = sampler->getSamplePool()->newSample(program);
        program->addSample(zone);
        zone->controllers[0] = 74;
        zone->controllers[3] = 11;
        VsUserParamSet* set = program->getQuickControls(true);
        set->setTarget(0, 413);
        set->setTarget(1, 416);
        // Clears the record last, so that calls made during set-up are not counted by the tests.
        voicesOf(host).clearRecords();
    }

    Bundle bundle;
    aukit::TestHost host { &VstSamplerEditEntry, description() };
    VstSamplerEdit* sampler = nullptr;
};

} // namespace

// With the last argument true, the message goes out during the call, without a render. The
// expected data matches value * 127, rounded: 0.5 gives 63.5 and so 64, 0.25 gives 31.75 and so
// 32. Values outside 0 to 1 are limited first.
TEST_F(QuickControllerFixture, AControllerTargetSendsTheZonesAssignedControllerAtOnce)
{
    struct Case
    {
        float value;
        int32_t sent;
    } cases[] = { { 1.0f, 127 }, { 0.5f, 64 }, { 0.0f, 0 }, { 0.25f, 32 }, { 1.5f, 127 }, { -0.5f, 0 } };
    for (const Case& c : cases)
        sampler->setQuickControl(2, 10000, c.value, true);
    // NaN must send nothing, which is why the number of records below equals the number of cases.
    sampler->setQuickControl(2, 10000, std::numeric_limits<float>::quiet_NaN(), true);
    auto sent = recordsOf(voicesOf(host), { Call::controlChange });
    // This check has to stop the test on failure, because the loop uses the record index to read
    // the cases table.
    ASSERT_EQ(sent.size(), std::size(cases));
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].channel, 2);
        EXPECT_EQ(sent[i].data1, 74);
        EXPECT_EQ(sent[i].data2, cases[i].sent) << cases[i].value;
    }
}

// With the last argument false, the message is held back until a block is rendered, and then it
// arrives exactly once.
TEST_F(QuickControllerFixture, AControllerTargetFromTheMainThreadWaitsForTheNextBlock)
{
    sampler->setQuickControl(2, 10001, 0.25f, false);
    EXPECT_TRUE(recordsOf(voicesOf(host), { Call::controlChange }).empty());
    ASSERT_EQ(host.render(64), 0);
    auto sent = recordsOf(voicesOf(host), { Call::controlChange });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].channel, 2);
    EXPECT_EQ(sent[0].data1, 11);
    EXPECT_EQ(sent[0].data2, 32);
}

// ---------------------------------------------------------------- program slots and names

TEST_F(GroupEditFixture, AReplacedProgramSlotIsBoundAgainByTheChannelsPlayingIt)
{
    VstSamplerPatch* root = sampler->getRootPatch();
    auto* focusProgram = new VstSamplerPatch(sampler.get(), sampler->getSamplePool(), nullptr, "Focus");
    VstSample* first = addZone(focusProgram);
    VstSample* second = addZone(focusProgram);
    VstSamplerPatch* former0 = root->replaceChild(0, focusProgram);
    // The former patch is detached here but released only after the sampler has bound the new one,
    // so the sampler does not refer to a released patch while it switches over.
    former0->setParent(nullptr);
    sampler->replaceProgramSlot(0, true);
    former0->release();
    EXPECT_EQ(sampler->getProgramSlot(0), focusProgram);
    EXPECT_EQ(sampler->getFocusPatch(), focusProgram);
    // Since the replaced slot was in focus, the new program takes over the focus, its first zone
    // becomes the current one, and its second zone is selected as well.
    EXPECT_EQ(sampler->getCurrentSample(), first);
    EXPECT_TRUE(second->isSelected());

    // Through the model's call: channel 3 plays slot 3, away from the focus.
    auto* other = new VstSamplerPatch(sampler.get(), sampler->getSamplePool(), nullptr, "Other");
    VstSample* zone = addZone(other);
    VstSamplerPatch* former3 = root->replaceChild(3, other);
    former3->setParent(nullptr);
    static_cast<IVstSamplerHost*>(sampler.get())->programReplaced(3, other);
    former3->release();
    EXPECT_EQ(sampler->getProgramSlot(3), other);
    EXPECT_EQ(sampler->getChannelPatch(3), other);
    EXPECT_EQ(sampler->getFocusPatch(), focusProgram);
    // Replacing a slot away from the focus rebinds its channel but must leave the selection alone.
    EXPECT_FALSE(zone->isSelected());

    // A patch that is not the slot's, or a slot outside the table, changes nothing.
    static_cast<IVstSamplerHost*>(sampler.get())->programReplaced(4, other);
    sampler->replaceProgramSlot(128, true);
    sampler->replaceProgramSlot(-1, true);
    EXPECT_EQ(sampler->getProgramSlot(4), root->getChild(4));
    EXPECT_NE(sampler->getProgramSlot(4), other);
}

// A 63-character name plus its terminator exactly fills the 64-character buffer that getName
// writes to, so a longer stored name would overrun it.
TEST_F(GroupEditFixture, NamesAreCutTo63CharactersAndMissingObjectsIgnored)
{
    VstSample* zone = addZone(program);
    const std::string longName(100, 'x');
    sampler->setPatchName(program, longName.c_str());
    sampler->setSampleName(zone, "Kick");
    sampler->setPatchName(nullptr, "none");
    sampler->setSampleName(nullptr, "none");
    char text[64];
    program->getName(text);
    EXPECT_EQ(std::string(text), longName.substr(0, 63));
    zone->getName(text);
    EXPECT_STREQ(text, "Kick");
}

} // namespace plugintest
