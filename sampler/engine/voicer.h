#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

class Voice;
struct VstEvents;
struct VstMidiEvent;

// The generic voice allocator: a fixed pool of voices in two intrusive lists,
// the state of 16 MIDI channels, a running-status MIDI parser, stealing, and
// the block walk that starts and releases voices at their exact frame.
// Owns its voices. Everything runs on the render thread (the host's event
// call included); the main thread only reads the counters and takes the
// program changes. Nothing allocates after construction and setBufferCounts.
class Voicer
{
public:
    static constexpr int32_t kChannels = 16;
    static constexpr int32_t kKeys = 128;
    static constexpr int32_t kStackSize = 15;
    enum : uint8_t { kStealOldest = 0, kStealQuietest = 1, kStealKeySplit = 2 };

    // `count` plain voices (host none, channel 0) are made and added.
    Voicer(void* host, int32_t count);
    Voicer(const Voicer&) = delete;
    Voicer& operator=(const Voicer&) = delete;
    virtual ~Voicer();

    virtual int32_t getVoiceCount() const { return poolSize; }
    virtual void setMaxVoices(int32_t n) { maxVoices = n; }
    virtual int32_t getMaxVoices() const { return maxVoices; }
    virtual void killAllVoices();
    virtual bool takeChannelChanged() { return channelChanged.exchange(false, std::memory_order_relaxed); }
    // Takes ownership; answers the pool size before the voice was added.
    virtual int32_t addVoice(Voice* voice);
    virtual void processEvents(const VstEvents* events);
    virtual void process(float** inputs, float** outputs, int32_t frames);
    // Whether an active voice that renders a whole block may render it in
    // one call with up to kRenderGroup - 1 other such voices
    // (renderTogether, which renders them in turn as separate calls would).
    // Such voices render after the others of the block that lie between
    // them, so the answer must not depend on whether the group can be played
    // at once, only on the voice.
    static constexpr int32_t kRenderGroup = 8;
    virtual bool canRenderTogether(Voice*) const { return false; }
    // The block's waiting voices render sorted by this key (0..kGroupKeys - 1,
    // stable), so that voices whose per-sample work lines up share a group.
    // A key's voices fill whole groups in groupOrder; those left over (fewer
    // than a group a key) render after all whole groups, in groupOrder
    // (0..kGroupKeys - 1, stable), so that they still meet voices alike.
    static constexpr int32_t kGroupKeys = 262;
    virtual int32_t groupKey(Voice*) const { return 0; }
    virtual int32_t groupOrder(Voice*) const { return 0; }
    // Both of each waiting voice's keys into it (Voice::setSortKeys), once a
    // block for them all: a subclass may take them without two calls a voice.
    virtual void takeGroupKeys(Voice* const* voices, int32_t count) const;
    virtual void renderTogether(Voice* const* voices, int32_t count, float** inputs, float** outputs,
        int32_t frames);
    // Asks for what renderTogether reads of a group that renders later:
    // `stage` 0 the voices' own fields, 1 what those point to (asked for
    // once stage 0 has had a group's time to arrive). Nothing by default.
    // A stage plus kPrepareLater comes just before another group renders:
    // the requests may be spread over that group's work, and finishTogether,
    // after it, asks for what is still due.
    static constexpr int32_t kPrepareLater = 2;
    virtual void prepareTogether(Voice* const*, int32_t, int32_t) const {}
    virtual void finishTogether() const {}
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames);
    virtual void resetCounters() {}
    virtual int32_t getChannelProgram(int32_t channel) const;
    virtual void processMidiMessage(const VstMidiEvent* event, int32_t status);
    // The running-status parser for byte streams (the plug-in's own event
    // records); parsed messages go to channelMessage.
    virtual void parseMidiByte(uint8_t byte, int32_t offset, int32_t extra);
    // One parsed channel message (kind 0x80..0xE0) on channel c: notes at
    // noteOffset, controllers at controlOffset.
    void channelMessage(int32_t kind, int32_t c, int32_t first, int32_t second, int32_t noteOffset,
        int32_t controlOffset, int32_t extra) noexcept;
    virtual void noteOn(int32_t channel, int32_t key, int32_t velocity, int32_t offset, int32_t extra);
    virtual Voice* startVoice(int32_t channel, int32_t key, int32_t velocity, int32_t offset, int32_t extra, bool atHead);
    virtual void noteOff(int32_t channel, int32_t key, int32_t offset, bool all);
    virtual void allNotesOff();
    virtual void releaseChannel(int32_t channel, bool immediate);
    virtual void pitchBend(int32_t channel, int32_t lsb, int32_t msb);
    virtual void setModWheel(int32_t channel, int32_t value);
    virtual void setChannelVolume(int32_t channel, int32_t value);
    virtual void setChannelPan(int32_t channel, int32_t value);
    virtual void programChange(int32_t channel, int32_t value, int32_t extra);
    virtual void sustainPedal(int32_t channel, int32_t value, int32_t offset);
    virtual void sostenutoPedal(int32_t channel, int32_t value, int32_t offset);
    virtual void softPedal(int32_t channel, int32_t value, int32_t offset);
    virtual void portamentoSwitch(int32_t channel, int32_t value, int32_t offset);
    virtual void controlChange(int32_t channel, int32_t controller, int32_t value, int32_t offset);
    virtual void channelPressure(int32_t channel, int32_t value, int32_t extra);
    // Takes a voice, stealing when too many play; null only for an empty pool.
    virtual Voice* allocateVoice(int32_t channel, int32_t key, bool atHead);
    virtual void freeVoice(Voice* voice);
    virtual void setChannelMode(int32_t channel, bool mono);
    virtual void setReleaseVelocity(double v) { releaseVelocity = v; }

    // 1 linear, 2 squared, 3 cubed; every channel keeps its controller position.
    void setVolumeCurve(int32_t type);
    int32_t getVolumeCurve() const { return volumeCurveType; }
    // 0 linear, 1 square root, 2 squared, 3 full, -1 the 128 bytes of `table`.
    void setVelocityCurve(int32_t channel, int32_t type, const uint8_t* table);
    void setChannelSpread(int32_t channel, double value);

    // Main thread, not while rendering: how many input and output buffers a
    // block has (makes the scratch arrays for the offset buffers).
    void setBufferCounts(int32_t inputs, int32_t outputs);

    // Render thread: a voice that has ended (Voice::finish). When the voices
    // say so (setVoicesReportEnd), a note-on frees those that ended instead
    // of looking at every voice.
    void noteEnded(Voice* voice) noexcept;

    void setStealMode(uint8_t mode) { stealMode = mode; }
    void setSplitKey(uint8_t key) { splitKey = key; }
    void setKeepCount(uint8_t count) { keepCount = count; }
    void setFreeFinishedOnly(bool only) { freeFinishedOnly = only; }
    void setMultiChannel(bool multi) { multiChannel = multi; }
    void setSustainEnabled(int32_t channel, bool on);
    void setSostenutoEnabled(int32_t channel, bool on);
    void setSoftEnabled(int32_t channel, bool on);

    // Any thread.
    int32_t getActiveCount() const { return activeCount.load(std::memory_order_relaxed); }
    int32_t getPeakActiveCount() const { return peakActiveCount.load(std::memory_order_relaxed); }
    void resetPeakActiveCount() { peakActiveCount.store(getActiveCount(), std::memory_order_relaxed); }
    // The channels whose program changed since the last call, as bits.
    uint32_t takeProgramChangedChannels() { return programChangedChannels.exchange(0, std::memory_order_acq_rel); }

    // Render thread.
    Voice* getActiveHead() const { return activeHead; }
    Voice* getActiveTail() const { return activeTail; }
    Voice* getLastStartedVoice() const { return lastStartedVoice; }
    // The active voices of channel c (0..15), newest and oldest; the list
    // goes on through olderOnChannel and newerOnChannel.
    Voice* getChannelNewest(int32_t c) const { return channelNewest[c & 15]; }
    Voice* getChannelOldest(int32_t c) const { return channelOldest[c & 15]; }
    int32_t getFrameCounter() const { return frameCounter; }
    int32_t getLastProgramValue() const { return lastProgramValue; }
    double getChannelVolume(int32_t c) const { return channels[c & 15].volume; }
    double getChannelPan(int32_t c) const { return channels[c & 15].pan; }
    double getChannelPitchBend(int32_t c) const { return channels[c & 15].pitchBend; }
    double getChannelModWheel(int32_t c) const { return channels[c & 15].modWheel; }
    const uint8_t* getKeyVelocities(int32_t c) const { return channels[c & 15].keyVelocity; }
    const int8_t* getControllerValues(int32_t c) const { return channels[c & 15].controllerValues; }
    const uint8_t* getVelocityMap(int32_t c) const { return channels[c & 15].velocityMap; }
    bool isKeyHeld(int32_t c, int32_t key) const;
    bool isSustainDown(int32_t c) const { return channels[c & 15].sustainDown; }
    int32_t getStackCount(int32_t c) const { return channels[c & 15].stackCount; }
    float getNoteDetune(int32_t c, int32_t key) const { return channels[c & 15].noteDetuneByKey[key & 127]; }
    double valueOf(int32_t v) const { return valueTable[v & 127]; }
    double volumeOf(int32_t v) const { return volumeTable[v & 127]; }

protected:
    // The block's waiting voices, sorted, in groups of kRenderGroup.
    void renderGroups(float** inputs, float** outputs, int32_t frames, int32_t count);
    bool sortByOrder(Voice** waiting, int32_t count);
    struct SortBuckets;
    // Deletes every voice, playing or free (the pool size stays as it was).
    void deleteVoices();
    // Every voice this allocator is given ends through Voice::finish, not by
    // setting its state alone.
    void setVoicesReportEnd(bool on) { voicesReportEnd = on; }
    struct Channel
    {
        double volume = 0.78125;
        double pan = 0.5;
        double pitchBend = 0;
        double modWheel = 0;
        double spread = 0;
        int16_t program = 0;
        uint8_t keyVelocity[kKeys] = {};
        int8_t controllerValues[kKeys] = {};
        uint64_t heldKeys[2] = {};
        uint64_t latchedKeys[2] = {};
        bool monoMode = false;
        uint8_t noteStack[kStackSize][2] = {};
        int32_t stackCount = 0;
        bool sustainEnabled = true;
        bool sustainDown = false;
        bool sostenutoEnabled = false;
        bool sostenutoDown = false;
        bool softEnabled = false;
        bool softDown = false;
        bool portamentoOn = true;
        int32_t velocityCurveType = 0;
        uint8_t velocityMap[kKeys] = {};
        float noteDetuneByKey[kKeys] = {};
    };

    // The two halves of startVoice around the voice's own start: a voice
    // taken and set up from its channel (null when none), then made active
    // or freed as its start left it.
    Voice* prepareVoice(int32_t c, int32_t key, int32_t velocity, int32_t offset, bool atHead) noexcept;
    void finishVoiceStart(Voice* voice) noexcept;
    // The voice into the list of the key its start left it on.
    void followKey(Voice* voice) noexcept;
    // The only active voice of channel c on this key, or null when there
    // are none or several.
    Voice* onlyVoiceOnKey(int32_t c, int32_t key) const
    {
        Voice* v = keyOldest[c & 15][key & 127];
        return v == keyNewest[c & 15][key & 127] ? v : nullptr;
    }
    bool anyVoiceOnKey(int32_t c, int32_t key) const { return keyOldest[c & 15][key & 127] != nullptr; }
    // A mono channel keeps the note on its stack.
    void stackMonoNote(int32_t c, int32_t key, int32_t velocity) noexcept;

    // The volume and pan a starting voice takes from its channel.
    virtual double startVolume(int32_t c) const { return channels[c].volume; }
    virtual double startPan(int32_t c) const { return channels[c].pan; }

    static bool validChannel(int32_t c) { return c >= 0 && c < kChannels; }
    static bool validKey(int32_t k) { return k >= 0 && k < kKeys; }
    // The voice to steal by the current mode, or null.
    Voice* chooseVictim() const;
    Voice* oldestNotStolen() const;
    void unlinkActive(Voice* voice);
    void linkActive(Voice* voice, bool atHead);
    // A voice into or out of a list with ends `newest` and `oldest`, linked
    // through `Newer` and `Older`: the active list and each channel's list.
    template <Voice* Voice::*Newer, Voice* Voice::*Older>
    static void linkAtEnd(Voice* voice, Voice*& newest, Voice*& oldest, bool atNewest);
    template <Voice* Voice::*Newer, Voice* Voice::*Older>
    static void unlinkFrom(Voice* voice, Voice*& newest, Voice*& oldest);
    // Release or free: true when the voice stays.
    bool releaseOrFree(Voice* voice);
    int32_t softened(const Channel& ch, int32_t velocity) const;

    Channel channels[kChannels];
    int32_t poolSize = 0;
    // A block's waiting voices, as met and sorted (renderGroups): room for
    // the whole pool, made as voices are added.
    std::vector<Voice*> waitingVoices;
    // The same voices by order while they are sorted (sortByOrder).
    std::vector<Voice*> sortedVoices;
    // How many of them the block before left there.
    int32_t waitedBefore = 0;
    std::atomic<int32_t> activeCount { 0 };
    std::atomic<int32_t> peakActiveCount { 0 };
    int32_t maxVoices = 0;
    Voice* freeList = nullptr;
    Voice* activeHead = nullptr; // newest
    Voice* activeTail = nullptr; // oldest
    Voice* channelNewest[kChannels] = {};
    Voice* channelOldest[kChannels] = {};
    // Each channel's active voices by key, in the channel list's order, so
    // that a note-off looks at the voices of its key only.
    Voice* keyNewest[kChannels][kKeys] = {};
    Voice* keyOldest[kChannels][kKeys] = {};
    // Voices that reported their end since the last note-on; room for the
    // whole pool (a voice is noted once until it is freed).
    std::vector<Voice*> endedVoices;
    int32_t endedCount = 0;
    bool voicesReportEnd = false;
    Voice* lastStartedVoice = nullptr;
    void* host;
    int32_t frameCounter = 1000;
    int32_t numInputs = 0;
    int32_t numOutputs = 2;
    std::vector<float*> shiftedInputs;
    std::vector<float*> shiftedOutputs;

    int32_t eventOffset = 0;
    double releaseVelocity = 0;
    double noteDetune = 0;
    double softPedalFactor = 0.85;

    uint16_t runningStatus = 0;
    uint16_t firstData = 0;
    bool haveFirstData = false;
    uint8_t currentChannel = 0;
    bool multiChannel = true;

    double valueTable[kKeys] = {};
    double volumeTable[kKeys] = {};
    int16_t volumeCurveType = 0;

    bool freeFinishedOnly = false;
    uint8_t stealMode = kStealOldest;
    uint8_t splitKey = 60;
    uint8_t keepCount = 3;

    int32_t lastProgramValue = 0;
    std::atomic<uint32_t> programChangedChannels { 0 };
    std::atomic<bool> channelChanged { false };
};
