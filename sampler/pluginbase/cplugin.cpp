/*
 * Turns the kit's device calls into calls on the plug-in's own virtual functions. Notes and MIDI
 * messages from the kit go through HandleMidiEvent into a queue; Render moves them into a list for
 * the block, gathers one buffer pointer per output channel and calls processReplacing. A host of
 * the other kind comes in through takeHostTimeInfo and renderBlock, bringing its own time and
 * messages. PostConstructor has to run before the first Render, because it opens the plug-in,
 * splits its outputs into groups and allocates the pointer arrays and the spare buffer that Render
 * depends on. State is saved as the base's state plus an info record and, if the plug-in asks for
 * it, a chunk of its own bytes. Many plug-in functions have bodies here that do nothing, so a
 * subclass overrides just those it supports.
 */
#include "sampler/pluginbase/cplugin.h"

#include "framework/base/cmnumber.h"
#include "platform/aukit/component.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <strings.h>

namespace aukit = platform::aukit;

namespace {

// SaveState writes under these two keys and RestoreState looks them up, so changing a text would
// leave states saved earlier without their record or chunk.
constexpr const char* kCPlugInPatchChunkInfoKey = "VstPatchChunkInfoKey";
constexpr const char* kCPlugInChunkKey = "VstChunkInfoKey";
// getParameterName is given no length, so an override must keep its text, with the closing zero,
// within this size.
constexpr int32_t kCPlugInParameterNameSize = 256;

// Channels of a speaker arrangement type.
int32_t cplugInArrangementChannels(int32_t type)
{
    if (type == 0)
        return 1;
    if (type >= 1 && type <= 5)
        return 2;
    if (type == 6 || type == 7)
        return 3;
    if (type >= 8 && type <= 11)
        return 4;
    if (type >= 12 && type <= 14)
        return 5;
    if (type >= 15 && type <= 17)
        return 6;
    if (type >= 18 && type <= 21)
        return 7;
    if (type >= 22 && type <= 25)
        return 8;
    if (type == 26 || type == 27)
        return 9;
    if (type == 28)
        return 12;
    // An unknown type gives 0 and not an error; callers that step over channels have to raise it
    // to 1 or they would stay on the same channel.
    return 0;
}

// Layout tag number and channels of a speaker arrangement type; 0 for none.
uint32_t cplugInArrangementTag(int32_t type)
{
    // One run of arrangement types, both ends included, that share a layout number and a channel
    // count.
    struct Row
    {
        int32_t first;
        int32_t last;
        uint32_t number;
        uint32_t channels;
    };
    // Some types that have a width have no row here, for example 16, 19 and 28. Such a group gets
    // its channels but tag 0, and an element holding tag 0 publishes no layout.
    static constexpr Row rows[] = {
        { 0, 0, 100, 1 }, { 1, 5, 101, 2 }, { 6, 6, 113, 3 }, { 7, 7, 131, 3 }, { 8, 8, 136, 4 },
        { 9, 9, 134, 4 }, { 10, 10, 115, 4 }, { 11, 11, 132, 4 }, { 12, 12, 137, 5 }, { 13, 13, 135, 5 },
        { 14, 14, 117, 5 }, { 15, 15, 121, 6 }, { 18, 18, 125, 7 }, { 22, 22, 126, 8 }, { 23, 23, 128, 8 },
    };
    for (const Row& r : rows)
        if (type >= r.first && type <= r.last)
            return aukit::layoutTag(r.number, r.channels);
    return 0;
}

} // namespace

std::vector<uint32_t> MultiChannelOutputElement::getChannelLayoutTags() const
{
    // The low 16 bits of a tag are its channel count: a six channel tag gives 6 and is published,
    // while mono, stereo and tag 0 give 2 or less and are not. getChannelLayout uses the same
    // test, so the two answers agree.
    if ((layout.tag & 0xFFFF) <= 2)
        return {};
    return { layout.tag };
}

bool MultiChannelOutputElement::getChannelLayout(aukit::ChannelLayout& out, bool& writable) const
{
    // Set before the test, so the caller has a defined value even when the answer is false.
    writable = false;
    if ((layout.tag & 0xFFFF) <= 2)
        return false;
    out = layout;
    return true;
}

// Stores the layout without checking it against the stream format; PostConstructor sets the
// matching format on the same element first.
aukit::Status MultiChannelOutputElement::setChannelLayout(const aukit::ChannelLayout& in)
{
    layout = in;
    return aukit::kNoErr;
}

CPlugIn::CPlugIn(aukit::ComponentInstance* instance, int32_t programCount, int32_t parameterCount)
    : MusicDevice(instance, 0, 1)
    , programCount(programCount)
    , parameterCount(parameterCount)
    , chunkElementCount(parameterCount)
{
    // While this constructor runs, virtual calls reach CPlugIn's versions and not those of a
    // subclass, so work that needs the subclass waits for PostConstructor.
    CreateElements();
    // A negative count has to be raised to 0 before the cast, as -1 would become 4294967295
    // parameters.
    Globals().useIndexedParameters(uint32_t(std::max(parameterCount, 0)));
}

CPlugIn::~CPlugIn() = default;

std::unique_ptr<aukit::Element> CPlugIn::CreateElement(uint32_t scope, uint32_t element)
{
    // Output elements need the class that can keep a channel layout. The rate comes from the kit's
    // GetSampleRate, since getSampleRate reads output element 0, which may be the one being made.
    if (scope == aukit::kScopeOutput) {
        auto made = std::make_unique<MultiChannelOutputElement>();
        aukit::StreamFormat f = made->getStreamFormat();
        f.sampleRate = GetSampleRate();
        made->setStreamFormat(f);
        return made;
    }
    // Reports a bad scope by throwing, unlike the status returned elsewhere in this class, because
    // the return value is the element itself.
    if (scope > aukit::kScopePart)
        throw aukit::KitError { aukit::kInvalidScope };
    return MusicDevice::CreateElement(scope, element);
}

// On false, channels and layoutTag keep the caller's values. On true, channels can still be 0,
// when the arrangement type is unknown. The speaker flag is tested first, so it wins over the
// stereo flag when both are set.
bool CPlugIn::outputGroupAt(int32_t channelIndex, int32_t& channels, uint32_t& layoutTag)
{
    VstPinProperties pin;
    if (!getOutputProperties(channelIndex, &pin))
        return false;
    if (pin.flags & kVstPinUseSpeaker) {
        channels = cplugInArrangementChannels(pin.arrangementType);
        layoutTag = cplugInArrangementTag(pin.arrangementType);
    } else if (pin.flags & kVstPinIsStereo) {
        channels = 2;
        layoutTag = aukit::layoutTag(101, 2);
    } else {
        channels = 1;
        layoutTag = aukit::layoutTag(100, 1);
    }
    return true;
}

// Steps from group to group, not from channel to channel. With 8 outputs, a six channel group at 0
// and a stereo pair at 6, the index goes 0, 6, 8 and the result is 2. A channel the plug-in does
// not describe is stepped over without being counted.
int32_t CPlugIn::countOutputGroups()
{
    int32_t groups = 0;
    for (int32_t index = 0; index < outputCount;) {
        int32_t channels = 0;
        uint32_t tag = 0;
        if (outputGroupAt(index, channels, tag)) {
            ++groups;
            // An arrangement of unknown width still moves on.
            index += std::max(channels, 1);
        } else {
            ++index;
        }
    }
    return groups;
}

void CPlugIn::PostConstructor()
{
    MusicDevice::PostConstructor();
    // Must come before the groups are counted: a subclass can set its number of outputs and their
    // properties in open(), and the count reads both.
    open();
    const int32_t groups = countOutputGroups();
    GetScope(aukit::kScopeOutput).setNumberOfElements(*this, uint32_t(groups));
    // Counts channels while k counts elements; outputGroupAt wants the channel at which a group
    // starts.
    int32_t index = 0;
    for (int32_t k = 0; k < groups; ++k) {
        aukit::OutputElement* out = GetOutput(uint32_t(k));
        aukit::StreamFormat f = out->getStreamFormat();
        int32_t channels = 0;
        uint32_t tag = 0;
        const bool described = outputGroupAt(index, channels, tag) && channels > 0;
        f.channelsPerFrame = described ? uint32_t(channels) : 1;
        // Each channel has a buffer of its own, so a frame in one buffer is a single float however
        // many channels the element has.
        f.formatFlags |= aukit::kFormatFlagNonInterleaved;
        f.bytesPerFrame = sizeof(float);
        f.bytesPerPacket = sizeof(float);
        out->setStreamFormat(f);
        if (described) {
            aukit::ChannelLayout layout;
            layout.tag = tag;
            out->setChannelLayout(layout);
        }
        index += described ? channels : 1;
    }
    // The extra entry keeps the arrays from being empty when the plug-in has no inputs or outputs.
    inputPointerCapacity = std::max(inputCount, 0) + 1;
    outputPointerCapacity = std::max(outputCount, 0) + 1;
    inputPointers = std::make_unique<float*[]>(size_t(inputPointerCapacity));
    outputPointers = std::make_unique<float*[]>(size_t(outputPointerCapacity));
    // Comes last because it also fills the two arrays just allocated, whose entries are null until
    // then.
    makeSpareBuffer(GetMaxFramesPerSlice());
}

// Replacing the buffer frees the old one, so the pointers must be set again at once or they would
// point at freed memory. At least one float is allocated, but spareFrames keeps the requested
// number, which Render compares with its block size.
void CPlugIn::makeSpareBuffer(uint32_t frames)
{
    spareBuffer = std::make_unique<float[]>(std::max<uint32_t>(frames, 1));
    spareFrames = frames;
    pointAllAtSpare();
}

// Overwrites whatever Render or prepareBuffers left in the arrays. With capacities still at 0,
// before PostConstructor, it does nothing.
void CPlugIn::pointAllAtSpare()
{
    for (int32_t i = 0; i < inputPointerCapacity; ++i)
        inputPointers[i] = spareBuffer.get();
    for (int32_t i = 0; i < outputPointerCapacity; ++i)
        outputPointers[i] = spareBuffer.get();
}

void CPlugIn::RenderSettingsChanged(double rate, uint32_t maxFrames)
{
    setSampleRate(float(rate));
    setBlockSize(int32_t(maxFrames));
    // Only grows the buffer here. Before PostConstructor there is none yet, and the settings go no
    // further than the plug-in's two setters.
    if (spareBuffer && spareFrames < maxFrames)
        makeSpareBuffer(maxFrames);
}

aukit::Status CPlugIn::Reset(uint32_t scope, uint32_t element)
{
    MusicDevice::Reset(scope, element);
    // The pair gives a subclass its chance to drop running state and start afresh; the order
    // matters, as the plug-in must end up resumed.
    suspend();
    resume();
    // Sizes the buffer to the present maximum, so it can also shrink here, and turns the pointers
    // away from buffers of earlier blocks. The test skips a reset that arrives before
    // PostConstructor.
    if (inputPointers && outputPointers)
        makeSpareBuffer(GetMaxFramesPerSlice());
    return aukit::kNoErr;
}

aukit::Status CPlugIn::GetPropertyInfo(uint32_t id, uint32_t scope, uint32_t element, uint32_t& size, bool& writable)
{
    switch (id) {
    case kPropertyEditor:
        // Without an editor the property does not exist, which is also the status GetProperty
        // returns then.
        if (!editor)
            return aukit::kInvalidProperty;
        size = sizeof(void*);
        writable = false;
        return aukit::kNoErr;
    case kPropertyPlugIn:
        size = sizeof(void*);
        writable = false;
        return aukit::kNoErr;
    case aukit::kPropertyElementName:
        // Only output elements are named here; the other scopes fall through to the base, in
        // GetProperty as well.
        if (scope == aukit::kScopeOutput) {
            size = sizeof(void*);
            writable = false;
            return aukit::kNoErr;
        }
        break;
    default:
        break;
    }
    return MusicDevice::GetPropertyInfo(id, scope, element, size, writable);
}

aukit::Status CPlugIn::GetProperty(uint32_t id, uint32_t scope, uint32_t element, void* data)
{
    switch (id) {
    case kPropertyEditor: {
        PluginGUIEditor* e = editor;
        // data is an untyped address, so the pointer is copied as bytes; the caller must provide
        // room for one pointer, the size GetPropertyInfo reports.
        std::memcpy(data, &e, sizeof e);
        return e ? aukit::kNoErr : aukit::kInvalidProperty;
    }
    case kPropertyPlugIn: {
        CPlugIn* self = this;
        std::memcpy(data, &self, sizeof self);
        return aukit::kNoErr;
    }
    case aukit::kPropertyElementName:
        if (scope == aukit::kScopeOutput) {
            // The string is allocated for the caller, who receives its address; nothing here keeps
            // or frees it. Every output element gets the same name.
            std::string* name = new std::string("Output");
            std::memcpy(data, &name, sizeof name);
            return aukit::kNoErr;
        }
        break;
    default:
        break;
    }
    return MusicDevice::GetProperty(id, scope, element, data);
}

aukit::Status CPlugIn::SetParameter(uint32_t id, uint32_t scope, uint32_t element, float value, uint32_t offset)
{
    // Before initialization the value goes to the base alone and the plug-in is not told.
    // Afterwards the plug-in gets it at once, without the offset, which is passed to the base
    // only.
    if (IsInitialized())
        setParameter(int32_t(id), value);
    return MusicDevice::SetParameter(id, scope, element, value, offset);
}

// The block's messages are collected first, so the instrument takes them
// up in one pass after its block set-up.
void CPlugIn::drainHostMidi() noexcept
{
    blockEventList = blockEvents.get();
    blockEventCount = 0;
    // The limit is the size of blockEvents. It also ends the loop when the MIDI thread keeps
    // pushing while this one pops; what is left waits for the next block.
    while (blockEventCount < kHostMidiQueueCapacity) {
        const VsMidiEvent m = hostMidi.pop();
        // Status 0 means that the queue is empty. This works because HandleMidiEvent queues
        // nothing with a status below 0x80.
        if (!m.status)
            break;
        blockEvents[blockEventCount++] = m;
    }
}

aukit::Status CPlugIn::Render(uint32_t& flags, const aukit::TimeStamp& time, uint32_t frames) noexcept
{
    (void)flags;
    (void)time;
    // Refuses to render before PostConstructor has made the arrays. A block longer than the spare
    // buffer is refused too, since a channel without a kit buffer would be written past the end of
    // it.
    if (!outputPointers || frames > spareFrames)
        return aukit::kTooManyFramesToProcess;
    drainHostMidi();
    // Runs on across the elements: with a stereo element followed by one of six channels, the
    // first fills entries 0 and 1 and the second entries 2 to 7.
    int32_t index = 0;
    const uint32_t elements = GetScope(aukit::kScopeOutput).count();
    for (uint32_t e = 0; e < elements; ++e) {
        aukit::OutputElement* out = GetOutput(e);
        if (out && out->prepareBuffer(frames)) {
            for (uint32_t c = 0; c < out->channelCount() && index < outputPointerCapacity; ++c)
                outputPointers[index++] = out->channelBuffer(c);
            continue;
        }
        // An element without a buffer must still take up its full width, or the channels of later
        // elements would move to the wrong places. The plug-in writes these channels into the
        // spare buffer, where they are dropped.
        int32_t channels = 1;
        uint32_t tag = 0;
        if (!outputGroupAt(index, channels, tag) || channels < 1)
            channels = 1;
        for (int32_t c = 0; c < channels && index < outputPointerCapacity; ++c)
            outputPointers[index++] = spareBuffer.get();
    }
    processReplacing(inputPointers.get(), outputPointers.get(), int32_t(frames));
    // Ends the list's life with the block, so blockMidi has nothing to offer until the next one.
    blockEventCount = 0;
    return aukit::kNoErr;
}

void CPlugIn::renderBlock(float** inputs, float** outputs, int32_t frames, const VsMidiEvent* events, int32_t count,
                          bool accumulate) noexcept
{
    // The messages stay the caller's and are used for this call only, without a copy; the queue
    // filled by HandleMidiEvent is not read. A null list or a negative count reads as no messages.
    blockEventList = events;
    blockEventCount = events ? std::max(count, 0) : 0;
    if (accumulate)
        process(inputs, outputs, frames);
    else
        processReplacing(inputs, outputs, frames);
    // The caller's array may be gone after the return, so the pointer must not be kept.
    blockEventList = nullptr;
    blockEventCount = 0;
}

// The published record carries its own validity flags; what it leaves out,
// or gives as no number, reads as the kit's host answers it when it gives
// nothing.
void CPlugIn::takeHostTimeInfo(const VstTimeInfo* info) noexcept
{
    // Set even when info is null and not cleared again in this class, so from the first call on
    // getTimeInfo no longer asks the kit's callbacks.
    timeFromHost = true;
    timeInfo = info ? *info : VstTimeInfo {};
    // Written as "not greater than 0" so that a tempo that is no number fails as well; infinity
    // passes that comparison and needs the separate test. A tempo of 0 marked as valid therefore
    // becomes 120. The flags themselves stay as the host gave them.
    if (!info || !(timeInfo.flags & kVstTempoValid) || !(timeInfo.tempo > 0.0) || !std::isfinite(timeInfo.tempo))
        timeInfo.tempo = 120.0;
    if (!info || !(timeInfo.flags & kVstPpqPosValid) || !std::isfinite(timeInfo.ppqPos))
        timeInfo.ppqPos = 0.0;
}

// Renders one block directly from buffer lists, without the queue or the output elements. A null
// list counts as no buffers.
void CPlugIn::prepareBuffers(const aukit::BufferList* inputs, const aukit::BufferList* outputs, int32_t frames)
{
    const int32_t ins = inputs ? int32_t(inputs->count) : 0;
    const int32_t outs = outputs ? int32_t(outputs->count) : 0;
    // Until the first call both numbers are -1, which isInputConnected and isOutputConnected read
    // as everything connected; from here on only indexes below the real counts are.
    connectedInputs = ins;
    connectedOutputs = outs;
    // The arrays grow when needed and do not shrink, so the usual call allocates nothing.
    if (inputPointerCapacity < ins + 1) {
        inputPointers = std::make_unique<float*[]>(size_t(ins) + 1);
        inputPointerCapacity = ins + 1;
    }
    if (outputPointerCapacity < outs + 1) {
        outputPointers = std::make_unique<float*[]>(size_t(outs) + 1);
        outputPointerCapacity = outs + 1;
    }
    for (int32_t i = 0; i < ins; ++i)
        inputPointers[i] = inputs->buffers[i].data;
    for (int32_t i = 0; i < outs; ++i)
        outputPointers[i] = outputs->buffers[i].data;
    processReplacing(inputPointers.get(), outputPointers.get(), frames);
}

aukit::Status CPlugIn::GetParameterInfo(uint32_t scope, uint32_t id, aukit::ParameterInfo& info)
{
    info.flags = aukit::kParameterFlagReadable | aukit::kParameterFlagWritable | aukit::kParameterFlagHasName
        | aukit::kParameterFlagReleaseName | aukit::kParameterFlagGlobal;
    if (scope != aukit::kScopeGlobal)
        return aukit::kInvalidParameter;
    // Texts are asked only for parameters the plug-in has.
    if (id >= uint32_t(std::max(parameterCount, 0)))
        return aukit::kInvalidParameter;
    // This text remains only if an override writes nothing; the version in this class clears it to
    // an empty text.
    char name[kCPlugInParameterNameSize] = "Unused";
    getParameterName(int32_t(id), name);
    // Guarantees an end for strlen even if the name filled the whole array.
    name[kCPlugInParameterNameSize - 1] = 0;
    // Allocated for the receiver, which the release flag set above tells to free it. It carries
    // the full name, while info.name below may hold a shortened one.
    info.nameText = new std::string(name);
    const size_t length = std::min(std::strlen(name), sizeof info.name - 1);
    std::memcpy(info.name, name, length);
    info.name[length] = 0;
    info.unit = aukit::kParameterUnitGeneric;
    info.minValue = 0.0f;
    info.maxValue = 1.0f;
    VstParameterProperties properties;
    // Only a parameter that declares an integer range leaves the default range of 0 to 1: one
    // declared as 0 to 12 is reported as indexed with those limits.
    if (getParameterProperties(int32_t(id), &properties) && (properties.flags & kVstParameterUsesIntegerMinMax)) {
        info.unit = aukit::kParameterUnitIndexed;
        info.minValue = float(properties.minInteger);
        info.maxValue = float(properties.maxInteger);
    }
    // The plug-in's present value is reported as the default; before initialization it is not
    // asked and 0 stands in.
    info.defaultValue = IsInitialized() ? getParameter(int32_t(id)) : 0.0f;
    return aukit::kNoErr;
}

aukit::Status CPlugIn::SaveState(aukit::SavedState& state)
{
    aukit::Status s = MusicDevice::SaveState(state);
    if (s != aukit::kNoErr)
        return s;
    VstPatchChunkInfo info;
    info.version = 1;
    info.pluginUniqueID = uniqueID;
    info.pluginVersion = pluginVersion;
    info.numElements = chunkElementCount;
    // The record is stored as its raw bytes, so the member order and sizes of VstPatchChunkInfo
    // are part of the saved format.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&info);
    state[kCPlugInPatchChunkInfoKey] = std::vector<uint8_t>(bytes, bytes + sizeof info);
    if (flags & kProgramsAreChunksFlag) {
        void* data = nullptr;
        const int32_t size = getChunk(&data, false);
        // The bytes are copied at once, so the plug-in keeps its block and may reuse it after the
        // call. A size of 0 or a null block stores nothing, and a later restore then makes no
        // setChunk call.
        if (size > 0 && data) {
            const uint8_t* chunk = static_cast<const uint8_t*>(data);
            state[kCPlugInChunkKey] = std::vector<uint8_t>(chunk, chunk + size);
        }
    }
    return s;
}

// Records of any length are read into a whole, zeroed chunk info, so a short
// or long one is never read beyond its bytes.
aukit::Status CPlugIn::RestoreState(const aukit::SavedState& state)
{
    aukit::Status s = MusicDevice::RestoreState(state);
    if (s != aukit::kNoErr)
        return s;
    auto info = state.find(kCPlugInPatchChunkInfoKey);
    if (info != state.end()) {
        VstPatchChunkInfo record;
        // An empty value has no bytes to copy (and no address to copy from).
        if (!info->second.empty())
            std::memcpy(&record, info->second.data(), std::min(info->second.size(), sizeof record));
        // The record is handed over before the chunk, so the plug-in knows which version and
        // identity the data comes from when setChunk arrives.
        beginLoadProgram(&record);
    }
    auto chunk = state.find(kCPlugInChunkKey);
    // setChunk takes its size as int32_t, so a longer chunk is skipped rather than passed with a
    // wrapped size. A chunk is also skipped when the plug-in has not declared that it uses them.
    if ((flags & kProgramsAreChunksFlag) && chunk != state.end()
        && chunk->second.size() <= size_t(std::numeric_limits<int32_t>::max())) {
        std::vector<uint8_t> copy = chunk->second; // the plug-in's call takes a writable block
        setChunk(copy.empty() ? nullptr : copy.data(), int32_t(copy.size()), false);
    }
    return aukit::kNoErr;
}

// Writes exactly one description, matching the count of 1 from GetNumCustomUIComponents; the two
// have to change together.
void CPlugIn::GetUIComponentDescs(aukit::ComponentDescription* descriptions)
{
    if (!descriptions)
        return;
    descriptions->type = aukit::fourCharCode("auvw");
    descriptions->subtype = aukit::fourCharCode("BRS3");
    descriptions->manufacturer = aukit::fourCharCode("Kvld");
    descriptions->flags = 0;
    descriptions->flagsMask = 0;
}

bool CPlugIn::ValidFormat(uint32_t scope, uint32_t element, const aukit::StreamFormat& format)
{
    bool valid = MusicDevice::ValidFormat(scope, element, format);
    if (!valid || scope != aukit::kScopeOutput)
        return valid;
    int32_t index = 0;
    // Walks the groups to find the one that belongs to the element. With a stereo group and then a
    // six channel group, element 1 starts at channel 2 and accepts 6 channels only.
    for (uint32_t k = 0; index < outputCount; ++k) {
        int32_t channels = 0;
        uint32_t tag = 0;
        if (!outputGroupAt(index, channels, tag))
            return false;
        if (k == element)
            return format.channelsPerFrame == uint32_t(channels);
        index += std::max(channels, 1);
    }
    // Reached when the element lies beyond the described groups; the base's answer stands.
    return valid;
}

aukit::Status CPlugIn::ChangeStreamFormat(uint32_t scope, uint32_t element, const aukit::StreamFormat& oldFormat,
    const aukit::StreamFormat& newFormat)
{
    // Rate and other changes go through, but the number of channels is fixed once initialized.
    if (IsInitialized() && oldFormat.channelsPerFrame != newFormat.channelsPerFrame)
        return aukit::kInitialized;
    return MusicDevice::ChangeStreamFormat(scope, element, oldFormat, newFormat);
}

aukit::Status CPlugIn::StartNote(
    uint32_t instrument, uint32_t group, uint32_t* noteId, uint32_t offset, const aukit::NoteParams& params)
{
    (void)instrument;
    // A negative pitch becomes 0. The result also serves as the note's id, which is how StopNote
    // can build its message without a table; two notes of the same pitch therefore share one id.
    const int64_t pitch = std::max<int64_t>(truncateToInt32(params.pitch), 0);
    if (noteId)
        *noteId = uint32_t(pitch);
    return HandleMidiEvent(
        0x90, uint8_t(group), uint8_t(pitch), uint8_t(truncateToInt32(params.velocity)), offset);
}

aukit::Status CPlugIn::StopNote(uint32_t group, uint32_t noteId, uint32_t offset)
{
    // The id is the pitch that StartNote gave out, so it goes straight into the first data byte.
    return HandleMidiEvent(0x80, uint8_t(group), uint8_t(noteId), 0, offset);
}

// The channel keeps its low four bits, so a group above 15 cannot turn the
// message into another kind.
aukit::Status CPlugIn::HandleMidiEvent(
    uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2, uint32_t startFrame)
{
    VsMidiEvent m;
    // Status 0x90 with group 17 gives 0x91: the kind from the high half, 17 & 15 = 1 from the
    // channel.
    m.status = uint8_t((status & 0xF0) | (channel & 0x0F));
    m.data1 = data1;
    m.data2 = data2;
    // The queued offset is signed, so a larger start frame is held at the maximum and cannot turn
    // negative.
    m.offset = int32_t(std::min<uint32_t>(startFrame, uint32_t(std::numeric_limits<int32_t>::max())));
    // Data bytes passed as a status are not queued; a status of 0 in the queue would look like its
    // end to drainHostMidi. The caller gets no error in either case.
    if (m.status >= 0x80)
        hostMidi.push(m); // full: dropped
    return aukit::kNoErr;
}

// Called only for accumulating blocks in renderBlock. Like processReplacing below, it leaves the
// outputs as they are, so a subclass that makes sound must override the ones its hosts use.
void CPlugIn::process(float** inputs, float** outputs, int32_t frames)
{
    (void)inputs;
    (void)outputs;
    (void)frames;
}

void CPlugIn::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    (void)inputs;
    (void)outputs;
    (void)frames;
}

// The three text functions give an empty text by default and accept a null pointer.
void CPlugIn::getParameterLabel(int32_t index, char* text)
{
    (void)index;
    if (text)
        *text = 0;
}

void CPlugIn::getParameterDisplay(int32_t index, char* text)
{
    (void)index;
    if (text)
        *text = 0;
}

void CPlugIn::getParameterName(int32_t index, char* text)
{
    (void)index;
    if (text)
        *text = 0;
}

void CPlugIn::setParameter(int32_t index, float value)
{
    (void)index;
    (void)value;
}

float CPlugIn::getParameter(int32_t index)
{
    (void)index;
    return 0.0f;
}

// Sends the change to the host, the linked one if there is one. setParameter is not called here,
// so an override or caller must not assume that the plug-in already holds the new value on return.
void CPlugIn::setParameterAutomated(int32_t index, float value)
{
    if (hostLink) {
        hostLink->automate(index, value);
        return;
    }
    aukit::setParameterThroughHost(*this, uint32_t(index), aukit::kScopeGlobal, 0, value);
}

// False makes GetParameterInfo report the plain range of 0 to 1.
bool CPlugIn::getParameterProperties(int32_t index, VstParameterProperties* properties)
{
    (void)index;
    (void)properties;
    return false;
}

void CPlugIn::setProgram(int32_t program) { (void)program; }

int32_t CPlugIn::getChunk(void** data, bool isPreset)
{
    (void)data;
    (void)isPreset;
    return 0;
}

int32_t CPlugIn::setChunk(void* data, int32_t size, bool isPreset)
{
    (void)data;
    (void)size;
    (void)isPreset;
    return 0;
}

// Reads the rate of the first output's format, not the one setSampleRate stored, which
// getStoredSampleRate returns.
float CPlugIn::getSampleRate()
{
    aukit::OutputElement* out = GetOutput(0);
    return out ? float(out->getStreamFormat().sampleRate) : float(GetSampleRate());
}

// Answers with the address of one shared member, which the next call or the next host time info
// overwrites; a caller that needs the values longer must copy them.
VstTimeInfo* CPlugIn::getTimeInfo(int32_t filter)
{
    (void)filter;
    if (timeFromHost)
        return &timeInfo;
    // Cleared on each call, so a flag from an earlier answer cannot survive when a callback is
    // absent or fails now.
    timeInfo = VstTimeInfo {};
    timeInfo.tempo = 120.0;
    const aukit::HostCallbacks& host = GetHostCallbacks();
    if (host.beatAndTempo) {
        double beat = 0;
        double tempo = 0;
        if (host.beatAndTempo(host.userData, &beat, &tempo) == aukit::kNoErr) {
            timeInfo.ppqPos = beat;
            timeInfo.tempo = tempo;
            // The flags are raised only when the callback succeeded; otherwise position 0 and
            // tempo 120 are present but not marked as valid.
            timeInfo.flags |= kVstPpqPosValid | kVstTempoValid;
            timeInfo.sampleRate = getSampleRate();
        }
    }
    if (host.musicalTimeLocation) {
        uint32_t delta = 0;
        float numerator = 0;
        uint32_t denominator = 0;
        double downbeat = 0;
        if (host.musicalTimeLocation(host.userData, &delta, &numerator, &denominator, &downbeat) == aukit::kNoErr) {
            timeInfo.timeSigNumerator = truncateToInt32(numerator);
            timeInfo.timeSigDenominator = int32_t(denominator);
            timeInfo.samplesToNextClock = int32_t(delta);
            timeInfo.barStartPos = downbeat;
            timeInfo.flags |= kVstBarsValid | kVstTimeSigValid | kVstClockValid;
        }
    }
    // Old versions of two hosts answer the transport wrongly.
    const aukit::HostIdentity& identity = aukit::hostIdentity();
    const char* id = identity.bundleIdentifier.c_str();
    const char* reference = nullptr;
    if (!strcasecmp(id, kLogicRezudoIdentifier) || !strcasecmp(id, kLogicRezudoOldIdentifier))
        reference = "6.4.1";
    else if (!strcasecmp(id, kGarageBandIdentifier))
        reference = "1.0";
    // The named version itself is still excluded: at "6.4.1" the comparison gives 0 and the
    // function returns here. The tempo and bar values gathered above are kept, which is why the
    // transport is asked last.
    if (reference && aukit::compareVersionTexts(identity.version, reference) <= 0)
        return &timeInfo;
    if (host.transportState) {
        bool playing = false;
        bool changed = false;
        double sample = 0;
        bool cycling = false;
        double cycleStart = 0;
        double cycleEnd = 0;
        if (host.transportState(host.userData, &playing, &changed, &sample, &cycling, &cycleStart, &cycleEnd)
            == aukit::kNoErr) {
            timeInfo.samplePos = sample;
            // A host that says it plays at sample position 0 is not reported as playing.
            if (playing && sample != 0.0)
                timeInfo.flags |= kVstTransportPlaying;
            if (changed)
                timeInfo.flags |= kVstTransportChanged;
            if (cycling)
                timeInfo.flags |= kVstTransportCycleActive;
        }
    }
    return &timeInfo;
}

// Opens a gesture that endEdit closes for the same index. It goes to the linked host or the kit's
// listeners, the same choice setParameterAutomated makes.
bool CPlugIn::beginEdit(int32_t index)
{
    if (hostLink) {
        hostLink->beginEdit(index);
        return true;
    }
    aukit::ParameterEvent e;
    e.kind = aukit::kParameterEventBeginGesture;
    e.unit = this;
    e.id = uint32_t(index);
    aukit::notifyParameterListeners(e);
    return true;
}

bool CPlugIn::endEdit(int32_t index)
{
    if (hostLink) {
        hostLink->endEdit(index);
        return true;
    }
    aukit::ParameterEvent e;
    e.kind = aukit::kParameterEventEndGesture;
    e.unit = this;
    e.id = uint32_t(index);
    aukit::notifyParameterListeners(e);
    return true;
}

// Writes up to 8 characters, cutting digits off rather than rounding: 3.5 gives "3.500000" and
// -12.25 gives "-12.2500". text must have room for maxLength + 1 bytes; a shorter maxLength cuts
// the end off.
void CPlugIn::float2string(float value, char* text, int32_t maxLength)
{
    if (!text || maxLength < 0)
        return;
    char s[16];
    int32_t pos = 0;
    // The limits keep sign and whole digits within seven places, so the point still fits as the
    // eighth character. The negated comparison also sends a value that is no number here.
    if (!(value <= 9999999.0f) || value < -999999.0f) {
        std::snprintf(s, sizeof s, "Huge!");
        pos = 5;
    } else {
        double v = value;
        if (v < 0) {
            s[pos++] = '-';
            v = -v;
        }
        const int64_t whole = int64_t(v);
        char digits[16];
        int32_t n = 0;
        int64_t w = whole;
        // Collects the digits from the last to the first, and the loop below writes them in
        // reverse. Testing at the end makes sure that 0 still gives one digit.
        do {
            digits[n++] = char('0' + w % 10);
            w /= 10;
        } while (w && n < 7);
        while (n)
            s[pos++] = digits[--n];
        s[pos++] = '.';
        double fraction = v - double(whole);
        // Fills up to eight characters, so the number of decimals depends on the whole part: six
        // after one digit, none for 9999999, which ends in its point.
        while (pos < 8) {
            fraction *= 10.0;
            int d = int(fraction);
            d = std::clamp(d, 0, 9);
            s[pos++] = char('0' + d);
            fraction -= d;
        }
    }
    s[pos] = 0;
    const int32_t len = std::min(pos, maxLength);
    std::memcpy(text, s, size_t(len));
    text[len] = 0;
}

bool CPlugIn::string2parameter(int32_t index, const char* text)
{
    (void)index;
    (void)text;
    return false;
}

int32_t CPlugIn::processEvents(VstEvents* events)
{
    (void)events;
    return 0;
}

bool CPlugIn::getOutputProperties(int32_t index, VstPinProperties* properties)
{
    (void)index;
    (void)properties;
    return false;
}

int32_t CPlugIn::beginLoadProgram(VstPatchChunkInfo* info)
{
    (void)info;
    return 0;
}

// Decides whether SaveState and RestoreState deal with the plug-in's chunk, so it has to be set
// before either runs.
void CPlugIn::programsAreChunks(bool flag)
{
    if (flag)
        flags |= kProgramsAreChunksFlag;
    else
        flags &= ~kProgramsAreChunksFlag;
}

bool CPlugIn::getProductString(char* text)
{
    (void)text;
    return false;
}

int32_t CPlugIn::canHostDo(const char* text)
{
    if (!text)
        return 0;
    const aukit::HostCallbacks& host = GetHostCallbacks();
    // The callback's number is passed on unchanged and the list is not consulted, even when the
    // answer is 0.
    if (host.canDo)
        return host.canDo(host.userData, text);
    const std::vector<std::string>& listed = aukit::hostIdentity().canDo;
    return std::find(listed.begin(), listed.end(), text) != listed.end() ? 1 : 0;
}

bool CPlugIn::editFileInHost(const char* path)
{
    const aukit::HostCallbacks& host = GetHostCallbacks();
    return path && *path && host.editFile && host.editFile(host.userData, path) == aukit::kNoErr;
}

bool CPlugIn::getHostProductString(char* text)
{
    const aukit::HostCallbacks& host = GetHostCallbacks();
    if (!text || !host.productName)
        return false;
    // The callback gets no length, so it has 64 bytes to fill; the last is forced to 0 before
    // strlen runs. text needs the same 64 bytes.
    char name[64] = {};
    if (host.productName(host.userData, name) != aukit::kNoErr || !name[0])
        return false;
    name[63] = 0;
    std::memcpy(text, name, std::strlen(name) + 1);
    return true;
}

bool CPlugIn::getHostVendorString(char* text)
{
    (void)text;
    return false;
}

bool CPlugIn::getHostBundleIdentifier(char* text)
{
    const std::string& id = aukit::hostIdentity().bundleIdentifier;
    // An identifier that does not fit into 64 bytes with its closing zero is refused, not
    // shortened, since a cut one could be taken for another. Text outside ASCII is refused below;
    // on false, text is untouched.
    if (!text || id.empty() || id.size() >= 64)
        return false;
    for (unsigned char c : id)
        if (c >= 0x80)
            return false;
    std::memcpy(text, id.c_str(), id.size() + 1);
    return true;
}

int32_t CPlugIn::getHostBundleVersion() { return aukit::hostBundleVersionNumber(); }

bool CPlugIn::isLogicHost()
{
    const char* id = aukit::hostIdentity().bundleIdentifier.c_str();
    // strcasecmp gives 0 for equal texts, hence the negations.
    return !strcasecmp(id, kLogicRezudoIdentifier) || !strcasecmp(id, kLogicProIdentifier)
        || !strcasecmp(id, kLogicExpressIdentifier);
}
