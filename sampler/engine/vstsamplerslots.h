#pragma once
#include "sampler/engine/slotvoicelist.h"
#include "sampler/engine/vstsamplerchannel.h"

#include <atomic>
#include <cstdint>
#include <memory>

class Voicer;
class VstSamplesPool;

// The 16 program slots of the voice engine with the table of which slots
// listen on each MIDI channel, the per-slot voice lists and the resampling
// quality. The engine owns one.
// Threads: setSlotMidiChannel, invalidateSlotKeyMap and setResamplingQuality
// run on the main thread and first silence the engine; the render side reads
// the channel rows, the quality and each slot's key map (taken with beginBlock).
class VstSamplerSlots
{
public:
    static constexpr int32_t kSlots = 16;
    static constexpr int32_t kChannels = 16;

    // `engine` is silenced before slot changes (may be null in tests).
    VstSamplerSlots(Voicer* engine, VstSamplesPool* samplePool, int32_t voiceCount);
    ~VstSamplerSlots();
    VstSamplerSlots(const VstSamplerSlots&) = delete;
    VstSamplerSlots& operator=(const VstSamplerSlots&) = delete;

    VstSamplerChannel* getSlot(int32_t slot) const { return slot >= 0 && slot < kSlots ? slots[slot] : nullptr; }

    // Main thread. The channel is clamped to 0..15 (settings files store it
    // unchecked and it indexes the 16 rows).
    void setSlotMidiChannel(int32_t slot, int32_t channel);
    void invalidateSlotKeyMap(int32_t slot);
    // -1..4; -1 is kept as 0 ("Fast"), since every interpolation needs at
    // least one frame of margin. Other values only silence the engine.
    void setResamplingQuality(int32_t quality);

    // Any thread.
    int32_t getResamplingQuality() const { return quality.load(std::memory_order_relaxed); }
    int32_t getInterpolationMargin() const { return margin.load(std::memory_order_relaxed); }
    // Entry i of the row of MIDI channel `row`: a slot number, or -1 after the last.
    int32_t slotOfMidiChannel(int32_t row, int32_t i) const;

    // Render side: every slot takes its newest key map.
    void beginBlock();
    SlotVoiceList& getSlotVoices(int32_t slot) { return *voiceLists[slot & 15]; }

private:
    void rebuildRows();

    Voicer* engine;
    VstSamplerChannel* slots[kSlots] = {};
    std::unique_ptr<SlotVoiceList> voiceLists[kSlots];
    std::atomic<int16_t> slotsOfMidiChannel[kChannels][kSlots];
    std::atomic<int32_t> quality { 1 };
    std::atomic<int32_t> margin { 2 };
};
