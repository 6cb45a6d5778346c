/*
 * Plays notes, pedals and program changes into a fixture's voice engine and checks which voices
 * start, are released or end. A typical test adds zones, binds the program to a slot, renders a
 * block so the binding is in force, then sends events straight to the engine or packed as VST
 * events. Results are read from the active voice list, whose head is the newest voice, and from
 * counts: countVoices(false) for voices not yet released, countVoices(true) for released ones
 * still sounding. Zone fields are set before bind(); levels, envelopes and counters are often
 * compared with no render in between, so the values stay exact.
 */
#include "sampler/pluginshell/tests/voiceengine_testsupport.h"
#include "sampler/engine/tests/keymaptesthelpers.h"

namespace plugintest {

namespace {

using VoiceEngineNotes = VoiceEngineFixture;

VstMidiEvent engineNotesMidi(uint8_t status, uint8_t d1, uint8_t d2, int32_t offset)
{
    // Value-initialised, so the fields not set here are zero.
    VstMidiEvent e {};
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.deltaFrames = offset;
    e.midiData[0] = char(status);
    e.midiData[1] = char(d1);
    e.midiData[2] = char(d2);
    return e;
}

// The list is taken by value: the pointers handed to the engine point into this copy, which must
// neither grow nor go away before processEvents returns.
void engineNotesSend(VstSamplerVoices* voices, std::vector<VstMidiEvent> list)
{
    std::vector<VstEvent*> pointers;
    for (VstMidiEvent& e : list)
        pointers.push_back(reinterpret_cast<VstEvent*>(&e));
    // VstEvents ends in an array of pointers whose length varies, so the block is sized for the
    // number of events and filled through a cast instead of being declared as a plain object.
    std::vector<char> storage(vstEventsSize(int32_t(pointers.size())));
    auto* events = reinterpret_cast<VstEvents*>(storage.data());
    events->numEvents = int32_t(pointers.size());
    std::copy(pointers.begin(), pointers.end(), vstEventRecords(events));
    voices->processEvents(events);
}

} // namespace

TEST_F(VoiceEngineNotes, TheRootKeyPlaysTheSampleAndTheVoiceEndsAfterIt)
{
    VstSample* zone = addZone(1000);
    bind();
    voices->setResamplingQuality(0); // linear: the root key reads the frames themselves
    render();
    voices->noteOn(0, 60, 127, 0, -1);
    ASSERT_EQ(countVoices(false), 1);
    std::vector<float> left;
    for (int32_t b = 0; b < 8; ++b) {
        render();
        left.insert(left.end(), buffers[0].begin(), buffers[0].begin() + kBlock);
    }
    // Sample times one gain throughout the sample (up to its faded end).
    const double gain = left[10] / engineTestFloat(10);
    // Without this a silent render would pass the next loop, as a gain of 0 makes every expected
    // frame 0.
    EXPECT_GT(gain, 0.0);
    for (int32_t f = 0; f < 900; ++f)
        ASSERT_NEAR(left[size_t(f)], gain * engineTestFloat(f), 1e-4) << f;
    // Past the sample only the anti-denormal offset remains until the voice ends.
    for (size_t f = 1000; f < left.size(); ++f)
        ASSERT_LT(std::fabs(left[f]), 1e-8f) << f;
    // No note-off was sent, so both counts are added: the voice must have ended by itself, not
    // merely been released.
    EXPECT_EQ(countVoices(false) + countVoices(true), 0);
    // The zone's count for the key must fall when a voice runs out of sample too, not only after a
    // note-off.
    EXPECT_EQ(zone->keyVoices[60].load(), 0);
}

TEST_F(VoiceEngineNotes, AChannelSetAgainToItsProgramStillPlaysIt)
{
    addZone(5000);
    bind();
    sampler->setChannelProgram(0, 0, true, false); // forced, same program: the map is dropped
    render();
    // Had the dropped map not been built again, the note would find no zone and the count would be
    // 0.
    voices->noteOn(0, 60, 100, 0, -1);
    EXPECT_EQ(countVoices(false), 1);
}

TEST_F(VoiceEngineNotes, AMessageReachesEverySlotThatListensOnItsChannelInSlotOrder)
{
    addZone(5000);
    bind(3, 0);
    bind(7, 0);
    // Slot 7 now listens on channel 3, as slot 3 does by default, so one message has two
    // receivers.
    voices->setSlotMidiChannel(7, 3);
    render();
    // Status 0x93 is a note-on (0x90) on channel 3, counted from zero.
    engineNotesSend(voices, { engineNotesMidi(0x93, 60, 100, 0) });
    EXPECT_EQ(slotVoices(3), 1);
    EXPECT_EQ(slotVoices(7), 1);
    EXPECT_EQ(slotVoices(0), 0);
    // The newest voice is the one slot 7 started.
    EXPECT_EQ(voices->getActiveHead()->channel, 7);
    // A channel nobody listens on reaches nobody.
    engineNotesSend(voices, { engineNotesMidi(0x97, 62, 100, 0) });
    // 0x97 is a note-on for channel 7, which slot 7 gave up when it moved to channel 3, so the two
    // earlier voices remain the only ones.
    EXPECT_EQ(countVoices(false), 2);
}

TEST_F(VoiceEngineNotes, OverlappingNotesOfOneKeyReleaseOneVoicePerNoteOff)
{
    VstSample* zone = addZone(20000);
    zone->overlapCount = 4; // the zone lets notes of one key overlap
    bind();
    render();
    voices->noteOn(0, 60, 100, 0, -1);
    voices->noteOn(0, 60, 100, 0, -1);
    EXPECT_EQ(countVoices(false), 2);
    // The channel counts note-ons still waiting for their note-offs: 2 here, and back to 0 after
    // the second note-off.
    EXPECT_EQ(voices->getNoteOnCount(0, 60), 2);
    voices->noteOff(0, 60, 0, false);
    EXPECT_EQ(countVoices(false), 1);
    voices->noteOff(0, 60, 0, false);
    EXPECT_EQ(countVoices(false), 0);
    EXPECT_EQ(voices->getNoteOnCount(0, 60), 0);
}

// A note over the zone's overlap on a key releases the quietest voice of
// its own slot on that key, even when a quieter one sounds on another slot,
// and nothing when its slot has none there.
TEST_F(VoiceEngineNotes, AKeyOverItsOverlapReleasesTheQuietestVoiceOfItsSlotOnly)
{
    VstSample* zone = addZone(20000);
    zone->overlapCount = 2;
    bind(0, 0);
    bind(1, 0);
    bind(2, 0);
    render();
    voices->noteOn(1, 60, 100, 0, -1);
    voices->noteOn(0, 60, 100, 0, -1);
    voices->noteOn(0, 60, 100, 0, -1);
    std::vector<Voice*> slot0;
    Voice* other = nullptr;
    // Sorts the voices by slot: two belong to slot 0, the remaining one to slot 1. The cast to
    // void gives both arms of the conditional one type, since push_back returns nothing.
    for (Voice* v = voices->getActiveHead(); v; v = v->nextVoice)
        (v->channel == 0 ? slot0.push_back(v) : void(other = v));
    ASSERT_EQ(slot0.size(), 2u); // newest first
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(countVoices(true), 0);
    // Levels are set by hand so that the choice is certain: 0.25 is the quietest of slot 0, while
    // 0.1 is the quietest of all but belongs to slot 1. The quieter voice of slot 0 is also the
    // newer one, so releasing the oldest would fail.
    slot0[0]->level = 0.25;
    slot0[1]->level = 0.5;
    other->level = 0.1;
    voices->noteOn(0, 60, 100, 0, -1);
    EXPECT_TRUE(slot0[0]->released);
    EXPECT_FALSE(slot0[1]->released);
    EXPECT_FALSE(other->released);
    // Slot 2 has no voice on the key yet, so nothing more is released, though the zone already
    // sounds there more than twice.
    voices->noteOn(2, 60, 100, 0, -1);
    EXPECT_EQ(countVoices(true), 1);
    // Released voices count until they end, and nothing was rendered since: one voice of slot 1,
    // three of slot 0 and one of slot 2 make 5.
    EXPECT_EQ(zone->keyVoices[60].load(), 5);
}

// A zone with glide starts the note at the channel's last key's pitch and
// glides to its own; the note is still its key's, so its note-off releases
// it and the previous key's does not.
TEST_F(VoiceEngineNotes, AGlidingNoteIsReleasedByItsOwnNoteOff)
{
    VstSample* zone = addZone(200000);
    zone->setParameter(18, 0.5f); // "Glide"
    zone->updateModulationState();
    bind();
    render();
    voices->noteOn(0, 60, 100, 0, -1);
    // Key 60 is already released when 64 starts, yet it remains the channel's last key and so the
    // glide's start.
    voices->noteOff(0, 60, 0, false);
    voices->noteOn(0, 64, 100, 0, -1);
    auto* gliding = static_cast<VstSamplerVoice*>(voices->getActiveHead());
    ASSERT_NE(gliding, nullptr);
    EXPECT_EQ(gliding->key, 64);
    // The voice keeps two keys: the one it answers to (64) and the one its pitch starts from (60).
    // The glide rises, hence the positive direction.
    EXPECT_EQ(gliding->pitchKey, 60);
    EXPECT_GT(gliding->glideDirection, 0.0f);
    // A note-off matched against pitchKey instead of key would wrongly release the gliding voice
    // here.
    voices->noteOff(0, 60, 0, false);
    EXPECT_FALSE(gliding->released);
    voices->noteOff(0, 64, 0, false);
    EXPECT_TRUE(gliding->released);
}

TEST_F(VoiceEngineNotes, TheSustainPedalHoldsNotesUntilItGoesUp)
{
    addZone(20000);
    bind();
    render();
    voices->sustainPedal(0, 127, 0);
    voices->noteOn(0, 60, 100, 0, -1);
    voices->noteOn(0, 64, 100, 0, -1);
    voices->noteOff(0, 60, 0, false);
    voices->noteOff(0, 64, 0, false);
    // With the pedal down, a note-off only marks its voice as sustained; it still counts as
    // unreleased until the pedal value drops to 0.
    EXPECT_EQ(countVoices(false), 2);
    for (Voice* v = voices->getActiveHead(); v; v = v->nextVoice)
        EXPECT_TRUE(v->sustained);
    voices->sustainPedal(0, 0, 0);
    EXPECT_EQ(countVoices(false), 0);
}

TEST_F(VoiceEngineNotes, ASecondStrikeZoneReleasesTheVoiceSoundingOnTheKey)
{
    VstSample* first = addZone(20000);
    VstSample* second = addZone(20000);
    // First zone: note-on and not held; second: note-on while held.
    for (VstSample* z : { first, second }) {
        z->triggerCondition[0] = 1;
        z->triggerCondition[1] = 5;
        z->triggerBool[0] = 0;
        z->triggerController[0] = 123;
    }
    // The low bounds are all that differs between the two zones' conditions, so they alone decide
    // which zone a strike starts.
    first->triggerLow[0] = 0.0f;
    second->triggerLow[0] = 0.5f;
    bind();
    render();
    voices->noteOn(0, 60, 100, 0, -1);
    ASSERT_EQ(countVoices(false), 1);
    Voice* sounding = voices->getActiveHead();
    EXPECT_EQ(static_cast<VstSamplerVoice*>(sounding)->getZone(), first);
    voices->noteOn(0, 60, 100, 0, -1);
    // Either outcome will do: the first voice may still be fading or may already have left the
    // active state.
    EXPECT_TRUE(sounding->released || sounding->state != Voice::kActive);
    ASSERT_EQ(countVoices(false), 1);
    EXPECT_EQ(static_cast<VstSamplerVoice*>(voices->getActiveHead())->getZone(), second);
}

TEST_F(VoiceEngineNotes, NoteOffZonesTakeTheirGainFromTheReleaseMode)
{
    struct Case
    {
        int32_t mode;
        float decay;
        int32_t heldFrames;
        double want;
    } cases[] = {
        { 3, 0, 256, 0.25 },         // "NoteOff Velocity" 64: valueTable[64] squared
        { 5, 0.1f, 22050, 0.25 },    // "Decay": (1 - 22050 / 44100) squared
        { 5, 0.1f, 44100 + 256, 0 }, // held past the decay
        { 0, 0, 256, 1.0 },
    };
    // Long enough to outlast the longest hold below, 44100 + 256 frames, so the note-off always
    // meets a sounding voice.
    VstSample* held = addZone(200000);
    VstSample* off = addZone(200000);
    off->triggerCondition[0] = 2;
    bind();
    render();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        off->releaseMode = c.mode;
        off->keyOffDecay = c.decay;
        off->releaseAmount = 0.5f;
        voices->noteOn(0, 60, 64, 0, -1);
        // Only the held zone answers the note-on; the other waits for the note-off.
        ASSERT_EQ(countVoices(false), 1);
        // Renders exactly the held time, with a shorter last block where needed: 22050 frames are
        // 86 blocks of 256 and one of 34.
        for (int32_t done = 0; done < c.heldFrames;) {
            const int32_t n = std::min(kBlock, c.heldFrames - done);
            render(n);
            done += n;
        }
        // The release velocity is set beforehand because the noteOff call carries none.
        voices->setReleaseVelocity(64.0 / 127.0);
        voices->noteOff(0, 60, 0, false);
        VstSamplerVoice* started = nullptr;
        // The held zone's releasing voice may be in the list too, so the new voice is picked by
        // its zone.
        for (Voice* v = voices->getActiveHead(); v; v = v->nextVoice)
            if (static_cast<VstSamplerVoice*>(v)->getZone() == off && v->state == Voice::kActive)
                started = static_cast<VstSamplerVoice*>(v);
        ASSERT_NE(started, nullptr);
        // Its key is already up and no further note-off will come, so the voice starts out
        // released.
        EXPECT_TRUE(started->released);
        // Mode 0 leaves the gain alone; the other modes also scale by releaseAmount, so a want of
        // 0.25 gives a trim of 0.25 * 0.5 = 0.125.
        const double trim = c.mode == 0 ? 1.0 : c.want * 0.5;
        EXPECT_NEAR(started->gainTrim, trim, 2e-3);
        // Clears the voices so that the next case's count of 1 holds.
        voices->killAllVoices();
        (void)held;
    }
}

TEST_F(VoiceEngineNotes, SoloTogglesTheOtherSlotsAndAMutedSlotStartsNothing)
{
    addZone(20000);
    bind();
    render();
    voices->toggleSolo(2, false);
    for (int32_t s = 0; s < 16; ++s)
        EXPECT_EQ(voices->isSlotMuted(s), s != 2) << s;
    EXPECT_TRUE(voices->isSoloed(2));
    render();
    voices->noteOn(0, 60, 100, 0, -1);
    EXPECT_EQ(countVoices(false), 0);
    // The same call lifts the solo and unmutes the other slots, after which slot 0 plays again.
    voices->toggleSolo(2, false);
    for (int32_t s = 0; s < 16; ++s)
        EXPECT_FALSE(voices->isSlotMuted(s)) << s;
    voices->noteOn(0, 60, 100, 0, -1);
    EXPECT_EQ(countVoices(false), 1);
}

TEST_F(VoiceEngineNotes, KeyAndVelocityRangesAndTransposeOfASlot)
{
    addZone(20000, 64, 64);
    bind();
    voices->setSlotKeyRange(0, 50, 70);
    voices->setSlotVelocityRange(0, 10, 100);
    voices->setSlotTranspose(0, 4);
    render();
    voices->noteOn(0, 40, 64, 0, -1);  // below the range
    voices->noteOn(0, 60, 120, 0, -1); // velocity above
    EXPECT_EQ(countVoices(false), 0);
    voices->noteOn(0, 60, 64, 0, -1); // 60 + 4 reaches the zone on 64
    EXPECT_EQ(countVoices(false), 1);
    // The voice carries the transposed key. The note-off below still names the played key 60, so
    // it must be transposed the same way to find this voice.
    EXPECT_EQ(voices->getActiveHead()->key, 64);
    voices->noteOff(0, 60, 0, false);
    EXPECT_EQ(countVoices(false), 0);
}

TEST_F(VoiceEngineNotes, AProgramChangeIsRecordedOnlyWhenItChangesTheProgram)
{
    addZone(2000);
    bind();
    render();
    engineNotesSend(voices, { engineNotesMidi(0xC0, 0, 0, 0) }); // the program it has
    EXPECT_FALSE(voices->takeProgramChanged());
    voices->setIgnoreProgramChange(true);
    // While program changes are ignored the message must leave no trace, or the later service call
    // would act on it.
    engineNotesSend(voices, { engineNotesMidi(0xC0, 5, 0, 0) });
    EXPECT_FALSE(voices->takeProgramChanged());
    voices->setIgnoreProgramChange(false);
    engineNotesSend(voices, { engineNotesMidi(0xC0, 5, 0, 0) });
    // The instrument loads it on the main thread.
    sampler->serviceEngine();
    EXPECT_EQ(sampler->getChannelProgram(0), 5);
    EXPECT_EQ(voices->getSlotProgram(0), sampler->getProgramSlot(5));
}

TEST_F(VoiceEngineNotes, ALegatoZoneContinuesTheEnvelopesOfTheHeldVoice)
{
    VstSample* zone = addZone(200000);
    zone->flags &= ~VstSample::kFlagEnv2Bypass;
    zone->legatoMode = 1;
    zone->updateModulationState();
    bind();
    render();
    voices->noteOn(0, 60, 100, 0, -1);
    // Twenty blocks move the envelope away from its start, so that one begun afresh would not
    // match the held voice's.
    for (int32_t b = 0; b < 20; ++b)
        render();
    auto* source = static_cast<VstSamplerVoice*>(voices->getActiveHead());
    // Read before the second note-on, which may alter the source voice.
    const double value = source->ampEnvelope->getValue();
    const int32_t segment = source->ampEnvelope->getSegment();
    voices->noteOn(0, 62, 100, 0, -1);
    auto* next = static_cast<VstSamplerVoice*>(voices->getActiveHead());
    // Two separate voices are needed, or the comparison would hold trivially. The values match
    // exactly because nothing is rendered after the note-on.
    ASSERT_NE(next, source);
    EXPECT_EQ(next->ampEnvelope->getValue(), value);
    EXPECT_EQ(next->ampEnvelope->getSegment(), segment);
}

TEST_F(VoiceEngineNotes, EditorNoticesArePostedForTheMainThread)
{
    addZone(2000);
    bind();
    render();
    // Empties the queue of notices left by the setup; the call in the condition does the work.
    while (voices->takeEditorNotice().kind != VsEditorNotice::kNone) {
    }
    voices->noteOn(0, 60, 100, 0, -1);
    voices->pitchBend(0, 0, 64);
    voices->sustainPedal(0, 127, 0);
    const int16_t want[] = { VsEditorNotice::kNotePlayed, VsEditorNotice::kShowPitchBend, VsEditorNotice::kShowPedal };
    for (int16_t kind : want) {
        const VsEditorNotice n = voices->takeEditorNotice();
        EXPECT_EQ(n.kind, kind);
        EXPECT_EQ(n.channel, 0);
    }
    // Exactly one notice per event, taken in the order posted; an empty queue gives kNone.
    EXPECT_EQ(voices->takeEditorNotice().kind, VsEditorNotice::kNone);
}

} // namespace plugintest

namespace plugintest {

// Binding every channel at once builds a program's map once and copies it to
// its other channels: each slot must end as binding it alone would leave it.
TEST_F(VoiceEngineNotes, BindingAllChannelsLeavesEachSlotAsBindingItAlone)
{
    VstSamplerPatch* strings = sampler->getProgramSlot(1);
    addZone(100, 0, 60);
    addZone(100, 40, 127);
    VstSample* low = addZone(100, 30, 70, strings);
    addZone(100, 50, 90, strings);
    low->setKeyCrossFade(30, 70);
    low->triggerController[0] = 122;
    low->triggerCondition[0] = 5;
    low->triggerLow[0] = low->triggerHigh[0] = 0.3f;
    // Program 1 is on slots 1, 3 and 11 and program 0 on eleven slots, so maps are shared between
    // channels; programs 2 and 5 have one slot each.
    const int32_t slotOf[VstSamplerVoices::kSlots] = { 0, 1, 0, 1, 2, 0, 0, 0, 0, 5, 0, 1, 0, 0, 0, 0 };
    for (int32_t c = 0; c < VstSamplerVoices::kSlots; ++c)
        sampler->setChannelProgram(c, slotOf[c], false, false);
    sampler->rebindAllChannels();

    // Flattens what the engine keeps beside the key maps, each slot's bus and its 128 key-switch
    // flags, into one list that a single comparison can check.
    auto record = [&] {
        std::vector<int32_t> r;
        for (int32_t s = 0; s < VstSamplerVoices::kSlots; ++s) {
            r.push_back(voices->getBusSlot(s));
            for (int32_t k = 0; k < 128; ++k)
                r.push_back(voices->isKeySwitchKey(s, k) ? 1 : 0);
        }
        return r;
    };
    const std::vector<int32_t> together = record();
    bool anyKeySwitch = false;
    for (int32_t k = 0; k < 128; ++k)
        anyKeySwitch = anyKeySwitch || voices->isKeySwitchKey(1, k);
    // Makes sure the recorded flags are not all zero, which would let the comparison below pass
    // without testing key switches.
    EXPECT_TRUE(anyKeySwitch);
    for (int32_t s = 0; s < VstSamplerVoices::kSlots; ++s) {
        // A channel outside the engine builds the same program's map by itself as the reference;
        // an empty difference means the maps agree.
        VstSamplerChannel alone(0, 0, nullptr);
        alone.rebuildKeyMap(sampler->getProgramSlot(slotOf[s]));
        EXPECT_EQ(keyMapDifference(*voices->getSlots().getSlot(s)->getPublishedKeyMap(), *alone.getPublishedKeyMap()), "")
            << "slot " << s;
    }
    for (int32_t s = 0; s < VstSamplerVoices::kSlots; ++s)
        voices->bindSlotProgram(s, sampler->getProgramSlot(slotOf[s]), true);
    EXPECT_EQ(record(), together);

    // An edit rebuilds the program's slots the same way.
    strings->getSample(1)->keyHigh = 100;
    voices->rebindProgram(strings);
    for (int32_t s : { 1, 3, 11 }) {
        VstSamplerChannel alone(0, 0, nullptr);
        alone.rebuildKeyMap(strings);
        EXPECT_EQ(keyMapDifference(*voices->getSlots().getSlot(s)->getPublishedKeyMap(), *alone.getPublishedKeyMap()), "")
            << "slot " << s;
    }
}

// A slot starts at its full MIDI volume, not at the allocator's own start
// (controller 99 or so): a song that sends no volume plays as one that sends
// 127, and a change of curve keeps it there.
TEST_F(VoiceEngineNotes, ASlotStartsAtFullMidiVolumeUnderEveryCurve)
{
    addZone(4000);
    bind();
    // Plays one note for one block and returns the sum of its squared samples. Killing the voices
    // and rendering once more lets each measurement begin without the last one's sound.
    auto firstBlockEnergy = [&] {
        voices->noteOn(0, 60, 100, 0, -1);
        render();
        double sum = 0;
        for (int32_t f = 0; f < kBlock; ++f)
            sum += double(buffers[0][size_t(f)]) * buffers[0][size_t(f)];
        voices->killAllVoices();
        render();
        return sum;
    };
    // The last curve set, 3, stays in force for the energy measurements below.
    for (int32_t curve : { 1, 2, 3 }) {
        voices->setVolumeCurve(curve);
        EXPECT_EQ(voices->getChannelVolume(0), 1.0) << curve;
    }
    const double start = firstBlockEnergy();
    ASSERT_GT(start, 0.0);
    voices->setChannelVolume(0, 127);
    EXPECT_NEAR(firstBlockEnergy() / start, 1.0, 1e-9);
    voices->setChannelVolume(0, 99);
    // Energy goes with the square of the gain, so the root gives the gain itself: (99 / 127)
    // cubed, about 0.474.
    EXPECT_NEAR(std::sqrt(firstBlockEnergy() / start), std::pow(99 / 127.0, 3), 1e-6) << "the cubic curve";
}

} // namespace plugintest
