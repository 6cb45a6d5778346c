/*
 * Keeps 16 program slots and, for each MIDI channel, a row of the slots listening on it, filled up
 * with -1. Changing a slot's channel silences the engine, changes the channel and builds every row
 * anew; readers then walk a row through slotOfMidiChannel.
 */
#include "sampler/engine/vstsamplerslots.h"

#include "sampler/engine/voicer.h"

#include <algorithm>

VstSamplerSlots::VstSamplerSlots(Voicer* e, VstSamplesPool* samplePool, int32_t voiceCount)
    : engine(e)
{
    for (int32_t i = 0; i < kSlots; ++i) {
        slots[i] = new VstSamplerChannel(int16_t(i), int16_t(i), samplePool);
        voiceLists[i] = std::make_unique<SlotVoiceList>(voiceCount);
    }
    rebuildRows();
}

VstSamplerSlots::~VstSamplerSlots()
{
    for (VstSamplerChannel*& slot : slots) {
        slot->release();
        slot = nullptr;
    }
}

void VstSamplerSlots::rebuildRows()
{
    for (auto& row : slotsOfMidiChannel)
        for (auto& entry : row) entry.store(-1, std::memory_order_relaxed);
    for (int32_t i = 0; i < kSlots; ++i) {
        // Slots enter in rising order, each at the first free place: with slots 0 and 5 on channel
        // 2, row 2 reads 0, 5, -1.
        auto& row = slotsOfMidiChannel[slots[i]->getMidiChannel()];
        for (auto& entry : row) {
            if (entry.load(std::memory_order_relaxed) < 0) {
                entry.store(int16_t(i), std::memory_order_relaxed);
                break;
            }
        }
    }
}

void VstSamplerSlots::setSlotMidiChannel(int32_t slot, int32_t channel)
{
    // Runs before the range check, so a bad slot number silences the engine too.
    if (engine) engine->allNotesOff();
    if (slot < 0 || slot >= kSlots) return;
    slots[slot]->setMidiChannel(channel);
    rebuildRows();
}

void VstSamplerSlots::invalidateSlotKeyMap(int32_t slot)
{
    if (slot < 0 || slot >= kSlots) return;
    slots[slot]->clearKeyMap();
}

void VstSamplerSlots::setResamplingQuality(int32_t q)
{
    if (engine) engine->allNotesOff();
    if (q < -1 || q > 4) return;
    q = std::max(q, 0);
    quality.store(q, std::memory_order_relaxed);
    // Quality 0 takes 1 frame of margin, 1 takes 2, and 2 to 4 take 3.
    margin.store(q == 0 ? 1 : q == 1 ? 2 : 3, std::memory_order_relaxed);
}

int32_t VstSamplerSlots::slotOfMidiChannel(int32_t row, int32_t i) const
{
    if (row < 0 || row >= kChannels || i < 0 || i >= kSlots) return -1;
    return slotsOfMidiChannel[row][i].load(std::memory_order_relaxed);
}

void VstSamplerSlots::beginBlock()
{
    for (VstSamplerChannel* slot : slots) slot->beginBlock();
}
