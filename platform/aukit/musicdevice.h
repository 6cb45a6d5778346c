#pragma once
#include "platform/aukit/element.h"
#include "platform/aukit/kittypes.h"

#include <cstdint>
#include <memory>

// The base of an instrument unit of the kit: the elements of the five
// scopes, the indexed global parameters, the stream formats, properties,
// saved state, host callbacks and the music-device calls. A unit overrides
// what it answers differently; `dispatch` turns an entry call into these
// operations.
// Threads: Render and the MIDI and note calls come from the host's render
// and MIDI threads; everything else from the host's main thread.
namespace platform::aukit {

// Thrown inside a call to answer a status; the entry turns it into that status.
struct KitError
{
    Status status;
};

class MusicDevice
{
public:
    static constexpr uint32_t kDefaultMaxFramesPerSlice = 1156;
    // Bounds of what a host may set.
    static constexpr uint32_t kMaxFramesLimit = 1 << 16;
    static constexpr uint32_t kMaxElements = 64;

    MusicDevice(ComponentInstance* instance, uint32_t inputElements, uint32_t outputElements);
    virtual ~MusicDevice();
    MusicDevice(const MusicDevice&) = delete;
    MusicDevice& operator=(const MusicDevice&) = delete;

    // Called once after construction, before the instance is stored.
    virtual void PostConstructor() { CreateElements(); }
    // Makes the elements given at construction, once.
    void CreateElements();
    // Input, output and plain elements; a scope the kit does not know throws
    // KitError(kInvalidScope).
    virtual std::unique_ptr<Element> CreateElement(uint32_t scope, uint32_t element);

    virtual Status Initialize() { return kNoErr; }
    virtual void Cleanup() {}
    virtual Status Reset(uint32_t scope, uint32_t element);
    virtual int32_t Version() { return 0; }

    virtual Status GetPropertyInfo(uint32_t id, uint32_t scope, uint32_t element, uint32_t& size, bool& writable);
    virtual Status GetProperty(uint32_t id, uint32_t scope, uint32_t element, void* data);
    virtual Status SetProperty(uint32_t id, uint32_t scope, uint32_t element, const void* data, uint32_t size);
    virtual Status GetParameter(uint32_t id, uint32_t scope, uint32_t element, float& value);
    virtual Status SetParameter(uint32_t id, uint32_t scope, uint32_t element, float value, uint32_t offset);
    virtual Status GetParameterInfo(uint32_t scope, uint32_t id, ParameterInfo& info);

    // Renders every output element for the frames. The kit has checked the
    // frames against the maximum and set flush-to-zero.
    virtual Status Render(uint32_t& flags, const TimeStamp& time, uint32_t frames);

    virtual Status SaveState(SavedState& state);
    virtual Status RestoreState(const SavedState& state);

    virtual uint32_t GetNumCustomUIComponents() { return 0; }
    virtual void GetUIComponentDescs(ComponentDescription* descriptions) { (void)descriptions; }
    virtual bool CanScheduleParameters() const { return false; }
    // Channel configurations published; 0 publishes none.
    virtual uint32_t SupportedNumChannels() { return 0; }
    virtual bool ValidFormat(uint32_t scope, uint32_t element, const StreamFormat& format);
    virtual Status ChangeStreamFormat(
        uint32_t scope, uint32_t element, const StreamFormat& oldFormat, const StreamFormat& newFormat);

    virtual Status PrepareInstrument(uint32_t instrument);
    virtual Status ReleaseInstrument(uint32_t instrument);
    virtual Status StartNote(
        uint32_t instrument, uint32_t group, uint32_t* noteId, uint32_t offset, const NoteParams& params);
    virtual Status StopNote(uint32_t group, uint32_t noteId, uint32_t offset);
    virtual Status GetInstrumentCount(uint32_t& count);
    // A channel message with its status split into the upper four bits and the channel.
    virtual Status HandleMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2, uint32_t startFrame);
    virtual Status HandleSysEx(const uint8_t* bytes, uint32_t length);

    // Main thread, between renders: work the render thread left for it.
    virtual void Idle() {}

    // The host's sample rate and maximum frames, handed over at Initialize
    // and whenever either changes while the unit is not initialised.
    virtual void RenderSettingsChanged(double sampleRate, uint32_t maxFrames);

    bool IsInitialized() const { return initialized; }
    uint32_t GetMaxFramesPerSlice() const { return maxFrames; }
    double GetSampleRate() const { return sampleRate; }
    Scope& GetScope(uint32_t scope);
    Element& Globals();
    IOElement* GetIOElement(uint32_t scope, uint32_t element);
    OutputElement* GetOutput(uint32_t element);
    const HostCallbacks& GetHostCallbacks() const { return hostCallbacks; }
    ComponentInstance* GetComponentInstance() const { return instance; }

    // Runs one entry call. Exceptions pass through to the entry.
    Status dispatch(ComponentCall& call);

private:
    Status dispatchGetProperty(ComponentCall& call);
    Status dispatchSetProperty(ComponentCall& call);
    Status dispatchRender(ComponentCall& call);
    Status doInitialize();

    ComponentInstance* instance;
    uint32_t initialInputs;
    uint32_t initialOutputs;
    bool elementsCreated = false;
    bool initialized = false;
    double sampleRate = 44100.0;
    uint32_t maxFrames = kDefaultMaxFramesPerSlice;
    bool rendered = false;
    double lastRenderTime = 0;
    HostCallbacks hostCallbacks;
    std::unique_ptr<Scope> scopes[kScopeCount];
};

} // namespace platform::aukit
