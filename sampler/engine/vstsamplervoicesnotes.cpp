/*
 * Turns MIDI messages into voices that are started, held and released on the sampler's slots. Both
 * message paths, midiEvent and processMidiMessage, repeat one message for each slot that listens
 * to its MIDI channel. noteOn and releaseTrigger then walk the key map's linked entries, ask
 * checkTriggerRules about each zone and start voices through startEntryVoice. What a note-off
 * needs from its note-on is kept per slot and key in noteOnCount and keyVelocity. Atomics carry
 * settings and requests shared with other threads, and post sends notices for the editor.
 */
#include "sampler/engine/vstsamplervoices.h"

#include "sampler/engine/triggerrules.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/pluginbase/vstplugtypes.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplerchannel.h"
#include "sampler/engine/vstsamplerslots.h"
#include "sampler/engine/vstsamplervoicemath.h"
#include "sampler/model/vstrenderguard.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/voicedata/alternate.h"
#include "sampler/voicedata/multipointenvelope.h"

#include <algorithm>
#include <cstring>

// The voice engine's render-thread side: the block's start, host messages,
// notes, pedals and controllers, and the voices' slot lists.

void VstSamplerVoices::applyRequests() noexcept
{
    // The exchange clears the flag in the same step that reads it, so a request made while
    // allNotesOff runs is kept for the next block.
    if (allNotesOffRequested.exchange(false, std::memory_order_acq_rel))
        allNotesOff();
    // An entry without a zone ends the loop. Each refresh visits the whole list of active voices
    // but touches only those playing that very zone.
    for (ZoneRefresh r = refreshes.pop(); r.zone; r = refreshes.pop()) {
        for (Voice* v = activeHead; v; v = v->nextVoice) {
            VstSamplerVoice* sv = asSamplerVoice(v);
            if (v->state != Voice::kActive || sv->getZone() != r.zone)
                continue;
            if (r.kind == kRefreshPitch)
                sv->updateKeyPitch();
            else
                sv->setupFilter();
        }
    }
}

// Copies the settings into voiceEngine once per block, so the block's voices see one consistent
// set. Without an instrument only margin and quality are refreshed and the rest keeps its last
// values.
void VstSamplerVoices::readInstrumentSettings() noexcept
{
    voiceEngine.margin = slots->getInterpolationMargin();
    voiceEngine.quality = slots->getResamplingQuality();
    if (!instrument)
        return;
    voiceEngine.volumeSensitivity = instrument->getVolumeSensitivity();
    voiceEngine.masterVolume = instrument->getMasterVolume();
    voiceEngine.programEffectsInUse = instrument->areProgramEffectsInUse();
    gainSmoothingTime = instrument->getSmoothingTime();
    for (int32_t c = 0; c < kSlots; ++c) {
        const float volume = instrument->getChannelVolume(c);
        // The voices are walked only when the value differs from the last block's. The new volume
        // is stored first, so it is in place when setVolume is handed the unchanged MIDI volume
        // again.
        if (volume != voiceEngine.channelVolume[c]) {
            // An edit of the channel's volume reaches its sounding notes.
            voiceEngine.channelVolume[c] = volume;
            for (Voice* v = channelNewest[c]; v; v = v->olderOnChannel)
                if (v->channel == c && v->state == Voice::kActive)
                    v->setVolume(channels[c].volume);
        }
        voiceEngine.channelPan[c] = instrument->getChannelValueB(c);
        voiceEngine.channelOutput[c] = instrument->getChannelOutput(c);
    }
    // The call needs somewhere to put the position; only the tempo is kept.
    double position = 0;
    voiceEngine.tempo = instrument->getTempoAndPosition(position);
}

int32_t VstSamplerVoices::getAlternationValue(int32_t slot) const
{
    // The mask keeps any slot number inside the 16 entries: 17 reads entry 1 and -1 reads entry
    // 15.
    return alternationValue[slot & 15].load(std::memory_order_relaxed);
}

int32_t VstSamplerVoices::getNoteOnCount(int32_t slot, int32_t key) const
{
    return validKey(key) ? noteOnCount[slot & 15][key] : 0;
}

int32_t VstSamplerVoices::getBusSlot(int32_t slot) const { return busSlot[slot & 15].load(std::memory_order_relaxed); }

bool VstSamplerVoices::isKeySwitchKey(int32_t slot, int32_t key) const
{
    return validKey(key) && keySwitchKeys[slot & 15][key].load(std::memory_order_relaxed) != 0;
}

// Voices and their slot lists

Voice* VstSamplerVoices::allocateVoice(int32_t slot, int32_t key, bool atHead)
{
    // Voices go in at the front, so the head of a slot's list is the newest voice and the tail the
    // oldest; sameKeyVoice relies on this. Keeping the node in the voice lets freeVoice unlink it
    // without a search. A null result, when no voice could be had, is passed on.
    Voice* v = Voicer::allocateVoice(slot, key, atHead);
    if (v)
        asSamplerVoice(v)->slotNode = slots->getSlotVoices(slot).pushFront(v);
    return v;
}

// Takes the voice off its slot's list before the base class gets it back. The list is found
// through voice->channel, so that must still be the slot the voice was allocated for.
void VstSamplerVoices::freeVoice(Voice* voice)
{
    if (!voice)
        return;
    // The node it was given, else a search (one that was not listed).
    SlotVoiceList& list = slots->getSlotVoices(voice->channel);
    VstSamplerVoice* v = asSamplerVoice(voice);
    if (v->slotNode && v->slotNode->voice == voice)
        list.unlink(v->slotNode);
    else
        list.remove(voice);
    // Cleared so that the voice does not carry a stale node into its next use.
    v->slotNode = nullptr;
    Voicer::freeVoice(voice);
}

// The instrument's level and pan of the channel come on top of the MIDI
// channel's own (a pan of exactly 0.5 leaves the MIDI pan).
double VstSamplerVoices::startVolume(int32_t c) const
{
    // The two levels multiply: an instrument volume of 0.5 and a MIDI volume of 0.8 start the
    // voice at 0.4.
    return double(voiceEngine.channelVolume[c & 15]) * channels[c & 15].volume;
}

double VstSamplerVoices::startPan(int32_t c) const
{
    // One pan or the other applies, not a mix: 0.25 is used as it is, whatever the MIDI pan. The
    // exact comparison works because a float holds 0.5 without rounding.
    const float p = voiceEngine.channelPan[c & 15];
    return p == 0.5f ? channels[c & 15].pan : double(p);
}

// MIDI

void VstSamplerVoices::beginBlock() noexcept
{
    // The flag lets processEvents begin a block only if nothing has done so yet. Pending requests
    // are applied before any of the block's events, so a requested allNotesOff cannot cut notes
    // that those events start.
    blockBegun = true;
    blockBegins.fetch_add(1, std::memory_order_relaxed);
    applyRequests();
    slots->beginBlock();
    // The voices that the block's events start read these.
    readInstrumentSettings();
}

void VstSamplerVoices::processEvents(const VstEvents* events)
{
    // The guard lasts until the function returns, so it covers beginBlock as well as the events.
    VstRenderGuard::Scope pass;
    if (!blockBegun)
        beginBlock();
    Voicer::processEvents(events);
}

// Host messages arrive parsed: no running status, and the fan-out to the
// slots is the same as for a parsed byte stream.
void VstSamplerVoices::midiEvent(const VsMidiEvent& event) noexcept
{
    // Only channel messages pass, kinds 0x80 to 0xE0; data bytes and system messages are dropped
    // before they can change noteDetune.
    const int32_t kind = event.kind();
    if (kind < 0x80 || kind >= 0xF0)
        return;
    const int32_t c = multiChannel ? event.channel() : 0;
    // Program change and channel pressure carry a single data byte, and -1 sets these two kinds
    // apart for channelMessage.
    const int32_t extra = kind == 0xC0 || kind == 0xD0 ? -1 : 0;
    // A detune of 50 cents becomes 0.5 semitone. Other kinds set it to 0, so one note's detune
    // does not linger.
    noteDetune = kind == 0x90 ? double(event.detune) * 0.01 : 0.0;
    // Asks for the first, second and further slot on the channel until a negative number says
    // there are no more. One message can thus reach several slots, or none.
    for (int32_t i = 0; i < kSlots; ++i) {
        const int32_t s = slots->slotOfMidiChannel(c, i);
        if (s < 0)
            break;
        channelMessage(kind, s, event.data1, event.data2, event.offset, 0, extra);
    }
}

Voice* VstSamplerVoices::startEntryVoice(
    int32_t slot, int32_t key, int32_t velocity, int32_t offset, const VsVoiceEntry& entry) noexcept
{
    stackMonoNote(slot, key, velocity);
    Voice* v = prepareVoice(slot, key, velocity, offset, true);
    if (v) {
        // Uses the velocity prepareVoice left in the voice, not the argument.
        asSamplerVoice(v)->startEntry(&entry, key, v->velocity);
        finishVoiceStart(v);
    }
    // Set even when no voice was available, so it never points to the voice of an earlier start.
    // Callers must test for null and also for kActive before they touch the result.
    lastStartedVoice = v;
    return v;
}

void VstSamplerVoices::processMidiMessage(const VstMidiEvent* event, int32_t status)
{
    // The status byte goes through the parser once, which leaves the message's channel in
    // currentChannel for the loop below.
    parseMidiByte(uint8_t(event->midiData[0]), event->deltaFrames, -1);
    if (uint8_t(event->midiData[0]) < 0x80 || uint8_t(event->midiData[0]) >= 0xf0)
        return;
    const int32_t c = currentChannel;
    for (int32_t i = 0; i < kSlots; ++i) {
        const int32_t s = slots->slotOfMidiChannel(c, i);
        if (s < 0)
            break;
        // Sends the data bytes again for each slot, with currentChannel posing as that slot.
        // Clearing haveFirstData makes the parser take the next byte as the first one; otherwise
        // it could be paired with a byte left over from before.
        currentChannel = uint8_t(s);
        haveFirstData = false;
        parseMidiByte(uint8_t(event->midiData[1]), 0, -1);
        // Program change and channel pressure end after one data byte; a second would be read as
        // the start of another message.
        if (status != 0xc0 && status != 0xd0)
            parseMidiByte(uint8_t(event->midiData[2]), 0, event->noteLength);
    }
    // Puts the real channel back, so later bytes are not taken as meant for the last slot served.
    currentChannel = uint8_t(c);
}

bool VstSamplerVoices::inSlotRange(const VstSamplerChannel& s, int32_t key) const
{
    // Both ends belong to the range.
    return key >= s.keyRangeLow.load(std::memory_order_relaxed) && key <= s.keyRangeHigh.load(std::memory_order_relaxed);
}

// Finds a voice still held on the key; a negative key accepts any key. Voices already released, or
// with a note-off waiting for its offset, do not count as held. The walk starts at the tail for
// the oldest and at the head for the newest.
Voice* VstSamplerVoices::sameKeyVoice(int32_t slot, int32_t key, bool oldestFirst) const
{
    auto same = [key](const Voice* v) {
        return v->state == Voice::kActive && (key < 0 || v->key == key) && !v->released && !v->noteOffPending;
    };
    // A slot's voices are its channel's: with none or one on the key, the
    // order of the walk below cannot matter.
    if (key >= 0 && !anyVoiceOnKey(slot, key))
        return nullptr;
    if (Voice* only = key >= 0 ? onlyVoiceOnKey(slot, key) : nullptr)
        return same(only) ? only : nullptr;
    SlotVoiceList& list = slots->getSlotVoices(slot);
    for (SlotVoiceList::Node* n = oldestFirst ? list.getTail() : list.getHead(); n;
         n = oldestFirst ? n->prev : n->next) {
        Voice* v = n->voice;
        if (same(v))
            return v;
    }
    return nullptr;
}

bool VstSamplerVoices::checkTriggerRules(VstSample* zone, int32_t slot, int32_t key, int32_t trigger, bool legato,
    bool& retrigger)
{
    // Set before the first return, so callers can read it even when the answer is false.
    retrigger = false;
    if (!zone)
        return false;
    const int32_t s = slotIndex(slot);
    VsTriggerSlotState state;
    state.controllerValues = channels[s].controllerValues;
    state.keyVelocity = channels[s].keyVelocity;
    state.alternationValue = alternationValue[s].load(std::memory_order_relaxed);
    return vsCheckTriggerRule(VsTriggerRule::fromZone(*zone), state, key, trigger, legato, retrigger);
}

// Works in a fixed order: alternation, key range and mute look at the played key, then the key is
// transposed, then velocity and zones are checked. Every valid key posts kNotePlayed, even one
// that is muted or out of range, but such a note leaves lastKey, keyVelocity and heldKeys as they
// were.
void VstSamplerVoices::noteOn(int32_t slotArg, int32_t key, int32_t velocity, int32_t offset, int32_t)
{
    const int32_t slot = slotIndex(slotArg);
    if (!validKey(key))
        return;
    velocity = std::clamp(velocity, 0, 127);
    VstSamplerChannel& s = *slots->getSlot(slot);
    const bool keySwitch = isKeySwitchKey(slot, key);

    // Alternation and key switches look at the key as played.
    if (VstSamplerPatch* program = s.getRenderProgram()) {
        Alternate* alternation = program->alternate;
        if (alternation && alternation->isEnabled()) {
            if (keySwitch && alternation->selectByKeySwitch(key)) {
                alternationValue[slot].store(key, std::memory_order_relaxed);
            } else {
                // Time since the counter's start, with the event's offset added. Reading the
                // counter as unsigned keeps time rising past the signed limit. At 44100 Hz, a
                // counter of 44100 and an offset of 441 give 1010 ms.
                const int64_t frames = int64_t(offset) + int64_t(uint32_t(frameCounter));
                const int32_t ms = int32_t(double(frames) * 1000.0 / sampleRate);
                if (!alternation->handleKey(key, ms))
                    alternationValue[slot].store(alternation->advance(key), std::memory_order_relaxed);
            }
        } else if (key == resetKeySwitchKey.load(std::memory_order_relaxed)) {
            alternationValue[slot].store(-1, std::memory_order_relaxed);
        }
    }

    // Key switches skip range, mute, transposition and velocity limits, so they work anywhere on
    // the keyboard.
    if (!keySwitch) {
        if (!inSlotRange(s, key) || s.muted.load(std::memory_order_relaxed)) {
            post(VsEditorNotice::kNotePlayed, slot, key, velocity, true, 0);
            return;
        }
        // From here on the key is the transposed one, also for the counts and velocities stored
        // below: 60 with a transpose of 12 is kept as 72. The clamp makes 125 plus 12 end at 127.
        key = std::clamp(key + s.transpose.load(std::memory_order_relaxed), 0, 127);
        if (velocity < s.velocityRangeLow.load(std::memory_order_relaxed)
            || velocity > s.velocityRangeHigh.load(std::memory_order_relaxed)) {
            post(VsEditorNotice::kNotePlayed, slot, key, velocity, true, 0);
            return;
        }
    }
    post(VsEditorNotice::kNotePlayed, slot, key, velocity, true, 0);

    // Looked up before any zone starts, or the note's own new voice would pass for a held one and
    // make every note legato.
    Voice* sameKey = sameKeyVoice(slot, key, true);
    const bool legato = sameKey != nullptr;
    const KeyMapEntry* entry = s.keyMap(key, velocity);
    // A key switch without a zone makes no sound but still becomes the slot's alternation value.
    if (!entry || !entry->zone) {
        if (keySwitch)
            alternationValue[slot].store(key, std::memory_order_relaxed);
    } else {
        const bool collect = collectPlayedZones.load(std::memory_order_acquire);
        bool first = true;
        for (zoneIterator = entry; zoneIterator; zoneIterator = zoneIterator->next) {
            VstSample* zone = zoneIterator->zone;
            if (collect)
                s.addPlayedZone(zoneIterator);
            bool retrigger = false;
            if (!zone || !checkTriggerRules(zone, slot, key, VsTriggerRule::kTriggerNoteOn, legato, retrigger))
                continue;
            // Legato: the new voice continues the envelopes of the newest
            // voice still held on the slot.
            VstSamplerVoice* source = nullptr;
            if (zone->legatoMode == 1 || zone->legatoMode == 2) {
                source = asSamplerVoice(sameKeyVoice(slot, -1, false));
                if (source) {
                    // Copied aside before the start and put into the new voice after it, so
                    // nothing the start does to the source voice can alter what is carried over.
                    legatoFilter->copyState(*source->filterEnvelope);
                    legatoAmp->copyState(*source->ampEnvelope);
                }
            }
            Voice* started = startEntryVoice(slot, key, velocity, offset, { zone, zoneIterator->gain });
            // Done once per key press, at the first zone whose rule passes. A note that starts
            // three zones raises the count by 1, so a single note-off brings it back down.
            if (first) {
                noteOnCount[slot][key] += 1;
                // The state is tested again because starting the new voice may have ended the old
                // one.
                if (retrigger && sameKey && sameKey->state == Voice::kActive) {
                    // A false result from release means there is no release phase to wait for, and
                    // the voice is freed at once.
                    if (!sameKey->release()) {
                        freeVoice(sameKey);
                    } else {
                        sameKey->setReleasing(true);
                        sameKey->setSustained(false);
                    }
                }
                if (started && started->state == Voice::kActive)
                    sameKey = started;
                first = false;
            }
            if (source && started && started->state == Voice::kActive) {
                VstSamplerVoice* v = asSamplerVoice(started);
                v->filterEnvelope->copyState(*legatoFilter);
                v->ampEnvelope->copyState(*legatoAmp);
            }
        }
        // The iterator is a member, so it is cleared to leave no pointer into the key map after
        // the walk.
        zoneIterator = nullptr;
    }
    // Stored after the zones were checked, so their trigger rules saw the velocities of earlier
    // notes and not this one.
    lastKey[slot] = key;
    voiceEngine.lastKey[slot] = uint8_t(key);
    channels[slot].keyVelocity[key] = uint8_t(velocity);
    // One bit per key in 64-bit words: key 72 is bit 8 of word 1.
    channels[slot].heldKeys[key >> 6] |= uint64_t(1) << (key & 63);
}

// Repeats noteOn's tests and transposition, so that it arrives at the same stored key and ignores
// the notes noteOn ignored. The release zones get the first chance; the plain note-off follows
// only if releaseTrigger has not sent one.
void VstSamplerVoices::noteOff(int32_t slotArg, int32_t key, int32_t offset, bool force)
{
    const int32_t slot = slotIndex(slotArg);
    if (!validKey(key))
        return;
    VstSamplerChannel& s = *slots->getSlot(slot);
    int32_t v;
    // A release velocity of 0 counts as none. The cast cuts the fraction, so 0.5 gives 63.
    if (releaseVelocity > 0 && !noteOffVeloToNoteOne.load(std::memory_order_relaxed))
        v = int32_t(releaseVelocity * 127.0);
    else
        v = channels[slot].keyVelocity[key];
    if (!isKeySwitchKey(slot, key)) {
        if (!inSlotRange(s, key) || s.muted.load(std::memory_order_relaxed))
            return;
        key = std::clamp(key + s.transpose.load(std::memory_order_relaxed), 0, 127);
        // The limits are tested against the velocity of the note-on, not of the release, because
        // that one decided whether the note sounded.
        const int32_t held = channels[slot].keyVelocity[key];
        if (held < s.velocityRangeLow.load(std::memory_order_relaxed)
            || held > s.velocityRangeHigh.load(std::memory_order_relaxed))
            return;
    }
    post(VsEditorNotice::kShowKey, slot, key, 0, false, 0);
    Channel& ch = channels[slot];
    // With the pedal down the function returns before the count is lowered and before release
    // zones are tried; forgetHeldNote deals with the count.
    if (ch.sustainDown && ch.sustainEnabled) {
        Voicer::noteOff(slot, key, offset, true);
        return;
    }
    if (!force && noteOnCount[slot][key] > 0)
        noteOnCount[slot][key] -= 1;
    // The last argument is true once no press of the key is left. After two note-ons, the first
    // note-off lowers the count to 1 and passes false, the second reaches 0 and passes true.
    if (!releaseTrigger(slot, key, v, offset))
        Voicer::noteOff(slot, key, offset, force || noteOnCount[slot][key] <= 0);
}

// Starts the zones that play on key release. It returns true only if it found a held voice and
// sent that voice's note-off itself; false leaves the note-off to the caller, even when release
// zones were started.
bool VstSamplerVoices::releaseTrigger(int32_t slot, int32_t key, int32_t velocity, int32_t offset)
{
    VstSamplerChannel& s = *slots->getSlot(slot);
    const double keptDetune = channels[slot].noteDetuneByKey[key];
    const KeyMapEntry* entry = s.keyMap(key, velocity);
    if (!entry || !entry->zone)
        return false;
    VsReleasedVoiceInfo released;
    double detune = keptDetune;
    bool done = false;
    const bool collect = collectPlayedZones.load(std::memory_order_acquire);
    for (zoneIterator = entry; zoneIterator; zoneIterator = zoneIterator->next) {
        VstSample* zone = zoneIterator->zone;
        bool retrigger = false;
        if (!zone || !checkTriggerRules(zone, slot, key, VsTriggerRule::kTriggerNoteOff, false, retrigger))
            continue;
        // The held voice's envelope, level and age are read before the note-off below can change
        // or free it. They are taken once and serve the remaining zones as well.
        if (!released.found) {
            if (Voice* v = sameKeyVoice(slot, key, true)) {
                VstSamplerVoice* sv = asSamplerVoice(v);
                released.found = true;
                released.envelope = sv->ampEnvelope->getValue();
                released.level = v->level;
                released.frames = sv->getFramesRendered();
                detune = v->detune;
            }
        }
        if (released.found && !done) {
            Voicer::noteOff(slot, key, offset, true);
            done = true;
        }
        if (collect)
            s.addPlayedZone(zoneIterator);
        // The start takes no detune argument, so the member is lent the released note's detune and
        // then put back. Without a held voice, the value kept for the key is used.
        const double savedDetune = noteDetune;
        noteDetune = detune;
        Voice* started = startEntryVoice(slot, key, velocity, offset, { zone, zoneIterator->gain });
        noteDetune = savedDetune;
        if (started && started->state == Voice::kActive) {
            VstSamplerVoice* sv = asSamplerVoice(started);
            // The envelope goes back to its start. In envelope position mode it is then moved on
            // by the frames the released voice had played, and the value there goes into the gain.
            sv->ampEnvelope->seek(0);
            double envelopeAt = 0;
            if (zone->releaseMode == kReleaseModeEnvelopePosition && released.found)
                envelopeAt = sv->ampEnvelope->start(released.frames);
            const double gain = noteOffZoneGain(zone->releaseMode, zone->releaseAmount, released,
                valueOf(std::clamp(velocity, 0, 127)), zone->keyOffDecay, sampleRate, envelopeAt);
            sv->gainTrim = float(gain);
        }
        // The key's note-off is the one being handled and no other will follow for this voice, so
        // it is sent right after the start.
        Voicer::noteOff(slot, key, offset, true);
    }
    zoneIterator = nullptr;
    return done;
}

void VstSamplerVoices::allNotesOff()
{
    Voicer::allNotesOff();
    // A count left over here would make the next note-off on that key look as if another press
    // were still down.
    std::memset(noteOnCount, 0, sizeof noteOnCount);
    post(VsEditorNotice::kReleaseAllKeys, 0, 0, 0, false, 0);
}

void VstSamplerVoices::pitchBend(int32_t slotArg, int32_t lsb, int32_t msb)
{
    const int32_t slot = slotIndex(slotArg);
    Voicer::pitchBend(slot, lsb, msb);
    // Joins two 7-bit halves into 0 to 16383 and turns the scale round for display: the centre,
    // lsb 0 and msb 64, gives 0.5, and the lowest bend gives 1.0.
    post(VsEditorNotice::kShowPitchBend, slot, 0, 0, false,
        float(1.0 - double((lsb & 127) + 128 * (msb & 127)) / 16384.0));
}

void VstSamplerVoices::setModWheel(int32_t slotArg, int32_t value)
{
    const int32_t slot = slotIndex(slotArg);
    Voicer::setModWheel(slot, value);
    post(VsEditorNotice::kShowModWheel, slot, 0, 0, false, float(valueOf(value)));
}

void VstSamplerVoices::setChannelVolume(int32_t slotArg, int32_t value)
{
    Voicer::setChannelVolume(slotIndex(slotArg), value);
    // Lowered after the base call, so the flag is down whatever that call did with it.
    channelChanged.store(false, std::memory_order_relaxed);
}

void VstSamplerVoices::setChannelPan(int32_t slotArg, int32_t value)
{
    Voicer::setChannelPan(slotIndex(slotArg), value);
    channelChanged.store(false, std::memory_order_relaxed);
}


void VstSamplerVoices::programChange(int32_t slotArg, int32_t value, int32_t extra)
{
    // Slot numbers outside the range become slot 0.
    const int32_t slot = slotArg >= kSlots || slotArg < 0 ? 0 : slotArg;
    const int32_t target = programChangeTarget(slot, value);
    // A negative target means no change is wanted, and repeating the current program does nothing.
    if (target < 0 || target == slotProgramNumber[slot].load(std::memory_order_relaxed))
        return;
    Voicer::programChange(slot, target, extra);
    slotProgramNumber[slot].store(target, std::memory_order_relaxed);
    // One bit per slot, so slot 3 adds 8 and changes to several slots add up. The release store
    // comes last: a reader that acquires programChanged as true also sees the number and the bit.
    blockProgramChanges.fetch_or(uint32_t(1) << slot, std::memory_order_relaxed);
    programChanged.store(true, std::memory_order_release);
}

int32_t VstSamplerVoices::programChangeTarget(int32_t slot, int32_t value) const
{
    if (slot < 0 || slot >= kSlots || ignoreProgramChange.load(std::memory_order_relaxed))
        return -1;
    // A General MIDI file sends its drum track a program change too (most
    // send 0): in a bank with kits it chooses one, never a melodic program.
    if (drumKits.load(std::memory_order_acquire) && slots->getSlot(slot)->getMidiChannel() == kDrumChannel)
        return value >= 0 && value < 128 ? drumKitSlot[value].load(std::memory_order_relaxed) : -1;
    return value;
}

// Releases one voice now, later or not yet. A finished voice is freed whatever holds it, and the
// sustain pedal is asked before the sostenuto. A voice held by sustain is marked, which is how
// sustainPedal finds it again.
void VstSamplerVoices::releaseVoice(Voice* voice, int32_t offset, bool holdBySustain, bool holdBySostenuto)
{
    if (!voice)
        return;
    if (voice->state == Voice::kFinished) {
        freeVoice(voice);
        return;
    }
    if (holdBySustain) {
        voice->setSustained(true);
        return;
    }
    if (holdBySostenuto)
        return;
    voice->sostenutoHeld = false;
    voice->releaseVelocity = releaseVelocity;
    // An offset inside the block only marks the voice; sameKeyVoice no longer sees it as held,
    // although it sounds until then.
    if (offset != 0) {
        voice->noteOffPending = true;
        voice->setReleaseOffset(offset);
        return;
    }
    // Done while the voice is still valid, since freeVoice may follow.
    noteOnCount[voice->channel & 15][voice->key & 127] = 0;
    if (voice->release())
        voice->setReleasing(true);
    else
        freeVoice(voice);
}

void VstSamplerVoices::sustainPedal(int32_t slotArg, int32_t value, int32_t offset)
{
    const int32_t slot = slotIndex(slotArg);
    post(VsEditorNotice::kShowPedal, slot, 0, 0, value >= 64, 0);
    Channel& ch = channels[slot];
    // 64 is the first value that counts as down; 63 lifts the pedal.
    ch.sustainDown = value >= 64;
    if (ch.sustainDown)
        return;
    // Begins again at the oldest voice after each release, because releaseVoice may free the voice
    // and with it the link to the next. Clearing the sustained mark first takes one voice out of
    // the search per pass, so the loop ends.
    for (;;) {
        Voice* held = nullptr;
        for (Voice* v = channelOldest[slot]; v; v = v->newerOnChannel) {
            if (v->state == Voice::kActive && v->channel == slot && v->sustained) {
                held = v;
                break;
            }
        }
        if (!held)
            break;
        held->setSustained(false);
        releaseVoice(held, offset, false, false);
    }
}

void VstSamplerVoices::sostenutoPedal(int32_t slotArg, int32_t value, int32_t offset)
{
    const int32_t slot = slotIndex(slotArg);
    // The second number names the pedal in the notice: 0 for sustain, 1 for sostenuto, 2 for soft.
    post(VsEditorNotice::kShowPedal, slot, 1, 0, value >= 64, 0);
    Voicer::sostenutoPedal(slot, value, offset);
}

void VstSamplerVoices::softPedal(int32_t slotArg, int32_t value, int32_t offset)
{
    const int32_t slot = slotIndex(slotArg);
    post(VsEditorNotice::kShowPedal, slot, 2, 0, value >= 64, 0);
    Voicer::softPedal(slot, value, offset);
}

void VstSamplerVoices::controlChange(int32_t slotArg, int32_t controller, int32_t value, int32_t offset)
{
    const int32_t slot = slotIndex(slotArg);
    Voicer::controlChange(slot, controller, value, offset);
    // The key check doubles as the bounds check for the controller tables.
    if (validKey(controller)) {
        voiceEngine.controllers[slot][controller] = uint8_t(value & 127);
        // Controller 65 is MIDI's portamento switch, on from 64.
        if (controller == 65)
            voiceEngine.portamento[slot] = value >= 64;
    }
    if (!instrument || !(instrument->getOptionFlags() & VstSampler::kOptionReceiveMidiController))
        return;
    // While learning, the controller is only reported and moves no parameter.
    if (instrument->isMidiLearn()) {
        post(VsEditorNotice::kLearnController, slot, controller, 0, false, float(value) / 127.0f);
        return;
    }
    // The assignment may set parameters that come back here as controllers.
    const int32_t target = VsMidiControllerMap::shared().getTarget(controller);
    // A controller that comes back from setValue still updates the tables above but stops here, so
    // an assignment cannot call itself without end.
    if (assignmentBusy || target < 0)
        return;
    assignmentBusy = true;
    VsMidiControllerReceiver receiver(instrument);
    receiver.setValue(slot, target, float(value) / 127.0f);
    assignmentBusy = false;
    if (slot == instrument->getFocusChannel())
        post(VsEditorNotice::kParameterChanged, slot, target + 128, 0, false, float(value) / 127.0f);
}

// Releases the quietest held voice that plays this zone on this key. The walk runs from oldest to
// newest and the comparison is strict, so of the levels 0.3, 0.1 and 0.1 the older voice at 0.1 is
// chosen.
void VstSamplerVoices::releaseQuietestSameZone(VstSample* zone, int32_t slotArg, int32_t key)
{
    const int32_t slot = slotIndex(slotArg);
    Voice* chosen = nullptr;
    double lowest = 100000.0;
    auto consider = [&](Voice* v) {
        if (v->state != Voice::kActive || v->key != key || v->released || v->noteOffPending
            || asSamplerVoice(v)->getZone() != zone)
            return;
        if (v->level < lowest) {
            lowest = v->level;
            chosen = v;
        }
    };
    // As in sameKeyVoice: none or one voice on the key needs no walk.
    if (!validKey(key) || !anyVoiceOnKey(slot, key))
        return;
    if (Voice* only = onlyVoiceOnKey(slot, key)) {
        consider(only);
    } else {
        SlotVoiceList& list = slots->getSlotVoices(slot);
        for (SlotVoiceList::Node* n = list.getTail(); n; n = n->prev)
            consider(n->voice);
    }
    if (!chosen)
        return;
    if (!chosen->release()) {
        freeVoice(chosen);
    } else {
        chosen->setReleasing(true);
        chosen->setSustained(false);
    }
}

void VstSamplerVoices::forgetHeldNote(Voice* voice)
{
    if (!voice)
        return;
    const int32_t slot = voice->channel & 15;
    // noteOff leaves the count alone while the sustain pedal is down, so it is lowered here
    // instead. The test against 0 keeps it from going negative.
    if (channels[slot].sustainDown && noteOnCount[slot][voice->key & 127] > 0)
        noteOnCount[slot][voice->key & 127] -= 1;
}

// Tells whether any zone of the slot depends on which voices are held, through legato or its
// trigger rule. Without slots or a key map the answer is true, the cautious one; false needs a map
// in which no zone asks for it.
bool VstSamplerVoices::slotWatchesHeldVoices(int32_t slotArg) const
{
    const VstSamplerChannel* slot = slots ? slots->getSlot(slotIndex(slotArg)) : nullptr;
    const VstKeyMap* map = slot ? slot->getKeyMap() : nullptr;
    if (!map)
        return true;
    for (int32_t i = 0; i < map->countZones(); ++i) {
        const VstSample* zone = map->getZone(i);
        if (!zone)
            continue;
        if (zone->legatoMode == 1 || zone->legatoMode == 2
            || vsTriggerRuleWatchesHeldVoices(VsTriggerRule::fromZone(*zone)))
            return true;
    }
    return false;
}
