#pragma once
#include "sampler/files/vstplugobject.h"

#include <atomic>
#include <cstdint>
#include <vector>

class VstSample;
class VstSamplerPatch;
class VstSamplesPool;

// One entry of a key map: a zone and its gain, chained to the next zone of
// the same key and velocity. A cell without zone ends the chain.
struct VstKeyCell
{
    VstSample* zone = nullptr;
    VstKeyCell* next = nullptr;
    float gain = 1.0f;
};

// The zones of a program by key and velocity: 128 x 128 first cells in one
// block, further cells chained one by one. Built on the main thread, then
// handed to the render thread whole; never changed while published.
class VstKeyMap
{
public:
    static constexpr int32_t kKeys = 128;
    VstKeyMap();
    ~VstKeyMap();
    VstKeyMap(const VstKeyMap&) = delete;
    VstKeyMap& operator=(const VstKeyMap&) = delete;

    const VstKeyCell* cells(int32_t key, int32_t velocity) const { return &first[key * kKeys + velocity]; }
    VstKeyCell* cellsToEdit(int32_t key, int32_t velocity) { return &first[key * kKeys + velocity]; }
    // Appends a zone to the chain of key and velocity (both clamped to 0..127).
    // False when a chained cell cannot be had.
    bool add(int32_t key, int32_t velocity, VstSample* zone, float gain);
    bool isEmpty() const { return zoneCount == 0; }

private:
    VstKeyCell* first;
    int32_t zoneCount = 0;
};

// One of the sixteen play slots: a MIDI channel bound to a program, with the
// slot's key and velocity filters, transpose, mute and the two key maps the
// voice engine reads. Main thread builds and replaces the maps; the render
// thread reads them inside VstRenderGuard passes.
class VstSamplerChannel : public VstPlugObject
{
public:
    VstSamplerChannel(int32_t slot, int32_t midiChannel, VstSamplesPool* pool);
    ~VstSamplerChannel() override;
    VstSamplerChannel(const VstSamplerChannel&) = delete;
    VstSamplerChannel& operator=(const VstSamplerChannel&) = delete;

    // Binds the program and builds both maps from it.
    void setProgram(VstSamplerPatch* program);
    VstSamplerPatch* getProgram() const { return program; }
    // Enters every zone of the program tree, children first, with gain 1.0;
    // zones whose first play-if value is 3 go to the second map.
    void rebuildMaps();
    // Publishes maps built elsewhere (the voice engine adds cross-fade gains);
    // the slot owns them from here on. Null empties a map.
    void publishMaps(VstKeyMap* noteMap, VstKeyMap* secondMap);
    // Empties both maps before the program changes.
    void clearMaps();
    bool isMapEmpty() const { return mapEmpty.load(std::memory_order_acquire) != 0; }

    // Render thread, inside a guard pass: the first cell for a note after the
    // slot's filters; null when the note is filtered out.
    const VstKeyCell* findCells(int32_t key, int32_t velocity, bool second) const;
    const VstKeyMap* getNoteMap() const { return noteMap.load(std::memory_order_acquire); }
    const VstKeyMap* getSecondMap() const { return secondMap.load(std::memory_order_acquire); }

    // The zones played since the list was cleared, each once. Adding takes
    // no memory beyond what the last build reserved (render thread).
    void addPlayedZone(VstSample* zone);
    void clearPlayedZones();
    const std::vector<VstSample*>& getPlayedZones() const { return played; }
    // Unloads every zone of the program that was not played.
    int32_t unloadUnplayedZones(bool notify);

    void setMidiChannel(int32_t channel) { midiChannel = int16_t(channel & 15); }
    int32_t getMidiChannel() const { return midiChannel; }
    int32_t getSlot() const { return slot; }
    void setKeyRange(int32_t low, int32_t high);
    void setVelocityRange(int32_t low, int32_t high);
    void setTranspose(int32_t semitones) { transpose = int16_t(semitones < -127 ? -127 : semitones > 127 ? 127 : semitones); }
    void setMuted(bool on) { muted.store(on ? 1 : 0, std::memory_order_relaxed); }
    bool isMuted() const { return muted.load(std::memory_order_relaxed) != 0; }

    CM_DECLARE_IDENTITY(VstSamplerChannel, VstPlugObject)

    int16_t keyLow = 0;
    int16_t keyHigh = 127;
    int16_t velocityLow = 0;
    int16_t velocityHigh = 127;
    int16_t transpose = 0;
    int16_t value = 0;

private:
    void replace(std::atomic<VstKeyMap*>& slotMap, VstKeyMap* fresh);

    std::atomic<VstKeyMap*> noteMap { nullptr };
    std::atomic<VstKeyMap*> secondMap { nullptr };
    VstSamplerPatch* program = nullptr;
    VstSamplesPool* pool = nullptr;
    std::vector<VstSample*> played;
    int16_t slot;
    int16_t midiChannel;
    std::atomic<uint8_t> mapEmpty { 1 };
    std::atomic<uint8_t> muted { 0 };
};
