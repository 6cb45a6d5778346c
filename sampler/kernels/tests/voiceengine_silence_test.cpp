#include "sampler/pluginshell/tests/voiceengine_testsupport.h"

#include "sampler/engine/triggerrules.h"

namespace plugintest {

namespace {

// Attack 5 ms, a 20 ms decay to a sustain of zero, a 100 ms release.
const std::vector<MpePoint> kSilenceDecayToZero = { { 0.0005, 0, 0, 0 }, { 0.002, 1, 0, 0 }, { 0.01, 0, 0, 0 }, { 0, 0, 0, 0 } };

class VoiceEngineSilence : public VoiceEngineFixture
{
protected:
    struct Run
    {
        std::vector<float> left;
        int32_t voicesAtEnd = 0;
    };

    // One note held for `blocks` blocks.
    Run heldNote(int32_t blocks)
    {
        Run run;
        render();
        voices->noteOn(0, 60, 100, 0, -1);
        for (int32_t b = 0; b < blocks; ++b) {
            render();
            run.left.insert(run.left.end(), buffers[0].begin(), buffers[0].begin() + kBlock);
        }
        run.voicesAtEnd = voices->getActiveCount();
        return run;
    }
};

} // namespace

// A held voice whose envelope holds at zero ends, and the output is the one
// a voice kept playing gives, bit for bit: a legato zone keeps its voice
// (the next legato note continues its envelope), so it plays the same note
// to the end.
TEST_F(VoiceEngineSilence, AHeldVoiceAtASustainOfZeroEndsAndTheOutputStaysTheSame)
{
    VstSample* zone = addZone(200000);
    engineTestAmpEnvelope(zone, kSilenceDecayToZero, 2);
    bind();
    const Run ended = heldNote(40);
    EXPECT_EQ(ended.voicesAtEnd, 0);
    EXPECT_EQ(zone->keyVoices[60].load(), 0);
    voices->noteOff(0, 60, 0, true);
    render();

    zone->legatoMode = 1;
    const Run kept = heldNote(40);
    EXPECT_EQ(kept.voicesAtEnd, 1);
    ASSERT_EQ(ended.left.size(), kept.left.size());
    float loudest = 0.0f;
    for (size_t f = 0; f < kept.left.size(); ++f) {
        loudest = std::max(loudest, std::fabs(kept.left[f]));
        ASSERT_EQ(std::memcmp(&ended.left[f], &kept.left[f], sizeof(float)), 0) << f;
    }
    EXPECT_GT(loudest, 0.01f);
}

// Zones that look at the voices holding a key keep them; a release that
// climbs again keeps its voice for the note-off, which then sounds.
TEST_F(VoiceEngineSilence, VoicesThatCanStillSoundOrAreLookedAtStay)
{
    struct Case
    {
        const char* name;
        std::vector<MpePoint> points;
        int32_t legato;
        uint8_t playIf0;
        bool stays;
    };
    const std::vector<Case> cases = {
        { "nothing looks", kSilenceDecayToZero, 0, VsTriggerRule::kNoteOn, false },
        { "a legato zone", kSilenceDecayToZero, 2, VsTriggerRule::kNoteOn, true },
        { "a zone played at note-off too", kSilenceDecayToZero, 0, VsTriggerRule::kPedalOff, true },
        { "a release that climbs",
          { { 0.0005, 0, 0, 0 }, { 0.002, 1, 0, 0 }, { 0.01, 0, 0, 0 }, { 0.01, 0.5, 0, 0 }, { 0, 0, 0, 0 } }, 0,
          VsTriggerRule::kNoteOn, true },
    };
    VstSample* zone = addZone(200000);
    bind();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engineTestAmpEnvelope(zone, c.points, 2);
        zone->legatoMode = c.legato;
        zone->triggerCondition[0] = c.playIf0;
        const Run run = heldNote(40);
        EXPECT_EQ(run.voicesAtEnd, c.stays ? 1 : 0);
        voices->noteOff(0, 60, 0, true);
        float loudest = 0.0f;
        for (int32_t b = 0; b < 10; ++b) {
            render();
            for (int32_t f = 0; f < kBlock; ++f)
                loudest = std::max(loudest, std::fabs(buffers[0][size_t(f)]));
        }
        if (c.points.size() == 5) {
            EXPECT_GT(loudest, 0.01f) << "the release climbs from the held voice";
        }
        for (int32_t b = 0; b < 40 && voices->getActiveCount() > 0; ++b)
            render();
        ASSERT_EQ(voices->getActiveCount(), 0);
    }
}

// A release that has reached a long run of zeros ends its voice there, not
// at the run's end ten seconds later.
TEST_F(VoiceEngineSilence, AReleaseEndsWhereOnlyZerosAreLeft)
{
    VstSample* zone = addZone(200000);
    engineTestAmpEnvelope(zone,
                 { { 0.0005, 0, 0, 0 }, { 0.002, 1, 0, 0 }, { 0.002, 0.5, -1, 0 }, { 1.0, 0, 0, 0 }, { 0, 0, 0, 0 } }, 2);
    bind();
    render();
    voices->noteOn(0, 60, 100, 0, -1);
    for (int32_t b = 0; b < 8; ++b)
        render();
    voices->noteOff(0, 60, 0, true);
    // 20 ms of release: four blocks, and one to see the zero.
    for (int32_t b = 0; b < 3; ++b)
        render();
    EXPECT_EQ(voices->getActiveCount(), 1);
    for (int32_t b = 0; b < 3; ++b)
        render();
    EXPECT_EQ(voices->getActiveCount(), 0);
}

} // namespace plugintest
