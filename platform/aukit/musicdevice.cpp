/*
 * Carries out the calls a host makes on an open unit: dispatch picks the method for a selector,
 * and the property, parameter, state and render paths work on the elements kept in the scopes. The
 * unit's sampleRate and maxFrames decide how large the buffers are and what the elements' formats
 * say. doInitialize allocates those buffers and sets initialized; from then until uninitialize,
 * changes that would no longer fit them are refused with kInitialized. Rendering fills the output
 * elements' own buffers once per time stamp, and each render call then hands one element's
 * channels to the host.
 */
#include "platform/aukit/musicdevice.h"

#include "platform/sys/fpmode.h"

#include <cmath>
#include <cstring>

namespace platform::aukit {

namespace {

// Saved-state keys the kit writes and reads itself.
constexpr const char* kMusicDeviceKeyVersion = "version";
constexpr const char* kMusicDeviceKeyType = "type";
constexpr const char* kMusicDeviceKeySubtype = "subtype";
constexpr const char* kMusicDeviceKeyManufacturer = "manufacturer";
constexpr const char* kMusicDeviceKeyData = "data";
constexpr const char* kMusicDeviceKeyName = "name";
constexpr uint32_t kMusicDeviceMaxChannels = 64;

// Copies the value in the machine's own byte order; musicDeviceReadWord reads it back the same
// way.
std::vector<uint8_t> musicDeviceBytesOf(uint32_t v)
{
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// A 4-byte value stored under a key; absent answers true with present false.
bool musicDeviceReadWord(const SavedState& state, const char* key, bool& present, uint32_t& value)
{
    // The return value tells only whether the entry is well formed. An absent key leaves value as
    // it was, so the caller has to look at present before using it; an entry of any size but 4
    // bytes fails.
    auto it = state.find(key);
    present = it != state.end();
    if (!present)
        return true;
    if (it->second.size() != 4)
        return false;
    std::memcpy(&value, it->second.data(), 4);
    return true;
}

} // namespace

// Makes the scopes empty and only notes how many inputs and outputs are wanted. The elements
// themselves come later from CreateElements, or from Globals for the global one.
MusicDevice::MusicDevice(ComponentInstance* instance, uint32_t inputElements, uint32_t outputElements)
    : instance(instance)
    , initialInputs(inputElements)
    , initialOutputs(outputElements)
{
    // The index of a scope in the array is also its kind, which GetScope and the direct uses of
    // scopes[...] rely on.
    for (uint32_t s = 0; s < kScopeCount; ++s)
        scopes[s] = std::make_unique<Scope>(s);
}

MusicDevice::~MusicDevice() = default;

void MusicDevice::CreateElements()
{
    if (elementsCreated)
        return;
    // The flag makes a second call do nothing, so element counts the host has set since then are
    // not put back to the initial ones.
    elementsCreated = true;
    scopes[kScopeGlobal]->setNumberOfElements(*this, 1);
    scopes[kScopeInput]->setNumberOfElements(*this, initialInputs);
    scopes[kScopeOutput]->setNumberOfElements(*this, initialOutputs);
}

std::unique_ptr<Element> MusicDevice::CreateElement(uint32_t scope, uint32_t element)
{
    (void)element;
    std::unique_ptr<Element> made;
    switch (scope) {
    case kScopeInput:
        made = std::make_unique<InputElement>();
        break;
    case kScopeOutput:
        made = std::make_unique<OutputElement>();
        break;
    case kScopeGlobal:
    case kScopeGroup:
    case kScopePart:
        made = std::make_unique<Element>();
        break;
    default:
        // Thrown rather than returned because the result is an element; the component entry turns
        // the KitError back into its status.
        throw KitError { kInvalidScope };
    }
    // A fresh StreamFormat says 44100, so an input or output element added after a rate change
    // would disagree with the unit without this step. Plain elements have no format and the cast
    // gives null for them.
    if (auto* io = dynamic_cast<IOElement*>(made.get())) {
        StreamFormat f = io->getStreamFormat();
        f.sampleRate = sampleRate;
        io->setStreamFormat(f);
    }
    return made;
}

// Throws on an unknown scope, unlike GetIOElement and GetOutput, which answer null. Callers
// outside the dispatcher's exception handling must check the scope first.
Scope& MusicDevice::GetScope(uint32_t scope)
{
    if (scope >= kScopeCount)
        throw KitError { kInvalidScope };
    return *scopes[scope];
}

Element& MusicDevice::Globals()
{
    // Makes the global element on demand, so parameters can be set up before CreateElements runs.
    // CreateElements then asks for a count of 1 and leaves this element and its values in place.
    if (!scopes[kScopeGlobal]->count())
        scopes[kScopeGlobal]->setNumberOfElements(*this, 1);
    return *scopes[kScopeGlobal]->at(0);
}

IOElement* MusicDevice::GetIOElement(uint32_t scope, uint32_t element)
{
    if (scope != kScopeInput && scope != kScopeOutput)
        return nullptr;
    return dynamic_cast<IOElement*>(scopes[scope]->at(element));
}

OutputElement* MusicDevice::GetOutput(uint32_t element)
{
    // An index past the end gives null from at(), and asOutput gives null for an element of
    // another type, so callers have one null to test.
    Element* e = scopes[kScopeOutput]->at(element);
    return e ? e->asOutput() : nullptr;
}

Status MusicDevice::Reset(uint32_t scope, uint32_t element)
{
    (void)scope;
    (void)element;
    return kNoErr;
}

// Tells the size and writability that the dispatchers check a call against before they go on to
// GetProperty or SetProperty. The two must stay in step: GetProperty writes as many bytes as are
// promised here. On failure size and writable may hold leftovers, so they count only with kNoErr.
Status MusicDevice::GetPropertyInfo(uint32_t id, uint32_t scope, uint32_t element, uint32_t& size, bool& writable)
{
    if (scope >= kScopeCount)
        return kInvalidScope;
    writable = true;
    switch (id) {
    case kPropertySavedState:
        size = sizeof(void*);
        return scope == kScopeGlobal ? kNoErr : kInvalidScope;
    case kPropertySampleRate:
        size = sizeof(double);
        return kNoErr;
    case kPropertyParameterList:
        writable = false;
        // Four bytes for each id: 3 indexed parameters give 12. Other scopes have no parameters
        // and answer an empty list, not an error.
        size = scope == kScopeGlobal ? 4 * Globals().parameterCount() : 0;
        return kNoErr;
    case kPropertyParameterInfo:
        writable = false;
        size = sizeof(ParameterInfo);
        return kNoErr;
    case kPropertyStreamFormat:
        if (scope != kScopeInput && scope != kScopeOutput)
            return kInvalidScope;
        if (!GetIOElement(scope, element))
            return kInvalidElement;
        size = sizeof(StreamFormat);
        return kNoErr;
    case kPropertyElementCount:
        size = 4;
        writable = scope == kScopeInput || scope == kScopeOutput;
        return kNoErr;
    case kPropertyMaximumFramesPerSlice:
        size = 4;
        return kNoErr;
    case kPropertyHostCallbacks:
        size = sizeof(HostCallbacks);
        return kNoErr;
    case kPropertyChannelLayout: {
        if (scope != kScopeOutput)
            return kInvalidScope;
        OutputElement* out = GetOutput(element);
        if (!out)
            return kInvalidElement;
        ChannelLayout layout;
        // The layout itself is thrown away; the call is made to learn whether there is one and to
        // let the element set writable.
        if (!out->getChannelLayout(layout, writable))
            return kInvalidProperty;
        size = sizeof(ChannelLayout);
        return kNoErr;
    }
    case kPropertySupportedLayoutTags: {
        if (scope != kScopeOutput)
            return kInvalidScope;
        OutputElement* out = GetOutput(element);
        if (!out)
            return kInvalidElement;
        const auto tags = out->getChannelLayoutTags();
        if (tags.empty())
            return kInvalidProperty;
        writable = false;
        size = uint32_t(4 * tags.size());
        return kNoErr;
    }
    default:
        return kInvalidProperty;
    }
}

// Writes the value to data without checking the room there; dispatchGetProperty has compared the
// host's size with that of GetPropertyInfo before. The copies go through memcpy, so data needs no
// particular alignment.
Status MusicDevice::GetProperty(uint32_t id, uint32_t scope, uint32_t element, void* data)
{
    switch (id) {
    case kPropertySavedState: {
        // The unique_ptr frees the state if SaveState fails or throws. Only after success is it
        // released, and the bytes handed out are the pointer, not the map.
        auto state = std::make_unique<SavedState>();
        Status s = SaveState(*state);
        if (s != kNoErr)
            return s;
        SavedState* made = state.release();
        std::memcpy(data, &made, sizeof made);
        return kNoErr;
    }
    case kPropertySampleRate:
        std::memcpy(data, &sampleRate, sizeof sampleRate);
        return kNoErr;
    case kPropertyParameterList: {
        const uint32_t n = scope == kScopeGlobal ? Globals().parameterCount() : 0;
        // Parameters are indexed without gaps, so the ids are simply 0 to n - 1.
        for (uint32_t i = 0; i < n; ++i)
            std::memcpy(static_cast<uint8_t*>(data) + 4 * i, &i, 4);
        return kNoErr;
    }
    case kPropertyParameterInfo: {
        ParameterInfo info;
        // For this property the element field carries the parameter id.
        Status s = GetParameterInfo(scope, element, info);
        if (s == kNoErr)
            std::memcpy(data, &info, sizeof info);
        return s;
    }
    case kPropertyStreamFormat: {
        IOElement* io = GetIOElement(scope, element);
        if (!io)
            return kInvalidElement;
        std::memcpy(data, &io->getStreamFormat(), sizeof(StreamFormat));
        return kNoErr;
    }
    case kPropertyElementCount: {
        const uint32_t n = GetScope(scope).count();
        std::memcpy(data, &n, 4);
        return kNoErr;
    }
    case kPropertyMaximumFramesPerSlice:
        std::memcpy(data, &maxFrames, 4);
        return kNoErr;
    case kPropertyHostCallbacks:
        std::memcpy(data, &hostCallbacks, sizeof hostCallbacks);
        return kNoErr;
    case kPropertyChannelLayout: {
        OutputElement* out = scope == kScopeOutput ? GetOutput(element) : nullptr;
        ChannelLayout layout;
        bool writable = false;
        if (!out || !out->getChannelLayout(layout, writable))
            return kInvalidProperty;
        std::memcpy(data, &layout, sizeof layout);
        return kNoErr;
    }
    case kPropertySupportedLayoutTags: {
        OutputElement* out = scope == kScopeOutput ? GetOutput(element) : nullptr;
        if (!out)
            return kInvalidElement;
        // The list is asked for a second time here, while the host's room was checked against the
        // first answer in GetPropertyInfo. An element must therefore give the same number of tags
        // both times.
        const auto tags = out->getChannelLayoutTags();
        if (tags.empty())
            return kInvalidProperty;
        std::memcpy(data, tags.data(), 4 * tags.size());
        return kNoErr;
    }
    default:
        return kInvalidProperty;
    }
}

// Each case checks the size before it copies anything out of data. Cases that change what the
// buffers were made for answer kInitialized on an initialized unit, so the host has to
// uninitialize first.
Status MusicDevice::SetProperty(uint32_t id, uint32_t scope, uint32_t element, const void* data, uint32_t size)
{
    switch (id) {
    case kPropertySavedState: {
        if (size != sizeof(void*) || scope != kScopeGlobal)
            return kInvalidPropertyValue;
        // data holds a pointer to the host's map; it is read here and not deleted.
        const SavedState* state = nullptr;
        std::memcpy(&state, data, sizeof state);
        return state ? RestoreState(*state) : kInvalidPropertyValue;
    }
    case kPropertySampleRate: {
        double rate = 0;
        if (size != sizeof rate)
            return kInvalidPropertyValue;
        std::memcpy(&rate, data, sizeof rate);
        // Written as a negated comparison so that NaN, which is not greater than anything, is
        // refused along with zero and negative rates; isfinite then refuses infinity.
        if (!(rate > 0.0) || !std::isfinite(rate))
            return kInvalidPropertyValue;
        // Comes before the initialized test, so a host may repeat the current rate on an
        // initialized unit and get kNoErr.
        if (rate == sampleRate)
            return kNoErr;
        // Buffers and voices are sized for the rate: no change while rendering.
        if (initialized)
            return kInitialized;
        sampleRate = rate;
        // Each input and output element keeps its own copy of the rate in its format. They are
        // brought along before RenderSettingsChanged, so that code called from there sees one rate
        // everywhere.
        for (uint32_t s : { kScopeInput, kScopeOutput })
            for (uint32_t e = 0; e < scopes[s]->count(); ++e)
                if (IOElement* io = GetIOElement(s, e)) {
                    StreamFormat f = io->getStreamFormat();
                    f.sampleRate = rate;
                    io->setStreamFormat(f);
                }
        RenderSettingsChanged(sampleRate, maxFrames);
        return kNoErr;
    }
    case kPropertyStreamFormat: {
        IOElement* io = GetIOElement(scope, element);
        // A null element has two causes: in the input or output scope the index is out of range,
        // elsewhere the scope itself has no formats.
        if (!io)
            return scope == kScopeInput || scope == kScopeOutput ? kInvalidElement : kInvalidScope;
        StreamFormat f;
        if (size != sizeof f)
            return kInvalidPropertyValue;
        std::memcpy(&f, data, sizeof f);
        if (!ValidFormat(scope, element, f))
            return kFormatNotSupported;
        return ChangeStreamFormat(scope, element, io->getStreamFormat(), f);
    }
    case kPropertyElementCount: {
        uint32_t n = 0;
        if (size != 4)
            return kInvalidPropertyValue;
        std::memcpy(&n, data, 4);
        if (scope != kScopeInput && scope != kScopeOutput)
            return kPropertyNotWritable;
        // Elements added now would have no buffers, since only doInitialize allocates them.
        if (initialized)
            return kInitialized;
        if (n > kMaxElements)
            return kInvalidPropertyValue;
        scopes[scope]->setNumberOfElements(*this, n);
        return kNoErr;
    }
    case kPropertyMaximumFramesPerSlice: {
        uint32_t n = 0;
        if (size != 4)
            return kInvalidPropertyValue;
        std::memcpy(&n, data, 4);
        if (n == 0 || n > kMaxFramesLimit)
            return kInvalidPropertyValue;
        // As with the rate, repeating the present value succeeds even while initialized.
        if (n == maxFrames)
            return kNoErr;
        if (initialized)
            return kInitialized;
        maxFrames = n;
        RenderSettingsChanged(sampleRate, maxFrames);
        return kNoErr;
    }
    case kPropertyHostCallbacks:
        if (size != sizeof hostCallbacks)
            return kInvalidPropertyValue;
        // The record is replaced as a whole: a callback that is null in the new one is gone, even
        // if an earlier record had it.
        std::memcpy(&hostCallbacks, data, sizeof hostCallbacks);
        return kNoErr;
    case kPropertyChannelLayout: {
        OutputElement* out = scope == kScopeOutput ? GetOutput(element) : nullptr;
        if (!out)
            return kInvalidElement;
        ChannelLayout layout;
        // Larger data is accepted, and only its first 32 bytes are read.
        if (size < sizeof layout)
            return kInvalidPropertyValue;
        std::memcpy(&layout, data, sizeof layout);
        return out->setChannelLayout(layout);
    }
    // dispatchSetProperty mostly stops these earlier through the writable flag. Layout tags still
    // arrive here when the element has none, because GetPropertyInfo then answers
    // kInvalidProperty, which the dispatcher lets pass.
    case kPropertyParameterList:
    case kPropertyParameterInfo:
    case kPropertySupportedLayoutTags:
        return kPropertyNotWritable;
    default:
        return kInvalidProperty;
    }
}

Status MusicDevice::GetParameter(uint32_t id, uint32_t scope, uint32_t element, float& value)
{
    // Parameters live only in the single global element. An id past the indexed count also ends in
    // kInvalidParameter, and value is then left alone.
    if (scope != kScopeGlobal || element != 0)
        return kInvalidParameter;
    return Globals().getParameter(id, value) ? kNoErr : kInvalidParameter;
}

Status MusicDevice::SetParameter(uint32_t id, uint32_t scope, uint32_t element, float value, uint32_t offset)
{
    (void)offset;
    // The value is stored at once and as given: the offset within the slice is ignored and no
    // range is applied.
    if (scope != kScopeGlobal || element != 0)
        return kInvalidParameter;
    return Globals().setParameter(id, value) ? kNoErr : kInvalidParameter;
}

Status MusicDevice::GetParameterInfo(uint32_t scope, uint32_t id, ParameterInfo& info)
{
    (void)scope;
    (void)id;
    (void)info;
    return kInvalidParameter;
}

Status MusicDevice::Render(uint32_t& flags, const TimeStamp& time, uint32_t frames)
{
    (void)flags;
    (void)time;
    (void)frames;
    return kNoErr;
}

Status MusicDevice::SaveState(SavedState& state)
{
    // Without an instance the three identity words are saved as 0, and RestoreState compares
    // against the same zeros.
    const ComponentDescription d = instance ? instance->description : ComponentDescription {};
    state[kMusicDeviceKeyVersion] = musicDeviceBytesOf(0);
    state[kMusicDeviceKeyType] = musicDeviceBytesOf(d.type);
    state[kMusicDeviceKeySubtype] = musicDeviceBytesOf(d.subtype);
    state[kMusicDeviceKeyManufacturer] = musicDeviceBytesOf(d.manufacturer);
    Element& g = Globals();
    const uint32_t n = g.parameterCount();
    // The layout is a 4-byte count, then 8 bytes per parameter: id, then value. With 2 parameters
    // that makes 20 bytes, and the second record has its id at 12 and its value at 16.
    // RestoreState reads the same offsets, so both change together.
    std::vector<uint8_t> data(4 + size_t(n) * 8);
    std::memcpy(data.data(), &n, 4);
    for (uint32_t i = 0; i < n; ++i) {
        float v = 0;
        g.getParameter(i, v);
        std::memcpy(data.data() + 4 + size_t(i) * 8, &i, 4);
        std::memcpy(data.data() + 8 + size_t(i) * 8, &v, 4);
    }
    state[kMusicDeviceKeyData] = std::move(data);
    static const char untitled[] = "Untitled";
    // The last byte of the array is the terminating zero, which is left out: 8 bytes are stored.
    state[kMusicDeviceKeyName] = std::vector<uint8_t>(untitled, untitled + sizeof untitled - 1);
    return kNoErr;
}

// The state must be of this kit's version and, where it names a component,
// of this one; parameter records are checked against the bytes there are
// before any is applied.
Status MusicDevice::RestoreState(const SavedState& state)
{
    bool present = false;
    uint32_t version = 0;
    // The version is required, so a state without the key is refused just like one with another
    // number.
    if (!musicDeviceReadWord(state, kMusicDeviceKeyVersion, present, version) || !present || version != 0)
        return kInvalidPropertyValue;
    const ComponentDescription d = instance ? instance->description : ComponentDescription {};
    const std::pair<const char*, uint32_t> identity[] = {
        { kMusicDeviceKeyType, d.type },
        { kMusicDeviceKeySubtype, d.subtype },
        { kMusicDeviceKeyManufacturer, d.manufacturer },
    };
    for (const auto& [key, expected] : identity) {
        uint32_t v = 0;
        // An identity key that is absent passes. One that is present must have 4 bytes and match,
        // so the state of another component is turned away before a parameter changes.
        if (!musicDeviceReadWord(state, key, present, v) || (present && v != expected))
            return kInvalidPropertyValue;
    }
    auto it = state.find(kMusicDeviceKeyData);
    // A state without parameter data is accepted and leaves the current values as they are.
    if (it == state.end())
        return kNoErr;
    const std::vector<uint8_t>& data = it->second;
    uint32_t n = 0;
    // Must precede the subtraction below, which is unsigned and would wrap to a huge number for
    // fewer than 4 bytes.
    if (data.size() < 4)
        return kInvalidPropertyValue;
    std::memcpy(&n, data.data(), 4);
    // Dividing the bytes there are avoids multiplying a count read from the data, which could
    // overflow. With 20 bytes, (20 - 4) / 8 allows 2 records, so a count of 3 is refused; bytes
    // after the last record are ignored.
    if (n > (data.size() - 4) / 8)
        return kInvalidPropertyValue;
    Element& g = Globals();
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t id = 0;
        float v = 0;
        std::memcpy(&id, data.data() + 4 + size_t(i) * 8, 4);
        std::memcpy(&v, data.data() + 8 + size_t(i) * 8, 4);
        // NaN and infinite values are skipped one by one, and the rest of the state still applies.
        // The value goes straight to the global element, past SetParameter and the parameter
        // listeners.
        if (std::isfinite(v))
            g.setParameter(id, v); // ids the unit does not have are passed over
    }
    return kNoErr;
}

bool MusicDevice::ValidFormat(uint32_t scope, uint32_t element, const StreamFormat& f)
{
    (void)scope;
    (void)element;
    // Samples are not interleaved, so the byte sizes describe a single channel and stay 4 whatever
    // channelsPerFrame is. A default StreamFormat passes.
    return f.formatId == kFormatLinearPCM && (f.formatFlags & kFormatFlagFloat)
        && (f.formatFlags & kFormatFlagNonInterleaved) && f.bitsPerChannel == 32 && f.bytesPerFrame == 4
        && f.bytesPerPacket == 4 && f.framesPerPacket == 1 && f.channelsPerFrame >= 1
        && f.channelsPerFrame <= kMusicDeviceMaxChannels && f.sampleRate > 0.0 && std::isfinite(f.sampleRate);
}

Status MusicDevice::ChangeStreamFormat(
    uint32_t scope, uint32_t element, const StreamFormat& oldFormat, const StreamFormat& newFormat)
{
    (void)oldFormat;
    IOElement* io = GetIOElement(scope, element);
    if (!io)
        return kInvalidElement;
    // Compared with the unit's rate, not with the element's previous one.
    const bool rateChanged = newFormat.sampleRate != sampleRate;
    // The buffers were allocated for the present channel count. While initialized, only a format
    // that keeps that count and the unit's rate is let through.
    if (initialized && (rateChanged || newFormat.channelsPerFrame != io->getStreamFormat().channelsPerFrame))
        return kInitialized;
    // SetProperty passes the element's own format as oldFormat by reference, so after this line
    // oldFormat reads as the new one. Code that needs the old values has to take them before.
    io->setStreamFormat(newFormat);
    // Output element 0 leads: its new rate becomes the unit's. A new rate on another element stays
    // with that element.
    if (rateChanged && scope == kScopeOutput && element == 0) {
        sampleRate = newFormat.sampleRate;
        RenderSettingsChanged(sampleRate, maxFrames);
    }
    return kNoErr;
}

Status MusicDevice::PrepareInstrument(uint32_t instrument)
{
    (void)instrument;
    return kNoErr;
}

Status MusicDevice::ReleaseInstrument(uint32_t instrument)
{
    (void)instrument;
    return kNoErr;
}

Status MusicDevice::StartNote(
    uint32_t instrument, uint32_t group, uint32_t* noteId, uint32_t offset, const NoteParams& params)
{
    (void)instrument;
    (void)group;
    (void)noteId;
    (void)offset;
    (void)params;
    // Answers kUnimplemented, where the MIDI handlers below accept and ignore, so a host can tell
    // that notes cannot be started this way.
    return kUnimplemented;
}

Status MusicDevice::StopNote(uint32_t group, uint32_t noteId, uint32_t offset)
{
    (void)group;
    (void)noteId;
    (void)offset;
    return kUnimplemented;
}

Status MusicDevice::GetInstrumentCount(uint32_t& count)
{
    count = 0;
    return kNoErr;
}

Status MusicDevice::HandleMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2, uint32_t startFrame)
{
    (void)status;
    (void)channel;
    (void)data1;
    (void)data2;
    (void)startFrame;
    return kNoErr;
}

Status MusicDevice::HandleSysEx(const uint8_t* bytes, uint32_t length)
{
    (void)bytes;
    (void)length;
    return kNoErr;
}

// Called after sampleRate or maxFrames has changed and again on each initialization that gets past
// the allocation, so it can run several times with the same values.
void MusicDevice::RenderSettingsChanged(double rate, uint32_t frames)
{
    (void)rate;
    (void)frames;
}

Status MusicDevice::doInitialize()
{
    if (initialized)
        return kNoErr;
    // Buffers come first, so that RenderSettingsChanged and Initialize find them at their final
    // size. If an allocation throws, initialized is still false and the host can try again.
    for (uint32_t s : { kScopeInput, kScopeOutput })
        for (uint32_t e = 0; e < scopes[s]->count(); ++e)
            if (IOElement* io = GetIOElement(s, e))
                io->allocateBuffers(maxFrames);
    RenderSettingsChanged(sampleRate, maxFrames);
    Status s = Initialize();
    if (s == kNoErr) {
        initialized = true;
        // Forgets the last time stamp; otherwise a first render at the same sample time as before
        // would be taken as already served and hand out the freshly zeroed buffers.
        rendered = false;
    }
    return s;
}

Status MusicDevice::dispatchGetProperty(ComponentCall& call)
{
    uint32_t size = 0;
    bool writable = false;
    Status s = GetPropertyInfo(call.id, call.scope, call.element, size, writable);
    if (s != kNoErr)
        return s;
    // Without data the call is a question for the size, the usual first step before the host makes
    // room.
    if (!call.data) {
        if (call.size)
            *call.size = size;
        return kNoErr;
    }
    // More room than needed is fine: for a StreamFormat a host may pass 64 and finds 40 in size
    // afterwards.
    if (!call.size || *call.size < size)
        return kInvalidPropertyValue;
    s = GetProperty(call.id, call.scope, call.element, call.data);
    if (s == kNoErr)
        *call.size = size;
    return s;
}

Status MusicDevice::dispatchSetProperty(ComponentCall& call)
{
    uint32_t size = 0;
    bool writable = false;
    Status s = GetPropertyInfo(call.id, call.scope, call.element, size, writable);
    // kInvalidProperty is let through because a property may be settable while there is nothing to
    // read. An output element with no layout answers so, yet setChannelLayout still gets its say.
    // Ids that SetProperty does not know end in kInvalidProperty there.
    if (s != kNoErr && s != kInvalidProperty)
        return s;
    if (s == kNoErr && !writable)
        return kPropertyNotWritable;
    if (!call.data || !call.size)
        return kInvalidPropertyValue;
    return SetProperty(call.id, call.scope, call.element, call.data, *call.size);
}

Status MusicDevice::dispatchRender(ComponentCall& call)
{
    if (!call.buffers || !call.time)
        return kInvalidPropertyValue;
    OutputElement* out = GetOutput(call.element);
    if (!out)
        return kInvalidElement;
    if (!initialized)
        return kUninitialized;
    if (call.frames > maxFrames)
        return kTooManyFramesToProcess;
    const uint32_t channels = out->channelCount();
    // The host brings one AudioBuffer per channel, so the counts must agree before the loop below
    // indexes them.
    if (call.buffers->count != channels || !call.buffers->buffers)
        return kFormatNotSupported;
    // One render serves every element of the same time stamp.
    if (!rendered || call.time->sampleTime != lastRenderTime) {
        uint32_t flags = call.renderFlags ? *call.renderFlags : 0;
        Status s;
        {
            // The inner block ends the guard's life right after Render, so it does not cover the
            // copying below.
            platform::sys::FlushToZeroGuard guard;
            s = Render(flags, *call.time, call.frames);
        }
        if (call.renderFlags)
            *call.renderFlags = flags;
        // Leaving before the time stamp is recorded means that the next call with the same stamp
        // renders again. The flags have already gone back to the host by then.
        if (s != kNoErr)
            return s;
        rendered = true;
        lastRenderTime = call.time->sampleTime;
    }
    for (uint32_t c = 0; c < channels; ++c) {
        AudioBuffer& b = call.buffers->buffers[c];
        // Null when nothing has been allocated for this channel.
        float* own = out->channelBuffer(c);
        if (!own)
            return kUninitialized;
        // A host that passes no memory is lent the element's own buffer, whose contents last until
        // the next render overwrites them. If it passes that pointer back in a later call, the
        // data is already in place and the copy is skipped, as memcpy may not work on overlapping
        // memory.
        if (!b.data)
            b.data = own;
        else if (b.data != own)
            std::memcpy(b.data, own, sizeof(float) * call.frames);
        b.channels = 1;
        // For 512 frames this is 2048 bytes.
        b.bytes = uint32_t(sizeof(float) * call.frames);
    }
    return kNoErr;
}

// Opening and closing are handled by the component entry, which also catches what is thrown from
// here. A selector added to this switch belongs in the can-do list too, or hosts are told it is
// missing.
Status MusicDevice::dispatch(ComponentCall& call)
{
    switch (call.selector) {
    case kSelectVersion:
        return Version();
    case kSelectCanDo:
        // Some selectors are negative, so the unsigned id is narrowed first: 0xFFFFFFFF becomes -1
        // and matches kSelectOpen. The answer, 1 or 0, travels in the status.
        switch (int16_t(call.id)) {
        case kSelectOpen:
        case kSelectClose:
        case kSelectCanDo:
        case kSelectVersion:
        case kSelectInitialize:
        case kSelectUninitialize:
        case kSelectGetPropertyInfo:
        case kSelectGetProperty:
        case kSelectSetProperty:
        case kSelectGetParameter:
        case kSelectSetParameter:
        case kSelectRender:
        case kSelectReset:
        case kSelectMidiEvent:
        case kSelectSysEx:
        case kSelectPrepareInstrument:
        case kSelectReleaseInstrument:
        case kSelectStartNote:
        case kSelectStopNote:
        case kSelectIdle:
            return 1;
        default:
            return 0;
        }
    case kSelectInitialize:
        return doInitialize();
    case kSelectUninitialize:
        // Cleanup runs only to pair a successful Initialize, and initialized is still true while
        // it does. The buffers are not freed here; the next doInitialize assigns them anew.
        if (initialized) {
            Cleanup();
            initialized = false;
        }
        return kNoErr;
    case kSelectGetPropertyInfo: {
        uint32_t size = 0;
        bool writable = false;
        Status s = GetPropertyInfo(call.id, call.scope, call.element, size, writable);
        if (s == kNoErr) {
            if (call.size)
                *call.size = size;
            if (call.writable)
                *call.writable = writable;
        }
        return s;
    }
    case kSelectGetProperty:
        return dispatchGetProperty(call);
    case kSelectSetProperty:
        return dispatchSetProperty(call);
    case kSelectGetParameter: {
        float v = 0;
        Status s = GetParameter(call.id, call.scope, call.element, v);
        if (s == kNoErr && call.valueOut)
            *call.valueOut = v;
        return s;
    }
    case kSelectSetParameter:
        return SetParameter(call.id, call.scope, call.element, call.value, call.offset);
    case kSelectRender:
        return dispatchRender(call);
    case kSelectIdle:
        Idle();
        return kNoErr;
    case kSelectReset:
        return Reset(call.scope, call.element);
    case kSelectMidiEvent:
        if (call.midi[0] < 0x80)
            return kNoErr; // a data byte cannot start a message
        // The status byte is split into kind and channel: 0x93 becomes 0x90 on channel 3. For
        // system messages the low half is no channel but part of the kind, so 0xF8 arrives as 0xF0
        // with channel 8. Data bytes are cut to 7 bits.
        return HandleMidiEvent(
            call.midi[0] & 0xF0, call.midi[0] & 0x0F, call.midi[1] & 0x7F, call.midi[2] & 0x7F, call.offset);
    case kSelectSysEx:
        // A null pointer is accepted with length 0, as an empty message.
        if (!call.bytes && call.length)
            return kInvalidPropertyValue;
        return HandleSysEx(call.bytes, call.length);
    case kSelectPrepareInstrument:
        return PrepareInstrument(call.instrument);
    case kSelectReleaseInstrument:
        return ReleaseInstrument(call.instrument);
    case kSelectStartNote:
        // StartNote takes the parameters by reference, so a null has to be caught before it is
        // dereferenced. noteId is passed on as it is and may be null.
        if (!call.note)
            return kInvalidPropertyValue;
        return StartNote(call.instrument, call.group, call.noteId, call.offset, *call.note);
    case kSelectStopNote:
        return StopNote(call.group, call.noteIdIn, call.offset);
    default:
        return kUnimplemented;
    }
}

} // namespace platform::aukit
