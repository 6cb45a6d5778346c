#include "sampler/engine/vstsamplervoices.h"

#include "sampler/engine/data/alternate.h"
#include "sampler/engine/data/multipointenvelope.h"
#include "sampler/engine/triggerrules.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/engine/vstplugtypes.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplerchannel.h"
#include "sampler/engine/vstsamplerslots.h"
#include "sampler/engine/vstsamplervoicemath.h"
#include "sampler/model/vstrenderguard.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <algorithm>
#include <cstring>

void VsEditorNotice::deliverTo(IVsEditor& editor) const
{
    switch (kind) {
    case kNotePlayed: editor.notePlayed(channel, a, b, on); break;
    case kShowKey: editor.showKey(channel, a, b, on); break;
    case kShowPitchBend: editor.showPitchBend(channel, value); break;
    case kShowModWheel: editor.showModWheel(channel, value); break;
    case kShowPedal: editor.showPedal(channel, a, on); break;
    case kReleaseAllKeys: editor.releaseAllKeys(); break;
    case kLearnController: editor.learnController(channel, a, value); break;
    case kParameterChanged: editor.parameterChanged(a, value); break;
    default: break;
    }
}

namespace {

// The engine's answer to a voice whose zone has too many voices on a key.
void vstVoicesRetriggerKey(VstSamplerVoiceEngine* engine, VstSample* zone, int32_t key, int32_t channel)
{
    if (engine && engine->owner)
        static_cast<VstSamplerVoices*>(engine->owner)->releaseQuietestSameZone(zone, channel, key);
}

void vstVoicesForgetHeldNote(VstSamplerVoiceEngine* engine, Voice* voice)
{
    if (engine && engine->owner)
        static_cast<VstSamplerVoices*>(engine->owner)->forgetHeldNote(voice);
}

VstSamplerVoice* vstVoicesSampler(Voice* v) { return static_cast<VstSamplerVoice*>(v); }

} // namespace

VstSamplerVoices::VstSamplerVoices(VstSampler* owner, int32_t count, StreamMaker makeStream, void* streamContext)
    : Voicer(owner, 0)
    , VstSamplerRenderData(owner ? owner->getStoredSampleRate() : 44100.0,
          owner ? std::max(1, owner->getOutputCount(0)) : 2)
    , instrument(owner)
{
    count = std::max(1, count);
    legatoFilter = std::make_unique<MPEProcessor>(44100.0);
    legatoAmp = std::make_unique<MPEProcessor>(44100.0);
    setMultiChannel(true);
    gainSmoothingTime = instrument ? instrument->getSmoothingTime() : 0.05f;
    setStealMode(kStealQuietest);
    voiceEngine.owner = this;
    voiceEngine.render = this;
    voiceEngine.retriggerKey = vstVoicesRetriggerKey;
    voiceEngine.forgetHeldNote = vstVoicesForgetHeldNote;
    voiceEngine.hasEntry = false;

    for (int32_t i = 0; i < count; ++i) {
        auto* voice = new VstSamplerVoice(&voiceEngine, makeStream ? makeStream(streamContext) : nullptr);
        addVoice(voice);
    }
    // The slots do not silence the engine themselves: from the main thread
    // that is a request (requestAllNotesOff).
    slots = std::make_unique<VstSamplerSlots>(nullptr, instrument ? instrument->getSamplePool() : nullptr, count);
    for (int32_t s = 0; s < kSlots; ++s) {
        lastKey[s] = 36;
        voiceEngine.lastKey[s] = 36;
        alternationValue[s].store(0, std::memory_order_relaxed);
        busSlot[s].store(s, std::memory_order_relaxed);
        slotProgramNumber[s].store(instrument ? instrument->getChannelProgram(s) : s, std::memory_order_relaxed);
        for (auto& k : keySwitchKeys[s]) k.store(0, std::memory_order_relaxed);
        setSustainEnabled(s, true);
        setSostenutoEnabled(s, true);
        setSoftEnabled(s, true);
        channels[s].volume = 1.0;
        if (instrument)
            slots->getSlot(s)->rebuildKeyMap(instrument->getChannelPatch(s));
    }
    if (instrument) {
        noteOffVeloToNoteOne.store((instrument->getOptionFlags() & VstSampler::kOptionNoteOffVeloToNoteOne) != 0);
        ignoreProgramChange.store((instrument->getOptionFlags() & VstSampler::kOptionIgnoreProgramChange) != 0);
    }
    recomputeBusSlots();
    softPedalFactor = 0.85;
    setMaxVoices(count / 2);
    setFreeFinishedOnly(true);
    refreshOutputs();
    setSampleRate(sampleRate, instrument ? instrument->getBlockSize() : kDefaultBlockSize);
    frameCounter = 1000;
}

VstSamplerVoices::~VstSamplerVoices()
{
    // Voices give their zones back before the slots (and their key maps) go.
    Voicer::killAllVoices();
}

void VstSamplerVoices::setSampleRate(double rate, int32_t frames)
{
    VstSamplerRenderData::setSampleRate(rate, frames);
    for (Voice* v = activeHead; v; v = v->nextVoice) {
        VstSamplerVoice* sv = vstVoicesSampler(v);
        sv->bindSendBuffers(blockSize);
        sv->lfo1.setSampleRate(sampleRate);
        sv->lfo2.setSampleRate(sampleRate);
        sv->filterEnvelope->setSampleRate(sampleRate);
        sv->ampEnvelope->setSampleRate(sampleRate);
    }
    for (Voice* v = freeList; v; v = v->nextVoice)
        vstVoicesSampler(v)->bindSendBuffers(blockSize);
}

VstSamplerChannel* VstSamplerVoices::getSlot(int32_t slot) const { return slots->getSlot(slot); }

void VstSamplerVoices::refreshOutputs()
{
    const int32_t n = instrument ? std::max(1, instrument->getOutputCount(0)) : std::max(1, outputs);
    setOutputCount(n);
    monoOutputs = std::make_unique<bool[]>(size_t(n));
    const uint8_t* single = instrument ? instrument->getSingleChannelFlags() : nullptr;
    for (int32_t i = 0; i < n; ++i)
        monoOutputs[i] = single && single[i] == 1;
    reducedOutputs = std::make_unique<float*[]>(size_t(n));
    setBufferCounts(0, n);
    voiceEngine.outputCount = n;
    voiceEngine.monoOutputs = monoOutputs.get();
}

void VstSamplerVoices::post(int16_t kind, int32_t channel, int32_t a, int32_t b, bool on, float value)
{
    VsEditorNotice n;
    n.kind = kind;
    n.channel = int16_t(channel);
    n.a = int16_t(a);
    n.b = int16_t(b);
    n.on = on;
    n.value = value;
    notices.push(n); // a full queue drops the notice: the editor only shows it
}

// ---------------------------------------------------------------------------
// Requests from the main thread

void VstSamplerVoices::requestAllNotesOff() { allNotesOffRequested.store(true, std::memory_order_release); }

void VstSamplerVoices::applyRequests()
{
    if (allNotesOffRequested.exchange(false, std::memory_order_acq_rel))
        allNotesOff();
    for (ZoneRefresh r = refreshes.pop(); r.zone; r = refreshes.pop()) {
        for (Voice* v = activeHead; v; v = v->nextVoice) {
            VstSamplerVoice* sv = vstVoicesSampler(v);
            if (v->state != Voice::kActive || sv->getZone() != r.zone)
                continue;
            if (r.kind == kRefreshPitch)
                sv->updateKeyPitch();
            else
                sv->setupFilter();
        }
    }
}

void VstSamplerVoices::refreshZonePitch(VstSample* zone)
{
    if (zone)
        refreshes.push({ zone, kRefreshPitch });
}

void VstSamplerVoices::refreshZoneFilter(VstSample* zone)
{
    if (zone)
        refreshes.push({ zone, kRefreshFilter });
}

void VstSamplerVoices::readInstrumentSettings()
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
        voiceEngine.channelVolume[c] = instrument->getChannelValueA(c);
        voiceEngine.channelPan[c] = instrument->getChannelValueB(c);
        voiceEngine.channelOutput[c] = instrument->getChannelOutput(c);
    }
    double position = 0;
    voiceEngine.tempo = instrument->getTempoAndPosition(position);
}

// ---------------------------------------------------------------------------
// Slots

void VstSamplerVoices::recomputeBusSlots()
{
    for (int32_t s = 0; s < kSlots; ++s) {
        VstSamplerPatch* p = slots->getSlot(s)->getProgram();
        int32_t b = s;
        for (int32_t t = 0; t < s && p; ++t) {
            if (slots->getSlot(t)->getProgram() == p) {
                b = t;
                break;
            }
        }
        busSlot[s].store(b, std::memory_order_relaxed);
        voiceEngine.busSlot[s] = b;
    }
}

void VstSamplerVoices::bindSlotProgram(int32_t slot, VstSamplerPatch* program, bool force)
{
    VstSamplerChannel* s = slots->getSlot(slot);
    if (!s)
        return;
    if (force || s->getProgram() != program) {
        s->rebuildKeyMap(program);
        refreshKeySwitchKeys(program);
    }
    recomputeBusSlots();
}

void VstSamplerVoices::rebindProgram(VstSamplerPatch* program)
{
    for (int32_t s = 0; s < kSlots; ++s)
        if (slots->getSlot(s)->getProgram() == program)
            bindSlotProgram(s, program, true);
}

VstSamplerPatch* VstSamplerVoices::getSlotProgram(int32_t slot) const
{
    VstSamplerChannel* s = slots->getSlot(slot);
    return s ? s->getProgram() : nullptr;
}

void VstSamplerVoices::refreshKeySwitchKeys(VstSamplerPatch* program)
{
    for (int32_t s = 0; s < kSlots; ++s) {
        if (!program || slots->getSlot(s)->getProgram() != program)
            continue;
        uint8_t marks[128] = {};
        program->markConditionKeys(marks);
        int32_t lowest = 0;
        bool found = false;
        for (int32_t k = 0; k < 128; ++k) {
            keySwitchKeys[s][k].store(marks[k] ? 1 : 0, std::memory_order_relaxed);
            if (marks[k] && !found) {
                lowest = k;
                found = true;
            }
        }
        alternationValue[s].store(lowest, std::memory_order_relaxed);
    }
}

void VstSamplerVoices::invalidateKeyMaps(VstSamplerPatch* program)
{
    for (int32_t s = 0; s < kSlots; ++s)
        if (slots->getSlot(s)->getProgram() == program)
            slots->invalidateSlotKeyMap(s);
}

void VstSamplerVoices::setSlotKeyRange(int32_t slot, int32_t low, int32_t high)
{
    requestAllNotesOff();
    if (VstSamplerChannel* s = slots->getSlot(slot)) {
        s->keyRangeLow.store(int16_t(std::clamp(low, 0, 127)), std::memory_order_relaxed);
        s->keyRangeHigh.store(int16_t(std::clamp(high, 0, 127)), std::memory_order_relaxed);
    }
}

void VstSamplerVoices::setSlotVelocityRange(int32_t slot, int32_t low, int32_t high)
{
    requestAllNotesOff();
    if (VstSamplerChannel* s = slots->getSlot(slot)) {
        s->velocityRangeLow.store(int16_t(std::clamp(low, 0, 127)), std::memory_order_relaxed);
        s->velocityRangeHigh.store(int16_t(std::clamp(high, 0, 127)), std::memory_order_relaxed);
    }
}

void VstSamplerVoices::setSlotTranspose(int32_t slot, int32_t semitones)
{
    requestAllNotesOff();
    if (VstSamplerChannel* s = slots->getSlot(slot))
        s->transpose.store(int16_t(std::clamp(semitones, -127, 127)), std::memory_order_relaxed);
}

void VstSamplerVoices::setSlotMidiChannel(int32_t slot, int32_t channel)
{
    requestAllNotesOff();
    if (slot >= 0 && slot < kSlots)
        slots->setSlotMidiChannel(slot, channel);
}

void VstSamplerVoices::setResamplingQuality(int32_t quality)
{
    requestAllNotesOff();
    slots->setResamplingQuality(quality);
}

void VstSamplerVoices::resetSlot(int32_t slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    setSlotKeyRange(slot, 0, 127);
    setSlotVelocityRange(slot, 0, 127);
    setSlotTranspose(slot, 0);
    setSlotMidiChannel(slot, slot);
    setVelocityCurve(slot, 0, nullptr);
}

bool VstSamplerVoices::isSlotMuted(int32_t slot) const
{
    VstSamplerChannel* s = slots->getSlot(slot);
    return s && s->muted.load(std::memory_order_relaxed);
}

void VstSamplerVoices::setSlotMuted(int32_t slot, bool muted)
{
    if (VstSamplerChannel* s = slots->getSlot(slot))
        s->muted.store(muted, std::memory_order_relaxed);
}

bool VstSamplerVoices::isSoloed(int32_t slot) const
{
    if (slot < 0 || slot >= kSlots)
        return false;
    bool muted[kSlots];
    for (int32_t s = 0; s < kSlots; ++s)
        muted[s] = isSlotMuted(s);
    return isSlotSoloed(muted, slot);
}

void VstSamplerVoices::toggleSolo(int32_t slot, bool exclusive)
{
    if (slot < 0 || slot >= kSlots)
        return;
    requestAllNotesOff();
    bool muted[kSlots];
    for (int32_t s = 0; s < kSlots; ++s)
        muted[s] = isSlotMuted(s);
    toggleSlotSolo(muted, slot, exclusive);
    for (int32_t s = 0; s < kSlots; ++s)
        setSlotMuted(s, muted[s]);
}

void VstSamplerVoices::setNoteOffVeloToNoteOne(bool on)
{
    noteOffVeloToNoteOne.store(on, std::memory_order_relaxed);
    if (instrument) {
        uint32_t flags = instrument->getOptionFlags();
        flags = on ? flags | VstSampler::kOptionNoteOffVeloToNoteOne : flags & ~VstSampler::kOptionNoteOffVeloToNoteOne;
        instrument->setOptionFlags(flags);
    }
}

void VstSamplerVoices::startCollectingPlayedZones()
{
    for (int32_t s = 0; s < kSlots; ++s)
        slots->getSlot(s)->clearPlayedZones();
    collectPlayedZones.store(true, std::memory_order_release);
}

int32_t VstSamplerVoices::stopCollectingPlayedZones()
{
    collectPlayedZones.store(false, std::memory_order_release);
    int32_t total = 0;
    for (int32_t s = 0; s < kSlots; ++s)
        total += slots->getSlot(s)->countPlayedZones();
    return total;
}

int32_t VstSamplerVoices::unloadUnplayedZones()
{
    for (int32_t s = 0; s < kSlots; ++s)
        slots->getSlot(s)->unloadUnplayedZones();
    return 1;
}

void VstSamplerVoices::clearPlayedZones()
{
    for (int32_t s = 0; s < kSlots; ++s)
        slots->getSlot(s)->clearPlayedZones();
}

int32_t VstSamplerVoices::getAlternationValue(int32_t slot) const
{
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

// ---------------------------------------------------------------------------
// Voices and their slot lists

Voice* VstSamplerVoices::allocateVoice(int32_t slot, int32_t key, bool atHead)
{
    Voice* v = Voicer::allocateVoice(slot, key, atHead);
    if (v)
        slots->getSlotVoices(slot).pushFront(v);
    return v;
}

void VstSamplerVoices::freeVoice(Voice* voice)
{
    if (!voice)
        return;
    slots->getSlotVoices(voice->channel).remove(voice);
    Voicer::freeVoice(voice);
}

// The instrument's level and pan of the channel come on top of the MIDI
// channel's own (a pan of exactly 0.5 leaves the MIDI pan).
double VstSamplerVoices::startVolume(int32_t c) const
{
    return double(voiceEngine.channelVolume[c & 15]) * channels[c & 15].volume;
}

double VstSamplerVoices::startPan(int32_t c) const
{
    const float p = voiceEngine.channelPan[c & 15];
    return p == 0.5f ? channels[c & 15].pan : double(p);
}

void VstSamplerVoices::killAllVoices()
{
    Voicer::killAllVoices();
    allNotesOff();
}

void VstSamplerVoices::resetAll()
{
    frameCounter = 1000;
    allNotesOff();
    if (sendBus[0])
        std::memset(sendBus[0], 0, sizeof(float) * size_t(blockSize) * (kSends * 2 + kProgramSlots * 2));
}

// ---------------------------------------------------------------------------
// MIDI

void VstSamplerVoices::beginBlock()
{
    blockBegun = true;
    blockBegins.fetch_add(1, std::memory_order_relaxed);
    applyRequests();
    slots->beginBlock();
    // The voices that the block's events start read these.
    readInstrumentSettings();
}

void VstSamplerVoices::processEvents(const VstEvents* events)
{
    VstRenderGuard::Scope pass;
    if (!blockBegun)
        beginBlock();
    Voicer::processEvents(events);
}

// Host messages arrive parsed: no running status, and the fan-out to the
// slots is the same as for a parsed byte stream.
void VstSamplerVoices::midiEvent(const VsMidiEvent& event)
{
    const int32_t kind = event.kind();
    if (kind < 0x80 || kind >= 0xF0)
        return;
    const int32_t c = multiChannel ? event.channel() : 0;
    const int32_t extra = kind == 0xC0 || kind == 0xD0 ? -1 : 0;
    noteDetune = 0.0;
    for (int32_t i = 0; i < kSlots; ++i) {
        const int32_t s = slots->slotOfMidiChannel(c, i);
        if (s < 0)
            break;
        channelMessage(kind, s, event.data1, event.data2, event.offset, 0, extra);
    }
}

Voice* VstSamplerVoices::startEntryVoice(
    int32_t slot, int32_t key, int32_t velocity, int32_t offset, const VsVoiceEntry& entry)
{
    stackMonoNote(slot, key, velocity);
    Voice* v = prepareVoice(slot, key, velocity, offset, true);
    if (v) {
        vstVoicesSampler(v)->startEntry(&entry, key, v->velocity);
        finishVoiceStart(v);
    }
    lastStartedVoice = v;
    return v;
}

void VstSamplerVoices::processMidiMessage(const VstMidiEvent* event, int32_t status)
{
    parseMidiByte(uint8_t(event->midiData[0]), event->deltaFrames, -1);
    if (uint8_t(event->midiData[0]) < 0x80 || uint8_t(event->midiData[0]) >= 0xf0)
        return;
    const int32_t c = currentChannel;
    for (int32_t i = 0; i < kSlots; ++i) {
        const int32_t s = slots->slotOfMidiChannel(c, i);
        if (s < 0)
            break;
        currentChannel = uint8_t(s);
        haveFirstData = false;
        parseMidiByte(uint8_t(event->midiData[1]), 0, -1);
        if (status != 0xc0 && status != 0xd0)
            parseMidiByte(uint8_t(event->midiData[2]), 0, event->noteLength);
    }
    currentChannel = uint8_t(c);
}

bool VstSamplerVoices::inSlotRange(const VstSamplerChannel& s, int32_t key) const
{
    return key >= s.keyRangeLow.load(std::memory_order_relaxed) && key <= s.keyRangeHigh.load(std::memory_order_relaxed);
}

Voice* VstSamplerVoices::sameKeyVoice(int32_t slot, int32_t key, bool oldestFirst) const
{
    SlotVoiceList& list = slots->getSlotVoices(slot);
    for (SlotVoiceList::Node* n = oldestFirst ? list.getTail() : list.getHead(); n;
         n = oldestFirst ? n->prev : n->next) {
        Voice* v = n->voice;
        if (v->state == Voice::kActive && (key < 0 || v->key == key) && !v->released && !v->noteOffPending)
            return v;
    }
    return nullptr;
}

bool VstSamplerVoices::checkTriggerRules(VstSample* zone, int32_t slot, int32_t key, int32_t trigger, bool legato,
    bool& retrigger)
{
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

void VstSamplerVoices::noteOn(int32_t slotArg, int32_t key, int32_t velocity, int32_t offset, int32_t)
{
    const int32_t slot = slotIndex(slotArg);
    if (!validKey(key))
        return;
    velocity = std::clamp(velocity, 0, 127);
    VstSamplerChannel& s = *slots->getSlot(slot);
    const bool keySwitch = isKeySwitchKey(slot, key);

    // Alternation and key switches look at the key as played.
    if (VstSamplerPatch* program = s.getProgram()) {
        Alternate* alternation = program->alternate;
        if (alternation && alternation->isEnabled()) {
            if (keySwitch && alternation->selectByKeySwitch(key)) {
                alternationValue[slot].store(key, std::memory_order_relaxed);
            } else {
                const int64_t frames = int64_t(offset) + int64_t(uint32_t(frameCounter));
                const int32_t ms = int32_t(double(frames) * 1000.0 / sampleRate);
                if (!alternation->handleKey(key, ms))
                    alternationValue[slot].store(alternation->advance(key), std::memory_order_relaxed);
            }
        } else if (key == resetKeySwitchKey.load(std::memory_order_relaxed)) {
            alternationValue[slot].store(-1, std::memory_order_relaxed);
        }
    }

    if (!keySwitch) {
        if (!inSlotRange(s, key) || s.muted.load(std::memory_order_relaxed)) {
            post(VsEditorNotice::kNotePlayed, slot, key, velocity, true, 0);
            return;
        }
        key = std::clamp(key + s.transpose.load(std::memory_order_relaxed), 0, 127);
        if (velocity < s.velocityRangeLow.load(std::memory_order_relaxed)
            || velocity > s.velocityRangeHigh.load(std::memory_order_relaxed)) {
            post(VsEditorNotice::kNotePlayed, slot, key, velocity, true, 0);
            return;
        }
    }
    post(VsEditorNotice::kNotePlayed, slot, key, velocity, true, 0);

    Voice* sameKey = sameKeyVoice(slot, key, true);
    const bool legato = sameKey != nullptr;
    const KeyMapEntry* entry = s.keyMap(key, velocity);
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
                source = vstVoicesSampler(sameKeyVoice(slot, -1, false));
                if (source) {
                    legatoFilter->copyState(*source->filterEnvelope);
                    legatoAmp->copyState(*source->ampEnvelope);
                }
            }
            Voice* started = startEntryVoice(slot, key, velocity, offset, { zone, zoneIterator->gain });
            if (first) {
                noteOnCount[slot][key] += 1;
                if (retrigger && sameKey && sameKey->state == Voice::kActive) {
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
                VstSamplerVoice* v = vstVoicesSampler(started);
                v->filterEnvelope->copyState(*legatoFilter);
                v->ampEnvelope->copyState(*legatoAmp);
            }
        }
        zoneIterator = nullptr;
    }
    lastKey[slot] = key;
    voiceEngine.lastKey[slot] = uint8_t(key);
    channels[slot].keyVelocity[key] = uint8_t(velocity);
    channels[slot].heldKeys[key >> 6] |= uint64_t(1) << (key & 63);
}

void VstSamplerVoices::noteOff(int32_t slotArg, int32_t key, int32_t offset, bool force)
{
    const int32_t slot = slotIndex(slotArg);
    if (!validKey(key))
        return;
    VstSamplerChannel& s = *slots->getSlot(slot);
    int32_t v;
    if (releaseVelocity > 0 && !noteOffVeloToNoteOne.load(std::memory_order_relaxed))
        v = int32_t(releaseVelocity * 127.0);
    else
        v = channels[slot].keyVelocity[key];
    if (!isKeySwitchKey(slot, key)) {
        if (!inSlotRange(s, key) || s.muted.load(std::memory_order_relaxed))
            return;
        key = std::clamp(key + s.transpose.load(std::memory_order_relaxed), 0, 127);
        const int32_t held = channels[slot].keyVelocity[key];
        if (held < s.velocityRangeLow.load(std::memory_order_relaxed)
            || held > s.velocityRangeHigh.load(std::memory_order_relaxed))
            return;
    }
    post(VsEditorNotice::kShowKey, slot, key, 0, false, 0);
    Channel& ch = channels[slot];
    if (ch.sustainDown && ch.sustainEnabled) {
        Voicer::noteOff(slot, key, offset, true);
        return;
    }
    if (!force && noteOnCount[slot][key] > 0)
        noteOnCount[slot][key] -= 1;
    if (!releaseTrigger(slot, key, v, offset))
        Voicer::noteOff(slot, key, offset, force || noteOnCount[slot][key] <= 0);
}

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
        if (!released.found) {
            if (Voice* v = sameKeyVoice(slot, key, true)) {
                VstSamplerVoice* sv = vstVoicesSampler(v);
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
        const double savedDetune = noteDetune;
        noteDetune = detune;
        Voice* started = startEntryVoice(slot, key, velocity, offset, { zone, zoneIterator->gain });
        noteDetune = savedDetune;
        if (started && started->state == Voice::kActive) {
            VstSamplerVoice* sv = vstVoicesSampler(started);
            sv->ampEnvelope->seek(0);
            double envelopeAt = 0;
            if (zone->releaseMode == kReleaseModeEnvelopePosition && released.found)
                envelopeAt = sv->ampEnvelope->start(released.frames);
            const double gain = noteOffZoneGain(zone->releaseMode, zone->releaseAmount, released,
                valueOf(std::clamp(velocity, 0, 127)), zone->keyOffDecay, sampleRate, envelopeAt);
            sv->gainTrim = float(gain);
        }
        Voicer::noteOff(slot, key, offset, true);
    }
    zoneIterator = nullptr;
    return done;
}

void VstSamplerVoices::allNotesOff()
{
    Voicer::allNotesOff();
    std::memset(noteOnCount, 0, sizeof noteOnCount);
    post(VsEditorNotice::kReleaseAllKeys, 0, 0, 0, false, 0);
}

void VstSamplerVoices::pitchBend(int32_t slotArg, int32_t lsb, int32_t msb)
{
    const int32_t slot = slotIndex(slotArg);
    Voicer::pitchBend(slot, lsb, msb);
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
    channelChanged.store(false, std::memory_order_relaxed);
}

void VstSamplerVoices::setChannelPan(int32_t slotArg, int32_t value)
{
    Voicer::setChannelPan(slotIndex(slotArg), value);
    channelChanged.store(false, std::memory_order_relaxed);
}

void VstSamplerVoices::setSlotProgramNumber(int32_t slot, int32_t program)
{
    if (slot >= 0 && slot < kSlots)
        slotProgramNumber[slot].store(program, std::memory_order_relaxed);
}

int32_t VstSamplerVoices::getSlotProgramNumber(int32_t slot) const
{
    return slot >= 0 && slot < kSlots ? slotProgramNumber[slot].load(std::memory_order_relaxed) : -1;
}

void VstSamplerVoices::programChange(int32_t slotArg, int32_t value, int32_t extra)
{
    const int32_t slot = slotArg >= kSlots || slotArg < 0 ? 0 : slotArg;
    if (ignoreProgramChange.load(std::memory_order_relaxed)
        || value == slotProgramNumber[slot].load(std::memory_order_relaxed))
        return;
    Voicer::programChange(slot, value, extra);
    slotProgramNumber[slot].store(value, std::memory_order_relaxed);
    programChanged.store(true, std::memory_order_release);
}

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
    if (offset != 0) {
        voice->noteOffPending = true;
        voice->setReleaseOffset(offset);
        return;
    }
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
    ch.sustainDown = value >= 64;
    if (ch.sustainDown)
        return;
    for (;;) {
        Voice* held = nullptr;
        for (Voice* v = activeTail; v; v = v->prevVoice) {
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
    if (validKey(controller)) {
        voiceEngine.controllers[slot][controller] = uint8_t(value & 127);
        if (controller == 65)
            voiceEngine.portamento[slot] = value >= 64;
    }
    if (!instrument || !(instrument->getOptionFlags() & VstSampler::kOptionReceiveMidiController))
        return;
    if (instrument->isMidiLearn()) {
        post(VsEditorNotice::kLearnController, slot, controller, 0, false, float(value) / 127.0f);
        return;
    }
    // The assignment may set parameters that come back here as controllers.
    const int32_t target = VsMidiControllerMap::shared().getTarget(controller);
    if (assignmentBusy || target < 0)
        return;
    assignmentBusy = true;
    VsMidiControllerReceiver receiver(instrument);
    receiver.setValue(slot, target, float(value) / 127.0f);
    assignmentBusy = false;
    if (slot == instrument->getFocusChannel())
        post(VsEditorNotice::kParameterChanged, slot, target + 128, 0, false, float(value) / 127.0f);
}

void VstSamplerVoices::releaseQuietestSameZone(VstSample* zone, int32_t slotArg, int32_t key)
{
    const int32_t slot = slotIndex(slotArg);
    Voice* chosen = nullptr;
    double lowest = 100000.0;
    SlotVoiceList& list = slots->getSlotVoices(slot);
    for (SlotVoiceList::Node* n = list.getTail(); n; n = n->prev) {
        Voice* v = n->voice;
        if (v->state != Voice::kActive || v->key != key || v->released || v->noteOffPending
            || vstVoicesSampler(v)->getZone() != zone)
            continue;
        if (v->level < lowest) {
            lowest = v->level;
            chosen = v;
        }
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
    if (channels[slot].sustainDown && noteOnCount[slot][voice->key & 127] > 0)
        noteOnCount[slot][voice->key & 127] -= 1;
}
