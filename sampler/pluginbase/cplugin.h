#pragma once
#include "framework/base/cmtlockfreequeue.h"
#include "platform/aukit/musicdevice.h"
#include "sampler/pluginbase/vsmidievent.h"
#include "sampler/pluginbase/vstplugtypes.h"

#include <cstdint>
#include <memory>

class CPlugIn;

// A host of the published plug-in interface standing in for the kit's host:
// the plug-in's automation and edit gestures go to it. Main thread.
class IPlugInHostLink
{
public:
    virtual ~IPlugInHostLink() = default;
    virtual void automate(int32_t index, float value) = 0;
    virtual void beginEdit(int32_t index) = 0;
    virtual void endEdit(int32_t index) = 0;
    // The file the host reads or writes a chunk for (1024 bytes at path); false when none.
    virtual bool getChunkFile(char* path)
    {
        (void)path;
        return false;
    }
};

// The base of every editor object an instrument hands out; the instrument
// owns it. Main thread.
class PluginGUIEditor
{
public:
    struct Rect
    {
        int16_t top = 0;
        int16_t left = 0;
        int16_t bottom = 0;
        int16_t right = 0;
    };

    explicit PluginGUIEditor(CPlugIn* plugin) : plugin(plugin) {}
    virtual ~PluginGUIEditor() = default;
    PluginGUIEditor(const PluginGUIEditor&) = delete;
    PluginGUIEditor& operator=(const PluginGUIEditor&) = delete;

    virtual int32_t getRect(Rect** rect)
    {
        (void)rect;
        return 0;
    }
    virtual int32_t open(void* window)
    {
        parentWindow = window;
        return 0;
    }
    virtual void close() { hostView = nullptr; }
    virtual void idle()
    {
        if (updatePending) {
            updatePending = false;
            update();
        }
    }
    virtual void update() {}
    virtual void postUpdate() { updatePending = true; }
    virtual int32_t reservedQuery() { return 0; }
    virtual void* getHostView() { return hostView; }
    // After a successful open: places the editor's content at the offset in
    // the host window; false when the editor holds no content to place.
    virtual bool embedContent(int32_t x, int32_t y)
    {
        (void)x;
        (void)y;
        return false;
    }
    // The view that embeds the editor sets itself here.
    void setHostView(void* view) { hostView = view; }
    CPlugIn* getPlugin() const { return plugin; }
    void* getParentWindow() const { return parentWindow; }

private:
    CPlugIn* plugin;
    void* hostView = nullptr;
    void* parentWindow = nullptr;
    bool updatePending = false;
};

// An output element that keeps one channel layout of 32 bytes and publishes
// it only for more than two channels.
class MultiChannelOutputElement : public platform::aukit::OutputElement
{
public:
    std::vector<uint32_t> getChannelLayoutTags() const override;
    bool getChannelLayout(platform::aukit::ChannelLayout& out, bool& writable) const override;
    platform::aukit::Status setChannelLayout(const platform::aukit::ChannelLayout& in) override;

private:
    platform::aukit::ChannelLayout layout;
};

// The adapter between the kit's music device and the plug-in's own interface
// (parameters by index with values 0..1, a chunk for the whole state, event
// lists for MIDI, a replacing process call over channel buffers, time info).
// Subclasses implement that interface; this class does the kit's work.
// Threads: Render (and with it the drain of host MIDI and processReplacing)
// on the render thread; HandleMidiEvent, StartNote and StopNote on the host's
// MIDI thread, one producer at a time; everything else on the main thread.
class CPlugIn : public platform::aukit::MusicDevice
{
public:
    using Status = platform::aukit::Status;

    static constexpr uint32_t kPropertyEditor = 64000;
    static constexpr uint32_t kPropertyPlugIn = 64001;
    static constexpr int32_t kProgramsAreChunksFlag = 0x20;
    static constexpr int32_t kMasterVersion = 2300;
    // Host MIDI waiting for the next block; the ring holds one less.
    static constexpr int32_t kHostMidiQueueCapacity = 1024;
    // Host bundle identifiers the adapter treats specially.
    static constexpr const char* kLogicRezudoIdentifier = "de.rezudo.logic";
    static constexpr const char* kLogicRezudoOldIdentifier = "de.rezudo.logicaudio";
    static constexpr const char* kLogicProIdentifier = "com.apple.logic.pro";
    static constexpr const char* kLogicExpressIdentifier = "com.apple.logic.express";
    static constexpr const char* kGarageBandIdentifier = "com.apple.garageband";

    CPlugIn(platform::aukit::ComponentInstance* instance, int32_t programCount, int32_t parameterCount);
    ~CPlugIn() override;

    // Kit operations.
    int32_t Version() override { return getVendorVersion(); }
    void PostConstructor() override;
    Status Reset(uint32_t scope, uint32_t element) override;
    Status GetPropertyInfo(uint32_t id, uint32_t scope, uint32_t element, uint32_t& size, bool& writable) override;
    Status GetProperty(uint32_t id, uint32_t scope, uint32_t element, void* data) override;
    Status SetParameter(uint32_t id, uint32_t scope, uint32_t element, float value, uint32_t offset) override;
    Status Render(uint32_t& flags, const platform::aukit::TimeStamp& time, uint32_t frames) noexcept override;
    Status GetParameterInfo(uint32_t scope, uint32_t id, platform::aukit::ParameterInfo& info) override;
    Status SaveState(platform::aukit::SavedState& state) override;
    Status RestoreState(const platform::aukit::SavedState& state) override;
    uint32_t GetNumCustomUIComponents() override { return 1; }
    void GetUIComponentDescs(platform::aukit::ComponentDescription* descriptions) override;
    bool CanScheduleParameters() const override { return true; }
    uint32_t SupportedNumChannels() override { return 0; }
    bool ValidFormat(uint32_t scope, uint32_t element, const platform::aukit::StreamFormat& format) override;
    Status ChangeStreamFormat(uint32_t scope, uint32_t element, const platform::aukit::StreamFormat& oldFormat,
        const platform::aukit::StreamFormat& newFormat) override;
    std::unique_ptr<platform::aukit::Element> CreateElement(uint32_t scope, uint32_t element) override;
    Status PrepareInstrument(uint32_t) override { return 0; }
    Status ReleaseInstrument(uint32_t) override { return 0; }
    Status StartNote(uint32_t instrument, uint32_t group, uint32_t* noteId, uint32_t offset,
        const platform::aukit::NoteParams& params) override;
    Status StopNote(uint32_t group, uint32_t noteId, uint32_t offset) override;
    Status GetInstrumentCount(uint32_t& count) override
    {
        count = 1;
        return 0;
    }
    // Queues the message for the next block; a full queue drops it.
    Status HandleMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2, uint32_t startFrame) override;
    void RenderSettingsChanged(double sampleRate, uint32_t maxFrames) override;
    void Idle() override { idle(); }

    // The plug-in interface.
    virtual void prepareBuffers(
        const platform::aukit::BufferList* inputs, const platform::aukit::BufferList* outputs, int32_t frames);
    virtual void open() {}
    virtual void close() {}
    // Main thread, between renders.
    virtual void idle() {}
    // Main thread: the host's idle as the toolkit's event pump passes it on
    // in a plug-in, while the toolkit runs a loop of its own.
    virtual void hostIdle() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void canProcessReplacing() {}
    virtual void setUniqueID(int32_t id) { uniqueID = id; }
    virtual void setNumInputs(int32_t count) { inputCount = count; }
    virtual void setNumOutputs(int32_t count) { outputCount = count; }
    virtual bool isInputConnected(int32_t index) { return connectedInputs == -1 || index < connectedInputs; }
    virtual bool isOutputConnected(int32_t index) { return connectedOutputs == -1 || index < connectedOutputs; }
    virtual void process(float** inputs, float** outputs, int32_t frames);
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames);
    virtual void getParameterLabel(int32_t index, char* text);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);
    virtual void setParameter(int32_t index, float value);
    virtual float getParameter(int32_t index);
    virtual void setParameterAutomated(int32_t index, float value);
    virtual bool getParameterProperties(int32_t index, VstParameterProperties* properties);
    virtual void setProgram(int32_t program);
    virtual int32_t getChunk(void** data, bool isPreset);
    virtual int32_t setChunk(void* data, int32_t size, bool isPreset);
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t frames) { (void)frames; }
    virtual float getSampleRate();
    virtual int32_t getBlockSize() { return int32_t(GetMaxFramesPerSlice()); }
    virtual VstTimeInfo* getTimeInfo(int32_t filter);
    virtual bool getChunkFile(char* path) { return hostLink && path && hostLink->getChunkFile(path); }
    virtual int32_t getMasterVersion() { return kMasterVersion; }
    virtual const char* getDirectory() { return nullptr; }
    virtual bool beginEdit(int32_t index);
    virtual bool endEdit(int32_t index);
    // The host's answer to a capability text: what its callback says, else
    // 1 when the kit host's identity lists the text, 0 otherwise.
    virtual int32_t canHostDo(const char* text);
    // Hands a file (native path) to the host's own editor; false when the
    // host has none or refused it. Main thread.
    virtual bool editFileInHost(const char* path);
    // The host's product name (at most 63 bytes); false when it gives none.
    virtual bool getHostProductString(char* text);
    virtual void float2string(float value, char* text, int32_t maxLength);
    virtual bool string2parameter(int32_t index, const char* text);
    virtual int32_t processEvents(VstEvents* events);
    virtual bool getOutputProperties(int32_t index, VstPinProperties* properties);
    // True when the plug-in takes the arrangements; none do by default.
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
    {
        (void)input;
        (void)output;
        return false;
    }
    // Offline (4) while the plug-in is asked to render offline, else 0.
    int32_t getCurrentProcessLevel() { return isOfflineRequested() ? kVstProcessLevelOffline : kVstProcessLevelUnknown; }
    virtual bool isOfflineRequested() { return false; }
    virtual int32_t beginLoadProgram(VstPatchChunkInfo* info);
    virtual void wantEvents(int32_t filter) { (void)filter; }
    virtual void isSynth(bool flag) { (void)flag; }
    virtual void programsAreChunks(bool flag);
    virtual bool getProductString(char* text);
    virtual bool getHostVendorString(char* text);
    virtual bool getHostBundleIdentifier(char* text);
    virtual int32_t getHostBundleVersion();
    virtual int32_t getVendorVersion() { return 0; }

    // True for the Logic host's three bundle identifiers, ignoring case.
    bool isLogicHost();

    // A host of the published interface, which calls processing itself
    // instead of the kit's render. Main thread, before the first block.
    void setHostLink(IPlugInHostLink* link) { hostLink = link; }
    IPlugInHostLink* getHostLink() const { return hostLink; }
    // Render thread, once a block before renderBlock: the host's time info
    // for the block (null: the host gave none); getTimeInfo answers it from
    // then on instead of asking the kit's host callbacks.
    void takeHostTimeInfo(const VstTimeInfo* info) noexcept;
    // Render thread: one block for such a host, with its messages in arrival
    // order; `accumulate` adds to the outputs instead of replacing them.
    void renderBlock(float** inputs, float** outputs, int32_t frames, const VsMidiEvent* events, int32_t count,
                     bool accumulate) noexcept;
    // Render thread, between blocks, as such a host sends a message: true
    // when the plug-in acts on it at once instead of at its frame in the
    // host's next block.
    virtual bool takeMessageAtOnce(const VsMidiEvent& event) noexcept
    {
        (void)event;
        return false;
    }

    PluginGUIEditor* getEditorObject() const { return editor; }
    int32_t getNumInputs() const { return inputCount; }
    int32_t getNumOutputs() const { return outputCount; }
    int32_t getProgramCount() const { return programCount; }
    int32_t getParameterCount() const { return parameterCount; }
    int32_t getCurrentProgram() const { return currentProgram; }
    int32_t getUniqueID() const { return uniqueID; }
    int32_t getFlags() const { return flags; }
    float getStoredSampleRate() const { return sampleRate; }

    // The groups of outputs the plug-in describes: their count, and the
    // channel count and layout tag of the group at a channel index (false
    // when the plug-in does not describe that channel).
    int32_t countOutputGroups();
    bool outputGroupAt(int32_t channelIndex, int32_t& channels, uint32_t& layoutTag);

protected:
    // Render thread, inside processReplacing: the host's messages for this
    // block, in arrival order.
    const VsMidiEvent* blockMidi() const { return blockEventList; }
    int32_t blockMidiCount() const { return blockEventCount; }

    PluginGUIEditor* editor = nullptr;
    int32_t currentProgram = 0;
    int32_t pluginVersion = 0;

private:

    void makeSpareBuffer(uint32_t frames);
    void pointAllAtSpare();
    void drainHostMidi() noexcept;

    [[maybe_unused]] int32_t reserved = 0;
    int32_t programCount;
    int32_t parameterCount;
    float sampleRate = 44100.0f;
    int32_t connectedInputs = -1;
    int32_t connectedOutputs = -1;
    std::unique_ptr<float*[]> inputPointers;
    std::unique_ptr<float*[]> outputPointers;
    int32_t inputPointerCapacity = 0;
    int32_t outputPointerCapacity = 0;
    int32_t chunkElementCount;
    int32_t inputCount = 2;
    int32_t outputCount = 2;
    int32_t flags = 0;
    int32_t uniqueID = 0;
    std::unique_ptr<float[]> spareBuffer;
    uint32_t spareFrames = 0;
    VstTimeInfo timeInfo;
    CmTLockFreeQueue<VsMidiEvent> hostMidi { kHostMidiQueueCapacity };
    std::unique_ptr<VsMidiEvent[]> blockEvents { new VsMidiEvent[kHostMidiQueueCapacity] };
    const VsMidiEvent* blockEventList = nullptr;
    int32_t blockEventCount = 0;
    IPlugInHostLink* hostLink = nullptr;
    bool timeFromHost = false;
};
