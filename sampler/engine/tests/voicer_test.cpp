#include "voicertesthelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

void voicerFeed(Voicer& v, std::initializer_list<int> bytes)
{
    for (int b : bytes) v.parseMidiByte(uint8_t(b), 0, -1);
}

} // namespace

TEST(Voicer, ConstructionFillsTablesChannelsAndPlainVoices)
{
    Voicer v(nullptr, 8);
    EXPECT_EQ(v.getVoiceCount(), 8);
    EXPECT_EQ(v.getFrameCounter(), 1000);
    EXPECT_EQ(v.valueOf(64), 0.5);
    for (int32_t k : { 0, 1, 63, 65, 127 }) EXPECT_EQ(v.valueOf(k), k / 127.0) << k;
    for (int32_t c = 0; c < 16; ++c) EXPECT_EQ(v.getChannelProgram(c), c);
    // The linear curve puts 0.78125 between controllers 99 and 100.
    EXPECT_DOUBLE_EQ(v.getChannelVolume(3), 99 / 127.0);
    EXPECT_EQ(v.getChannelPan(3), 0.5);
}

TEST(Voicer, PitchBendIsFourteenBitsAroundTheCentre)
{
    RecordingVoicer v(4);
    struct Case
    {
        int lsb, msb;
        double value;
    } cases[] = { { 0, 64, 0.0 }, { 0, 0, -1.0 }, { 127, 127, 8191.0 / 8192.0 }, { 1, 64, 1.0 / 8192.0 } };
    v.noteOn(2, 60, 100, 0, -1);
    for (const Case& c : cases) {
        voicerFeed(v, { 0xE2, c.lsb, c.msb });
        EXPECT_EQ(v.getChannelPitchBend(2), c.value);
        EXPECT_EQ(v.active()[0]->pitchBend, c.value);
        EXPECT_EQ(v.active()[0]->bendSeen, c.value);
    }
}

TEST(Voicer, RunningStatusStartsSeveralNotesAndPolyPressureClearsIt)
{
    RecordingVoicer v(8);
    voicerFeed(v, { 0x90, 60, 100, 62, 100 });
    EXPECT_EQ(v.activeKeys(), (std::vector<int32_t> { 62, 60 }));
    // 0xA0 is not understood: its data and any data after it are dropped.
    voicerFeed(v, { 0xA0, 64, 100, 65, 100 });
    EXPECT_EQ(v.getActiveCount(), 2);
    // Note-on with velocity 0 is a note-off with release velocity 0.
    voicerFeed(v, { 0x90, 60, 0 });
    RecordingVoice* v60 = v.active()[1];
    EXPECT_EQ(v60->key, 60);
    EXPECT_TRUE(v60->released);
    EXPECT_EQ(v60->releaseVelocity, 0.0);
    EXPECT_FALSE(v.isKeyHeld(0, 60));
    EXPECT_TRUE(v.isKeyHeld(0, 62));
    // A note-off's velocity goes through the map and the value table.
    voicerFeed(v, { 0x80, 62, 127 });
    EXPECT_EQ(v.active()[0]->releaseVelocity, 1.0);
}

TEST(Voicer, NoteOnCopiesChannelValuesVelocityAndDetune)
{
    RecordingVoicer v(8);
    voicerFeed(v, { 0xB5, 7, 127, 0xB5, 10, 0, 0xB5, 1, 127 });
    voicerSendMidi(v, { 0x95, 70, 64 }, 12, -25);
    RecordingVoice* voice = v.active()[0];
    EXPECT_EQ(voice->channel, 5);
    EXPECT_EQ(voice->key, 70);
    EXPECT_EQ(voice->keyVelocity, 64);
    EXPECT_EQ(voice->velocity, 0.5);
    EXPECT_EQ(voice->volume, 1.0);
    EXPECT_EQ(voice->pan, 0.0);
    EXPECT_EQ(voice->modWheel, 1.0);
    EXPECT_DOUBLE_EQ(voice->detune, -0.25);
    EXPECT_FLOAT_EQ(v.getNoteDetune(5, 70), -0.25f);
    EXPECT_EQ(voice->startOffset, 12);
    EXPECT_EQ(voice->program, 5);
    EXPECT_EQ(voice->state, Voice::kActive);
    EXPECT_EQ(v.getKeyVelocities(5)[70], 64);
}

TEST(Voicer, VelocityCurves)
{
    Voicer v(nullptr, 0);
    v.setVelocityCurve(1, 3, nullptr);
    for (int32_t i : { 0, 1, 64, 127 }) EXPECT_EQ(v.getVelocityMap(1)[i], 127);
    v.setVelocityCurve(1, 1, nullptr);
    EXPECT_EQ(v.getVelocityMap(1)[64], 90);
    EXPECT_EQ(v.getVelocityMap(1)[127], 127);
    v.setVelocityCurve(1, 2, nullptr);
    EXPECT_EQ(v.getVelocityMap(1)[64], 32);
    v.setVelocityCurve(1, 7, nullptr); // unknown: unchanged
    EXPECT_EQ(v.getVelocityMap(1)[64], 32);
    // A table from outside cannot take the map past the 128-entry value table.
    uint8_t table[128];
    for (int32_t i = 0; i < 128; ++i) table[i] = uint8_t(255 - i);
    v.setVelocityCurve(1, -1, table);
    EXPECT_EQ(v.getVelocityMap(1)[0], 127);
    EXPECT_EQ(v.getVelocityMap(1)[127], 127);
    EXPECT_EQ(v.getVelocityMap(1)[0], 127);
}

TEST(Voicer, SoftPedalScalesVelocityWhenEnabled)
{
    RecordingVoicer v(8);
    voicerFeed(v, { 0xB0, 67, 127, 0x90, 60, 100 });
    EXPECT_EQ(v.active()[0]->keyVelocity, 100); // not enabled
    v.setSoftEnabled(0, true);
    voicerFeed(v, { 0x90, 61, 100 });
    EXPECT_EQ(v.active()[0]->keyVelocity, 85);
}

TEST(Voicer, VolumeCurveChangeKeepsTheControllerPosition)
{
    Voicer v(nullptr, 0);
    v.setChannelVolume(4, 100);
    v.setVolumeCurve(3);
    EXPECT_DOUBLE_EQ(v.getChannelVolume(4), std::pow(100 / 127.0, 3));
    v.setVolumeCurve(2);
    EXPECT_DOUBLE_EQ(v.getChannelVolume(4), std::pow(100 / 127.0, 2));
    v.setChannelVolume(4, 127);
    v.setVolumeCurve(1);
    EXPECT_DOUBLE_EQ(v.getChannelVolume(4), 1.0);
}

TEST(Voicer, MonoModePlaysTheKeyBelowAgainAndTheLastReleaseEndsTheNote)
{
    RecordingVoicer v(8);
    v.setChannelMode(0, true);
    v.noteOn(0, 60, 100, 0, -1);
    v.noteOn(0, 62, 90, 0, -1);
    EXPECT_EQ(v.getStackCount(0), 2);
    v.noteOff(0, 62, 0, false);
    EXPECT_EQ(v.getLastStartedVoice()->key, 60);
    EXPECT_EQ(v.getLastStartedVoice()->keyVelocity, 100);
    EXPECT_EQ(v.getStackCount(0), 1);
    Voice* again = v.getLastStartedVoice();
    // Releasing the only key left must not start it once more.
    v.noteOff(0, 60, 0, false);
    EXPECT_EQ(v.getLastStartedVoice(), again);
    EXPECT_EQ(v.getStackCount(0), 0);
    EXPECT_TRUE(again->released);

    // A key lower in the stack only leaves it.
    v.noteOn(0, 60, 100, 0, -1);
    v.noteOn(0, 62, 100, 0, -1);
    Voice* top = v.getLastStartedVoice();
    v.noteOff(0, 60, 0, false);
    EXPECT_EQ(v.getLastStartedVoice(), top);
    EXPECT_EQ(v.getStackCount(0), 1);
}

TEST(Voicer, SustainHoldsNotesUntilThePedalRises)
{
    RecordingVoicer v(8);
    voicerFeed(v, { 0xB0, 64, 127, 0x90, 60, 100, 0x80, 60, 0 });
    RecordingVoice* voice = v.active()[0];
    EXPECT_TRUE(voice->sustained);
    EXPECT_FALSE(voice->released);
    voicerFeed(v, { 0xB0, 64, 0 });
    EXPECT_FALSE(voice->sustained);
    EXPECT_TRUE(voice->released);
    EXPECT_TRUE(voice->noteOffPending);
}

TEST(Voicer, SostenutoHoldsOnlyTheNotesDownWhenPressed)
{
    RecordingVoicer v(8);
    v.setSostenutoEnabled(0, true);
    v.noteOn(0, 60, 100, 0, -1);
    v.sostenutoPedal(0, 127, 0);
    v.noteOn(0, 64, 100, 0, -1);
    v.noteOff(0, 60, 0, false);
    v.noteOff(0, 64, 0, false);
    auto act = v.active(); // 64, 60
    EXPECT_TRUE(act[0]->released);
    EXPECT_FALSE(act[1]->released);
    v.sostenutoPedal(0, 0, 0);
    EXPECT_TRUE(act[1]->released);

    // Switched off (the default), the pedal does nothing at all.
    RecordingVoicer off(8);
    off.noteOn(0, 60, 100, 0, -1);
    off.sostenutoPedal(0, 127, 0);
    off.sostenutoPedal(0, 0, 0);
    EXPECT_FALSE(off.active()[0]->released);
}

TEST(Voicer, ResetAllControllersAndAllNotesOff)
{
    RecordingVoicer v(8);
    voicerFeed(v, { 0x90, 60, 100, 0xE0, 0, 0, 0xB0, 1, 127, 0xB0, 64, 127 });
    voicerFeed(v, { 0xB0, 121, 0 });
    EXPECT_EQ(v.getChannelPitchBend(0), 0.0);
    EXPECT_EQ(v.getChannelModWheel(0), 0.0);
    EXPECT_FALSE(v.isSustainDown(0));
    EXPECT_EQ(v.active()[0]->pitchBend, 0.0);
    voicerFeed(v, { 0x90, 61, 100, 0xB0, 123, 0 });
    for (RecordingVoice* voice : v.active()) EXPECT_TRUE(voice->released);
    EXPECT_FALSE(v.isKeyHeld(0, 61));
    EXPECT_EQ(v.getControllerValues(0)[123], 0);
}

TEST(Voicer, ProgramChangeIsRecordedForTheOwner)
{
    Voicer v(nullptr, 0);
    voicerFeed(v, { 0xC3, 17, 0xC5, 9 });
    EXPECT_EQ(v.getChannelProgram(3), 17);
    EXPECT_EQ(v.getLastProgramValue(), 9);
    EXPECT_EQ(v.takeProgramChangedChannels(), (1u << 3) | (1u << 5));
    EXPECT_EQ(v.takeProgramChangedChannels(), 0u);
    EXPECT_TRUE(v.takeChannelChanged());
    EXPECT_FALSE(v.takeChannelChanged());
}

TEST(Voicer, ANewNoteOnAHeldKeyReleasesTheOldVoice)
{
    RecordingVoicer v(8);
    v.noteOn(0, 60, 100, 0, -1);
    RecordingVoice* first = v.active()[0];
    v.noteOn(0, 60, 100, 0, -1);
    EXPECT_TRUE(first->released);
    EXPECT_EQ(v.getActiveCount(), 2);
    // One that cannot release is freed at once.
    v.active()[0]->keepOnRelease = false;
    v.noteOn(0, 60, 100, 0, -1);
    EXPECT_EQ(v.getActiveCount(), 2);
}

// Pool of 8, limit 4: which voice the fifth note steals, by mode.
TEST(Voicer, StealModesChooseTheirVoice)
{
    struct Case
    {
        const char* name;
        uint8_t mode;
        std::vector<int32_t> keys; // oldest first
        std::vector<double> levels;
        int32_t stolenKey;
    } cases[] = {
        { "oldest", Voicer::kStealOldest, { 40, 41, 42, 43 }, { 0.1, 0.1, 0.1, 0.1 }, 40 },
        { "quietest", Voicer::kStealQuietest, { 40, 41, 42, 43 }, { 0.9, 0.2, 0.5, 0.7 }, 41 },
        { "equal levels take the oldest", Voicer::kStealQuietest, { 40, 41, 42, 43 }, { 0.3, 0.3, 0.3, 0.3 }, 40 },
        { "three low keep, high goes though louder", Voicer::kStealKeySplit, { 40, 41, 42, 70 },
          { 0.1, 0.2, 0.3, 0.9 }, 70 },
        { "four low: quietest low", Voicer::kStealKeySplit, { 40, 41, 42, 43, 70 }, { 0.4, 0.1, 0.3, 0.5, 0.2 }, 41 },
        { "high quieter than every low", Voicer::kStealKeySplit, { 40, 41, 42, 43, 70 },
          { 0.4, 0.5, 0.3, 0.5, 0.2 }, 70 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingVoicer v(int32_t(c.keys.size()) * 2);
        v.setStealMode(c.mode);
        for (size_t i = 0; i < c.keys.size(); ++i) {
            v.noteOn(1, c.keys[i], 100, 0, -1);
            v.active()[0]->level = c.levels[i];
        }
        v.noteOn(1, 90, 100, 0, -1);
        int32_t stolen = -1, count = 0;
        for (RecordingVoice* voice : v.active()) {
            if (voice->stolen) {
                stolen = voice->key;
                ++count;
            }
        }
        EXPECT_EQ(count, 1);
        EXPECT_EQ(stolen, c.stolenKey);
    }
}

TEST(Voicer, SeveralNotesInOneBlockEachGetAVoiceOrStealOne)
{
    RecordingVoicer v(4);
    for (int32_t k = 0; k < 6; ++k) voicerSendMidi(v, { 0x90, uint8_t(60 + k), 100 }, k * 5);
    // Limit 2: from the third note on each one makes one more voice fade.
    auto act = v.active();
    EXPECT_EQ(v.getActiveCount(), 4);
    EXPECT_EQ(v.activeKeys(), (std::vector<int32_t> { 65, 64, 63, 62 }));
    EXPECT_FALSE(act[0]->stolen);
    // A full pool frees its oldest voice for the new note.
    int32_t stolen = 0;
    for (RecordingVoice* voice : act) stolen += voice->stolen;
    EXPECT_EQ(stolen, 2);
    EXPECT_EQ(v.getPeakActiveCount(), 4);
    // A voice that will not fade is freed, so the count falls back.
    RecordingVoicer w(4);
    for (RecordingVoice* voice : w.pool) voice->keepOnFade = false;
    for (int32_t k = 0; k < 6; ++k) w.noteOn(0, 60 + k, 100, 0, -1);
    EXPECT_EQ(w.getActiveCount(), 2);
}

TEST(Voicer, MaxVoicesTrimsOneVoicePerBlock)
{
    RecordingVoicer v(8);
    for (int32_t k = 0; k < 4; ++k) v.noteOn(0, 60 + k, 100, 0, -1);
    v.setMaxVoices(2);
    float buf[16] = {};
    float* outs[2] = { buf, nullptr };
    v.process(nullptr, outs, 16);
    EXPECT_TRUE(v.active().back()->stolen);
    EXPECT_EQ(v.active().back()->key, 60);
    v.process(nullptr, outs, 16); // the oldest is already stolen: nothing more
    int32_t stolen = 0;
    for (RecordingVoice* voice : v.active()) stolen += voice->stolen;
    EXPECT_EQ(stolen, 1);
}

TEST(Voicer, StartAndReleaseAreSampleAccurateAcrossBlocks)
{
    RecordingVoicer v(4);
    float buf[64];
    float* outs[2] = { buf, nullptr };
    voicerSendMidi(v, { 0x90, 60, 100 }, 100);
    RecordingVoice* voice = v.active()[0];
    std::fill(buf, buf + 64, 0.0f);
    v.processReplacing(nullptr, outs, 64);
    EXPECT_TRUE(voice->renders.empty());
    EXPECT_EQ(voice->startOffset, 36);
    std::fill(buf, buf + 64, 0.0f);
    v.processReplacing(nullptr, outs, 64);
    ASSERT_EQ(voice->renders.size(), 1u);
    EXPECT_EQ(voice->renders[0].frames, 28);
    EXPECT_EQ(voice->renders[0].blockOffset, 36);
    EXPECT_EQ(buf[35], 0.0f);
    EXPECT_EQ(buf[36], 1.0f);

    // Note-on at 10 and note-off at 20 in one block.
    RecordingVoicer w(4);
    voicerSendMidi(w, { 0x90, 62, 100 }, 10);
    voicerSendMidi(w, { 0x80, 62, 64 }, 20);
    RecordingVoice* r = w.active()[0];
    EXPECT_TRUE(r->noteOffPending);
    EXPECT_FALSE(r->released);
    std::fill(buf, buf + 64, 0.0f);
    w.processReplacing(nullptr, outs, 64);
    ASSERT_EQ(r->renders.size(), 2u);
    EXPECT_EQ(r->renders[0].frames, 10);
    EXPECT_EQ(r->renders[0].blockOffset, 10);
    EXPECT_EQ(r->releases, 1);
    EXPECT_TRUE(r->released);
    EXPECT_EQ(r->renders[1].frames, 44);
    EXPECT_EQ(r->renders[1].blockOffset, 20);
}

TEST(Voicer, ReleaseLaterThanTheBlockHappensInTheNextOne)
{
    RecordingVoicer v(4);
    float buf[64] = {};
    float* outs[2] = { buf, nullptr };
    v.noteOn(0, 60, 100, 0, -1);
    v.noteOff(0, 60, 84, false);
    RecordingVoice* voice = v.active()[0];
    v.process(nullptr, outs, 64);
    EXPECT_EQ(voice->releases, 0);
    EXPECT_EQ(voice->releaseOffset, 20);
    v.process(nullptr, outs, 64);
    EXPECT_EQ(voice->releases, 1);
    ASSERT_EQ(voice->renders.size(), 3u);
    EXPECT_EQ(voice->renders[1].frames, 20);
    EXPECT_EQ(voice->renders[2].blockOffset, 20);
}

// A note-off whose offset lies before its note-on's never renders a
// negative frame count: the voice releases at its start.
TEST(Voicer, ReleaseBeforeStartInTheSameBlockReleasesAtTheStart)
{
    RecordingVoicer v(4);
    float buf[64] = {};
    float* outs[2] = { buf, nullptr };
    voicerSendMidi(v, { 0x90, 60, 100 }, 30);
    voicerSendMidi(v, { 0x80, 60, 0 }, 20);
    RecordingVoice* voice = v.active()[0];
    v.process(nullptr, outs, 64);
    EXPECT_EQ(voice->releases, 1);
    for (const auto& r : voice->renders) EXPECT_GT(r.frames, 0);
    ASSERT_EQ(voice->renders.size(), 1u);
    EXPECT_EQ(voice->renders[0].blockOffset, 30);
    EXPECT_EQ(voice->renders[0].frames, 34);
    // A negative note-off offset releases at once.
    RecordingVoicer w(4);
    w.noteOn(0, 60, 100, 0, -1);
    w.noteOff(0, 60, -7, false);
    EXPECT_TRUE(w.active()[0]->released);
}

TEST(Voicer, FinishedVoicesAreFreedAndKilled)
{
    RecordingVoicer v(4);
    float buf[8] = {};
    float* outs[2] = { buf, nullptr };
    v.noteOn(0, 60, 100, 0, -1);
    RecordingVoice* voice = v.active()[0];
    voice->state = Voice::kFinished;
    v.process(nullptr, outs, 8);
    EXPECT_EQ(v.getActiveCount(), 0);
    EXPECT_EQ(voice->kills, 1);
    // Freeing twice changes nothing.
    v.freeVoice(voice);
    EXPECT_EQ(v.getActiveCount(), 0);
    v.noteOn(0, 61, 100, 0, -1);
    v.noteOn(0, 62, 100, 0, -1);
    v.killAllVoices();
    EXPECT_EQ(v.getActiveCount(), 0);
}

TEST(Voicer, EmptyPoolStartsNothingAndOutOfRangeCallsAreIgnored)
{
    Voicer v(nullptr, 0);
    EXPECT_EQ(v.startVoice(0, 60, 100, 0, -1, true), nullptr);
    v.noteOn(16, 60, 100, 0, -1);
    v.noteOn(0, 128, 100, 0, -1);
    v.noteOff(-1, 60, 0, false);
    v.controlChange(3, 200, 1, 0);
    EXPECT_EQ(v.getActiveCount(), 0);
}

TEST(Voicer, DestructionDeletesVoicesStillSounding)
{
    // Leak checking in the sanitizer build finds a voice left behind.
    auto v = std::make_unique<RecordingVoicer>(4);
    v->noteOn(0, 60, 100, 0, -1);
    v->noteOn(0, 61, 100, 0, -1);
    v.reset();
}

TEST(Voice, BasePanGainsAndSpread)
{
    Voice voice(nullptr, 0);
    voice.setPanMode(true, false, false);
    voice.volume = 1.0;
    voice.setPan(0.25);
    EXPECT_DOUBLE_EQ(voice.gainLeft, 0.75);
    EXPECT_DOUBLE_EQ(voice.gainRight, 0.25);
    voice.setPanMode(true, true, true);
    voice.velocity = 0.5;
    voice.spread = 1.0;
    voice.start(60, 0.5, -1);
    EXPECT_EQ(voice.spreadNoise, double(VsNoiseTables::white()[VsNoiseTables::kSize - 1]));
    EXPECT_NEAR(voice.gainLeft + voice.gainRight, 0.5, 1e-12);
}

TEST(Voicer, AnEventListLongerThanTwoIsReadInOrderSkippingOtherTypes)
{
    RecordingVoicer v(8);
    VstMidiEvent events[4];
    const uint8_t bytes[4][3] = { { 0x91, 60, 100 }, { 0x91, 62, 100 }, { 0x91, 64, 100 }, { 0x91, 65, 100 } };
    alignas(VstEvents) unsigned char storage[sizeof(VstEvents) + 2 * sizeof(VstEvent*)];
    VstEvents* list = new (storage) VstEvents();
    VstEvent** pointers = vstEventRecords(list);
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t b = 0; b < 3; ++b) events[i].midiData[b] = char(bytes[i][b]);
        events[i].deltaFrames = i;
        pointers[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
    events[2].type = 6; // not MIDI
    list->numEvents = 4;
    v.processEvents(list);
    EXPECT_EQ(v.activeKeys(), (std::vector<int32_t> { 65, 62, 60 }));
    EXPECT_EQ(v.active()[0]->startOffset, 3);
}

namespace {

// The voices of channel c through the channel's list, newest first, and
// the same walked from the oldest, reversed.
std::vector<Voice*> voicerChannelList(const Voicer& v, int32_t c, bool fromOldest)
{
    std::vector<Voice*> out;
    if (fromOldest) {
        for (Voice* x = v.getChannelOldest(c); x; x = x->newerOnChannel) out.insert(out.begin(), x);
    } else {
        for (Voice* x = v.getChannelNewest(c); x; x = x->olderOnChannel) out.push_back(x);
    }
    return out;
}

std::vector<Voice*> voicerActiveOnChannel(const RecordingVoicer& v, int32_t c)
{
    std::vector<Voice*> out;
    for (RecordingVoice* x : v.active())
        if (x->channel == c) out.push_back(x);
    return out;
}

// Every voice renders in groups; its note gives its key and its order
// (by default note % 3 and note * 7 % 5). Records each group's notes.
class GroupingVoicer : public RecordingVoicer
{
public:
    using Rule = int32_t (*)(int32_t note);
    static int32_t keyOf(int32_t note) { return note % 3; }
    static int32_t orderOf(int32_t note) { return note * 7 % 5; }
    explicit GroupingVoicer(int32_t count, Rule key = keyOf, Rule order = orderOf)
        : RecordingVoicer(count)
        , key(key)
        , order(order)
    {
    }
    bool canRenderTogether(Voice*) const override { return true; }
    int32_t groupKey(Voice* v) const override { return key(v->key); }
    int32_t groupOrder(Voice* v) const override { return order(v->key); }
    Rule key;
    Rule order;
    void renderTogether(Voice* const* voices, int32_t count, float** inputs, float** outputs, int32_t frames) override
    {
        std::vector<int32_t> notes;
        for (int32_t i = 0; i < count; ++i)
            notes.push_back(voices[i]->key);
        groups.push_back(notes);
        Voicer::renderTogether(voices, count, inputs, outputs, frames);
    }
    std::vector<std::vector<int32_t>> groups;
};

class EndReportingVoicer : public RecordingVoicer
{
public:
    explicit EndReportingVoicer(int32_t count)
        : RecordingVoicer(count)
    {
        setFreeFinishedOnly(true);
        setVoicesReportEnd(true);
    }
};

} // namespace

namespace {

// The fixed random order of the traffic tests below.
struct VoicerDraw
{
    uint32_t seed;
    uint32_t operator()(uint32_t range)
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 16) % range;
    }
};

} // namespace

// Voices started at either end of the active list, freed, ended and stolen
// in a fixed random order: each channel's list holds its active voices in
// the active list's order, both ways.
TEST(Voicer, EachChannelListsItsActiveVoicesInTheirOrder)
{
    RecordingVoicer v(24);
    float buf[8] = {};
    float* outs[2] = { buf, nullptr };
    VoicerDraw draw { 7u };
    for (int32_t step = 0; step < 400; ++step) {
        const uint32_t what = draw(10);
        const int32_t c = int32_t(draw(3));
        if (what < 5) {
            v.startVoice(c, 40 + int32_t(draw(4)), 100, 0, -1, what != 0);
        } else if (what < 7 && v.getActiveCount() > 0) {
            auto act = v.active();
            v.freeVoice(act[draw(uint32_t(act.size()))]);
        } else if (what == 7 && v.getActiveCount() > 0) {
            auto act = v.active();
            act[draw(uint32_t(act.size()))]->state = Voice::kFinished;
            v.process(nullptr, outs, 8);
        } else {
            v.noteOff(c, 40 + int32_t(draw(4)), 0, draw(2) == 0);
        }
        for (int32_t ch = 0; ch < 3; ++ch) {
            SCOPED_TRACE(step);
            EXPECT_EQ(voicerChannelList(v, ch, false), voicerActiveOnChannel(v, ch));
            EXPECT_EQ(voicerChannelList(v, ch, true), voicerActiveOnChannel(v, ch));
        }
    }
}

// The same traffic, some voices starting on another key than their note's
// (as a glide does): a note-off releases the oldest voice of its channel
// and key that is not yet released, or all of them, and no other.
TEST(Voicer, ANoteOffReleasesTheOldestVoicesOfItsKeyWhateverTheTraffic)
{
    RecordingVoicer v(24);
    float buf[8] = {};
    float* outs[2] = { buf, nullptr };
    VoicerDraw draw { 11u };
    int32_t released = 0;
    for (int32_t step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        const uint32_t what = draw(10);
        const int32_t c = int32_t(draw(3));
        const int32_t key = 40 + int32_t(draw(4));
        if (what < 4) {
            for (RecordingVoice* x : v.pool)
                x->moveKeyTo = draw(3) == 0 ? 40 + int32_t(draw(4)) : -1;
            v.startVoice(c, key, 100, 0, -1, what != 0);
        } else if (what < 6 && v.getActiveCount() > 0) {
            auto act = v.active();
            v.freeVoice(act[draw(uint32_t(act.size()))]);
        } else if (what == 6 && v.getActiveCount() > 0) {
            auto act = v.active();
            act[draw(uint32_t(act.size()))]->state = Voice::kFinished;
            v.process(nullptr, outs, 8);
        } else {
            const bool all = draw(2) == 0;
            std::vector<RecordingVoice*> expected;
            auto act = v.active();
            for (auto it = act.rbegin(); it != act.rend(); ++it) {
                RecordingVoice* x = *it;
                if (x->channel == c && x->key == key && x->state == Voice::kActive && !x->released &&
                    !x->noteOffPending && (all || expected.empty()))
                    expected.push_back(x);
            }
            std::vector<int32_t> before;
            for (RecordingVoice* x : v.pool) before.push_back(x->releases);
            v.noteOff(c, key, 0, all);
            for (size_t i = 0; i < v.pool.size(); ++i) {
                RecordingVoice* x = v.pool[i];
                const bool wanted = std::find(expected.begin(), expected.end(), x) != expected.end();
                EXPECT_EQ(x->releases - before[i], wanted ? 1 : 0) << "voice " << i;
            }
            released += int32_t(expected.size());
        }
    }
    EXPECT_GT(released, 50);
}

// A voice that reports its end is freed by the next note-on, whose count
// then leaves room without stealing; a voice freed otherwise and started
// again is not freed by its old report.
TEST(Voicer, VoicesThatReportTheirEndAreFreedAtTheNextNote)
{
    EndReportingVoicer v(8); // limit 4
    for (int32_t k = 0; k < 4; ++k) v.noteOn(0, 60 + k, 100, 0, -1);
    auto act = v.active();
    act[0]->finish();
    act[1]->finish();
    v.noteOn(0, 70, 100, 0, -1);
    EXPECT_EQ(v.getActiveCount(), 3);
    for (RecordingVoice* voice : v.active()) {
        EXPECT_FALSE(voice->stolen);
        EXPECT_NE(voice->state, Voice::kFinished);
    }
    EXPECT_EQ(act[0]->kills + act[1]->kills, 2);

    float buf[8] = {};
    float* outs[2] = { buf, nullptr };
    RecordingVoice* ended = v.active()[0];
    ended->finish();
    v.process(nullptr, outs, 8); // the block's walk frees it
    v.noteOn(0, 71, 100, 0, -1);
    ASSERT_EQ(v.active()[0], ended); // taken again
    v.noteOn(0, 72, 100, 0, -1);
    EXPECT_EQ(ended->state, Voice::kActive);
    EXPECT_EQ(v.getActiveCount(), 4);
}

// What a block asks its subclass for around each group: a group's own
// fields (stage 0) before what they point to (stage 1), both before it
// renders; after the first group's, each request comes just before the
// group ahead of it renders (marked as later: the subclass spreads those
// over that group's work), and every group's render is followed by the
// finish, which asks for what the spreading left.
TEST(Voicer, EachGroupIsAskedForInTwoStagesBeforeItRendersAndEachRenderIsFinished)
{
    class PreparingVoicer : public GroupingVoicer
    {
    public:
        using GroupingVoicer::GroupingVoicer;
        void prepareTogether(Voice* const* voices, int32_t count, int32_t stage) const override
        {
            events.push_back({'p', voices[0]->key, count, stage});
        }
        void renderTogether(Voice* const* voices, int32_t count, float** inputs, float** outputs,
            int32_t frames) override
        {
            events.push_back({'r', voices[0]->key, count, -1});
            GroupingVoicer::renderTogether(voices, count, inputs, outputs, frames);
        }
        void finishTogether() const override { events.push_back({'f', -1, 0, -1}); }
        struct Event
        {
            char kind;
            int32_t first;
            int32_t count;
            int32_t stage;
            bool operator==(const Event&) const = default;
        };
        mutable std::vector<Event> events;
    };
    constexpr int32_t L = Voicer::kPrepareLater;
    for (int32_t count : {26, 9, 8}) {
        SCOPED_TRACE(testing::Message() << count << " voices");
        PreparingVoicer v(count, [](int32_t) { return 0; }, [](int32_t) { return 0; });
        for (int32_t i = 0; i < count; ++i)
            v.startVoice(0, 20 + i, 100, 0, -1, false);
        float buf[8] = {};
        float* outs[2] = {buf, nullptr};
        v.process(nullptr, outs, 8);
        // The voices in start order, in groups of eight from the first.
        std::vector<int32_t> firsts;
        std::vector<int32_t> sizes;
        for (int32_t at = 0; at < count; at += 8) {
            firsts.push_back(20 + at);
            sizes.push_back(std::min(8, count - at));
        }
        using E = PreparingVoicer::Event;
        std::vector<E> expected = {{'p', firsts[0], sizes[0], 0}, {'p', firsts[0], sizes[0], 1}};
        if (firsts.size() > 1)
            expected.push_back({'p', firsts[1], sizes[1], 0});
        for (size_t g = 0; g < firsts.size(); ++g) {
            if (g + 1 < firsts.size())
                expected.push_back({'p', firsts[g + 1], sizes[g + 1], 1 + L});
            if (g + 2 < firsts.size())
                expected.push_back({'p', firsts[g + 2], sizes[g + 2], L});
            // A group of one renders as the voice alone.
            if (sizes[g] > 1)
                expected.push_back({'r', firsts[g], sizes[g], -1});
            expected.push_back({'f', -1, 0, -1});
        }
        EXPECT_EQ(v.events, expected);
    }
}

// The waiting voices of a block: each key's voices fill whole groups in
// their order, and those left over follow all whole groups, in order; each
// sort keeps the voices' own order where the keys tie.
TEST(Voicer, EachKeysVoicesFillWholeGroupsAndTheRestFollowInOrder)
{
    using Rule = GroupingVoicer::Rule;
    // Keys and orders of a few values, of one value, spread over the whole
    // range of keys, and each order of one key (the lower key's orders
    // last), as the sampler's voices sort.
    const struct
    {
        Rule key;
        Rule order;
    } rules[] = {
        {GroupingVoicer::keyOf, GroupingVoicer::orderOf},
        {[](int32_t) { return 0; }, GroupingVoicer::orderOf},
        {GroupingVoicer::keyOf, [](int32_t) { return 0; }},
        {[](int32_t note) { return note * 37 % Voicer::kGroupKeys; }, [](int32_t note) { return note * 11 % 130; }},
        {[](int32_t note) { return note % 2 * 70 + note % 4; }, [](int32_t note) { return 133 - note % 3 * 60; }},
        {[](int32_t note) { return note % 3 == 0 ? 40 : 7; },
            [](int32_t note) { return (note % 3 == 0 ? 2 : 100) + note % 2; }},
    };
    for (size_t r = 0; r < std::size(rules); ++r) {
        for (int32_t count : {29, 24, 16, 10}) {
            SCOPED_TRACE(testing::Message() << "rule " << r << ", " << count << " voices");
            const Rule keyOf = rules[r].key;
            const Rule orderOf = rules[r].order;
            GroupingVoicer v(count, keyOf, orderOf);
            for (int32_t i = 0; i < count; ++i)
                v.startVoice(i % 2, 20 + i, 100, 0, -1, true);
            std::vector<int32_t> met;
            for (RecordingVoice* voice : v.active())
                met.push_back(voice->key);
            float buf[8] = {};
            float* outs[2] = { buf, nullptr };
            v.process(nullptr, outs, 8);
            std::vector<int32_t> byOrder = met;
            auto inOrder = [&](int32_t a, int32_t b) { return orderOf(a) < orderOf(b); };
            std::stable_sort(byOrder.begin(), byOrder.end(), inOrder);
            std::vector<int32_t> expected;
            std::vector<int32_t> rest;
            for (int32_t key = 0; key < Voicer::kGroupKeys; ++key) {
                std::vector<int32_t> run;
                for (int32_t note : byOrder)
                    if (keyOf(note) == key)
                        run.push_back(note);
                const size_t whole = run.size() / 8 * 8;
                expected.insert(expected.end(), run.begin(), run.begin() + std::ptrdiff_t(whole));
                rest.insert(rest.end(), run.begin() + std::ptrdiff_t(whole), run.end());
            }
            std::stable_sort(rest.begin(), rest.end(), inOrder);
            expected.insert(expected.end(), rest.begin(), rest.end());
            std::vector<int32_t> played;
            for (const std::vector<int32_t>& group : v.groups) {
                EXPECT_LE(group.size(), 8u);
                played.insert(played.end(), group.begin(), group.end());
            }
            EXPECT_EQ(played, expected);
            EXPECT_EQ(v.groups.size(), size_t(count + 7) / 8);
            for (RecordingVoice* voice : v.active())
                EXPECT_EQ(voice->renders.size(), 1u);
        }
    }
}
