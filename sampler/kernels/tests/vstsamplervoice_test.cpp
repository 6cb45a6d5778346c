/*
 * Drives a sampler voice block by block against a known sample and a test stream, and compares the
 * output and the voice's state with values worked out by hand. A test first changes the zone,
 * engine or stream, then starts the voice, because start() reads those settings; rendering,
 * release, fade or controller calls follow. kill() gives back what start() took: the zone
 * reference, the place in the voice group and the count for the key. Later tests run two or three
 * voices at once on one zone to check these shared counts.
 */
#include "sampler/voicedata/voicegroup.h"
#include "sampler/engine/vstsamplervoice.h"
#include "sampler/engine/tests/vstsamplervoicetesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Key 60 is the root key, so the voice moves one sample frame per output frame and each output
// value is a single sample value times the channel's gain, with no interpolation.
TEST_F(VoiceFixture, VoiceAtRootKeyRendersTheSampleTimesItsGainAndEndsAfterIt)
{
    std::vector<float> left;
    std::vector<float> right;
    ASSERT_TRUE(startVoice(60, 1.0));
    EXPECT_EQ(voice->getKernelPick().special, VsSpecialKernel::none);
    const int32_t rendered = renderUntilFinished(left, right, 4 * kFrames);
    EXPECT_EQ(rendered, kFrames) << "one output frame per sample frame, last frame included";
    ASSERT_GE(left.size(), size_t(kFrames));
    // With a gain of 0 a silent voice would pass the comparisons below, so both gains must be
    // above zero first.
    ASSERT_GT(leftGain(), 0.0);
    ASSERT_GT(rightGain(), 0.0);
    for (int32_t i = 0; i < kFrames; ++i) {
        ASSERT_NEAR(left[i], sample[i] * leftGain(), 1e-6) << "frame " << i;
        ASSERT_NEAR(right[i], sample[i] * rightGain(), 1e-6) << "frame " << i;
    }
    for (size_t i = kFrames; i < left.size(); ++i)
        ASSERT_LE(std::fabs(left[i]), 1e-9) << "nothing after the sample but the anti-denormal offset";
    // The refill at frame 384 reads past the end; that block is the last.
    EXPECT_EQ(left.size(), size_t(384 + kBlock));
    EXPECT_EQ(voice->state, Voice::kFinished);
    EXPECT_FALSE(stream->opened) << "the stream closes at the end";
    EXPECT_EQ(voice->bits() & (kVoiceRendering | kVoiceRenderRunning), 0u);
}

TEST_F(VoiceFixture, AnOctaveUpReadsEverySecondFrame)
{
    std::vector<float> left;
    std::vector<float> right;
    ASSERT_TRUE(startVoice(72, 1.0));
    const int32_t rendered = renderUntilFinished(left, right, 4 * kFrames);
    // The pitch tables round an octave to a step of 1.999915: the reads
    // drift behind every second frame and interpolate.
    const double step = voice->positionStep;
    EXPECT_NEAR(step, 1.999915, 1e-6);
    EXPECT_NEAR(rendered, (kFrames + 1) / 2, 1);
    // The last output frame is left out because its k + 1 may lie past the end of the sample.
    for (int32_t i = 0; i + 1 < rendered; ++i) {
        // Linear interpolation between neighbours: for i = 1, p is 1.999915, so k is 1 and the
        // result is sample[1] plus 0.999915 of the way to sample[2].
        const double p = i * step;
        const int32_t k = int32_t(p);
        const double expected = sample[k] + (sample[k + 1] - sample[k]) * (p - k);
        ASSERT_NEAR(left[i], expected * leftGain(), 1e-5) << "frame " << i;
    }
}

TEST_F(VoiceFixture, StartOffsetNearTheEndStartsTwoFramesBeforeIt)
{
    // The offset lies beyond the sample, so start() has to pull it back. With the last frame at
    // kFrames - 1, playback begins at kFrames - 3 and three frames remain.
    zone->sampleStart = kFrames + 50;
    std::vector<float> left;
    std::vector<float> right;
    ASSERT_TRUE(startVoice(60, 1.0));
    EXPECT_EQ(renderUntilFinished(left, right, kFrames), 3) << "end - 2 .. end";
    EXPECT_NEAR(left[0], sample[kFrames - 3] * leftGain(), 1e-6);
}

TEST_F(VoiceFixture, ReleaseOfALoopingVoiceFadesItAndEndsIt)
{
    zone->loops[0].mode = 1;
    zone->loops[0].start = 0;
    zone->loops[0].end = kFrames;
    std::vector<float> left;
    std::vector<float> right;
    ASSERT_TRUE(startVoice(60, 1.0));
    renderBlocks(left, right, 20);
    EXPECT_EQ(voice->state, Voice::kActive) << "a continuous loop never ends by position";
    EXPECT_TRUE(voice->release());
    EXPECT_TRUE(stream->releasedLoop);
    const size_t releasedAt = left.size();
    // The loop itself has no end, so a count below 44100 shows that the release fade finished the
    // voice.
    const int32_t rendered = renderUntilFinished(left, right, 44100);
    EXPECT_EQ(voice->state, Voice::kFinished);
    EXPECT_LT(rendered, 44100);
    // Proves that frames were rendered after the release; otherwise the last value checked below
    // could come from before the fade.
    ASSERT_GT(left.size(), releasedAt + 2);
    EXPECT_LT(std::fabs(left[left.size() - 1]), 0.05f) << "faded";
}

TEST_F(VoiceFixture, OneShotIgnoresNoteOff)
{
    zone->loops[0].mode = 3;
    std::vector<float> left;
    std::vector<float> right;
    ASSERT_TRUE(startVoice(60, 1.0));
    // The result is true although the note-off has no effect: it tells that the voice has a zone,
    // not that a release began. Without a zone release() returns false.
    EXPECT_TRUE(voice->release());
    EXPECT_FALSE(voice->released);
    EXPECT_FALSE(stream->releasedLoop);
    EXPECT_EQ(renderUntilFinished(left, right, 4 * kFrames), kFrames) << "plays to its end";
}

TEST_F(VoiceFixture, ReleaseWithoutZoneReportsFree)
{
    EXPECT_FALSE(voice->release());
}

TEST_F(VoiceFixture, FadeOutBeforeFirstRenderFinishesAtOnceAndASecondDoesNothing)
{
    zone->loops[0].mode = 1; // only the fade can end it
    zone->loops[0].start = 0;
    zone->loops[0].end = kFrames;
    ASSERT_TRUE(startVoice(60, 1.0));
    // No block has been rendered yet, so there is no sound to fade: the voice goes straight to
    // kFinished and the fading bit stays clear.
    EXPECT_TRUE(voice->fadeOut());
    EXPECT_EQ(voice->state, Voice::kFinished);
    EXPECT_EQ(voice->bits() & kVoiceFadingOut, 0u);
    // Puts the finished voice back to active by hand, so that after one rendered block the same
    // voice takes the other path, a real fade with its bit set.
    voice->state = Voice::kActive;
    std::vector<float> left;
    std::vector<float> right;
    renderBlocks(left, right, 1);
    EXPECT_TRUE(voice->fadeOut());
    EXPECT_NE(voice->bits() & kVoiceFadingOut, 0u);
    // The second fadeOut() still returns true but must leave the bits as they are.
    const uint32_t afterFirst = voice->bits();
    EXPECT_TRUE(voice->fadeOut());
    EXPECT_EQ(voice->bits(), afterFirst);
    EXPECT_LT(renderUntilFinished(left, right, 44100), 4410) << "a fast fade";
    EXPECT_EQ(voice->state, Voice::kFinished);
}

enum class VoiceRefusal { noEntry, muted, nineChannels, streamNotOpen, zeroChannels };

struct VoiceRefusalCase
{
    VoiceRefusal refusal;
    const char* name;
};

// VoiceFixture is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class VoiceRefusals : public VoiceFixture, public ::testing::WithParamInterface<VoiceRefusalCase>
{
};

TEST_P(VoiceRefusals, StartEndsTheVoiceSilentlyAndKillGivesBackTheZone)
{
    // Read before start(), so the final comparison holds only if a refused start followed by
    // kill() leaves no reference behind, wherever start() gave up.
    const int32_t refs = zone->getRefCount();
    // Each case spoils one condition and leaves the rest of the fixture usable. Channel counts of
    // 0 and 9 are both refused.
    switch (GetParam().refusal) {
    case VoiceRefusal::noEntry: engine.hasEntry = false; break;
    case VoiceRefusal::muted: zone->setMuted(true); break;
    case VoiceRefusal::nineChannels: zone->channelCount = 9; break;
    case VoiceRefusal::zeroChannels: zone->channelCount = 0; break;
    case VoiceRefusal::streamNotOpen: stream->refuseOpen = true; break;
    }
    // Set to active first, so the kFinished below can only come from start().
    voice->state = Voice::kActive;
    voice->start(60, 1.0, 0);
    EXPECT_EQ(voice->state, Voice::kFinished);
    std::vector<float> left;
    std::vector<float> right;
    renderBlocks(left, right, 1);
    // Compared with exact zero: a refused voice must not add even the tiny anti-denormal offset
    // that a voice leaves after its sample ends.
    for (float x : left)
        ASSERT_EQ(x, 0.0f);
    EXPECT_EQ(stream->reads, 0);
    voice->kill();
    EXPECT_EQ(voice->getZone(), nullptr);
    EXPECT_EQ(zone->getRefCount(), refs);
}

// The lambda makes the case name part of the test name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, VoiceRefusals,
    ::testing::Values(VoiceRefusalCase {VoiceRefusal::noEntry, "noEntry"},
        VoiceRefusalCase {VoiceRefusal::muted, "muted"}, VoiceRefusalCase {VoiceRefusal::nineChannels, "nineChannels"},
        VoiceRefusalCase {VoiceRefusal::zeroChannels, "zeroChannels"},
        VoiceRefusalCase {VoiceRefusal::streamNotOpen, "streamNotOpen"}),
    [](const ::testing::TestParamInfo<VoiceRefusalCase>& info) { return std::string(info.param.name); });

TEST_F(VoiceFixture, StartTakesAZoneReferenceThatKillReturns)
{
    const int32_t refs = zone->getRefCount();
    ASSERT_TRUE(startVoice(60, 1.0));
    EXPECT_EQ(zone->getRefCount(), refs + 1);
    voice->kill();
    EXPECT_EQ(zone->getRefCount(), refs);
    EXPECT_FALSE(stream->opened);
}

TEST_F(VoiceFixture, ModulationOutputStartsAtZero)
{
    // A leftover value from an earlier note; start() must clear it, or the new note would begin
    // modulated by the old one.
    voice->mod.source(VsVoiceModMatrix::kSourceOutput) = 0.7f;
    ASSERT_TRUE(startVoice(60, 1.0));
    EXPECT_EQ(voice->mod.source(VsVoiceModMatrix::kSourceOutput), 0.0f);
}

TEST_F(VoiceFixture, ControllersAfterNoteOffNeedCtrlInRelease)
{
    // Both passes use the same voice and zone, so the flag is set or cleared explicitly and kill()
    // ends the first note before the second starts.
    for (bool ctrlInRelease : {false, true}) {
        SCOPED_TRACE(ctrlInRelease);
        zone->flags = ctrlInRelease ? zone->flags | VstSample::kFlagCtrlInRelease
                                    : zone->flags & ~uint32_t(VstSample::kFlagCtrlInRelease);
        // Assigns MIDI controller 7 to the first controller slot, the one read back as
        // kSourceController1.
        zone->controllers[0] = 7;
        zone->shaping[7].range = 1.0f; // "Mod"
        zone->shaping[7].offset = 0.5f;
        zone->ctrlShapingRange[0] = 1.0f;
        zone->ctrlShapingOffset[0] = 0.5f;
        ASSERT_TRUE(startVoice(60, 1.0));
        // The values before the release are the baseline. Below, "has changed" is compared with
        // the flag, so one check covers both passes: changed when it is set, unchanged when it is
        // clear.
        const float wheel = voice->mod.source(VsVoiceModMatrix::kSourceModWheel);
        const float ctrl = voice->mod.source(VsVoiceModMatrix::kSourceController1);
        voice->release();
        voice->setModWheel(1.0);
        voice->controlChange(7, 127);
        EXPECT_EQ(voice->mod.source(VsVoiceModMatrix::kSourceModWheel) != wheel, ctrlInRelease);
        EXPECT_EQ(voice->mod.source(VsVoiceModMatrix::kSourceController1) != ctrl, ctrlInRelease);
        voice->kill();
    }
}

TEST_F(VoiceFixture, ModCurveSaturatesAtTheRange)
{
    // Inputs of 2.0 and -2.0 are cut to the range of 0.8 with their sign kept, while 0.5 within a
    // range of 1.0 comes out nearly unchanged.
    EXPECT_FLOAT_EQ(voice->modCurve(2.0f, 0, 0.5f, 0.8f, nullptr), 0.8f);
    EXPECT_FLOAT_EQ(voice->modCurve(-2.0f, 0, 0.5f, 0.8f, nullptr), -0.8f);
    EXPECT_NEAR(voice->modCurve(0.5f, 0, 0.5f, 1.0f, nullptr), 0.5f, 1e-3);
    // Every entry is 65535, which maps to 1.0, so the result is the same whichever entry the input
    // 0.3 selects.
    std::vector<uint16_t> table(128, 65535);
    EXPECT_NEAR(voice->modCurve(0.3f, 0, 0.5f, 1.0f, table.data()), 1.0f, 1e-5) << "a user table wins";
}

} // namespace

namespace {

// Supplies the node pool for voice groups. The test declares the host before the program, so the
// pool is destroyed after the program that uses it.
class VoiceGroupTestHost : public ModelTestHost
{
public:
    VoiceGroupPool* getVoiceNodePool() override { return &nodes; }
    VoiceGroupPool nodes;
};

TEST_F(VoiceFixture, VoiceGroupAboveItsLimitFadesTheOtherVoiceAndKillLeavesTheGroup)
{
    VoiceGroupTestHost host;
    VstSamplerPatch program(&host, &pool, nullptr, "Program 1");
    VstSample* member = pool.newSample(&program);
    program.addSample(member);
    member->channelCount = 1;
    member->sampleEnd = kFrames - 1;
    member->rootKey = 60;
    member->flags |= VstSample::kFlagDcfBypass | VstSample::kFlagEnv1Bypass | VstSample::kFlagEnv2Bypass;
    VoiceGroup* group = member->getVoiceGroupRecord();
    ASSERT_NE(group, nullptr);
    group->setLimit(1);
    group->setMode(VoiceGroup::kFirstInFirstOut);
    // Makes the engine hand out this member instead of the fixture's zone, so both voices join the
    // member's group.
    engine.entryZone = member;

    voice->state = Voice::kActive;
    voice->start(60, 1.0, 0);
    ASSERT_EQ(voice->state, Voice::kActive);
    EXPECT_EQ(group->getCount(), 1);
    std::vector<float> left;
    std::vector<float> right;
    // This block is needed: a voice that has not rendered yet finishes at once when faded and
    // would never show the fading bit checked below.
    renderBlocks(left, right, 1);

    VoiceTestStream* secondStream = new VoiceTestStream(&sample);
    VstSamplerVoice second(&engine, secondStream);
    second.state = Voice::kActive;
    // A different key from the first voice, which shows that the limit of 1 counts voices across
    // the group and not per key.
    second.start(62, 1.0, 0);
    EXPECT_EQ(second.state, Voice::kActive);
    EXPECT_NE(voice->bits() & kVoiceFadingOut, 0u) << "the older voice fades out";

    // Both voices must let go of the member before it is removed and deleted. The count then falls
    // to 0, so the fading voice has left the group too.
    voice->kill();
    second.kill();
    EXPECT_EQ(group->getCount(), 0);
    program.removeSample(member, false);
    pool.deleteSample(member);
}

} // namespace

namespace {

// The callback captures nothing, so it reports through a shared object of this type. A key of -1
// means that no call has come.
struct VoiceRetriggerLog
{
    int32_t calls = 0;
    int32_t key = -1;
};
VoiceRetriggerLog vstSamplerVoiceTestRetriggers;

TEST_F(VoiceFixture, KeyCounterCountsBothVoicesAndAsksForRetriggerAboveTheLimit)
{
    // The log outlives the test, so it is cleared in case the test runs again in the same process.
    vstSamplerVoiceTestRetriggers = {};
    engine.retriggerKey = [](VstSamplerVoiceEngine*, VstSample*, int32_t key, int32_t) {
        ++vstSamplerVoiceTestRetriggers.calls;
        vstSamplerVoiceTestRetriggers.key = key;
    };
    // The limit is compared with the voices already on the key: the second start finds 1, which is
    // allowed, and the third finds 2 and asks for one retrigger.
    zone->overlapCount = 1;
    ASSERT_TRUE(startVoice(64, 1.0));
    EXPECT_EQ(zone->keyVoices[64].load(), 1);
    VstSamplerVoice second(&engine, new VoiceTestStream(&sample));
    second.state = Voice::kActive;
    second.start(64, 1.0, 0);
    EXPECT_EQ(zone->keyVoices[64].load(), 2);
    EXPECT_EQ(vstSamplerVoiceTestRetriggers.calls, 0) << "one voice before is within the limit";
    VstSamplerVoice third(&engine, new VoiceTestStream(&sample));
    third.state = Voice::kActive;
    third.start(64, 1.0, 0);
    EXPECT_EQ(vstSamplerVoiceTestRetriggers.calls, 1);
    EXPECT_EQ(vstSamplerVoiceTestRetriggers.key, 64);
    voice->kill();
    second.kill();
    third.kill();
    EXPECT_EQ(zone->keyVoices[64].load(), 0);
}

TEST_F(VoiceFixture, GlideStartsAtThePreviousKeyAndKillUncountsTheKeyPlayed)
{
    zone->glide = 0.1f;
    // The previous key is 48 and the new one 60, so the glide runs upwards: direction 1 and a
    // positive step.
    engine.lastKey[0] = 48;
    ASSERT_TRUE(startVoice(60, 1.0));
    EXPECT_EQ(voice->pitchKey, 48) << "the voice starts at the previous pitch";
    EXPECT_EQ(voice->key, 60) << "the note stays its own key's, for its note-off";
    EXPECT_GT(voice->glideStep, 0.0f);
    EXPECT_EQ(voice->glideDirection, 1.0f);
    EXPECT_EQ(zone->keyVoices[60].load(), 1);
    voice->kill();
    // The count belongs to the key played. Uncounting by pitchKey would leave key 60 at 1 and take
    // key 48 below zero.
    EXPECT_EQ(zone->keyVoices[60].load(), 0);
    EXPECT_EQ(zone->keyVoices[48].load(), 0);
}

} // namespace

namespace {

TEST_F(VoiceFixture, VolumeAndPanFollowTheChannelSettings)
{
    ASSERT_TRUE(startVoice(60, 1.0));
    engine.channelVolume[0] = 0.5f;
    voice->setVolume(0.8);
    // Voice volume 0.8 times channel volume 0.5 is 0.4. A centred pan of 0.5, doubled, leaves that
    // unchanged, so both sides get 0.4.
    EXPECT_NEAR(voice->gainLeft, 2 * 0.4 * 0.5, 1e-9);
    EXPECT_NEAR(voice->panGainRight, 2 * 0.4 * 0.5, 1e-6);
    engine.channelPan[0] = 0.25f;
    voice->setPan(0.9);
    EXPECT_DOUBLE_EQ(voice->pan, 0.25) << "a channel pan off the centre wins";
    // 0.5 is the exact centre, where the channel gives no pan of its own and the voice's 0.9 is
    // used.
    engine.channelPan[0] = 0.5f;
    voice->setPan(0.9);
    EXPECT_DOUBLE_EQ(voice->pan, 0.9);
    // setPan() works out the gains again, so the 0.4 from setVolume() does not survive it.
    EXPECT_EQ(voice->gainLeft, 0.0) << "no allocator: channel volume 0";
}

} // namespace
