/*
 * Pins down how a program tree answers for its zones and how the restructuring calls rearrange it.
 * The first tests set values on a program, a group or a zone and read them back through the zone,
 * which shows what is intersected, multiplied, inherited or kept local. The later ones split,
 * flatten, group and copy nodes, then check the new shape and the values the zones still answer.
 * Where samples are used, the folder is declared before the program, so it is destroyed after it
 * and the voices can still release their samples.
 */
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A zone with one mono sample of the folder.
UsfProg* usfProgTestZone(UsfProg& parent, UsfFolder& folder, const char* name, int32_t frames = 100)
{
    UsfProg* zone = parent.newChild(name);
    // The sample shares the zone's name, so a test can get it back with findSample.
    UsfSamp* s = folder.newSample(name);
    s->channels = 1;
    s->sampleRate = 44100;
    s->setRange(frames, 0, 0);
    zone->makeVoice()->addSample(s);
    return zone;
}

std::vector<std::string> usfProgTestChildNames(const UsfNode& node)
{
    std::vector<std::string> names;
    // A nameless child is listed as an empty string, since a std::string must not be built from
    // null.
    for (UsfNode* c = node.getFirstChild(); c != nullptr; c = c->getNext())
        names.push_back(c->getName() != nullptr ? c->getName() : "");
    return names;
}

std::string usfProgTestDescribe(int32_t type, int32_t low, int32_t high)
{
    char buffer[64];
    UsfProg::describeDimension(buffer, sizeof buffer, type, low, high);
    return buffer;
}

} // namespace

TEST(UsfProg, KeyRangeIsIntersectedWithTheAncestors)
{
    UsfProg program;
    UsfProg* group = program.newChild("group");
    UsfProg* zone = group->newChild("zone");
    zone->setKeyRange(36, 72);
    int32_t low, high;
    zone->getKeyRange(low, high);
    EXPECT_EQ(low, 36);
    EXPECT_EQ(high, 72);
    // Set after the zone's range and still effective, so the intersection is worked out on
    // reading: the higher low and the lower high of 36-72 and 48-96 give 48-72.
    group->setKeyRange(48, 96);
    zone->getKeyRange(low, high);
    EXPECT_EQ(low, 48);
    EXPECT_EQ(high, 72);
}

TEST(UsfProg, VolumesMultiplyAndNeverGoBelowZero)
{
    UsfProg program;
    UsfProg* group = program.newChild("group");
    UsfProg* zone = group->newChild("zone");
    group->setVolume(0.5f);
    zone->setVolume(0.5f);
    EXPECT_FLOAT_EQ(zone->getVolume(), 0.25f);
    // The product would be 0.5 * -2.0 = -1.0; the answer stops at 0.
    zone->setVolume(-2.0f);
    EXPECT_FLOAT_EQ(zone->getVolume(), 0.0f);
}

TEST(UsfProg, InheritedValuesComeFromTheNearestGivingNode)
{
    UsfProg program;
    UsfProg* group = program.newChild("group");
    UsfProg* zone = group->newChild("zone");
    program.setGlide(300);
    group->setGlide(120);
    group->setPan(0.5f);
    // The group's 120 is nearer than the program's 300.
    EXPECT_EQ(zone->getGlide(), 120);
    // Pan is read from the node alone; the group's 0.5 does not reach the zone.
    EXPECT_FLOAT_EQ(zone->getPan(), 0.0f);
    // A glide of 0 that was set counts as given and hides the group's 120.
    zone->setGlide(0);
    EXPECT_EQ(zone->getGlide(), 0);

    // Fallbacks when no node gives a value.
    int32_t a, b;
    EXPECT_FALSE(zone->getKeyFade(a, b));
    EXPECT_FALSE(zone->getBendRange(a, b));
    EXPECT_FLOAT_EQ(zone->getAmpEnvelopeAmount(), 1.0f);
    EXPECT_FLOAT_EQ(zone->getVelocitySensitivity(), 0.0f);
    EXPECT_EQ(zone->getExclusiveGroup(), nullptr);
    EXPECT_EQ(zone->getCycleClass(), -1);
    int32_t type, slope;
    float cutoff, resonance;
    EXPECT_FALSE(zone->getFilter(type, slope, cutoff, resonance));
    // The outputs are filled even when the answer is false, so a caller gets a wide open cutoff.
    EXPECT_FLOAT_EQ(cutoff, 20000.0f);
    // Key tracking is inherited from two levels up, and a given 0 is not mistaken for a missing
    // value.
    program.setKeyTracking(0.0f);
    EXPECT_FLOAT_EQ(zone->getKeyTracking(), 0.0f);

    group->setFilter(1, 24, 800.0f, 0.3f, true);
    EXPECT_TRUE(zone->getFilter(type, slope, cutoff, resonance));
    EXPECT_EQ(slope, 24);
    EXPECT_FLOAT_EQ(cutoff, 800.0f);

    // The program keeps the group object; other nodes only refer to it, so the zone answers the
    // very same pointer.
    UsfGroup* exclusive = program.addGroup();
    exclusive->setId(3);
    group->setExclusiveGroup(exclusive);
    EXPECT_EQ(zone->getExclusiveGroup(), exclusive);
    EXPECT_EQ(program.getGroupCount(), 1);

    // isSet tells what the node itself carries: the zone inherits from the group, yet its own flag
    // stays clear.
    EXPECT_TRUE(group->isSet(19));
    EXPECT_FALSE(zone->isSet(19));
    EXPECT_FALSE(zone->isSet(UsfProg::kHasVoice));
    zone->makeVoice();
    EXPECT_TRUE(zone->isSet(UsfProg::kHasVoice));
}

TEST(UsfProg, SettersStoreTheGivenForms)
{
    UsfProg zone;
    // A downward range of 0 takes over the upward one, so 2 and 0 read back as 2 and 2.
    zone.setBendRange(2, 0);
    int32_t up, down;
    EXPECT_TRUE(zone.getBendRange(up, down));
    EXPECT_EQ(up, 2);
    EXPECT_EQ(down, 2);

    // The loud volume becomes the zone's volume and the soft one is kept as a sensitivity: 1 -
    // 0.25 / 1.0 = 0.75. Reading back reverses this: 1.0 * (1 - 0.75) = 0.25.
    zone.setVelocityVolumes(0.25f, 1.0f);
    EXPECT_FLOAT_EQ(zone.getVolume(), 1.0f);
    EXPECT_FLOAT_EQ(zone.getVelocitySensitivity(), 0.75f);
    float soft, loud;
    zone.getVelocityVolumes(soft, loud);
    EXPECT_FLOAT_EQ(soft, 0.25f);
    EXPECT_FLOAT_EQ(loud, 1.0f);
    // A soft volume above the loud one would give a negative sensitivity; it is held at 0.
    zone.setVelocityVolumes(1.0f, 0.5f);
    EXPECT_FLOAT_EQ(zone.getVelocitySensitivity(), 0.0f);
    // With a loud volume of 0 there is no ratio to take, and the sensitivity is 0.
    zone.setVelocityVolumes(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(zone.getVelocitySensitivity(), 0.0f);

    zone.setTune(10);
    zone.addTune(5);
    EXPECT_EQ(zone.getTune(), 15);
    // Keys are cut to their low bits, not clamped: 300 - 256 = 44. The ends are not swapped
    // either, so low may exceed high.
    zone.setKeyRange(300, 40);
    int32_t low, high;
    zone.getKeyRange(low, high);
    EXPECT_EQ(low, 44);
    EXPECT_EQ(high, 40);
}

TEST(UsfProg, ReleaseTriggerAndCycleClassWalkWhileNegative)
{
    UsfProg program;
    UsfProg* group = program.newChild("group");
    UsfProg* zone = group->newChild("zone");
    group->setReleaseTrigger(1);
    // A new zone holds 0, which is an answer in itself and ends the search. Only a negative value
    // passes the question on to the parent.
    EXPECT_EQ(zone->getReleaseTrigger(), 0);
    zone->setReleaseTrigger(-1);
    EXPECT_EQ(zone->getReleaseTrigger(), 1);
    // Asked on the program, this looks down the tree and finds the group's trigger.
    EXPECT_TRUE(program.hasReleaseTrigger());
    group->setCycleClass(2);
    // The cycle class starts out negative, so the zone inherits without being told to.
    EXPECT_EQ(zone->getCycleClass(), 2);
}

TEST(UsfProg, ListsInheritThroughTheChainOwnFirst)
{
    UsfProg program;
    UsfProg* zone = program.newChild("zone");
    program.addMod(1, 2);
    zone->addMod(2, 3);
    program.addDimension(kUsfCtlModWheel, 0, 63);
    zone->addKeySwitch(36, 38);
    zone->addNoteTrigger(1);
    // The zone's own entries take the first indexes and the program's follow; an index past the
    // joined list gives null.
    ASSERT_EQ(zone->getModCount(), 2);
    EXPECT_EQ(zone->getMod(0)->getSource(), 2);
    EXPECT_EQ(zone->getMod(1)->getSource(), 1);
    EXPECT_EQ(zone->getMod(2), nullptr);
    ASSERT_EQ(zone->getDimCount(), 3);
    EXPECT_EQ(zone->getDim(0)->type, kUsfCtlKeySwitch);
    EXPECT_EQ(zone->getDim(1)->type, kUsfCtlNoteTrigger);
    EXPECT_EQ(zone->getDim(2)->type, kUsfCtlModWheel);

    UsfEnv* programAmp = program.addEnvelope(kUsfEnvGiga, 0);
    EXPECT_EQ(zone->findEnvelope(0), programAmp);
    EXPECT_EQ(zone->findEnvelope(1), nullptr);
    UsfEnv* zoneAmp = zone->addEnvelope(kUsfEnvGiga, 0);
    // The nearest envelope of that number wins, so the zone's own now hides the program's.
    EXPECT_EQ(zone->findEnvelope(0), zoneAmp);
    // kFlagAmpEnv is a mask for the whole flag word, whereas isSet takes a bit number.
    EXPECT_NE(zone->getFlags() & UsfProg::kFlagAmpEnv, 0u);

    zone->addLfo();
    EXPECT_EQ(zone->getLfoCount(), 1);
    EXPECT_EQ(program.getLfoCount(), 0);
    EXPECT_TRUE(program.hasDims());
}

TEST(UsfProg, DimensionNames)
{
    struct Case
    {
        int32_t type, low, high;
        const char* name;
    };
    // Key names use octave = key / 12 - 2: key 36 gives 3 - 2, so C1, and key 61 gives 5 - 2 with
    // remainder 1, so C#3. The division rounds down, which puts key -1 in octave -3 as B. A key
    // switch with equal ends is named once, and a type without a name prints its number.
    const Case cases[] = {
        { 1, 0, 63, "Modwheel[0:63]" },   { 2, 5, 6, "Breath[5:6]" },     { 4, 0, 127, "Foot[0:127]" },
        { 64, 1, 127, "Damper PedOn" },   { 64, 0, 63, "Damper PedOff" }, { 132, 0, 0, "NoteOn" },
        { 132, 1, 1, "NoteOff" },         { 133, 36, 36, "Keyswitch C1" }, { 133, 36, 38, "Keyswitch C1-D1" },
        { 133, 0, 61, "Keyswitch C-2-C#3" }, { 133, -1, -1, "Keyswitch B-3" }, { 7, 0, 127, "7[0:127]" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(usfProgTestDescribe(c.type, c.low, c.high), c.name);
    // Six bytes leave room for five characters and the terminator; longer names are cut, not
    // refused.
    char small[6];
    UsfProg::describeDimension(small, sizeof small, 1, 0, 127);
    EXPECT_STREQ(small, "Modwh");
}

TEST(UsfProg, KeyFadesOverOverlappingZones)
{
    UsfFolder folder;
    UsfProg layer;
    UsfProg* lower = usfProgTestZone(layer, folder, "lower");
    UsfProg* upper = usfProgTestZone(layer, folder, "upper");
    UsfProg* apart = usfProgTestZone(layer, folder, "apart");
    lower->setKeyRange(0, 64);
    upper->setKeyRange(60, 127);
    apart->setVelocityRange(0, 10);
    // The ranges 0-64 and 60-127 overlap by 64 - 60 = 4, which becomes the upper zone's fade in
    // and the lower zone's fade out. The zone limited to velocities 0-10 covers all keys but takes
    // no part; counting it would change both fades.
    layer.computeKeyFades(127, 127);
    int32_t in, out;
    ASSERT_TRUE(upper->getKeyFade(in, out));
    EXPECT_EQ(in, 4);
    EXPECT_EQ(out, 0);
    ASSERT_TRUE(lower->getKeyFade(in, out));
    EXPECT_EQ(in, 0);
    EXPECT_EQ(out, 4);
    EXPECT_FALSE(apart->getKeyFade(in, out));

    // The arguments cap the fades in and out, so the overlap of 4 becomes 2 and 3. A second call
    // replaces the earlier fades.
    layer.computeKeyFades(2, 3);
    upper->getKeyFade(in, out);
    EXPECT_EQ(in, 2);
    lower->getKeyFade(in, out);
    EXPECT_EQ(out, 3);
}

TEST(UsfProg, KeyRangeFromLeavesOnlyWhenNarrower)
{
    UsfFolder folder;
    UsfProg program;
    UsfProg* group = program.newChild("g");
    usfProgTestZone(*group, folder, "a")->setKeyRange(40, 50);
    usfProgTestZone(program, folder, "b")->setKeyRange(45, 70);
    // Takes the lowest low and the highest high over leaves of any depth: 40-50 and 45-70 give
    // 40-70.
    program.updateKeyRangeFromLeaves();
    int32_t low, high;
    program.getKeyRange(low, high);
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 70);
    EXPECT_EQ(program.getLeafCount(), 2);

    UsfProg full;
    usfProgTestZone(full, folder, "c");
    full.updateKeyRangeFromLeaves();
    // The only leaf covers all keys, so there is nothing to narrow and no range is set on the
    // program.
    EXPECT_FALSE(full.isSet(0));
}

TEST(UsfProg, SplitStereoPairsMakesTwoPannedZonesInOrder)
{
    UsfFolder folder;
    UsfProg program;
    UsfProg* zone = usfProgTestZone(program, folder, "zone", 100);
    UsfSamp* second = folder.newSample("second");
    second->channels = 1;
    second->setRange(200, 0, 0);
    // makeVoice hands back the voice the zone already has, so this adds a second sample to it.
    // With 200 frames against 100 the two are no stereo pair.
    zone->makeVoice()->addSample(second);
    zone->setTune(7);
    UsfProg* pair = usfProgTestZone(program, folder, "pair", 100);
    UsfSamp* pairRight = folder.newSample("pairRight");
    pairRight->channels = 1;
    pairRight->sampleRate = 44100;
    pairRight->setRange(100, 0, 0);
    pair->makeVoice()->addSample(pairRight);

    program.splitStereoPairs();
    ASSERT_EQ(program.getChildCount(), 3);
    auto* left = static_cast<UsfProg*>(program.getChild(0));
    auto* right = static_cast<UsfProg*>(program.getChild(1));
    // The original node stays as the left half. The right half is a new node placed directly after
    // it, ahead of the next zone, with the settings copied.
    EXPECT_EQ(left, zone);
    EXPECT_FLOAT_EQ(left->getPan(), -1.0f);
    EXPECT_FLOAT_EQ(right->getPan(), 1.0f);
    EXPECT_EQ(left->getVoice()->getSampleCount(), 1);
    EXPECT_EQ(right->getVoice()->getSample(0), second);
    EXPECT_EQ(right->getTune(), 7);
    // The second sample moved over to the right zone; a count of 2 would mean the left one still
    // held it.
    EXPECT_EQ(second->useCount, 1);
    EXPECT_EQ(program.getChild(2), pair);
    EXPECT_EQ(pair->getVoice()->getSampleCount(), 2);

    // A two-sample program without a parent stays as it is.
    UsfProg lone;
    lone.makeVoice()->addSample(folder.findSample("zone"));
    lone.getVoice()->addSample(second);
    // The right half has to be inserted as a sibling, which needs a parent.
    lone.splitStereoPairs();
    EXPECT_EQ(lone.getVoice()->getSampleCount(), 2);
}

TEST(UsfProg, RemoveEmptyLeavesDropsSoundlessZonesAndTheirEmptiedParent)
{
    UsfFolder folder;
    UsfProg program;
    UsfProg* groupA = program.newChild("A");
    groupA->newChild("silent")->makeVoice();
    UsfProg* groupB = program.newChild("B");
    groupB->newChild("no voice");
    usfProgTestZone(*groupB, folder, "kept");
    program.newChild("C")->makeVoice();
    // Group A loses its only child and goes with it, while B stays because one child has a sample.
    // C is a soundless leaf directly under the program.
    program.removeEmptyLeaves();
    EXPECT_EQ(usfProgTestChildNames(program), (std::vector<std::string> { "B" }));
    EXPECT_EQ(usfProgTestChildNames(*groupB), (std::vector<std::string> { "kept" }));

    UsfProg alone;
    // The root is a soundless leaf here, but it is a local object and must be left alone.
    alone.removeEmptyLeaves();
    EXPECT_EQ(alone.getChildCount(), 0);
}

TEST(UsfProg, FlattenThenSplitByDimensionsBuildsDimensionNodes)
{
    UsfFolder folder;
    UsfProg program;
    UsfProg* group = program.newChild("group");
    group->setKeyRange(0, 60);
    UsfProg* soft = usfProgTestZone(*group, folder, "soft");
    soft->addDimension(kUsfCtlModWheel, 0, 63);
    UsfProg* hard = usfProgTestZone(*group, folder, "hard");
    hard->addDimension(kUsfCtlModWheel, 64, 127);

    program.flatten();
    EXPECT_EQ(usfProgTestChildNames(program), (std::vector<std::string> { "soft", "hard" }));
    int32_t low, high;
    soft->getKeyRange(low, high);
    // The group between them is gone, so its upper key of 60 now has to come from the zone itself.
    EXPECT_EQ(high, 60);

    program.splitByDimensions();
    EXPECT_EQ(usfProgTestChildNames(program), (std::vector<std::string> { "Modwheel[0:63]", "Modwheel[64:127]" }));
    EXPECT_EQ(soft->getParent(), program.getChild(0));
    EXPECT_EQ(hard->getParent(), program.getChild(1));
    EXPECT_FALSE(soft->isSet(UsfProg::kHasDims));
    EXPECT_FALSE(hard->isSet(UsfProg::kHasDims));
    // Still one dimension, now inherited from the node above.
    EXPECT_EQ(soft->getDimCount(), 1);
}

TEST(UsfProg, SplitByDimensionsSharesLevelsAndNeverHangsZonesBelowZones)
{
    UsfFolder folder;
    UsfProg program;
    UsfProg* a = usfProgTestZone(program, folder, "a");
    a->addKeySwitch(36, 36);
    UsfProg* b = usfProgTestZone(program, folder, "b");
    b->addKeySwitch(36, 36);
    b->addNoteTrigger(1);
    // A repeated dimension: the zone placed under Keyswitch C1 above inherits
    // that dimension, yet it is no dimension node.
    UsfProg* c = usfProgTestZone(program, folder, "c");
    c->addKeySwitch(36, 36);
    c->addKeySwitch(36, 36);

    // Expected tree: Keyswitch C1 holds zone a, a NoteOff node with b, and a second Keyswitch C1
    // node with c. The first level is shared by all three zones.
    program.splitByDimensions();
    ASSERT_EQ(usfProgTestChildNames(program), (std::vector<std::string> { "Keyswitch C1" }));
    UsfNode* ks = program.getFirstChild();
    EXPECT_EQ(a->getParent(), ks);
    EXPECT_EQ(b->getParent()->getParent(), ks);
    EXPECT_STREQ(b->getParent()->getName(), "NoteOff");
    EXPECT_EQ(c->getParent()->getParent(), ks);
    EXPECT_EQ(a->getFirstChild(), nullptr);
    // A leaf without a voice would be a dimension node that no zone ended up under.
    for (UsfNode* leaf = program.nextLeaf(nullptr); leaf != nullptr; leaf = program.nextLeaf(leaf))
        EXPECT_NE(static_cast<UsfProg*>(leaf)->getVoice(), nullptr);
}

TEST(UsfProg, FlattenFoldsTheGroupsSettingsButKeepsTheZonesOwn)
{
    UsfFolder folder;
    UsfProg program;
    UsfProg* outer = program.newChild("outer");
    UsfProg* inner = outer->newChild("inner");
    UsfProg* plain = usfProgTestZone(*inner, folder, "plain");
    UsfProg* own = usfProgTestZone(*inner, folder, "own");
    outer->setTune(30);
    inner->setTune(5);
    inner->addTune(2);
    own->setTune(-4);
    outer->setVolume(0.5f);
    inner->setVolume(0.5f);
    inner->setPan(0.25f);
    own->setPan(-1.0f);
    outer->setBendRange(12, 0);
    inner->setBendRange(2, 0);
    outer->setTranspose(-12);
    outer->setFilter(1, 12, 500.0f, 0.1f, true);
    inner->setFilterVelocity(0.4f);
    own->setFilterVelocity(0.9f);
    outer->setReleaseTrigger(1);
    outer->addEnvelope(kUsfEnvGiga, 0);
    UsfEnv* ownAmp = own->addEnvelope(kUsfEnvGiga, 0);
    inner->addLfo();
    outer->addMod(1, 2);

    // Pan is left out, as it legitimately changes: a zone does not inherit it on reading, but
    // flatten folds the group's pan into zones that have none.
    struct Before
    {
        int32_t tune, transpose, bend;
        float volume;
    };
    auto read = [](const UsfProg* z) {
        int32_t up, down;
        z->getBendRange(up, down);
        return Before { z->getTune(), z->getTranspose(), up, z->getVolume() };
    };
    Before plainBefore = read(plain);
    Before ownBefore = read(own);

    program.flatten();
    ASSERT_EQ(plain->getParent(), &program);
    // Tune adds up and volume multiplies along the path, while for the bend range the inner
    // group's 2 hides the outer 12.
    for (auto [zone, before] : { std::pair { plain, plainBefore }, std::pair { own, ownBefore } }) {
        Before after = read(zone);
        EXPECT_EQ(after.tune, before.tune) << zone->getName();
        EXPECT_EQ(after.transpose, before.transpose) << zone->getName();
        EXPECT_EQ(after.bend, before.bend) << zone->getName();
        EXPECT_FLOAT_EQ(after.volume, before.volume) << zone->getName();
    }
    // 30 from outer and 5 + 2 from inner make 37; the zone with its own -4 ends at 33.
    EXPECT_EQ(plain->getTune(), 37);
    EXPECT_EQ(own->getTune(), 33);
    EXPECT_FLOAT_EQ(plain->getPan(), 0.25f);
    EXPECT_FLOAT_EQ(own->getPan(), -1.0f);
    EXPECT_FLOAT_EQ(plain->getFilterVelocity(), 0.4f);
    EXPECT_FLOAT_EQ(own->getFilterVelocity(), 0.9f);
    int32_t type, slope;
    float cutoff, resonance;
    // The zone set only the filter velocity, so it still takes the filter itself from the outer
    // group.
    EXPECT_TRUE(own->getFilter(type, slope, cutoff, resonance));
    EXPECT_FLOAT_EQ(cutoff, 500.0f);
    EXPECT_EQ(plain->getReleaseTrigger(), 1);
    // The zone's own envelope survives as the same object and is not replaced by the outer
    // group's.
    EXPECT_EQ(own->findEnvelope(0), ownAmp);
    EXPECT_NE(plain->findEnvelope(0), nullptr);
    EXPECT_EQ(plain->getLfoCount(), 1);
    EXPECT_EQ(plain->getModCount(), 1);
}

TEST(UsfProg, CopyFromIsDeepAndKeepsTheLinks)
{
    UsfFolder folder;
    UsfProg program;
    UsfProg* source = usfProgTestZone(program, folder, "source");
    source->addDimension(kUsfCtlModWheel, 0, 10);
    source->addEnvelope(kUsfEnvGiga, 1)->addStage(kUsfStageAttack, 1, 1);
    source->addLfo()->setRate(5.0f, false);
    source->addMod(1, 3)->setAmount(0.5f);
    source->addGroup();
    source->setPan(0.5f);
    UsfProg* copy = program.newChild("copy");
    copy->copyFrom(*source);
    EXPECT_STREQ(copy->getName(), "source");
    // Only the contents are taken over; the copy keeps its own place in the tree, after the
    // source.
    EXPECT_EQ(copy->getParent(), &program);
    EXPECT_EQ(copy->getPrev(), source);
    EXPECT_FLOAT_EQ(copy->getPan(), 0.5f);
    // Groups are not copied along.
    EXPECT_EQ(copy->getGroupCount(), 0);
    ASSERT_NE(copy->findEnvelope(1), nullptr);
    // Envelopes are duplicated, so a later change to one zone does not reach the other.
    EXPECT_NE(copy->findEnvelope(1), source->findEnvelope(1));
    EXPECT_EQ(copy->findEnvelope(1)->getStageCount(), 1);
    EXPECT_FLOAT_EQ(copy->getLfo(0)->getRate(), 5.0f);
    EXPECT_FLOAT_EQ(copy->getMod(0)->getAmount(), 0.5f);
    EXPECT_TRUE(copy->getDim(0)->equals(*source->getDim(0)));
    EXPECT_EQ(copy->getVoice()->getSample(0), source->getVoice()->getSample(0));
    // Samples are shared, not duplicated, so the copy's voice adds one to the count.
    EXPECT_EQ(source->getVoice()->getSample(0)->useCount, 2);
}

TEST(UsfProg, GroupByKeyRangeSortsNewGroupsByLowKey)
{
    UsfFolder folder;
    UsfProg program;
    usfProgTestZone(program, folder, "high")->setKeyRange(60, 80);
    usfProgTestZone(program, folder, "low")->setKeyRange(20, 40);
    usfProgTestZone(program, folder, "high2")->setKeyRange(60, 80);
    usfProgTestZone(program, folder, "mid")->setKeyRange(40, 59);
    // Zones with exactly the same range share a group and keep their order. Key 40 lies in both
    // 20-40 and 40-59, but an overlap alone does not join them.
    program.groupByKeyRange(true);
    EXPECT_EQ(usfProgTestChildNames(program),
              (std::vector<std::string> { "Key[20:40]", "Key[40:59]", "Key[60:80]" }));
    EXPECT_EQ(usfProgTestChildNames(*program.getChild(2)), (std::vector<std::string> { "high", "high2" }));

    UsfProg unsorted;
    usfProgTestZone(unsorted, folder, "v2")->setVelocityRange(64, 127);
    usfProgTestZone(unsorted, folder, "v1")->setVelocityRange(0, 63);
    // Unsorted groups appear in the order their first zone is met, so 64-127 comes first.
    unsorted.groupByVelocityRange(false);
    EXPECT_EQ(usfProgTestChildNames(unsorted), (std::vector<std::string> { "Vel[64:127]", "Vel[0:63]" }));
}

TEST(UsfProg, GroupByDimensionsMovesTheDimensionListsToTheGroups)
{
    UsfFolder folder;
    UsfProg program;
    UsfProg* a = usfProgTestZone(program, folder, "a");
    a->addDimension(kUsfCtlModWheel, 0, 63);
    UsfProg* b = usfProgTestZone(program, folder, "b");
    b->addDimension(kUsfCtlModWheel, 64, 127);
    UsfProg* c = usfProgTestZone(program, folder, "c");
    c->addDimension(kUsfCtlModWheel, 0, 63);
    program.groupByDimensions();
    ASSERT_EQ(program.getChildCount(), 2);
    EXPECT_EQ(a->getParent(), c->getParent());
    EXPECT_NE(a->getParent(), b->getParent());
    // The equal lists of a and c moved up to their common group, and both zones now read the
    // dimension from there.
    EXPECT_FALSE(a->isSet(UsfProg::kHasDims));
    EXPECT_FALSE(c->isSet(UsfProg::kHasDims));
    EXPECT_EQ(a->getDimCount(), 1);
    EXPECT_EQ(a->getDim(0)->low, 0);
}

TEST(UsfProg, GroupBySimilarityHoistsSimilarEnvelopes)
{
    UsfFolder folder;
    UsfProg program;
    auto zoneWithAttack = [&](const char* name, double attack) {
        UsfProg* z = usfProgTestZone(program, folder, name);
        z->addEnvelope(kUsfEnvGiga, 0)->addStage(kUsfStageAttack, 1, attack);
        return z;
    };
    UsfProg* a = zoneWithAttack("a", 1.0);
    UsfProg* b = zoneWithAttack("b", 1.01);
    UsfProg* c = zoneWithAttack("c", 10.0);
    UsfProg* d = usfProgTestZone(program, folder, "d");
    d->setAmpEnvelopeAmount(0.0f);
    UsfProg* e = usfProgTestZone(program, folder, "e");
    e->setKeyTracking(0.0f);
    e->setAmpEnvelopeAmount(0.0f);

    // Zones must agree in every listed aspect to be joined. With the tolerance of 0.01, attacks of
    // 1.0 and 1.01 match and 10.0 does not; d and e both switch the envelope off but differ in key
    // tracking. That leaves four nodes: a with b, then c, d and e.
    program.groupBySimilarity(UsfProg::kSimilarAmpEnv | UsfProg::kSimilarKeyTracking, 0.01);
    EXPECT_EQ(program.getChildCount(), 4);
    EXPECT_EQ(a->getParent(), b->getParent());
    EXPECT_NE(a->getParent(), c->getParent());
    EXPECT_NE(d->getParent(), e->getParent());
    // The zones' own envelopes went to their group.
    ASSERT_NE(b->findEnvelope(0), nullptr);
    // The first zone's envelope stands for the group, so b now answers 1.0 in place of its 1.01.
    EXPECT_FLOAT_EQ(b->findEnvelope(0)->getTime(0), 1.0f);
    EXPECT_EQ(d->findEnvelope(0), nullptr);
    EXPECT_FLOAT_EQ(e->getKeyTracking(), 0.0f);
}

TEST(UsfProg, ThousandsOfDimensionsMakeADeepTreeThatIsSafeToWalkAndDelete)
{
    // A crafted file may give one zone a dimension per level; every walk and
    // the deletion must cope without recursing.
    constexpr int count = 60000;
    UsfFolder folder;
    auto* program = new UsfProg;
    UsfProg* zone = usfProgTestZone(*program, folder, "deep");
    // The low value changes at each step, so neighbouring levels differ, and it repeats after 128
    // steps.
    for (int i = 0; i < count; ++i)
        zone->addDimension(kUsfCtlModWheel, i % 128, 127);
    EXPECT_TRUE(program->hasDims());
    program->splitByDimensions();
    EXPECT_EQ(zone->getDimCount(), count);
    EXPECT_FALSE(zone->isSet(UsfProg::kHasDims));
    EXPECT_EQ(program->nextLeaf(nullptr), zone);
    EXPECT_EQ(program->getLeafCount(), 1);
    EXPECT_FALSE(program->hasReleaseTrigger());
    // Folds all the levels back into the zone without losing a dimension.
    program->flatten();
    EXPECT_EQ(zone->getParent(), program);
    EXPECT_EQ(zone->getDimCount(), count);
    // Builds the deep chain again, so that the deletion has to take down the tall tree and not the
    // flat one.
    program->splitByDimensions();
    delete program;
    EXPECT_EQ(folder.findSample("deep")->useCount, 0);
}
