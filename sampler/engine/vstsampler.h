#pragma once
#include "framework/base/cmtlockfreequeue.h"
#include "sampler/pluginbase/cplugin.h"
#include "sampler/files/chunkversions.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/vstplugobject.h"
#include "sampler/engine/renderpace.h"
#include "sampler/model/vstsamplerhost.h"

#include <atomic>
#include <mutex>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

class IVsEditor;
class MultiPointEnvelope;
class StepEnvelope;
class VoiceGroupPool;
class VsEffectSlots;
class VstFileStream;
class VstMemoryStream;
class VstSample;
class VstSamplerPatch;
class VstSamplerVoices;
class VstSamplesPool;
class XFadeEnvelope;

// One editor request for the render thread.
struct VsQueuedEvent
{
    static constexpr int16_t kNoteOn = 0;
    static constexpr int16_t kNoteOff = 1;
    static constexpr int16_t kController = 2;
    static constexpr int16_t kPitchBend = 3; // data1 low 7 bits, data2 high 7 bits

    int16_t type = -1; // -1: no event (what an empty queue answers)
    int16_t channel = 0;
    int16_t data1 = 0;
    int16_t data2 = 0;
};

class VstSample;

// Which plug-in IDs of files and chunk IDs of banks the instrument accepts.
class VstSamplerID
{
public:
    virtual ~VstSamplerID() = default;
    virtual bool isPluginId(int32_t id) const;
    virtual bool isChunkId(int32_t id) const;
};

// The instrument object behind the adapter: identity, outputs from settings,
// parameter texts, the per-block work and the hand-overs to it (the editor's
// event queue, the pending pedal, the audition player).
// Threads: process, processReplacing and processEvents on the render thread;
// queueNote, queueController, queuePitchBend, setPendingPedal and the
// audition calls on the main thread (one producer); everything else on the
// main thread while no block renders.
class VstSampler : public CPlugIn, public VstPlugObject, public IVstSamplerHost
{
    CM_DECLARE_IDENTITY(VstSampler, VstPlugObject)

public:
    static constexpr int32_t kUniqueID = 0x56735372; // 'VsSr'
    static constexpr int32_t kComponentVersion = 0x30500;
    static constexpr int32_t kVendorVersion = 30500593;
    static constexpr int32_t kProgramSlots = 128;
    static constexpr int32_t kMidiChannels = 16;
    static constexpr int32_t kGlobalParameters = 128;
    static constexpr int32_t kZoneParameters = 237;
    static constexpr int32_t kEventQueueSize = 128;
    static constexpr int32_t kNameSize = 64;
    // Output counts read from settings are kept within this.
    static constexpr int32_t kMaxOutputGroups = 64;
    static constexpr int32_t kDefaultMaxVoices = 512;
    static constexpr int32_t kDefaultMidiVolumeCurve = 3;
    static constexpr const char* kVendorName = "Korvelund";
    static constexpr const char* kProductName = "Brisel";
    static constexpr int32_t kParameterCount = 3920;
    static constexpr int32_t kGlobalsSize = 32768;
    static constexpr int32_t kBankHeaderSize = 1024;
    static constexpr const char* kDefaultBankName = "briseldef.fxb";
    static constexpr const char* kSaveAlert
        = "Error during save preset: not enough memory.\nPlease free some memory and try again!";
    // Option flag bits of the global settings.
    enum : uint32_t {
        kOptionStored = 1u << 0,
        kOptionKeyActivatesSample = 1u << 1,
        kOptionFullQualityExport = 1u << 2,
        kOptionReceiveMidiController = 1u << 3,
        kOptionMoveOnlyWithShift = 1u << 4,
        kOptionNoteOffVeloToNoteOne = 1u << 5,
        kOptionIgnoreProgramChange = 1u << 6,
    };
    // Fields of a channel record, one int16 per MIDI channel each.
    enum : int32_t {
        kRecordInputChannel,
        kRecordSolo,
        kRecordKeyLow,
        kRecordKeyHigh,
        kRecordVelocityLow,
        kRecordVelocityHigh,
        kRecordTranspose,
        kRecordVelocityCurve,
        kRecordFields
    };

    VstSampler(platform::aukit::ComponentInstance* instance, int32_t programCount, int32_t parameterCount);
    ~VstSampler() override;

    // Plug-in interface.
    int32_t Version() override { return kComponentVersion; }
    void open() override;
    // The host's idle, on its own thread: the chunk it was given last is
    // done with by now. Then services the engine (serviceEngine), which
    // other threads run too and which never frees that chunk.
    void idle() override;
    void suspend() override;
    void resume() override;
    void process(float** inputs, float** outputs, int32_t frames) noexcept override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) noexcept override;
    int32_t processEvents(VstEvents* events) override;
    bool takeMessageAtOnce(const VsMidiEvent& event) noexcept override;
    void getParameterLabel(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    void setProgram(int32_t program) override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    void RenderSettingsChanged(double sampleRate, uint32_t maxFrames) override;
    const char* getDirectory() override;
    bool isOfflineRequested() override { return mixdown.load(std::memory_order_relaxed); }
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return kVendorVersion; }

    // Makes the voice engine of the next instances (null: the sampler's own).
    using VoiceEngineFactory = VstSamplerVoices* (*)(VstSampler* instrument, int32_t voiceCount);
    static void setVoiceEngineFactory(VoiceEngineFactory factory);

    // The slice-file and sample-list imports live in a later layer, which
    // installs them here; without them both import nothing.
    struct FileImporters
    {
        int32_t (*sliceFile)(const VstPath& path, VstSamplerPatch* program, VstZoneRanges& ranges, bool append) = nullptr;
        // Answers the entries read.
        int32_t (*sampleList)(const VstPath& path, VstSamplerPatch* program, bool append, bool perEntryTarget) = nullptr;
    };
    static void setFileImporters(const FileImporters& importers);
    // Other samplers' libraries, converted by the content browser, which
    // installs this: -1 when no importer recognises the file, else the
    // programs made (0 on failure).
    using LibraryImporter = int32_t (*)(VstSampler* sampler, VstSamplerPatch* patch, const VstPath& path, bool merge);
    static void setLibraryImporter(LibraryImporter importer);
    // Reads a sample list into the program; true when it read an entry.
    bool importSampleList(const VstPath& path, VstSamplerPatch* program, bool append);

    // Main thread: carries out what the render thread asked for (the
    // effects' rate), hands the engine's notices to the editor and loads the
    // programs that MIDI program changes chose. The kit's idle call runs it.
    // Off the host's thread (a service thread of the module's own) it loads
    // only the program changes of blocks that have ended: a block's own
    // notes never find a program its host did not let the main thread load
    // before it.
    void serviceEngine(bool onHostThread = true);
    // How often serviceEngine ran: a service of the module's own tells from
    // it whether anyone else serves this instance. Main thread.
    uint64_t getServiceCount() const { return serviceCount.load(std::memory_order_relaxed); }
    // Called by the render thread once a block handed over program changes,
    // and again by a block that finds them not yet loaded. Whoever installs
    // it serves the engine off the host's thread; only then does an offline
    // block wait for those changes.
    using ServiceWake = void (*)();
    // How long an offline block waits for them at most.
    static constexpr int32_t kProgramChangeWaitMs = 2000;
    void setServiceWake(ServiceWake wake) { serviceWake.store(wake, std::memory_order_release); }
    bool programChangesPending() const;
    // Held while the engine is served (editor notices, MIDI program changes
    // switching channels to their programs) and while the state is saved or
    // replaced (chunks, bank and program files): the host's parameter calls, on
    // threads of their own, read and write the channel's program and its
    // zones. Those calls only try it.
    std::recursive_mutex& getProgramSwitchLock() { return programSwitchLock; }
    // The program changes that ended blocks handed over, off the host's thread.
    void applyHandedProgramChanges() { applyProgramChanges(false); }

    // Own operations.
    virtual void shutDown();
    virtual IVsEditor* getEditor() { return nullptr; }
    virtual bool getStatusText(char* text)
    {
        (void)text;
        return false;
    }
    virtual void setProgramName(const char* text);
    virtual void getProgramName(char* text);
    virtual bool getVendorString(char* text);
    virtual bool getEffectName(char* text);
    virtual int32_t canDo(const char* text);
    virtual int32_t getNumMidiInputChannels() { return kMidiChannels; }
    virtual int32_t getMidiProgramName(int32_t channel, MidiProgramName* name);
    virtual int32_t getCurrentMidiProgram(int32_t channel, MidiProgramName* name);
    virtual int32_t getMidiProgramCategory() { return 0; }
    virtual bool midiProgramsChanged(int32_t channel);
    virtual bool takeProgramChanged();
    virtual bool getMidiKeyName(int32_t channel, MidiKeyName* name);
    virtual bool canConfigureOutputs();
    bool isAcceptedPluginId(int32_t id) override;
    virtual bool isAcceptedChunkId(int32_t id);
    virtual bool createEngine();
    virtual bool configureOutputs();
    virtual bool openSettingsGroup();
    virtual void initEngine();
    virtual void closeEngine();

    // kind 1 mono outputs, 2 stereo, 6 5.1 groups, 0 the channel total.
    int32_t getOutputCount(int32_t kind) const;
    void setOutputCounts(int32_t mono, int32_t stereo, int32_t surround);
    // One byte per output channel: 1 stands alone, 0 is the left of a pair.
    const uint8_t* getSingleChannelFlags() const { return singleChannelFlags.get(); }
    VstSettingsGroup* getSettingsGroup() const { return settingsGroup.get(); }
    // Fills the per-key tuning (octaves): 0 and 2 the built-in tables, -1
    // the given 128 cent values (all 0 without them), others all 0.
    void setKeyTuning(int32_t kind, const double* cents = nullptr);
    int32_t getKeyTuningKind() const { return tuningKind; }
    double getKeyTuning(int32_t key) const { return key >= 0 && key < 128 ? keyTuning[key] : 0.0; }
    bool isFirstOpen() const { return firstOpen; }
    VstSamplerVoices* getVoices() const { return voices; }
    float getEffectSampleRate() const { return effectSampleRate; }
    void setEffectSampleRate(float rate);
    float getMasterVolume() const { return masterVolume.load(std::memory_order_relaxed); }
    // The options page's mixdown switch: every block renders offline while
    // it is on, whatever the host says.
    void setMixdown(bool on) { mixdown.store(on, std::memory_order_relaxed); }
    // The pace the host renders at, as its adapter tells it (any thread;
    // the next block follows it).
    void setRenderPace(RenderPace pace) { hostPace.store(pace, std::memory_order_relaxed); }
    // The pace blocks follow: offline while the mixdown switch is on, else
    // the host's.
    RenderPace getRenderPace() const
    {
        return mixdown.load(std::memory_order_relaxed) ? RenderPace::Offline : hostPace.load(std::memory_order_relaxed);
    }
    // Render thread, within VstSampler::process: whether the block may
    // still wait for the instrument's other threads, and for how many
    // milliseconds from now at most (0 where it may not). Offline it may, at
    // every wait, for kProgramChangeWaitMs; ahead of the clock, only while
    // the render is ahead beyond kClockMarginPeriods and no longer than
    // that; in real time, or at the clock's pace, never.
    bool blockMayWait() const noexcept { return blockWaitMs() > 0; }
    int32_t blockWaitMs() const noexcept;
    // Render thread, within VstSampler::process: wakes the thread that loads
    // the handed program changes and waits for them as long as the block
    // may; true once none is pending. The time waited is the render's own,
    // not counted against its pace.
    bool awaitProgramChangesInBlock() noexcept;
    // Slots that had a voice rendering in the last block, one bit each.
    uint32_t getActiveSlotMask() const { return activeSlotMask.load(std::memory_order_relaxed); }
    // The mask itself, raised by the voices as they render (cleared at each block's start).
    std::atomic<uint32_t>& activeSlotCell() { return activeSlotMask; }
    // Every output a voice or an effect has been routed to since the start
    // (bit 63: that or any later one); what no bit names was never written.
    std::atomic<uint64_t>& routedOutputCell() { return routedOutputMask; }

    // Editor requests (main thread).
    void queueNote(int32_t channel, int32_t key, int32_t velocity, bool on);
    void queueController(int32_t channel, int32_t controller, int32_t value);
    // A 14-bit bend, 8192 the centre; kept within 0..16383.
    void queuePitchBend(int32_t channel, int32_t value);
    void setPendingPedal(int32_t channel, int32_t kind, bool down);
    double takePeakLoad();

    // The audition player (main thread).
    float* auditionPrepare(int32_t count);
    void auditionStartPrepared(int32_t channels, int32_t startFrame, int32_t loopStart, int32_t loopEnd);
    bool auditionData(const float* samples, int32_t channels, int32_t loopStart, int32_t loopEnd, int32_t frames,
        float gain, bool looping);
    // The browser's preview: at most 10 seconds of the zone's play range.
    bool auditionZone(VstSample* zone, float gain, bool looping);
    void auditionStop();
    bool isAuditionPlaying() const { return auditionPlaying.load(std::memory_order_acquire); }
    int32_t getAuditionPosition() const { return auditionPosition.load(std::memory_order_relaxed); }
    int32_t getAuditionLength() const { return auditionLength; }
    int32_t getAuditionChannels() const { return auditionChannels; }

    // Render thread: the host's tempo and musical position, or the global tempo.
    float getTempoAndPosition(double& position) noexcept;
    float getGlobalTempo() const { return globalTempo; }
    void setGlobalTempo(float tempo, bool use)
    {
        globalTempo = tempo;
        useGlobalTempo = use;
    }

    // IVstSamplerHost.
    int32_t getOutputChannelCount() override { return getOutputCount(0); }
    VstSamplerPatch* getRootPatch() override { return rootPatch; }
    VoiceGroupPool* getVoiceNodePool() override { return voiceGroupPool.get(); }
    // The host rate times the voice engine's render ratio: the effects'
    // rate once a reduced render quality is in force.
    float getEffectiveSampleRate() override;
    int32_t getBlockSize() override { return CPlugIn::getBlockSize(); }
    void patchChanged(VstSamplerPatch* patch, bool reload) override;
    void dropProgramKeyMaps(VstSamplerPatch* program) override
    {
        if (!keyMapsHold)
            invalidateKeyMaps(program);
    }
    VstSample* getCurrentSample() override { return currentSample; }
    void setCurrentSample(VstSample* zone) override { changeCurrentSample(zone); }
    int32_t importSliceFile(VstSamplerPatch* patch, const VstPath& path, VstZoneRanges& ranges, bool merge) override;
    bool importProgramFile(VstSamplerPatch* patch, const VstPath& path, bool merge) override
    {
        return loadProgramFile(path, patch, merge);
    }
    bool importBankFile(const VstPath& path) override { return loadBankFile(path, nullptr); }
    int32_t importGrooveFile(VstSamplerPatch* patch, const VstPath& path, VstZoneRanges& ranges, bool merge) override;
    // A file the library importers recognise is converted; any other is
    // read as a sample list.
    bool importLibraryFile(VstSamplerPatch* patch, const VstPath& path, bool merge) override;

    // Parameters and automation.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void setParameterAutomated(int32_t index, float value) override;
    bool beginEdit(int32_t index) override;
    bool endEdit(int32_t index) override;
    void setEditGesture(bool on);
    void setProgramParameter(VstSamplerPatch* patch, int32_t p, float value);
    float getFirstZoneParameter(VstSamplerPatch* patch, int32_t p);
    float getFocusPatchParameter(int32_t p);
    void setFocusPatchParameter(int32_t p, float value, bool silent);
    void setPatchParameter(VstSamplerPatch* patch, int32_t p, float value, bool relative);
    void setChannelPatchParameter(int32_t channel, int32_t p, float value);
    void captureEditReference(int32_t p, VstSamplerPatch* patch);
    void setQuickControl(int32_t channel, int32_t control, float value, bool direct);
    void setOneShotOnZones(bool on);
    double getGlobalTune() const { return globalTune.load(std::memory_order_relaxed); }
    float getVolumeSensitivity() const { return volumeSensitivity.load(std::memory_order_relaxed); }
    int32_t getAutomatingIndex() const { return automatingIndex.load(std::memory_order_relaxed); }
    void setRelativeGroupEdit(bool on) { relativeGroupEditOption = on; }
    // Whether zone copies reach only the selected zones (the editor's rule).
    void setSelectedZonesOnly(bool on) { selectedZonesOnly = on; }

    // Channels, programs and the editing focus.
    void setChannelProgram(int32_t channel, int32_t slot, bool force, bool selectAll);
    void rebindAllChannels() override;
    VstSamplerPatch* insertProgramSlot(int32_t slot);
    void setFocusChannel(int32_t channel);
    void setFocusPatch(VstSamplerPatch* patch);
    // The editor's entry: false when the zone already is current.
    bool changeCurrentSample(VstSample* zone);
    void ensureCurrentSampleInFocus();
    bool setSampleSelected(VstSample* zone, bool selected, bool notify);
    void invalidateKeyMaps(VstSamplerPatch* patch);
    void setChannelOutput(int32_t channel, int32_t output);
    void setProgramSlotName(int32_t slot, const char* text);
    VstSample* findFirstZone(VstSamplerPatch* patch) const;
    VstSample* findFirstSelectedZone(VstSamplerPatch* patch) const;
    bool patchContainsZone(VstSamplerPatch* patch, VstSample* zone) const;
    VstSamplerPatch* findInTree(VstSamplerPatch* patch, VstSamplerPatch* root) const;
    void updateLoadedPrograms();
    // Unloads the programs no channel plays (and none preloads always),
    // except what the render may still read.
    void unloadLeftPrograms();
    // The program slots some channel plays.
    void playedProgramSlots(bool played[kProgramSlots]) const;
    void updateProgramEffectFlags();
    void updateGlobalEffectFlag();
    int32_t getFocusChannel() const { return focusChannel; }
    VstSamplerPatch* getFocusPatch() const { return focusPatch; }
    VstSamplerPatch* getProgramSlot(int32_t slot) const
    {
        return slot >= 0 && slot < kProgramSlots ? programs[slot] : nullptr;
    }
    VstSamplerPatch* getChannelPatch(int32_t channel) const;
    int32_t getChannelProgram(int32_t channel) const
    {
        return channel >= 0 && channel < kMidiChannels ? channelPrograms[channel] : -1;
    }
    int32_t getChannelOutput(int32_t channel) const
    {
        return channel >= 0 && channel < kMidiChannels ? channelOutputs[channel].load(std::memory_order_relaxed) : -1;
    }
    bool areProgramEffectsInUse() const { return programEffectsInUse.load(std::memory_order_relaxed); }
    bool isAnyEffectStageInUse() const { return anyStageInUse.load(std::memory_order_relaxed); }
    bool areGlobalEffectsInUse() const { return globalEffectsInUse.load(std::memory_order_relaxed); }

    // Global settings chunk.
    bool writeGlobals(VstFileStream& stream);
    bool readGlobals(VstFileStream& stream, bool skip);
    uint32_t getOptionFlags() const { return optionFlags; }
    bool isMidiLearn() const { return midiLearn; }
    void setMidiLearn(bool on) { midiLearn = on; }
    void setOptionFlags(uint32_t flags) { optionFlags = flags; }
    // The channel's own volume, a gain on top of its MIDI volume (value A of
    // the globals); the render thread reads it every block.
    float getChannelVolume(int32_t c) const { return channelVolume[c & 15].load(std::memory_order_relaxed); }
    void setChannelVolume(int32_t c, float gain);
    float getChannelValueB(int32_t c) const { return channelValueB[c & 15].load(std::memory_order_relaxed); }
    int16_t getChannelRecord(int32_t field, int32_t c) const { return channelRecords[field & 7][c & 15]; }
    float getRenderQuality() const { return renderQuality; }
    // The options page's quality (1 full) and resampling quality (0..2).
    void setRenderQuality(float quality)
    {
        renderQuality = quality;
        engineSettingsChanged();
    }
    void setResamplingQuality(int32_t quality)
    {
        resamplingQuality = quality;
        engineSettingsChanged();
    }
    int32_t getResamplingQuality() const { return resamplingQuality; }
    float getSmoothingTime() const { return smoothingTime.load(std::memory_order_relaxed); }
    // Seconds, held to kMinSmoothingTime..kMaxSmoothingTime; the engine
    // takes it at its next block.
    void setSmoothingTime(float seconds);
    static constexpr float kMinSmoothingTime = 0.005f;
    static constexpr float kMaxSmoothingTime = 0.2f;
    // The key-split stealing of every voice group: the key dividing low
    // from high voices and how many low voices are kept.
    int32_t getStealSplitKey() const;
    int32_t getStealKeepCount() const;
    void setStealSplitKey(int32_t key);
    void setStealKeepCount(int32_t count);
    // The samples pool's; the default without a pool.
    int32_t getVoiceBufferSize() const;
    int32_t getChannelRecordCount() const { return channelRecordCount; }
    const char* getBankName() const { return bankName; }
    void setBankName(const char* text);
    const VstPath& getCurrentFilePath() const { return programPath; }
    void setCurrentFilePath(const char* text) { programPath.setRaw(text); }
    VstSamplesPool* getSamplePool() const { return samplePool; }
    VsEffectSlots* getGlobalEffects() const { return globalEffects; }

    // Program and bank files, the host chunk.
    int32_t getChunk(void** data, bool isProgram) override;
    int32_t setChunk(void* data, int32_t size, bool isProgram) override;
    int32_t beginLoadProgram(VstPatchChunkInfo* info) override;
    // As beginLoadProgram; a bank record that counts more programs than a
    // bank holds is refused as damaged.
    int32_t beginLoadBank(VstPatchChunkInfo* info);
    bool writeProgramChunk(VstFileStream& stream, VstSamplerPatch* patch);
    bool readProgramChunk(VstFileStream& stream, VstSamplerPatch* patch, bool asChild);
    bool writeBankChunk(VstFileStream& stream, VstSamplerPatch* const* patches);
    bool readBankChunk(VstFileStream& stream, VstSamplerPatch* targetFolder);
    bool saveProgramFile(const VstPath& path, VstSamplerPatch* patch);
    bool saveBankFile(const VstPath& path, VstSamplerPatch* const* patches);
    bool saveDefaultBank();
    bool loadProgramFile(const VstPath& path, VstSamplerPatch* patch, bool asChild);
    // installed: the bank came with the program, and nobody changes it.
    bool loadBankFile(const VstPath& path, VstSamplerPatch* targetFolder, bool installed = false);
    // Why the last chunk or file read refused what it read as damaged: "its
    // bank chunk counts 2147483647 programs, more than it holds", "program 1
    // counts 2147483647 zones, more than its record holds"; empty when it
    // took it or refused it for another reason (not ours, a version it does
    // not read).
    const std::string& describeRefusal() const { return refusal; }
    // Looks for missing samples in the folder named like the file, then beside
    // it. A bank's search takes every zone not loaded; a program's only those
    // that tried to load, so the bank's other programs keep their files.
    void findSamplesBesideBank(const VstPath& file, bool everyUnloaded = true);
    // What the last load of a file left silent, as lines "FILE: N of M
    // samples did not load (the first: PATH: REASON); their zones stay
    // silent" (missing, not readable, not a sound file we can read; a bank's
    // samples whatever program they belong to, their headers read where no
    // zone tried them) and,
    // for the samples its search found outside the folder named like the
    // file, "FILE: K samples taken from FOLDER"; empty when nothing is to be
    // said.
    std::string describeMissingSamples();
    // Whether the file at `path` (the same file, whatever link names it) is
    // one the instrument reads: 1 for a zone's sample, 2 for the bank or
    // program it loaded last, 0 otherwise; `name` is the instrument's name
    // for it. A host writing a file asks before it writes over an input.
    int32_t readsFile(const char* path, std::string& name);
    // A host that leaves its output buffers as the instrument left them
    // from one processReplacing to the next (until it asks again) spares
    // the clearing of outputs still +0 from the call before; after each
    // call the instrument clears silence[i] when output i holds anything
    // but +0 over the call's frames, and sets no flag. No array ends it.
    // Asked while the host does not process.
    bool keepOutputs(uint8_t* silence, int32_t count);
    bool loadDefaultBank();
    // Ends the missing-sample search of loadDefaultBank, or skips it when it
    // has not begun yet; the next load searches again.
    void cancelSampleSearch() { sampleSearchCancel = 1; }
    int32_t getUsedProgramCount(bool trim);
    void clearProgramsFrom(int32_t first);

    // A General MIDI bank's drum kits, which the bank tool marks in the banks
    // it makes from a General MIDI SoundFont: for each kit (its number in the
    // SoundFont's drum bank) the program slot that holds it. On MIDI channel
    // 10 a program change then chooses the kit of its number and keeps the
    // kit playing where the bank has none of it. A bank without them, read
    // whole, leaves none; they travel in the bank chunk.
    void setDrumKitSlot(int32_t kit, int32_t slot);
    void clearDrumKits();
    bool hasDrumKits() const;
    const int16_t* getDrumKitSlots() const { return drumKitSlots; }
    // The program slot a program change of the value picks on the channel, -1
    // when the channel keeps its program.
    int32_t programChangeTarget(int32_t channel, int32_t value) const;
    bool searchMissingSamples(const VstPath& loadedFile, int32_t flag);

protected:
    // The program a MIDI channel plays; its name into a text of kNameSize.
    int32_t channelProgram(int32_t channel) const { return channelPrograms[channel]; }
    void programNameOf(int32_t program, char* text) const;

    // Before the first open of a program just read from a file: its samples
    // where the file's stored place (the trailer) and its place now say
    // they lie.
    void placeSamplesRelative(VstSamplerPatch* patch);
    // The place of a sample the file read last names, below the folder the
    // file names for itself, in the folder it was read from; empty for one
    // elsewhere or a file read where it names itself.
    std::string placedBesideFile(const std::string& sample) const;

    char name[kNameSize];
    VstPath programPath;
    std::string refusal;
    // The file being read, while a load runs; then the last one loaded, with
    // the samples its search took from folders of their own.
    VstPath loadingFile;
    VstPath loadedFile;
    // The last file loaded was a bank: every program's samples are its own.
    bool loadedBank = false;
    std::map<std::string, int32_t> takenFromFolders;
    // The place a file read last names for itself, and where it was read:
    // its samples lie where the one relation puts them.
    std::string storedPlace;
    std::string readPlace;
    int32_t monoOutputs = 0;
    int32_t stereoOutputs = 9;
    int32_t surroundOutputs = 0;
    VstSamplerPatch* programs[kProgramSlots];
    // Set by parameter calls on any host thread, read by every block.
    std::atomic<float> masterVolume { 1.0f };
    std::atomic<float> volumeSensitivity { 0.0f };
    int32_t focusChannel = 0;

    // The engine (present from open to closeEngine).
    VstSamplerPatch* rootPatch = nullptr;
    VstSamplerPatch* focusPatch = nullptr;
    VstSample* currentSample = nullptr;
    VstSamplesPool* samplePool = nullptr;
    VstSample* nameZone = nullptr;
    VsEffectSlots* globalEffects = nullptr;
    std::unique_ptr<VoiceGroupPool> voiceGroupPool;
    std::unique_ptr<MultiPointEnvelope> envelopeSnapshot;
    // The chunk the host was given: its own until its next chunk call, its
    // idle or the engine's end, whatever thread serves the engine meanwhile.
    std::unique_ptr<VstMemoryStream> chunkMemory;
    std::atomic<uint64_t> serviceCount { 0 };
    std::atomic<ServiceWake> serviceWake { nullptr };
    bool applyingMidiPrograms = false;
    std::recursive_mutex programSwitchLock;
    // The render's pace against the clock (render thread), begun again at
    // every resume.
    std::atomic<bool> paceReset { true };
    RenderPaceWindow paceWindow;
    // The block's pace and until when it may wait (steady-clock nanoseconds,
    // 0: not at all), render thread.
    RenderPace blockPace = RenderPace::AheadOfClock;
    int64_t blockWaitUntil = 0;
    // What is left of the wait a render may take for its program changes
    // before its pace can be told (nanoseconds), and whether this block is
    // such a one.
    int64_t startWaitLeft = 0;
    bool blockBeforeItsPace = false;
    // What the last block was judged: whether it could wait.
    std::atomic<bool> lastBlockMayWait { false };
    // A part of a block renders into these, its first frame's place.
    static constexpr int32_t kPartChannels = 128;
    float* partInputs[kPartChannels] = {};
    float* partOutputs[kPartChannels] = {};

    // Hand-overs to the voice engine. Each says what the engine is to do;
    // the voice engine takes them up as it grows the calls.
    virtual void engineBindChannel(int32_t channel, VstSamplerPatch* program, bool force);
    virtual void engineDropKeyMap(int32_t channel);
    // Before a read replaces `program` (null: every program): the channels
    // that play it lose their key maps, and the render's block in progress
    // ends, so no note starts on a zone the read frees.
    void dropKeyMapsBeforeRead(VstSamplerPatch* program);
    virtual void engineSettingsChanged();
    virtual void engineRetuneZone(VstSample* zone);
    virtual void engineUpdateZoneFilter(VstSample* zone);
    virtual void engineRebuildKeyMaps(VstSamplerPatch* program);
    virtual void engineControlChange(int32_t channel, int32_t controller, int32_t value);
    // Applies the channel records and quality options to the engine.
    void applyEngineSettings();
    void applyProgramChanges(bool onHostThread);
    // Render thread, before a block and outside its pass: what the block may
    // wait for, so that its notes play as an offline render plays them.
    // Offline it waits for the program changes of the blocks before it and
    // for every page its streams need, for as long as they take. In real
    // time it waits for nothing. Ahead of the clock it may wait as long as
    // the recent render is ahead (RenderPaceWindow) beyond kClockMarginPeriods
    // of the host's block size, and not at all while the window sees it
    // keep the clock's pace; once it has kept it for a whole window it waits
    // for no page.
    void awaitWhatTheBlockNeeds(int32_t frames) noexcept;
    static constexpr int32_t kClockMarginPeriods = 2;
    // In all, what the first blocks of a render ahead of the clock may wait
    // for their program changes before the window can tell its pace.
    static constexpr int32_t kStartWaitMs = 100;
    // Render thread, between blocks: whether the next block is likely to be
    // able to wait.
    bool nextBlockMayWait() const noexcept;
    // The block from frame `from` with the host's events from `first` on (the
    // opening part with the block's other requests), up to a note that needs
    // a program change of the block's own: true when it stopped there (at
    // frame `to`, event `next`), for the change to be loaded.
    bool renderBlockPart(float** inputs, float** outputs, int32_t frames, bool opening, int32_t from,
                         int32_t first, int32_t& to, int32_t& next) noexcept;

private:
    void applyPatchParameter(VstSamplerPatch* patch, int32_t p, float value);
    void syncFocus();
    bool readGlobalsBody(VstFileStream& stream, int64_t start, int32_t size, int32_t version);
    bool writeFxpFile(const VstPath& path, VstSamplerPatch* patch);
    // The drum kits' record at the end of the bank chunk: written only for a
    // bank with kits, the written programs' places counted; read when it is
    // there before `end`.
    bool writeDrumKits(VstFileStream& stream, VstSamplerPatch* const* written, int32_t count);
    // A kits record out of range refuses the bank, saying so in `refusal`.
    bool readDrumKits(VstFileStream& stream, int64_t end);
    void drumKitsChanged();
    void mixAudition(float** outputs, int32_t frames) noexcept;
    void deliverQueuedEvents() noexcept;
    void applyPendingPedal() noexcept;
    void emptyEventQueue();
    void freeAudition();
    bool previewZone(VstSample* zone, float gain, bool looping);

    std::unique_ptr<uint8_t[]> singleChannelFlags;
    std::unique_ptr<VstSettingsGroup> settingsGroup;
    float globalTempo = 120.0f;
    bool useGlobalTempo = false;
    int32_t tuningKind = 1;
    double keyTuning[128];
    int32_t reportedPrograms[kMidiChannels];
    std::unique_ptr<char[]> reportedTexts[kMidiChannels];
    bool programChanged = true;
    bool firstOpen = true;
    bool loading = false;
    // Set by the host's adapter and the options page, read by every block.
    std::atomic<RenderPace> hostPace { RenderPace::AheadOfClock };
    std::atomic<bool> mixdown { false };
    int32_t channelPrograms[kMidiChannels];
    float effectSampleRate = 44100.0f;

    // Channels and focus.
    // Read by the render thread once per block, as is the channel volume.
    std::atomic<int32_t> channelOutputs[kMidiChannels];
    std::atomic<float> channelVolume[kMidiChannels];
    std::atomic<float> channelValueB[kMidiChannels];
    int16_t channelRecords[kRecordFields][kMidiChannels];
    int32_t reportedChannel = -1;
    // Read by the render thread once per block.
    std::atomic<bool> programEffectsInUse { false };
    std::atomic<bool> anyStageInUse { false };
    std::atomic<bool> globalEffectsInUse { false };
    int16_t drumKitSlots[128];

    // Global settings.
    uint32_t optionFlags = kOptionStored | kOptionFullQualityExport | kOptionReceiveMidiController;
    bool midiLearn = false;
    std::atomic<double> globalTune { 0.0 };
    float renderQuality = 1.0f;
    int32_t resamplingQuality = 1;
    std::atomic<float> smoothingTime { 0.05f };
    int32_t channelRecordCount = 16;
    char bankName[kNameSize] = "Brisel";

    // Loading.
    bool followUpHold = false;
    bool loadedProgramsHold = false;
    // A read that replaces programs dropped their channels' key maps
    // (dropKeyMapsBeforeRead): they stay empty while it removes the zones.
    bool keyMapsHold = false;
    // A program left still has zones loaded for the render.
    std::atomic<bool> leftProgramsLoaded { false };
    bool programChunkFlag = false;
    bool outputsChangedByUser = false;
    // While the rate and the frames are set together: the voices' buffers
    // are made once, when the frames are set.
    bool settingRenderSettings = false;
    volatile uint8_t sampleSearchCancel = 0;

    // Automation and group edits.
    std::atomic<int32_t> automatingIndex { -1 };
    bool gestureBegun = false;
    bool relativeEdit = false;
    bool envelopeEdit = false;
    bool relativeGroupEditOption = false;
    bool selectedZonesOnly = true;
    double referenceValue = 0.0;
    std::unordered_map<const VstSample*, float> capturedValues;

    VstSamplerVoices* voices = nullptr;
    VstTimeInfo* hostTimeInfo = nullptr;
    std::atomic<uint32_t> activeSlotMask { 0 };
    std::atomic<uint64_t> routedOutputMask { 0 };
    // Render time of each block against its duration; the render thread
    // keeps the largest for takePeakLoad. Blocks are timed only once the
    // peak was taken (an editor shows it): two clock reads a block are a
    // render's cost, and nobody reads them in a render without an editor.
    std::unique_ptr<LoadMeter> loadMeter;
    std::atomic<double> peakLoad { 0.0 };
    std::atomic<bool> loadWatched { false };

    // The host's outputs it keeps as left (keepOutputs): per output, the
    // bytes the render thread found +0 and did not write since, which the
    // next call need not clear. A new request or a resume forgets them.
    struct KeptOutput
    {
        uintptr_t zeroFrom = 0;
        uintptr_t zeroTo = 0;
    };
    static constexpr int32_t kKeptOutputs = 64;
    KeptOutput keptOutputs[kKeptOutputs] {};
    std::atomic<uint8_t*> keptSilence { nullptr };
    std::atomic<int32_t> keptSilenceCount { 0 };
    std::atomic<uint32_t> keptGeneration { 0 };
    uint32_t keptGenerationSeen = 0; // the render thread's
    uint8_t* takeKeptOutputs(int32_t& count) noexcept;
    bool outputKeptZero(int32_t i, const float* output, int32_t frames) const noexcept;
    void markKeptOutputs(float** outputs, int32_t frames, uint8_t* silence, int32_t count) noexcept;

    // The editor's queue: one producer (the main thread), one consumer.
    CmTLockFreeQueue<VsQueuedEvent> eventQueue { kEventQueueSize + 1 };
    // One pending pedal change in one word: bit 63 pending, bit 48 down,
    // bits 32..47 the channel, bits 0..31 the kind.
    static constexpr uint64_t kPedalPending = uint64_t(1) << 63;
    static constexpr uint64_t kPedalDown = uint64_t(1) << 48;
    std::atomic<uint64_t> pendingPedal { 0 };

    // The audition player. The render thread mixes inside its block's guard
    // pass; a stop clears the playing flag and then waits for the passes that
    // may have seen it set, so a buffer is never freed under a reader.
    float* auditionBuffer = nullptr;
    int32_t auditionFloats = 0;
    std::atomic<bool> auditionPlaying { false };
    std::atomic<int32_t> auditionPosition { 0 };
    int32_t auditionLength = 0;
    int32_t auditionLoopStart = 0;
    int32_t auditionLoopEnd = 0;
    bool auditionLooping = false;
    int32_t auditionChannels = 0;

public:
    // Edits that reach every zone of the focus patch (the selected ones
    // while only those are edited), program slots and names. kind: 0 the
    // filter envelope, 1 the amplifier envelope, 2 and 3 their curves only.
    void copyStepEnvelopeToZones(const StepEnvelope* envelope);
    void copyEnvelopeToZones(const MultiPointEnvelope* envelope, int32_t kind);
    void copyModCurveToZones(const XFadeEnvelope* curve, int32_t row, bool tableOn);
    // The root's child at slot becomes the program of that slot; the
    // channels playing the slot bind it again.
    void replaceProgramSlot(int32_t slot, bool select);
    void programReplaced(int32_t slot, VstSamplerPatch* program) override;
    void setPatchName(VstSamplerPatch* patch, const char* text);
    void setSampleName(VstSample* zone, const char* text);
    bool isEnvelopeEdit() const { return envelopeEdit; }
    const MultiPointEnvelope* getEnvelopeSnapshot() const { return envelopeSnapshot.get(); }

private:
    // The parameter the group edit captured (an envelope point for the
    // envelope as a whole), -1 before any capture.
    int32_t capturedParameter = -1;

public:
    // The open editor (getEditor) hears of changes. On the main thread it
    // is told at once; a change made on the render or MIDI thread is posted
    // and handed over by serviceEngine. Without an editor nobody is told.
    void notifyEditor(int32_t notice, VstSample* zone) override;
    // The editor refreshes its status values (after loads and structural edits).
    void refreshEditorStatus();
    // The channel a program notification (1001) is about; -1: the focus channel.
    int32_t getReportedChannel() const { return reportedChannel; }
    // Set while a program chunk is read: the current sample changes on the
    // way are no news for the editor.
    bool isReadingProgramChunk() const { return programChunkFlag; }
    // posted: the caller is not on the main thread.
    void tellEditorParameter(int32_t index, float value, bool posted);
    void tellEditorTarget(int32_t target, float value, bool posted);
    bool onMainThread() const { return std::this_thread::get_id() == mainThread; }

private:
    void tellEditor(int32_t code);
    void postEditorChange(int32_t index, float value, bool target);
    void deliverEditorChanges();

    // A parameter or target change waiting for the main thread; index -1: none.
    struct EditorChange
    {
        int32_t index = -1;
        float value = 0;
        bool target = false;
    };
    static constexpr int32_t kEditorChangeCapacity = 256;
    std::thread::id mainThread = std::this_thread::get_id();
    // The queue has one producer at a time: a thread that finds another
    // posting drops its change rather than wait; the editor only shows it.
    std::atomic_flag editorChangePosting;
    CmTLockFreeQueue<EditorChange> editorChanges { kEditorChangeCapacity };
};
