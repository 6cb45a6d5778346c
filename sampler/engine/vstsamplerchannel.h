#pragma once
#include "sampler/files/vstplugobject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class VstSample;
class VstSamplerPatch;
class VstSamplesPool;

// One entry of a key-map cell: a zone to start, the next entry of the cell
// and the crossfade gain. `zoneIndex` numbers the map's zones for the
// played-zone marks.
struct KeyMapEntry
{
    VstSample* zone = nullptr; // none marks an empty cell's first entry
    KeyMapEntry* next = nullptr;
    float gain = 1.0f;
    int32_t zoneIndex = -1;
};

// A built key map: for each of 128 keys a row of 128 velocity cells, each
// cell a list of entries, plus the zones it refers to. Identical lists and
// identical rows are stored once, so a map costs what its program maps (one
// zone over every key is one list and one row). Built on the main thread and
// never changed once published, so the render thread reads it without a lock.
class VstKeyMap
{
public:
    static constexpr int32_t kKeys = 128;
    static constexpr int32_t kCells = kKeys * kKeys;

    VstKeyMap();
    ~VstKeyMap();
    // Maps alive in the process, for tests.
    static int64_t liveCount();
    VstKeyMap(const VstKeyMap&) = delete;
    VstKeyMap& operator=(const VstKeyMap&) = delete;

    // The first entry of cell (key, velocity); never null. Keys and
    // velocities outside 0..127 are clamped.
    const KeyMapEntry* cell(int32_t key, int32_t velocity) const
    {
        key = key < 0 ? 0 : key > 127 ? 127 : key;
        velocity = velocity < 0 ? 0 : velocity > 127 ? 127 : velocity;
        return &entries[cellStarts[size_t(keyRows[key]) * kKeys + size_t(velocity)]];
    }
    bool isEmpty() const { return mapEmpty; }
    VstSamplerPatch* getProgram() const { return program; }
    uint64_t getGeneration() const { return generation; }
    int32_t countZones() const { return int32_t(zones.size()); }
    VstSample* getZone(int32_t i) const { return zones[size_t(i)]; }
    // The bytes its cells, lists and zone list hold.
    size_t byteSize() const;

private:
    friend class VstSamplerChannel;
    struct Builder;

    // Every cell empty, no zones.
    void resetCells();
    void build(VstSamplerPatch* patch);
    // The cells, lists and zones of another map, its lists linked in this one.
    void copyFrom(const VstKeyMap& other);
    // A fresh played mark per zone.
    void clearPlayed();

    // Entry 0 is the empty cell; a list's entries follow one another.
    std::vector<KeyMapEntry> entries;
    // Rows of kKeys indices into `entries`, one per distinct velocity row.
    std::vector<uint32_t> cellStarts;
    uint16_t keyRows[kKeys] = {};
    std::vector<VstSample*> zones;
    std::unique_ptr<std::atomic<uint8_t>[]> played; // one mark per zone; set while the engine collects
    VstSamplerPatch* program = nullptr;
    uint64_t generation = 0;
    bool mapEmpty = true;
};

// A program slot of the voice engine: the program it plays, the MIDI channel
// it listens on, its ranges, and its key map.
//
// Threads: the main thread binds, rebuilds and clears; each change builds a
// new map and publishes it. The render side (the thread that handles notes
// and renders) takes the newest map at a block boundary with beginBlock,
// inside the block's guard pass, and reads only that one until the next
// boundary. A replaced map is freed by the main thread at once when no pass
// runs, otherwise once the render side has taken a newer one; when more than
// kMaxWaitingMaps wait, the main thread waits for the block in progress and
// frees them all. So a note never walks freed entries, and maps do not pile
// up while nothing renders.
class VstSamplerChannel : public VstPlugObject
{
public:
    static constexpr size_t kMaxWaitingMaps = 4;

    VstSamplerChannel(int16_t number, int16_t midiChannel, VstSamplesPool* samplePool);
    ~VstSamplerChannel() override;
    VstSamplerChannel(const VstSamplerChannel&) = delete;
    VstSamplerChannel& operator=(const VstSamplerChannel&) = delete;

    // Main thread.
    // Makes the key map reflect the program (or none).
    void rebuildKeyMap(VstSamplerPatch* program);
    // The same map as a rebuild for the program another slot has just built
    // its map for, copied from that map instead of built from the zones again.
    void copyKeyMap(const VstSamplerChannel& built);
    // Empties the key map; the program stays.
    void clearKeyMap();
    bool isMapEmpty() const { return published.load(std::memory_order_acquire)->isEmpty(); }
    VstSamplerPatch* getProgram() const { return program; }
    // The newest map, as the main thread built it.
    const VstKeyMap* getPublishedKeyMap() const { return published.load(std::memory_order_acquire); }
    // Frees replaced maps the render side has left. Runs on every rebuild.
    void reclaimKeyMaps();
    // Replaced maps not yet freed.
    size_t countWaitingMaps() const { return retired.size(); }
    // True once the render side reads the newest map: after that no note can
    // reach a zone that only older maps held, and such a zone may be deleted.
    bool renderHasNewestMap() const;
    // Not while rendering (engine suspended): the render side's map becomes
    // the newest one and every replaced map is freed.
    void adoptNewestKeyMap();

    // Render side.
    void beginBlock();
    const VstKeyMap* getKeyMap() const { return current.load(std::memory_order_relaxed); }
    // Render thread: the program of the map the block plays, which the main
    // thread's next binding does not touch.
    VstSamplerPatch* getRenderProgram() const { return current.load(std::memory_order_relaxed)->program; }
    const KeyMapEntry* keyMap(int32_t key, int32_t velocity) const
    {
        return current.load(std::memory_order_relaxed)->cell(key, velocity);
    }
    // Marks the entry's zone as played while the engine collects; allocates nothing.
    void addPlayedZone(const KeyMapEntry* entry);

    // Main thread, while the engine does not collect.
    void clearPlayedZones();
    int32_t countPlayedZones();
    // Unloads the audio of every zone of the program that was not played,
    // marked as unloaded on request; the played list is consumed. Answers 1.
    int32_t unloadUnplayedZones();
    // Whether the zone was played since the last clear.
    bool wasPlayed(const VstSample* zone);

    int16_t getNumber() const { return number; }
    int16_t getMidiChannel() const { return midiChannel.load(std::memory_order_relaxed); }
    // Clamped to 0..15: the engine indexes its 16 channel rows with it.
    void setMidiChannel(int32_t channel);
    VstSamplesPool* getSamplePool() const { return samplePool; }

    std::atomic<int16_t> transpose { 0 };
    std::atomic<int16_t> keyRangeLow { 0 };
    std::atomic<int16_t> keyRangeHigh { 127 };
    std::atomic<int16_t> velocityRangeLow { 0 };
    std::atomic<int16_t> velocityRangeHigh { 127 };
    std::atomic<bool> muted { false };

    CM_DECLARE_IDENTITY(VstSamplerChannel, VstPlugObject)

private:
    VstKeyMap* takeBuildTarget();
    void publish(VstKeyMap* map);
    // Frees the maps the render side can no longer reach, as the rule above says.
    void settleRetired();
    void freeRetired(VstKeyMap* map);
    // Moves the played marks of a map the render side has left into `collected`.
    void harvestPlayed(const VstKeyMap* map);
    void unloadUnplayed(VstSamplerPatch* patch, int32_t depth);

    VstSamplerPatch* program = nullptr;
    VstSamplesPool* samplePool;
    int16_t number;
    std::atomic<int16_t> midiChannel;

    std::atomic<VstKeyMap*> published { nullptr };
    std::atomic<uint64_t> renderGeneration { 0 };
    // The render side's map; the main thread sets it only while no pass runs.
    std::atomic<VstKeyMap*> current { nullptr };
    std::vector<VstKeyMap*> retired; // main thread
    VstKeyMap* spare = nullptr; // main thread: a freed map kept for the next build
    uint64_t nextGeneration = 1;
    std::vector<VstSample*> collected; // main thread: played zones of maps already left
};
