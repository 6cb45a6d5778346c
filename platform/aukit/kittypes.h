#pragma once
#include "platform/sys/byteorder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The values that pass between a host and a unit of the instrument plug-in
// kit. Fixed-width records; a value that carries a pointer is 8 bytes.
namespace platform::aukit {

using Status = int32_t;

// Statuses a unit answers.
constexpr Status kNoErr = 0;
constexpr Status kGenericFailure = -1;
constexpr Status kUnimplemented = -4;
constexpr Status kOutOfMemory = -108;
constexpr Status kInvalidProperty = -10879;
constexpr Status kInvalidParameter = -10878;
constexpr Status kInvalidElement = -10877;
constexpr Status kNoConnection = -10876;
constexpr Status kTooManyFramesToProcess = -10874;
constexpr Status kFormatNotSupported = -10868;
constexpr Status kUninitialized = -10867;
constexpr Status kInvalidScope = -10866;
constexpr Status kPropertyNotWritable = -10865;
constexpr Status kInvalidPropertyValue = -10851;
constexpr Status kInitialized = -10849;

// Scopes of elements.
constexpr uint32_t kScopeGlobal = 0;
constexpr uint32_t kScopeInput = 1;
constexpr uint32_t kScopeOutput = 2;
constexpr uint32_t kScopeGroup = 3;
constexpr uint32_t kScopePart = 4;
constexpr uint32_t kScopeCount = 5;

// Properties the kit serves, with the value each carries.
constexpr uint32_t kPropertySavedState = 0; // SavedState* (get: a new one the caller deletes)
constexpr uint32_t kPropertySampleRate = 2; // double
constexpr uint32_t kPropertyParameterList = 3; // uint32_t ids
constexpr uint32_t kPropertyParameterInfo = 4; // ParameterInfo; element = parameter id
constexpr uint32_t kPropertyStreamFormat = 8; // StreamFormat
constexpr uint32_t kPropertyElementCount = 11; // uint32_t
constexpr uint32_t kPropertyMaximumFramesPerSlice = 14; // uint32_t
constexpr uint32_t kPropertyChannelLayout = 19; // ChannelLayout
constexpr uint32_t kPropertyHostCallbacks = 27; // HostCallbacks
constexpr uint32_t kPropertyElementName = 30; // std::string* (a new one the caller deletes)
constexpr uint32_t kPropertySupportedLayoutTags = 32; // uint32_t tags

// Selectors of the component entry.
constexpr int16_t kSelectOpen = -1;
constexpr int16_t kSelectClose = -2;
constexpr int16_t kSelectCanDo = -3;
constexpr int16_t kSelectVersion = -4;
constexpr int16_t kSelectInitialize = 1;
constexpr int16_t kSelectUninitialize = 2;
constexpr int16_t kSelectGetPropertyInfo = 3;
constexpr int16_t kSelectGetProperty = 4;
constexpr int16_t kSelectSetProperty = 5;
constexpr int16_t kSelectGetParameter = 6;
constexpr int16_t kSelectSetParameter = 9;
constexpr int16_t kSelectRender = 14;
constexpr int16_t kSelectReset = 15;
constexpr int16_t kSelectMidiEvent = 0x101;
constexpr int16_t kSelectSysEx = 0x102;
constexpr int16_t kSelectPrepareInstrument = 0x103;
constexpr int16_t kSelectReleaseInstrument = 0x104;
constexpr int16_t kSelectStartNote = 0x105;
constexpr int16_t kSelectStopNote = 0x106;
// The host's main thread, between renders (a host loop calls it on its timer).
constexpr int16_t kSelectIdle = 0x107;
// View components.
constexpr int16_t kSelectCreateView = 0x200;

using sys::fourCharCode;

struct ComponentDescription
{
    uint32_t type = 0;
    uint32_t subtype = 0;
    uint32_t manufacturer = 0;
    uint32_t flags = 0;
    uint32_t flagsMask = 0;
};

// Linear PCM; the kit's units take 32-bit float, one buffer per channel.
constexpr uint32_t kFormatLinearPCM = 0x6c70636d; // 'lpcm'
constexpr uint32_t kFormatFlagFloat = 1;
constexpr uint32_t kFormatFlagPacked = 8;
constexpr uint32_t kFormatFlagNonInterleaved = 32;

struct StreamFormat
{
    double sampleRate = 44100.0;
    uint32_t formatId = kFormatLinearPCM;
    uint32_t formatFlags = kFormatFlagFloat | kFormatFlagPacked | kFormatFlagNonInterleaved;
    uint32_t bytesPerPacket = 4;
    uint32_t framesPerPacket = 1;
    uint32_t bytesPerFrame = 4;
    uint32_t channelsPerFrame = 2;
    uint32_t bitsPerChannel = 32;
    uint32_t reserved = 0;
};
static_assert(sizeof(StreamFormat) == 40);

// A tag is (number << 16) | channels.
constexpr uint32_t layoutTag(uint32_t number, uint32_t channels) { return number << 16 | channels; }

struct ChannelDescription
{
    uint32_t label = 0;
    uint32_t flags = 0;
    float coordinates[3] = { 0, 0, 0 };
};

// Room for one channel description: 32 bytes.
struct ChannelLayout
{
    uint32_t tag = 0;
    uint32_t bitmap = 0;
    uint32_t descriptionCount = 0;
    ChannelDescription description;
};
static_assert(sizeof(ChannelLayout) == 32);

constexpr uint32_t kParameterUnitGeneric = 0;
constexpr uint32_t kParameterUnitIndexed = 1;
constexpr uint32_t kParameterFlagGlobal = 1u << 0;
constexpr uint32_t kParameterFlagReleaseName = 1u << 4;
constexpr uint32_t kParameterFlagHasName = 1u << 27;
constexpr uint32_t kParameterFlagReadable = 1u << 30;
constexpr uint32_t kParameterFlagWritable = 1u << 31;

struct ParameterInfo
{
    char name[52] = {};
    // With kParameterFlagReleaseName the reader deletes it.
    std::string* nameText = nullptr;
    uint32_t unit = kParameterUnitGeneric;
    float minValue = 0;
    float maxValue = 1;
    float defaultValue = 0;
    uint32_t flags = 0;
};

// A unit's saved state: keys to bytes.
using SavedState = std::map<std::string, std::vector<uint8_t>>;

// What the host tells of its timeline and of itself. Each callback answers
// 0 on success; a missing one is null. The timeline is asked on the thread
// that asks (usually render), the rest on the main thread.
struct HostCallbacks
{
    void* userData = nullptr;
    Status (*beatAndTempo)(void* userData, double* beat, double* tempo) = nullptr;
    Status (*musicalTimeLocation)(void* userData, uint32_t* deltaSamplesToNextBeat, float* numerator,
        uint32_t* denominator, double* downbeat)
        = nullptr;
    Status (*transportState)(void* userData, bool* playing, bool* changed, double* currentSample, bool* cycling,
        double* cycleStart, double* cycleEnd)
        = nullptr;
    // Whether the host can do what the text names ("editFile", ...): above 0
    // yes, 0 it does not know, below 0 no.
    int32_t (*canDo)(void* userData, const char* text) = nullptr;
    // The host opens the file (a native path) in its own editor.
    Status (*editFile)(void* userData, const char* path) = nullptr;
    // The host's product name, at most 63 bytes and a zero.
    Status (*productName)(void* userData, char* text) = nullptr;
};

struct TimeStamp
{
    double sampleTime = 0;
};

struct AudioBuffer
{
    uint32_t channels = 1;
    uint32_t bytes = 0;
    // Null asks the unit for its own buffer.
    float* data = nullptr;
};

struct BufferList
{
    uint32_t count = 0;
    AudioBuffer* buffers = nullptr;
};

struct NoteParams
{
    uint32_t argumentCount = 2;
    float pitch = 0;
    float velocity = 0;
};

class MusicDevice;

// The host's handle of one open component. The host makes it, fills the
// description and keeps it until after the close; storage is what the entry
// stored at the open.
struct ComponentInstance
{
    ComponentDescription description;
    void* storage = nullptr;
};

// One call through a component entry. Each selector reads the fields it names.
struct ComponentCall
{
    int16_t selector = 0;
    ComponentInstance* instance = nullptr; // open
    uint32_t id = 0; // property or parameter id; can-do: the selector asked about
    uint32_t scope = 0;
    uint32_t element = 0; // element; render: the output element
    void* data = nullptr; // get/set property
    uint32_t* size = nullptr; // property size in and out
    bool* writable = nullptr;
    float value = 0; // set parameter
    float* valueOut = nullptr; // get parameter
    uint32_t offset = 0; // frame offset of a parameter, MIDI event or note
    uint8_t midi[3] = { 0, 0, 0 }; // status, data 1, data 2
    const uint8_t* bytes = nullptr; // system exclusive
    uint32_t length = 0;
    uint32_t instrument = 0; // notes
    uint32_t group = 0;
    uint32_t* noteId = nullptr; // start: out; stop: in through noteIdIn
    uint32_t noteIdIn = 0;
    const NoteParams* note = nullptr;
    uint32_t* renderFlags = nullptr; // render
    const TimeStamp* time = nullptr;
    uint32_t frames = 0;
    BufferList* buffers = nullptr;
    MusicDevice* unit = nullptr; // create view: the unit to show
    uint64_t window = 0; // create view: the host window's native id
    float x = 0;
    float y = 0;
};

using ComponentEntry = Status (*)(ComponentCall* call, void* storage);

} // namespace platform::aukit
