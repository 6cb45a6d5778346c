#include "sampler/engine/voicer.h"

#include "sampler/engine/voice.h"
#include "sampler/pluginbase/vstplugtypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool voicerTestBit(const uint64_t* set, int32_t k)
{
    return (set[k >> 6] >> (k & 63)) & 1u;
}

void voicerSetBit(uint64_t* set, int32_t k, bool on)
{
    uint64_t m = uint64_t(1) << (k & 63);
    if (on)
        set[k >> 6] |= m;
    else
        set[k >> 6] &= ~m;
}

} // namespace

Voicer::Voicer(void* h, int32_t count)
    : host(h)
{
    for (int32_t c = 0; c < kChannels; ++c) {
        channels[c].program = int16_t(c);
        for (int32_t i = 0; i < kKeys; ++i) channels[c].velocityMap[i] = uint8_t(i);
    }
    for (int32_t i = 0; i < count; ++i) addVoice(new Voice(nullptr, 0));
    for (int32_t k = 0; k < kKeys; ++k) {
        valueTable[k] = k / 127.0;
        volumeTable[k] = k / 127.0;
    }
    // Exactly half, so a centred pan stays centred.
    valueTable[64] = 0.5;
    setBufferCounts(0, 2);
    setVolumeCurve(1);
}

// Voices still sounding are deleted as well: the allocator owns every voice
// it was given, whichever list it is in.
Voicer::~Voicer() { deleteVoices(); }

void Voicer::deleteVoices()
{
    for (Voice* list : { activeHead, freeList }) {
        while (list) {
            Voice* next = list->nextVoice;
            delete list;
            list = next;
        }
    }
    activeHead = activeTail = freeList = nullptr;
    waitedBefore = 0;
    for (int32_t c = 0; c < kChannels; ++c)
        channelNewest[c] = channelOldest[c] = nullptr;
    std::memset(keyNewest, 0, sizeof keyNewest);
    std::memset(keyOldest, 0, sizeof keyOldest);
    endedCount = 0;
    lastStartedVoice = nullptr;
    activeCount.store(0, std::memory_order_relaxed);
}

void Voicer::setBufferCounts(int32_t inputs, int32_t outputs)
{
    numInputs = std::max(0, inputs);
    numOutputs = std::max(0, outputs);
    shiftedInputs.assign(size_t(numInputs) + 1, nullptr);
    shiftedOutputs.assign(size_t(numOutputs) + 1, nullptr);
}

void Voicer::setSustainEnabled(int32_t c, bool on)
{
    if (validChannel(c)) channels[c].sustainEnabled = on;
}

void Voicer::setSostenutoEnabled(int32_t c, bool on)
{
    if (validChannel(c)) channels[c].sostenutoEnabled = on;
}

void Voicer::setSoftEnabled(int32_t c, bool on)
{
    if (validChannel(c)) channels[c].softEnabled = on;
}

bool Voicer::isKeyHeld(int32_t c, int32_t key) const
{
    return validChannel(c) && validKey(key) && voicerTestBit(channels[c].heldKeys, key);
}

int32_t Voicer::getChannelProgram(int32_t c) const
{
    return validChannel(c) ? channels[c].program : 0;
}

void Voicer::killAllVoices()
{
    Voice* v = activeHead;
    while (v) {
        Voice* next = v->nextVoice;
        if (v->state != Voice::kFree) freeVoice(v);
        v = next;
    }
}

int32_t Voicer::addVoice(Voice* voice)
{
    voice->host = host;
    voice->setOwner(this);
    voice->nextVoice = freeList;
    voice->prevVoice = nullptr;
    freeList = voice;
    voice->poolIndex = poolSize;
    waitingVoices.push_back(nullptr);
    sortedVoices.push_back(nullptr);
    endedVoices.push_back(nullptr);
    return poolSize++;
}

template <Voice* Voice::*Newer, Voice* Voice::*Older>
void Voicer::linkAtEnd(Voice* v, Voice*& newest, Voice*& oldest, bool atNewest)
{
    if (!newest) {
        v->*Newer = v->*Older = nullptr;
        newest = oldest = v;
    } else if (atNewest) {
        v->*Newer = nullptr;
        v->*Older = newest;
        newest->*Newer = v;
        newest = v;
    } else {
        v->*Older = nullptr;
        v->*Newer = oldest;
        oldest->*Older = v;
        oldest = v;
    }
}

template <Voice* Voice::*Newer, Voice* Voice::*Older>
void Voicer::unlinkFrom(Voice* v, Voice*& newest, Voice*& oldest)
{
    if (v->*Newer)
        (v->*Newer)->*Older = v->*Older;
    else
        newest = v->*Older;
    if (v->*Older)
        (v->*Older)->*Newer = v->*Newer;
    else
        oldest = v->*Newer;
    v->*Newer = v->*Older = nullptr;
}

void Voicer::linkActive(Voice* v, bool atHead)
{
    v->inActiveList = true;
    // The channel's list keeps the active list's order, and the key's the
    // channel's: a voice linked newest or oldest is so on its channel and
    // its key too.
    const int32_t c = v->channel & 15;
    v->listedKey = uint8_t(v->key & 127);
    linkAtEnd<&Voice::newerOnKey, &Voice::olderOnKey>(v, keyNewest[c][v->listedKey], keyOldest[c][v->listedKey],
                                                      atHead);
    linkAtEnd<&Voice::newerOnChannel, &Voice::olderOnChannel>(v, channelNewest[c], channelOldest[c], atHead);
    linkAtEnd<&Voice::prevVoice, &Voice::nextVoice>(v, activeHead, activeTail, atHead);
}

void Voicer::unlinkActive(Voice* v)
{
    const int32_t c = v->channel & 15;
    unlinkFrom<&Voice::prevVoice, &Voice::nextVoice>(v, activeHead, activeTail);
    unlinkFrom<&Voice::newerOnChannel, &Voice::olderOnChannel>(v, channelNewest[c], channelOldest[c]);
    unlinkFrom<&Voice::newerOnKey, &Voice::olderOnKey>(v, keyNewest[c][v->listedKey], keyOldest[c][v->listedKey]);
    v->inActiveList = false;
}

void Voicer::followKey(Voice* v) noexcept
{
    const int32_t key = v->key & 127;
    if (!v->inActiveList || key == v->listedKey)
        return;
    const int32_t c = v->channel & 15;
    unlinkFrom<&Voice::newerOnKey, &Voice::olderOnKey>(v, keyNewest[c][v->listedKey], keyOldest[c][v->listedKey]);
    v->listedKey = uint8_t(key);
    // Before the first newer voice of the channel on that key (a start
    // leaves the voice the channel's newest, so there is none), else newest.
    Voice* newer = v->newerOnChannel;
    while (newer && newer->listedKey != key)
        newer = newer->newerOnChannel;
    if (!newer) {
        linkAtEnd<&Voice::newerOnKey, &Voice::olderOnKey>(v, keyNewest[c][key], keyOldest[c][key], true);
        return;
    }
    v->newerOnKey = newer;
    v->olderOnKey = newer->olderOnKey;
    if (newer->olderOnKey)
        newer->olderOnKey->newerOnKey = v;
    else
        keyOldest[c][key] = v;
    newer->olderOnKey = v;
}

void Voicer::freeVoice(Voice* v)
{
    if (!v || !v->inActiveList) return;
    v->kill();
    v->state = Voice::kFree;
    v->stolen = false;
    v->endNoted = false;
    unlinkActive(v);
    v->nextVoice = freeList;
    freeList = v;
    activeCount.fetch_sub(1, std::memory_order_relaxed);
}

bool Voicer::releaseOrFree(Voice* v)
{
    if (v->release()) {
        v->released = true;
        return true;
    }
    freeVoice(v);
    return false;
}

Voice* Voicer::oldestNotStolen() const
{
    for (Voice* v = activeTail; v; v = v->prevVoice)
        if (!v->stolen) return v;
    return nullptr;
}

Voice* Voicer::chooseVictim() const
{
    Voice* chosen = nullptr;
    if (stealMode == kStealQuietest) {
        double m = activeTail ? activeTail->level : 100000.0;
        for (Voice* v = activeHead; v; v = v->nextVoice) {
            if (!v->stolen && v->level <= m) {
                chosen = v;
                m = v->level;
            }
        }
    } else if (stealMode == kStealKeySplit) {
        Voice* low = nullptr;
        Voice* high = nullptr;
        double lowMin = 1000000.0, highMin = 1000000.0;
        int32_t lowCount = 0;
        for (Voice* v = activeHead; v; v = v->nextVoice) {
            if (v->stolen) continue;
            if (v->key < splitKey) {
                ++lowCount;
                if (v->level < lowMin) {
                    lowMin = v->level;
                    low = v;
                }
            } else if (v->level < highMin) {
                highMin = v->level;
                high = v;
            }
        }
        if (lowMin > highMin)
            chosen = high;
        else if (lowCount <= keepCount && high)
            chosen = high;
        else
            chosen = low;
    }
    return chosen ? chosen : oldestNotStolen();
}

void Voicer::noteEnded(Voice* v) noexcept
{
    if (v->endNoted || !v->inActiveList || endedCount >= int32_t(endedVoices.size()))
        return;
    v->endNoted = true;
    endedVoices[size_t(endedCount++)] = v;
}

Voice* Voicer::allocateVoice(int32_t c, int32_t key, bool atHead)
{
    // Clean-up: finished voices go, and a voice still holding this key is
    // released so the new note replaces it. Voices that report their end
    // are freed from their notes instead of a walk over every voice.
    if (voicesReportEnd && freeFinishedOnly) {
        for (int32_t i = 0; i < endedCount; ++i) {
            Voice* v = endedVoices[size_t(i)];
            if (v->endNoted && v->inActiveList && v->state == Voice::kFinished)
                freeVoice(v);
            else
                v->endNoted = false;
        }
        endedCount = 0;
    } else {
        for (Voice* v = activeHead; v;) {
            Voice* next = v->nextVoice;
            if (v->state == Voice::kFinished) {
                freeVoice(v);
                v = activeHead;
                continue;
            }
            if (!freeFinishedOnly && v->state == Voice::kActive && !v->released && v->channel == c &&
                v->key == key) {
                if (!releaseOrFree(v)) {
                    v = activeHead;
                    continue;
                }
            }
            v = next;
        }
    }

    int32_t limit = poolSize / 2;
    if (maxVoices != 0 && maxVoices < limit) limit = maxVoices;
    if (getActiveCount() >= limit) {
        if (Voice* victim = chooseVictim()) {
            if (victim->fadeOut() && victim->state != Voice::kFinished)
                victim->stolen = true;
            else
                freeVoice(victim);
        }
    }

    if (getActiveCount() >= poolSize && activeTail) freeVoice(activeTail);
    Voice* v = freeList;
    if (!v) return nullptr;
    freeList = v->nextVoice;
    v->channel = uint8_t(c);
    v->key = uint8_t(key);
    linkActive(v, atHead);
    int32_t n = activeCount.fetch_add(1, std::memory_order_relaxed) + 1;
    if (n > getPeakActiveCount()) peakActiveCount.store(n, std::memory_order_relaxed);
    return v;
}

Voice* Voicer::startVoice(int32_t c, int32_t key, int32_t velocity, int32_t offset, int32_t, bool atHead)
{
    Voice* v = prepareVoice(c, key, velocity, offset, atHead);
    if (!v) return nullptr;
    v->start(key, v->velocity, -1);
    finishVoiceStart(v);
    return v;
}

Voice* Voicer::prepareVoice(int32_t c, int32_t key, int32_t velocity, int32_t offset, bool atHead) noexcept
{
    if (!validChannel(c) || !validKey(key)) return nullptr;
    Channel& ch = channels[c];
    velocity = std::clamp(velocity, 0, 127);
    ch.keyVelocity[key] = uint8_t(velocity);
    voicerSetBit(ch.heldKeys, key, true);
    Voice* v = allocateVoice(c, key, atHead);
    if (!v) return nullptr;
    v->released = v->noteOffPending = v->stolen = v->sustained = v->sostenutoHeld = false;
    if (ch.sostenutoEnabled && voicerTestBit(ch.latchedKeys, key)) v->sostenutoHeld = true;
    v->key = uint8_t(key);
    v->detune = noteDetune;
    v->velocity = valueTable[velocity];
    v->keyVelocity = velocity;
    v->program = uint8_t(ch.program);
    v->volume = startVolume(c);
    v->pan = startPan(c);
    v->spread = ch.spread;
    v->pitchBend = ch.pitchBend;
    v->modWheel = ch.modWheel;
    v->startOffset = offset;
    v->releaseOffset = 0;
    v->state = Voice::kFree;
    return v;
}

void Voicer::finishVoiceStart(Voice* v) noexcept
{
    followKey(v);
    if (v->state == Voice::kFinished)
        freeVoice(v);
    else
        v->state = Voice::kActive;
}

void Voicer::stackMonoNote(int32_t c, int32_t key, int32_t velocity) noexcept
{
    Channel& ch = channels[c];
    if (ch.monoMode && ch.stackCount < kStackSize) {
        ch.noteStack[ch.stackCount][0] = uint8_t(key);
        ch.noteStack[ch.stackCount][1] = uint8_t(std::clamp(velocity, 0, 127));
        ++ch.stackCount;
    }
}

void Voicer::noteOn(int32_t c, int32_t key, int32_t velocity, int32_t offset, int32_t extra)
{
    if (!validChannel(c) || !validKey(key)) return;
    stackMonoNote(c, key, velocity);
    lastStartedVoice = startVoice(c, key, velocity, offset, extra, true);
}

void Voicer::noteOff(int32_t c, int32_t key, int32_t offset, bool all)
{
    if (!validChannel(c) || !validKey(key)) return;
    Channel& ch = channels[c];
    // A note-off before the block's start releases at once.
    offset = std::max(0, offset);
    for (Voice* v = keyOldest[c][key]; v;) {
        Voice* newer = v->newerOnKey;
        if (v->state == Voice::kActive && v->channel == c && v->key == key && !v->released && !v->noteOffPending) {
            if (ch.sustainDown && ch.sustainEnabled) {
                v->sustained = true;
            } else if (ch.sostenutoEnabled && v->sostenutoHeld) {
                v = newer;
                continue;
            } else {
                v->sostenutoHeld = false;
                v->releaseVelocity = releaseVelocity;
                v->noteOffPending = true;
                v->releaseOffset = offset;
                if (offset == 0) releaseOrFree(v);
            }
            if (!all) break;
        }
        v = newer;
    }

    // Mono mode: the key leaves the note stack; when it was the top entry the
    // key below sounds again. That key is taken off first so that playing it
    // puts it back in its place (pushing a second copy would make the last
    // key's release start itself again, a note that never ends).
    if (ch.stackCount > 0) {
        int32_t found = -1;
        for (int32_t i = ch.stackCount - 1; i >= 0; --i) {
            if ((ch.noteStack[i][0] & 0x7f) == key) {
                found = i;
                break;
            }
        }
        if (found >= 0) {
            bool wasTop = found == ch.stackCount - 1;
            for (int32_t i = found; i + 1 < ch.stackCount; ++i) {
                ch.noteStack[i][0] = ch.noteStack[i + 1][0];
                ch.noteStack[i][1] = ch.noteStack[i + 1][1];
            }
            --ch.stackCount;
            if (wasTop && ch.stackCount > 0) {
                --ch.stackCount;
                int32_t k = ch.noteStack[ch.stackCount][0] & 0x7f;
                int32_t vel = ch.noteStack[ch.stackCount][1];
                noteOn(c, k, vel, 0, -1);
            }
        }
    }
    ch.keyVelocity[key] = 0;
    voicerSetBit(ch.heldKeys, key, false);
}

void Voicer::allNotesOff()
{
    for (Channel& ch : channels) {
        std::memset(ch.keyVelocity, 0, sizeof ch.keyVelocity);
        ch.stackCount = 0;
        ch.sustainDown = false;
        ch.heldKeys[0] = ch.heldKeys[1] = 0;
        ch.latchedKeys[0] = ch.latchedKeys[1] = 0;
        std::memset(ch.noteDetuneByKey, 0, sizeof ch.noteDetuneByKey);
    }
    for (Voice* v = activeHead; v;) {
        Voice* next = v->nextVoice;
        if (v->state == Voice::kActive) {
            v->sustained = false;
            v->releaseVelocity = 0;
            releaseOrFree(v);
        }
        v = next;
    }
}

void Voicer::releaseChannel(int32_t c, bool immediate)
{
    if (!validChannel(c)) return;
    channels[c].sustainDown = false;
    for (Voice* v = channelNewest[c]; v;) {
        Voice* next = v->olderOnChannel;
        if (v->state == Voice::kActive && v->channel == c) {
            if (immediate)
                freeVoice(v);
            else
                releaseOrFree(v);
        }
        v = next;
    }
}

void Voicer::pitchBend(int32_t c, int32_t lsb, int32_t msb)
{
    if (!validChannel(c)) return;
    double value = double((lsb & 127) + 128 * (msb & 127)) / 8192.0 - 1.0;
    channels[c].pitchBend = value;
    for (Voice* v = channelNewest[c]; v; v = v->olderOnChannel) {
        if (v->channel != c) continue;
        v->pitchBend = value;
        v->setPitchBend(value);
    }
}

void Voicer::setModWheel(int32_t c, int32_t value)
{
    if (!validChannel(c)) return;
    double m = valueTable[value & 127];
    channels[c].modWheel = m;
    for (Voice* v = channelNewest[c]; v; v = v->olderOnChannel) {
        if (v->channel != c) continue;
        v->modWheel = m;
        v->setModWheel(m);
    }
}

void Voicer::setChannelVolume(int32_t c, int32_t value)
{
    if (!validChannel(c)) return;
    double vol = volumeTable[value & 127];
    channels[c].volume = vol;
    for (Voice* v = channelNewest[c]; v; v = v->olderOnChannel)
        if (v->channel == c) v->setVolume(vol);
    channelChanged.store(true, std::memory_order_relaxed);
}

void Voicer::setChannelPan(int32_t c, int32_t value)
{
    if (!validChannel(c)) return;
    double p = valueTable[value & 127];
    channels[c].pan = p;
    for (Voice* v = channelNewest[c]; v; v = v->olderOnChannel)
        if (v->channel == c) v->setPan(p);
    channelChanged.store(true, std::memory_order_relaxed);
}

void Voicer::setChannelSpread(int32_t c, double value)
{
    if (!validChannel(c)) return;
    channels[c].spread = value;
    for (Voice* v = channelNewest[c]; v; v = v->olderOnChannel)
        if (v->channel == c) v->setPanSpread(value);
}

void Voicer::programChange(int32_t c, int32_t value, int32_t)
{
    if (!validChannel(c)) return;
    channels[c].program = int16_t(value);
    lastProgramValue = value;
    programChangedChannels.fetch_or(uint32_t(1) << c, std::memory_order_acq_rel);
    channelChanged.store(true, std::memory_order_relaxed);
}

void Voicer::sustainPedal(int32_t c, int32_t value, int32_t offset)
{
    if (!validChannel(c)) return;
    Channel& ch = channels[c];
    bool down = value >= 64;
    ch.sustainDown = down;
    if (!ch.sustainEnabled || down) return;
    for (;;) {
        Voice* held = nullptr;
        for (Voice* v = channelNewest[c]; v; v = v->olderOnChannel) {
            if (v->channel == c && v->sustained) {
                held = v;
                break;
            }
        }
        if (!held) break;
        held->sustained = false;
        noteOff(c, held->key, offset, false);
    }
}

// The pedal only acts on a channel that has sostenuto switched on; otherwise
// lifting it would release every note still held on the keys.
void Voicer::sostenutoPedal(int32_t c, int32_t value, int32_t offset)
{
    if (!validChannel(c)) return;
    Channel& ch = channels[c];
    bool down = value >= 64;
    ch.sostenutoDown = down;
    if (!ch.sostenutoEnabled) return;
    ch.latchedKeys[0] = down ? ch.heldKeys[0] : 0;
    ch.latchedKeys[1] = down ? ch.heldKeys[1] : 0;
    for (Voice* v = channelNewest[c]; v;) {
        Voice* next = v->olderOnChannel;
        if (v->channel == c) {
            if (down) {
                v->sostenutoHeld = true;
            } else if (v->sostenutoHeld) {
                v->sostenutoHeld = false;
                noteOff(c, v->key, offset, false);
                v = channelNewest[c];
                continue;
            }
        }
        v = next;
    }
}

void Voicer::softPedal(int32_t c, int32_t value, int32_t)
{
    if (validChannel(c)) channels[c].softDown = value >= 64;
}

void Voicer::portamentoSwitch(int32_t c, int32_t value, int32_t)
{
    if (validChannel(c)) channels[c].portamentoOn = value >= 64;
}

void Voicer::controlChange(int32_t c, int32_t controller, int32_t value, int32_t)
{
    if (!validChannel(c) || !validKey(controller)) return;
    Channel& ch = channels[c];
    ch.controllerValues[controller] = int8_t(value);
    if (controller == 121) {
        ch.pitchBend = 0;
        ch.modWheel = 0;
        for (Voice* v = channelNewest[c]; v; v = v->olderOnChannel) {
            if (v->channel != c) continue;
            v->pitchBend = 0;
            v->modWheel = 0;
            v->setPitchBend(0);
            v->setModWheel(0);
        }
        sustainPedal(c, 0, 0);
        return;
    }
    for (Voice* v = channelNewest[c]; v; v = v->olderOnChannel)
        if (v->channel == c) v->controlChange(controller, value);
}

void Voicer::channelPressure(int32_t c, int32_t value, int32_t)
{
    if (!validChannel(c)) return;
    double p = valueTable[value & 127];
    for (Voice* v = channelNewest[c]; v; v = v->olderOnChannel)
        if (v->channel == c) v->setPressure(p);
}

void Voicer::setChannelMode(int32_t c, bool mono)
{
    if (!validChannel(c) || channels[c].monoMode == mono) return;
    channels[c].monoMode = mono;
    channels[c].stackCount = 0;
}

void Voicer::setVolumeCurve(int32_t type)
{
    int32_t positions[kChannels];
    for (int32_t c = 0; c < kChannels; ++c) {
        int32_t found = 127;
        for (int32_t k = 0; k < kKeys; ++k) {
            if (volumeTable[k] > channels[c].volume) {
                found = std::max(0, k - 1);
                break;
            }
        }
        positions[c] = found;
    }
    volumeCurveType = int16_t(type);
    for (int32_t k = 0; k < kKeys; ++k) {
        double x = k / 127.0;
        volumeTable[k] = type == 2 ? x * x : type == 3 ? x * x * x : x;
    }
    for (int32_t c = 0; c < kChannels; ++c) setChannelVolume(c, positions[c]);
}

// A table from outside is clamped to 0..127: the map's values index the
// 128-entry value table.
void Voicer::setVelocityCurve(int32_t c, int32_t type, const uint8_t* table)
{
    if (!validChannel(c)) return;
    uint8_t* map = channels[c].velocityMap;
    switch (type) {
    case 0:
        for (int32_t i = 0; i < kKeys; ++i) map[i] = uint8_t(i);
        break;
    case 1:
        for (int32_t i = 0; i < kKeys; ++i) map[i] = uint8_t(std::sqrt(i / 127.0) * 127.0 + 0.5);
        break;
    case 2:
        for (int32_t i = 0; i < kKeys; ++i) map[i] = uint8_t(i * i / 127.0 + 0.5);
        break;
    case 3:
        for (int32_t i = 0; i < kKeys; ++i) map[i] = 127;
        break;
    case -1:
        if (!table) return;
        for (int32_t i = 0; i < kKeys; ++i) map[i] = std::min<uint8_t>(table[i], 127);
        break;
    default:
        return;
    }
    channels[c].velocityCurveType = type;
}

int32_t Voicer::softened(const Channel& ch, int32_t v) const
{
    if (ch.softDown && ch.softEnabled) v = int32_t(v * softPedalFactor);
    return v;
}

void Voicer::processEvents(const VstEvents* events)
{
    if (!events) return;
    VstEvent* const* list = vstEventRecords(events);
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* e = list[i];
        if (!e || e->type != 1) continue;
        auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
        int32_t status = uint8_t(midi->midiData[0]) & 0xf0;
        noteDetune = status == 0x90 ? double(int8_t(midi->detune)) * 0.01 : 0.0;
        processMidiMessage(midi, status);
    }
}

void Voicer::processMidiMessage(const VstMidiEvent* event, int32_t status)
{
    parseMidiByte(uint8_t(event->midiData[0]), event->deltaFrames, -1);
    parseMidiByte(uint8_t(event->midiData[1]), 0, event->noteLength);
    if (status != 0xc0 && status != 0xd0) parseMidiByte(uint8_t(event->midiData[2]), 0, event->noteLength);
}

void Voicer::parseMidiByte(uint8_t byte, int32_t offset, int32_t extra)
{
    if (byte >= 0x80) {
        eventOffset = offset;
        runningStatus = byte >= 0xf0 ? 0xf0 : byte & 0xf0;
        currentChannel = multiChannel ? byte & 0x0f : 0;
        haveFirstData = false;
        return;
    }
    const int32_t c = currentChannel;
    switch (runningStatus) {
    case 0x80:
    case 0x90:
    case 0xb0:
    case 0xe0:
        if (!haveFirstData) {
            firstData = byte;
            haveFirstData = true;
            return;
        }
        haveFirstData = false;
        channelMessage(runningStatus, c, firstData, byte, eventOffset, offset, extra);
        return;
    case 0xc0:
    case 0xd0:
        channelMessage(runningStatus, c, byte, 0, eventOffset, offset, extra);
        return;
    default:
        runningStatus = 0;
        haveFirstData = false;
        return;
    }
}

void Voicer::channelMessage(int32_t kind, int32_t c, int32_t first, int32_t second, int32_t noteOffset,
    int32_t controlOffset, int32_t extra) noexcept
{
    if (!validChannel(c)) return;
    Channel& ch = channels[c];
    first &= 0x7f;
    second &= 0x7f;
    switch (kind) {
    case 0x80:
        releaseVelocity = valueTable[softened(ch, ch.velocityMap[second])];
        noteOff(c, first, noteOffset, false);
        break;
    case 0x90:
        if (second == 0) {
            releaseVelocity = 0;
            noteOff(c, first, noteOffset, false);
        } else {
            ch.noteDetuneByKey[first] = float(noteDetune);
            noteOn(c, first, softened(ch, ch.velocityMap[second]), noteOffset, extra);
        }
        break;
    case 0xb0:
        switch (first) {
        case 1: setModWheel(c, second); break;
        case 7: setChannelVolume(c, second); break;
        case 10: setChannelPan(c, second); break;
        case 64: sustainPedal(c, second, controlOffset); break;
        case 65: portamentoSwitch(c, second, controlOffset); break;
        case 66: sostenutoPedal(c, second, controlOffset); break;
        case 67: softPedal(c, second, controlOffset); break;
        case 123: allNotesOff(); break;
        default: break;
        }
        controlChange(c, first, second, controlOffset);
        break;
    case 0xc0:
        programChange(c, first, extra);
        break;
    case 0xd0:
        channelPressure(c, first, extra);
        break;
    case 0xe0:
        pitchBend(c, first, second);
        break;
    default:
        break;
    }
}

void Voicer::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    if (outputs && frames > 0)
        for (int32_t i = 0; i < numOutputs; ++i)
            if (outputs[i]) std::memset(outputs[i], 0, sizeof(float) * size_t(frames));
    process(inputs, outputs, frames);
}

void Voicer::process(float** inputs, float** outputs, int32_t frames)
{
    if (frames < 0) return;
    // Wraps after 2^31 frames (13 hours at 44.1 kHz) instead of overflowing.
    frameCounter = int32_t(uint32_t(frameCounter) + uint32_t(frames));

    if (maxVoices != 0 && maxVoices < getActiveCount() && activeTail && !activeTail->stolen) {
        if (activeTail->fadeOut())
            activeTail->stolen = true;
        else
            freeVoice(activeTail);
    }

    auto shift = [&](int32_t by) {
        for (int32_t i = 0; i < numInputs; ++i) shiftedInputs[size_t(i)] = inputs && inputs[i] ? inputs[i] + by : nullptr;
        for (int32_t i = 0; i < numOutputs; ++i)
            shiftedOutputs[size_t(i)] = outputs && outputs[i] ? outputs[i] + by : nullptr;
    };

    // Voices that render the whole block wait until the block's other voices
    // have rendered, and then render in groups; the voices between them
    // (starting, ending or of another kernel) do not break a group. Which
    // voices wait, and their order, depend on the voices alone, so a block
    // adds its voices in the same order whether or not the group kernel is
    // there.
    // A note-off whose release has begun is done with: the voice releases
    // in its groups like one released at once.
    int32_t waitingCount = 0;
    const auto waitingRoom = int32_t(waitingVoices.size());
    // The walk meets the voices one after another, each read waiting on the
    // one before: the block before's waiting voices, most of this block's,
    // are asked for all at once first (a voice since freed is only read
    // for nothing).
    for (int32_t i = 0; i < std::min(waitedBefore, waitingRoom); ++i) {
        __builtin_prefetch(&waitingVoices[size_t(i)]->state);
        __builtin_prefetch(&waitingVoices[size_t(i)]->nextVoice);
    }
    for (Voice* v = activeHead; v;) {
        Voice* next = v->nextVoice;
        if (v->state == Voice::kActive && v->startOffset == 0 && v->releaseOffset == 0 &&
            (!v->noteOffPending || v->released) && waitingCount < waitingRoom && canRenderTogether(v)) {
            waitingVoices[size_t(waitingCount++)] = v;
            v = next;
            continue;
        }
        if (v->state == Voice::kFinished) {
            freeVoice(v);
        } else if (v->state == Voice::kActive) {
            int32_t s = v->startOffset;
            int32_t r = v->releaseOffset;
            if (s == 0 && r == 0) {
                if (!v->noteOffPending || v->released || releaseOrFree(v)) v->render(inputs, outputs, frames, 0);
            } else if (s >= frames) {
                v->startOffset -= frames;
                if (r != 0) v->releaseOffset -= frames;
            } else {
                s = std::max(0, s);
                shift(s);
                v->startOffset = 0;
                if (r == 0) {
                    v->render(shiftedInputs.data(), shiftedOutputs.data(), frames - s, s);
                } else if (r >= frames) {
                    v->releaseOffset -= frames;
                    v->render(shiftedInputs.data(), shiftedOutputs.data(), frames - s, s);
                } else {
                    // A release due before the start (note-off with a smaller
                    // offset than its note-on) happens at the start.
                    r = std::max(r, s);
                    if (r > s) v->render(shiftedInputs.data(), shiftedOutputs.data(), r - s, s);
                    v->releaseOffset = 0;
                    if (releaseOrFree(v) && r < frames) {
                        shift(r);
                        v->render(shiftedInputs.data(), shiftedOutputs.data(), frames - r, r);
                    }
                }
            }
        }
        v = next;
    }
    waitedBefore = waitingCount;
    renderGroups(inputs, outputs, frames, waitingCount);
}

// Each bit set in `words`, in order, as its number.
template <size_t Words, class Visit>
static void forEachBit(const uint64_t (&words)[Words], Visit&& visit)
{
    for (size_t w = 0; w < Words; ++w)
        for (uint64_t bits = words[w]; bits != 0; bits &= bits - 1)
            visit(int32_t(w * 64) + __builtin_ctzll(bits));
}

// Each key's voices linked in the order they came, the keys met as bits:
// a walk costs the voices and the keys met, not every key there could be
// (a block's voices meet few of them).
struct Voicer::SortBuckets
{
    static constexpr int32_t kWords = (kGroupKeys + 63) / 64;
    Voice* first[kGroupKeys];
    Voice* last[kGroupKeys];
    int32_t size[kGroupKeys];
    uint64_t met[kWords] = {};

    void add(Voice* v, int32_t key)
    {
        const uint64_t bit = uint64_t(1) << (key & 63);
        uint64_t& word = met[key >> 6];
        if (word & bit) {
            last[key]->sortNext = v;
            ++size[key];
        } else {
            word |= bit;
            first[key] = v;
            size[key] = 1;
        }
        last[key] = v;
    }

    // Every key met, in order; empty after.
    template <class Visit>
    void keys(Visit&& visit)
    {
        forEachBit(met, visit);
        std::fill(std::begin(met), std::end(met), 0);
    }

    // A key's voices, first to last. A voice's link is read before it is
    // visited, so the visit may add it to other buckets.
    template <class Visit>
    void voices(int32_t key, Visit&& visit) const
    {
        Voice* const end = last[key];
        for (Voice* v = first[key];;) {
            Voice* const next = v->sortNext;
            visit(v);
            if (v == end)
                break;
            v = next;
        }
    }

    template <class Visit>
    void walk(Visit&& visit)
    {
        keys([&](int32_t key) { voices(key, visit); });
    }
};

void Voicer::takeGroupKeys(Voice* const* voices, int32_t count) const
{
    for (int32_t i = 0; i < count; ++i)
        voices[i]->setSortKeys(groupKey(voices[i]), groupOrder(voices[i]), kGroupKeys);
}

// The sort below by counting, where each order is of one key (the usual
// case): the voices by order, stable, then each key's first ones fill its
// whole groups and the others are the rest, in that order. Arrays, not lists
// through the voices: the pass walks no voice after another. False: an
// order of two keys met, nothing moved.
bool Voicer::sortByOrder(Voice** waiting, int32_t count)
{
    constexpr int32_t kWords = (kGroupKeys + 63) / 64;
    if (count > int32_t(sortedVoices.size()))
        return false;
    uint64_t ordersMet[kWords] = {};
    uint64_t keysMet[kWords] = {};
    int32_t orderSize[kGroupKeys];
    int32_t orderKey[kGroupKeys];
    int32_t keySize[kGroupKeys] = {};
    for (int32_t i = 0; i < count; ++i) {
        const Voice* const v = waiting[i];
        const int32_t key = v->sortKey;
        const int32_t order = v->sortOrder;
        const uint64_t bit = uint64_t(1) << (order & 63);
        uint64_t& word = ordersMet[order >> 6];
        if (word & bit) {
            if (orderKey[order] != key)
                return false;
            ++orderSize[order];
        } else {
            word |= bit;
            orderKey[order] = key;
            orderSize[order] = 1;
        }
        keysMet[key >> 6] |= uint64_t(1) << (key & 63);
        ++keySize[key];
    }
    // Where each order's voices begin.
    int32_t orderNext[kGroupKeys];
    int32_t at = 0;
    forEachBit(ordersMet, [&](int32_t order) {
        orderNext[order] = at;
        at += orderSize[order];
    });
    Voice** const byOrder = sortedVoices.data();
    for (int32_t i = 0; i < count; ++i)
        byOrder[orderNext[waiting[i]->sortOrder]++] = waiting[i];
    // Where each key's whole groups begin, keys in turn; its size becomes
    // the voices it still places there.
    int32_t next[kGroupKeys];
    int32_t front = 0;
    forEachBit(keysMet, [&](int32_t key) {
        next[key] = front;
        keySize[key] = keySize[key] / kRenderGroup * kRenderGroup;
        front += keySize[key];
    });
    // The voices by order, each order's of its one key.
    int32_t from = 0;
    forEachBit(ordersMet, [&](int32_t order) {
        const int32_t key = orderKey[order];
        for (const int32_t end = from + orderSize[order]; from < end; ++from) {
            if (keySize[key] > 0) {
                --keySize[key];
                waiting[next[key]++] = byOrder[from];
            } else {
                waiting[front++] = byOrder[from];
            }
        }
    });
    return true;
}

void Voicer::renderGroups(float** inputs, float** outputs, int32_t frames, int32_t count)
{
    // Stable sorts: by key; each key's whole groups first, of its voices by
    // order, and the rest after them, by order. Keys of one value need no
    // sort.
    Voice** waiting = waitingVoices.data();
    int32_t firstKey = -1;
    int32_t firstOrder = -1;
    bool oneKey = true;
    bool oneOrder = true;
    takeGroupKeys(waiting, count);
    for (int32_t i = 0; i < count; ++i) {
        const Voice* v = waiting[i];
        if (i == 0) {
            firstKey = v->sortKey;
            firstOrder = v->sortOrder;
        }
        oneKey = oneKey && v->sortKey == firstKey;
        oneOrder = oneOrder && v->sortOrder == firstOrder;
    }
    // One key: its whole groups and the rest are its voices by order. An
    // order of two keys takes the sort by key.
    if (oneOrder ? !oneKey : !sortByOrder(waiting, count)) {
        SortBuckets byKey;
        SortBuckets rest;
        for (int32_t i = 0; i < count; ++i)
            byKey.add(waiting[i], waiting[i]->sortKey);
        // The first voices by order of each key that fill whole groups go to
        // the front, in turn; the rest behind them, by order.
        int32_t front = 0;
        byKey.keys([&](int32_t key) {
            const int32_t fill = byKey.size[key] / kRenderGroup * kRenderGroup;
            if (fill == 0) {
                byKey.voices(key, [&](Voice* v) { rest.add(v, v->sortOrder); });
                return;
            }
            int32_t placed = 0;
            auto place = [&](Voice* v) {
                if (placed++ < fill)
                    waiting[front++] = v;
                else
                    rest.add(v, v->sortOrder);
            };
            if (oneOrder) {
                byKey.voices(key, place);
            } else {
                SortBuckets inKey;
                byKey.voices(key, [&](Voice* v) { inKey.add(v, v->sortOrder); });
                inKey.walk(place);
            }
        });
        rest.walk([&](Voice* v) { waiting[front++] = v; });
    }
    Voice* const* order = waiting;
    // While a group renders, the groups after it are asked for: the voices
    // two groups on, and what the next group's voices point to. A group's
    // own misses then lie behind the groups before it, not at its start.
    auto size = [&](int32_t at) { return std::min(kRenderGroup, count - at); };
    // The first group has no group before it to hide its misses: its voices
    // and what they point to are asked for at once, so that they overlap.
    prepareTogether(order, size(0), 0);
    prepareTogether(order, size(0), 1);
    if (count > kRenderGroup)
        prepareTogether(order + kRenderGroup, size(kRenderGroup), 0);
    for (int32_t i = 0; i < count; i += kRenderGroup) {
        const int32_t n = size(i);
        if (i + kRenderGroup < count)
            prepareTogether(order + i + kRenderGroup, size(i + kRenderGroup), 1 + kPrepareLater);
        if (i + 2 * kRenderGroup < count)
            prepareTogether(order + i + 2 * kRenderGroup, size(i + 2 * kRenderGroup), kPrepareLater);
        if (n == 1)
            order[i]->render(inputs, outputs, frames, 0);
        else
            renderTogether(order + i, n, inputs, outputs, frames);
        finishTogether();
    }
}

void Voicer::renderTogether(Voice* const* voices, int32_t count, float** inputs, float** outputs, int32_t frames)
{
    for (int32_t i = 0; i < count; ++i)
        voices[i]->render(inputs, outputs, frames, 0);
}
