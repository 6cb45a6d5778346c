/*
 * Runs up to four effects over a channel pair, adds the result to an output, and saves or loads
 * the whole bank. One atomic state, busy, guards the slots: a change spins until it is idle,
 * whereas a processing call tries once and falls back to mixing its input unprocessed. The private
 * helpers that alter slots take no lock themselves and count on the caller having begun a change.
 * Whether any effect is active is recomputed after slot changes and kept in an atomic flag that
 * can be read without entering that state.
 */
#include "sampler/voicedata/vseffectslots.h"

#include "sampler/files/vstfilestream.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/vseffectpreset.h"
#include "sampler/voicedata/vseffectregistry.h"

#include <thread>

// Both counts are clamped to 0 through kSlots, so 7 becomes 4 and -1 becomes 0. Loops up to them
// stay inside the arrays.
VsEffectSlots::VsEffectSlots(int32_t slots, int32_t levelsInUse)
    : slotCount(slots < 0 ? 0 : (slots > kSlots ? kSlots : slots))
    , levelCount(levelsInUse < 0 ? 0 : (levelsInUse > kSlots ? kSlots : levelsInUse))
{
}

VsEffectSlots::~VsEffectSlots()
{
    // Waits for a running processing call, which may still be using the effects about to be
    // released.
    beginChange();
    emptySlots();
    endChange();
}

// Not reentrant: a second call before endChange would spin forever, even on the same thread.
void VsEffectSlots::beginChange()
{
    for (;;) {
        // A failed exchange overwrites expected with the state it found, so it must be set to
        // kIdle again for each try.
        int32_t expected = kIdle;
        if (busy.compare_exchange_weak(expected, kChanging, std::memory_order_acquire)) return;
        std::this_thread::yield();
    }
}

void VsEffectSlots::endChange()
{
    busy.store(kIdle, std::memory_order_release);
}

// Drops the bank's reference to each effect. Output assignments and send levels stay as they are.
void VsEffectSlots::emptySlots()
{
    for (VsEffect*& e : effects) {
        if (e) {
            e->release();
            e = nullptr;
        }
    }
    effectCount = 0;
    effectActive.store(false, std::memory_order_release);
}

bool VsEffectSlots::recomputeActive()
{
    bool any = false;
    for (int32_t i = 0; i < kSlots; ++i)
        if (effects[i] && effects[i]->isActive()) any = true;
    effectActive.store(any, std::memory_order_release);
    return any;
}

// Takes over the caller's reference without adding one, and releases the effect that held the
// slot. Null just empties it. The index must already be checked.
bool VsEffectSlots::place(int32_t index, VsEffect* effect)
{
    if (effects[index]) {
        effects[index]->release();
        effects[index] = nullptr;
        --effectCount;
    }
    if (effect) {
        // The effect learns the bank's rate and block size before any processing call can reach
        // it.
        effect->setSampleRate(sampleRate, blockSize);
        effects[index] = effect;
        ++effectCount;
    }
    return recomputeActive();
}

bool VsEffectSlots::setEffect(int32_t index, VsEffect* effect)
{
    // An effect offered for an invalid index is not taken, so its reference remains with the
    // caller.
    if (index < 0 || index >= slotCount) return isEffectActive();
    beginChange();
    bool active = place(index, effect);
    endChange();
    return active;
}

void VsEffectSlots::clear()
{
    beginChange();
    emptySlots();
    endChange();
}

void VsEffectSlots::setAllActive(bool on)
{
    beginChange();
    for (VsEffect* e : effects)
        if (e) e->setActive(on);
    recomputeActive();
    endChange();
}

void VsEffectSlots::setSlotActive(int32_t index, bool on)
{
    if (index < 0 || index >= kSlots || !effects[index]) return;
    beginChange();
    effects[index]->setActive(on);
    recomputeActive();
    endChange();
}

void VsEffectSlots::setSampleRate(float rate, int32_t size)
{
    if (rate == sampleRate && size == blockSize) return;
    beginChange();
    sampleRate = rate;
    blockSize = size;
    for (VsEffect* e : effects)
        if (e) e->setSampleRate(rate, size);
    endChange();
}

void VsEffectSlots::setSendLevel(int32_t i, float level)
{
    if (i < 0 || i >= kSlots) return;
    levels[i] = level;
    bool any = false;
    // Only levels in use count: with a levelCount of 2, a level set at index 3 is stored but does
    // not make the sends active.
    for (int32_t k = 0; k < levelCount; ++k)
        if (levels[k] > 0.0f) any = true;
    sendActive = any;
}

void VsEffectSlots::mixInto(float* input[2], float* output[2], int32_t frames)
{
    if (!output) return;
    for (int32_t c = 0; c < 2; ++c) {
        float* in = input[c];
        float* out = output[c];
        // When both point to the same buffer the signal is already there, and adding it would
        // double it.
        if (!in || !out || in == out) continue;
        for (int32_t i = 0; i < frames; ++i) out[i] += in[i];
    }
}

void VsEffectSlots::process(float* input[2], float* output[2], int32_t frames, double tempo, double songPosition)
{
    int32_t expected = kIdle;
    // The strong exchange matters because there is no retry: a weak one may fail without cause and
    // leave the effects out for a block.
    if (!busy.compare_exchange_strong(expected, kProcessing, std::memory_order_acquire)) {
        mixInto(input, output, frames); // the bank is being changed
        return;
    }
    // The effects run in series in slot order, each working in place on what the one before left
    // in input.
    for (int32_t i = 0; i < slotCount; ++i)
        if (effects[i] && effects[i]->isActive()) effects[i]->process(input, frames, tempo, songPosition);
    mixInto(input, output, frames);
    busy.store(kIdle, std::memory_order_release);
}

void VsEffectSlots::processSlot(int32_t index, float* input[2], float* output[2], int32_t frames, double tempo,
                                double songPosition)
{
    if (index < 0 || index >= kSlots) return;
    int32_t expected = kIdle;
    if (!busy.compare_exchange_strong(expected, kProcessing, std::memory_order_acquire)) {
        mixInto(input, output, frames);
        return;
    }
    VsEffect* e = effects[index];
    if (!e) {
        mixInto(input, output, frames);
    } else if (e->isActive()) {
        e->process(input, frames, tempo, songPosition);
        mixInto(input, output, frames);
    }
    busy.store(kIdle, std::memory_order_release);
}

// Each slot is written as an occupied flag, then name, active flag and preset record if occupied,
// then its output. readChunk depends on this order.
bool VsEffectSlots::writeChunk(VstFileStream& stream)
{
    if (!stream.writeTag(vsTag("VsFx"))) return false;
    VstChunk chunk(stream);
    bool ok = chunk.beginWrite() && stream.writeInt32(1) && stream.writeInt32(slotCount);
    for (int32_t i = 0; ok && i < slotCount; ++i) {
        VsEffect* e = effects[i];
        ok = stream.writeInt32(e ? 1 : 0);
        if (ok && e) {
            VsEffectPreset preset;
            VsEffectRegistry::storePreset(e, preset);
            ok = stream.writeString(e->getName() ? e->getName() : "", true) >= 0
                 && stream.writeInt32(e->isActive() ? 1 : 0) && preset.writeRecord(stream);
        }
        ok = ok && stream.writeInt32(outputs[i]);
    }
    ok = ok && stream.writeInt32(extraValue) && stream.writeInt32(0) && stream.writeInt32(levelCount);
    for (int32_t i = 0; ok && i < levelCount; ++i) ok = stream.writeFloat(levels[i]) && stream.writeInt32(0);
    return ok && chunk.endWrite() > 0;
}

bool VsEffectSlots::readChunk(VstFileStream& stream)
{
    // The whole read is one change: no processing call runs in a half-read bank.
    beginChange();
    emptySlots();
    int32_t tag = 0;
    if (!stream.readInt32(tag) || tag != vsTag("VsFx")) {
        endChange();
        return false;
    }
    VstChunk chunk(stream);
    int32_t version = 0, n = 0;
    // A slot takes at least 8 bytes, the flag and the output, so a count the chunk cannot hold is
    // refused before the loop.
    if (!chunk.beginRead() || !stream.readInt32(version) || !stream.readInt32(n) || n < 0
        || int64_t(n) * 8 > chunk.remaining()) {
        endChange();
        return false;
    }
    slotCount = n < kSlots ? n : kSlots;
    bool ok = true;
    // Runs over the stored count, not slotCount: slots past the fourth are read and dropped so
    // that the levels behind them are found.
    for (int32_t i = 0; ok && i < n; ++i) {
        int32_t occupied = 0, output = 0;
        if (!stream.readInt32(occupied)) {
            ok = false;
            break;
        }
        if (occupied) {
            char name[129];
            vsReadText(stream, name, 128);
            int32_t active = 0;
            VsEffectPreset preset;
            if (!stream.readInt32(active) || !preset.readRecord(stream)) {
                ok = false;
                break;
            }
            if (i < slotCount) {
                // An unknown name leaves the slot empty, and reading goes on with the next one.
                if (VsEffect* e = VsEffectRegistry::global().createEffectByName(name)) {
                    // The result is not needed: if the preset does not fit, the effect keeps the
                    // values it was created with.
                    VsEffectRegistry::applyPreset(e, preset);
                    place(i, e);
                    e->setActive(active != 0);
                    // place worked out the flag before the stored active state was set, so it has
                    // to be done again.
                    recomputeActive();
                }
            }
        }
        if (!stream.readInt32(output)) {
            ok = false;
            break;
        }
        if (i < slotCount) outputs[i] = output;
    }
    int32_t extra = 0, reserved = 0, m = 0;
    if (ok)
        ok = stream.readInt32(extra) && stream.readInt32(reserved) && stream.readInt32(m) && m >= 0
             && int64_t(m) * 8 <= chunk.remaining();
    if (ok) {
        extraValue = extra;
        levelCount = m < kSlots ? m : kSlots;
        // Each level is followed by a reserved integer, which gives the 8 bytes per level checked
        // above.
        for (int32_t i = 0; ok && i < m; ++i) {
            float level = 0.0f;
            ok = stream.readFloat(level) && stream.readInt32(reserved);
            if (ok && i < levelCount) levels[i] = level;
        }
        bool any = false;
        for (int32_t i = 0; i < levelCount; ++i)
            if (levels[i] > 0.0f) any = true;
        sendActive = any;
    }
    // Moves on to the chunk's end even after a failed slot or level, so the caller does not resume
    // in the middle of it.
    chunk.skipToEnd();
    endChange();
    return ok;
}
