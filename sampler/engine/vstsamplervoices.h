#pragma once
#include "framework/base/cmtlockfreequeue.h"
#include "sampler/engine/ivseditor.h"
#include "sampler/engine/voicer.h"
#include "sampler/pluginbase/vsmidievent.h"
#include "sampler/engine/vstsamplerrenderdata.h"
#include "sampler/engine/vstsamplervoice.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore>

class MPEProcessor;
class VstSampler;
class VstSamplerChannel;
class VstSamplerPatch;
class VstSamplerSlots;
class VstSample;
struct KeyMapEntry;

// The sampler's voice engine: a pool of sampler voices behind the generic
// allocator, 16 program slots that MIDI reaches by channel, the note rules
// (trigger rules, alternation and key switches, second strike, legato,
// note-off zones, sustain), and the block render that mixes the voices and
// runs the program and global effect banks into the instrument's outputs.
//
// Threads: notes, pedals, controllers and the block render run on the render
// thread. The slot settings, solo, played-zone collection and program
// binding come from the main thread; the ones that would disturb playing
// notes ask for an all-notes-off, which the render thread carries out before
// its next event or block, and the zone refreshes are posted the same way.
// Editor notices are posted for the main thread (takeEditorNotice).
class VstSamplerVoices : public Voicer, public VstSamplerRenderData
{
public:
    static constexpr int32_t kSlots = 16;
    static constexpr int32_t kNoticeCapacity = 512;
    static constexpr int32_t kRefreshCapacity = 256;
    // General MIDI's drum channel (channel 10).
    static constexpr int32_t kDrumChannel = 9;

    // Makes the stream of one voice (one reference for the voice).
    using StreamMaker = SampleAudioStream::ISampleAudioStream* (*)(void* context);

    // `instrument` may be null (tests): then the engine has two outputs, no
    // programs and default settings. Without a stream maker every voice
    // streams from disk.
    VstSamplerVoices(VstSampler* instrument, int32_t count, StreamMaker makeStream = nullptr,
        void* streamContext = nullptr);
    ~VstSamplerVoices() override;

    // Voicer.
    void killAllVoices() override;
    void processEvents(const VstEvents* events) override;
    void process(float** inputs, float** outputs, int32_t frames) noexcept override;
    bool canRenderTogether(Voice* voice) const override { return asSamplerVoice(voice)->waitsForGroup(); }
    int32_t groupKey(Voice* voice) const override { return asSamplerVoice(voice)->groupKey(); }
    int32_t groupOrder(Voice* voice) const override { return asSamplerVoice(voice)->groupOrder(); }
    void takeGroupKeys(Voice* const* voices, int32_t count) const override;
    void renderTogether(Voice* const* voices, int32_t count, float** inputs, float** outputs,
        int32_t frames) override;
    void prepareTogether(Voice* const* voices, int32_t count, int32_t stage) const override;
    void finishTogether() const override { prefetchQueue.flush(); }
    void processMidiMessage(const VstMidiEvent* event, int32_t status) override;
    void noteOn(int32_t slot, int32_t key, int32_t velocity, int32_t offset, int32_t extra) override;
    void noteOff(int32_t slot, int32_t key, int32_t offset, bool force) override;
    void allNotesOff() override;
    void pitchBend(int32_t slot, int32_t lsb, int32_t msb) override;
    void setModWheel(int32_t slot, int32_t value) override;
    void setChannelVolume(int32_t slot, int32_t value) override;
    void setChannelPan(int32_t slot, int32_t value) override;
    void programChange(int32_t slot, int32_t value, int32_t extra) override;
    void sustainPedal(int32_t slot, int32_t value, int32_t offset) override;
    void sostenutoPedal(int32_t slot, int32_t value, int32_t offset) override;
    void softPedal(int32_t slot, int32_t value, int32_t offset) override;
    void controlChange(int32_t slot, int32_t controller, int32_t value, int32_t offset) override;
    Voice* allocateVoice(int32_t slot, int32_t key, bool atHead) override;
    void freeVoice(Voice* voice) override;

    // Render thread, at a block's start before its events: the main
    // thread's requests are carried out and every slot takes its newest key
    // map. Once per block: process (and processEvents) begin the block only
    // when nobody did.
    void beginBlock() noexcept;
    // How often a block began, for tests.
    uint32_t getBlockBeginCount() const { return blockBegins.load(std::memory_order_relaxed); }
    // Render thread, after beginBlock: one message from the host, to every
    // slot that listens on its channel.
    virtual void midiEvent(const VsMidiEvent& event) noexcept;

    // The instrument's calls.
    // Main thread, not while rendering: the rate and the largest block (0 or
    // less takes 1024); the voices follow.
    virtual void setSampleRate(double rate, int32_t frames);
    virtual void resetAll();
    // Render thread, every block: offline, the block's streams may wait for
    // their pages for as long as they take.
    virtual void setRenderPace(RenderPace pace);
    void setIgnoreProgramChange(bool ignore) { ignoreProgramChange.store(ignore, std::memory_order_relaxed); }
    bool takeProgramChanged() { return programChanged.exchange(false, std::memory_order_acq_rel); }
    // The program changes of a block, handed over when it has ended: a
    // service off the host's thread applies only these, so a change reaches
    // the notes of the blocks after its own however the threads run.
    // Render thread, once a block is done: true when the block brought any.
    bool endBlockProgramChanges() noexcept;
    // Render thread: true for a note-on that reaches a slot whose program
    // change the block under way has not handed over yet.
    bool noteAwaitsProgramChange(const VsMidiEvent& event) const noexcept;
    // The slots whose change a block handed over since the last take, each
    // with the program it was to play when that block ended, and the count
    // of hand-overs they cover (for markProgramChangesApplied).
    uint32_t takeEndedProgramChanges(int32_t* programs, uint64_t& handed);
    // A slot whose program the instrument set itself: a MIDI change handed
    // over before is out of date.
    void dropEndedProgramChange(int32_t slot);
    // The hand-overs up to `handed` are carried out; a waiting block goes on.
    void markProgramChangesApplied(uint64_t handed);
    bool programChangesPending() const noexcept
    {
        return programsApplied.load(std::memory_order_acquire) < programsHanded.load(std::memory_order_acquire);
    }
    // Render thread: waits at most `ms` for a handed-over change to be
    // carried out; false when one is still pending.
    bool awaitProgramChanges(int32_t ms) noexcept;
    // The program number a slot plays: set by the instrument, changed by MIDI.
    void setSlotProgramNumber(int32_t slot, int32_t program);
    int32_t getSlotProgramNumber(int32_t slot) const;
    // A General MIDI bank's drum kits: for each kit number, the program slot
    // that holds it, -1 where the bank has none; null, or none at all, for a
    // bank without them.
    void setDrumKitSlots(const int16_t* kitSlots);
    // Any thread: the program slot a program change of the value picks on
    // the slot, -1 when the slot keeps its program (program changes ignored;
    // on the drum channel of a bank with kits, a number it has no kit of).
    int32_t programChangeTarget(int32_t slot, int32_t value) const;
    // Main thread: the instrument's outputs changed (count and mono flags).
    void refreshOutputs();

    // Slots (main thread unless said otherwise).
    void bindSlotProgram(int32_t slot, VstSamplerPatch* program, bool force);
    // Every slot to its program of the kSlots given, each map built anew as
    // bindSlotProgram with force would.
    void bindSlotPrograms(VstSamplerPatch* const* programs);
    void rebindProgram(VstSamplerPatch* program);
    VstSamplerPatch* getSlotProgram(int32_t slot) const;
    void refreshKeySwitchKeys(VstSamplerPatch* program);
    void invalidateKeyMaps(VstSamplerPatch* program);
    void setSlotKeyRange(int32_t slot, int32_t low, int32_t high);
    void setSlotVelocityRange(int32_t slot, int32_t low, int32_t high);
    void setSlotTranspose(int32_t slot, int32_t semitones);
    void setSlotMidiChannel(int32_t slot, int32_t channel);
    // -1..4 (see VstSamplerSlots); playing notes stop.
    void setResamplingQuality(int32_t quality);
    // How many voices the core's own cache holds the lines of, what a block
    // reads of them (set from the machine's cache at first).
    void setCachedVoices(int32_t count) { cachedVoices = std::max(count, 0); }
    int32_t getCachedVoices() const { return cachedVoices; }
    void resetSlot(int32_t slot);
    bool isSoloed(int32_t slot) const;
    void toggleSolo(int32_t slot, bool exclusive);
    bool isSlotMuted(int32_t slot) const;
    void setSlotMuted(int32_t slot, bool muted);
    void setNoteOffVeloToNoteOne(bool on);
    // A note on this key clears the alternation value of a slot whose
    // program has no alternation in use.
    void setResetKeySwitchKey(int32_t key) { resetKeySwitchKey.store(key, std::memory_order_relaxed); }
    int32_t getResetKeySwitchKey() const { return resetKeySwitchKey.load(std::memory_order_relaxed); }
    void startCollectingPlayedZones();
    int32_t stopCollectingPlayedZones();
    int32_t unloadUnplayedZones();
    void clearPlayedZones();
    // Posted: every voice playing the zone recomputes its pitch or filter
    // before the next block.
    void refreshZonePitch(VstSample* zone);
    void refreshZoneFilter(VstSample* zone);
    VstSamplerSlots& getSlots() { return *slots; }
    VstSamplerChannel* getSlot(int32_t slot) const;

    // Render thread.
    void releaseVoice(Voice* voice, int32_t offset, bool holdBySustain, bool holdBySostenuto);
    void releaseQuietestSameZone(VstSample* zone, int32_t slot, int32_t key);
    void forgetHeldNote(Voice* voice);
    // Render side: whether a zone of the slot's key map looks at the voices
    // holding a key (legato, second strikes, zones played at note-off).
    bool slotWatchesHeldVoices(int32_t slot) const;
    bool checkTriggerRules(VstSample* zone, int32_t slot, int32_t key, int32_t trigger, bool legato, bool& retrigger);
    int32_t getAlternationValue(int32_t slot) const;
    int32_t getNoteOnCount(int32_t slot, int32_t key) const;
    int32_t getBusSlot(int32_t slot) const;
    int32_t getLastKey(int32_t slot) const { return lastKey[slot & 15]; }
    bool isKeySwitchKey(int32_t slot, int32_t key) const;
    VstSamplerVoiceEngine& getVoiceEngine() { return voiceEngine; }

    // Main thread: the next notice for the editor; kNone when none waits.
    VsEditorNotice takeEditorNotice() { return notices.pop(); }

    // Main thread: the effect rate the render thread asked for (0 when none).
    float takeEffectRateRequest() { return effectRateRequest.exchange(0.0f, std::memory_order_acq_rel); }

    // Pages mapped for the voices' windows and parts: the system backs a page
    // only once a voice has written to it, and a new engine never reuses written
    // ones. `slack` floats (zeros) follow the last voice's: the readers of the
    // streams' windows load past a window's last value
    // (ISampleAudioStream::kSlackValues), and there nothing else might be
    // mapped.
    class WindowBlock
    {
    public:
        WindowBlock(size_t voices, size_t floats, size_t slack = 0);
        ~WindowBlock();
        WindowBlock(const WindowBlock&) = delete;
        WindowBlock& operator=(const WindowBlock&) = delete;
        float* at(size_t voice) const { return base ? base + voice * floats : nullptr; }

        // For tests: the blocks made from now on end with their slack right
        // before a page mapped unreadable, so that a read past it faults at
        // once instead of finding whatever the system mapped next.
        static void guardEnds(bool guarded);

    private:
        void* mapping = nullptr;
        size_t mapped = 0;
        float* base = nullptr;
        size_t floats;
    };

protected:
    double startVolume(int32_t slot) const override;
    double startPan(int32_t slot) const override;

private:
    enum : uint8_t { kRefreshPitch = 1, kRefreshFilter = 2 };
    struct ZoneRefresh
    {
        VstSample* zone = nullptr;
        uint8_t kind = 0;
    };
    struct ProgramRoute
    {
        int32_t left = -1;
        int32_t right = -1;
    };

    static int32_t slotIndex(int32_t slot) { return slot > 15 || slot < 0 ? 0 : slot; }
    // Every voice of the pool is a sampler voice.
    static VstSamplerVoice* asSamplerVoice(Voice* v) { return static_cast<VstSamplerVoice*>(v); }
    void post(int16_t kind, int32_t channel, int32_t a, int32_t b, bool on, float value);
    // Render thread: requests from the main thread, before events and blocks.
    void applyRequests() noexcept;
    void readInstrumentSettings() noexcept;
    bool releaseTrigger(int32_t slot, int32_t key, int32_t velocity, int32_t offset);
    // Starts a voice on the slot for the key-map entry's zone; the voice, or null.
    Voice* startEntryVoice(
        int32_t slot, int32_t key, int32_t velocity, int32_t offset, const VsVoiceEntry& entry) noexcept;
    bool inSlotRange(const VstSamplerChannel& s, int32_t key) const;
    Voice* sameKeyVoice(int32_t slot, int32_t key, bool oldestFirst) const;
    void requestAllNotesOff();
    void requestEffectRate(double rate) { effectRateRequest.store(float(rate), std::memory_order_release); }
    void recomputeBusSlots();
    // Rebuilds every slot's map for its program of the kSlots given; slots on
    // one program share one build, the others copying the first one's map.
    void rebuildSlotMaps(VstSamplerPatch* const* programs);
    // Render side of the block.
    void routeEffects(float** outputs, int32_t frames) noexcept;
    ProgramRoute outputPair(int32_t output, int32_t n);
    static void addInto(float* target, const float* source, int32_t frames);

    VstSampler* instrument;
    std::unique_ptr<VstSamplerSlots> slots;
    VstSamplerVoiceEngine voiceEngine;
    const KeyMapEntry* zoneIterator = nullptr;
    int32_t lastKey[kSlots];
    std::atomic<int32_t> alternationValue[kSlots];
    std::atomic<int32_t> busSlot[kSlots];
    std::atomic<uint8_t> keySwitchKeys[kSlots][128];
    int32_t noteOnCount[kSlots][128] = {};
    std::atomic<int32_t> resetKeySwitchKey { 0 };
    int32_t cachedVoices = 0;
    std::unique_ptr<WindowBlock> narrowWindows;
    std::unique_ptr<WindowBlock> wideWindows;
    std::unique_ptr<WindowBlock> voiceEnvelopes;
    std::unique_ptr<WindowBlock> voiceEnvelopePoints;
    std::unique_ptr<WindowBlock> voiceFilterStages;
    std::unique_ptr<WindowBlock> voiceStepEnvelopes;
    std::unique_ptr<WindowBlock> streamWindows;
    std::unique_ptr<MPEProcessor> legatoFilter;
    std::unique_ptr<MPEProcessor> legatoAmp;
    std::atomic<bool> programChanged { false };
    std::atomic<int32_t> slotProgramNumber[kSlots];
    // Changed slots of the block under way, of the blocks ended and not yet
    // taken, and the programs they ended on.
    std::atomic<uint32_t> blockProgramChanges { 0 };
    std::atomic<uint32_t> endedProgramChanges { 0 };
    std::atomic<int32_t> endedProgram[kSlots];
    std::atomic<uint64_t> programsHanded { 0 };
    std::atomic<uint64_t> programsApplied { 0 };
    std::atomic<bool> programsAwaited { false };
    std::counting_semaphore<> programsAppliedSignal { 0 };
    std::atomic<int16_t> drumKitSlot[128];
    std::atomic<bool> drumKits { false };
    std::atomic<bool> collectPlayedZones { false };
    std::atomic<bool> noteOffVeloToNoteOne { false };
    std::atomic<bool> ignoreProgramChange { false };
    std::atomic<bool> allNotesOffRequested { false };
    std::unique_ptr<bool[]> monoOutputs;
    std::unique_ptr<float*[]> reducedOutputs;
    std::atomic<float> effectRateRequest { 0.0f };
    bool assignmentBusy = false;
    bool blockBegun = false;
    std::atomic<uint32_t> blockBegins { 0 };
    CmTLockFreeQueue<VsEditorNotice> notices { kNoticeCapacity };
    CmTLockFreeQueue<ZoneRefresh> refreshes { kRefreshCapacity };
};
