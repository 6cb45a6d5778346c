#pragma once
#include <cstdint>

// The records of the plug-in's own interface, which follows the VST 2 plug-in
// interface: events, the event list, the host's time info, pins, parameter
// properties, MIDI program and key names, and the chunk info kept with a
// host's saved state.

constexpr int32_t kVstMidiType = 1;

struct VstEvent
{
    int32_t type;
    int32_t byteSize; // bytes after this field
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

struct VstMidiEvent
{
    int32_t type = kVstMidiType;
    int32_t byteSize = 24;
    int32_t deltaFrames = 0;
    int32_t flags = 0;
    int32_t noteLength = 0;
    int32_t noteOffset = 0;
    char midiData[4] = { 0, 0, 0, 0 };
    char detune = 0;
    char noteOffVelocity = 0;
    char reserved1 = 0;
    char reserved2 = 0;
};
static_assert(sizeof(VstMidiEvent) == sizeof(VstEvent));

struct VstEvents
{
    int32_t numEvents = 0;
    intptr_t reserved = 0;
    VstEvent* events[2] = { nullptr, nullptr }; // numEvents entries; longer lists are allocated larger
};

constexpr int32_t kVstTransportChanged = 1;
constexpr int32_t kVstTransportPlaying = 2;
constexpr int32_t kVstTransportCycleActive = 4;
constexpr int32_t kVstPpqPosValid = 0x200;
constexpr int32_t kVstTempoValid = 0x400;
constexpr int32_t kVstBarsValid = 0x800;
constexpr int32_t kVstTimeSigValid = 0x2000;
constexpr int32_t kVstClockValid = 0x8000;

struct VstTimeInfo
{
    double samplePos = 0;
    double sampleRate = 0;
    double nanoSeconds = 0;
    double ppqPos = 0;
    double tempo = 0;
    double barStartPos = 0;
    double cycleStartPos = 0;
    double cycleEndPos = 0;
    int32_t timeSigNumerator = 0;
    int32_t timeSigDenominator = 0;
    int32_t smpteOffset = 0;
    int32_t smpteFrameRate = 0;
    int32_t samplesToNextClock = 0;
    int32_t flags = 0;
};

constexpr int32_t kVstPinIsActive = 1;
constexpr int32_t kVstPinIsStereo = 2;
constexpr int32_t kVstPinUseSpeaker = 4;

constexpr int32_t kSpeakerArrMono = 0;
constexpr int32_t kSpeakerArrStereo = 1;
constexpr int32_t kSpeakerArr51 = 15;

// One speaker of an arrangement (112 bytes).
struct VstSpeakerProperties
{
    float azimuth = 0;
    float elevation = 0;
    float radius = 0;
    float reserved = 0;
    char name[64] = {};
    int32_t type = 0;
    char future[28] = {};
};

struct VstSpeakerArrangement
{
    int32_t type = 0;
    int32_t numChannels = 0;
    VstSpeakerProperties speakers[8];
};

struct VstPinProperties
{
    char label[64] = {};
    int32_t flags = 0;
    int32_t arrangementType = 0;
    char shortLabel[8] = {};
    char future[48] = {};
};

constexpr int32_t kVstParameterUsesIntegerMinMax = 2;

struct VstParameterProperties
{
    float stepFloat = 0;
    float smallStepFloat = 0;
    float largeStepFloat = 0;
    char label[64] = {};
    int32_t flags = 0;
    int32_t minInteger = 0;
    int32_t maxInteger = 0;
    int32_t stepInteger = 0;
    int32_t largeStepInteger = 0;
    char shortLabel[8] = {};
    int16_t displayIndex = 0;
    int16_t category = 0;
    int16_t numParametersInCategory = 0;
    int16_t reserved = 0;
    char categoryLabel[24] = {};
    char future[16] = {};
};

struct MidiProgramName
{
    int32_t thisProgramIndex = 0;
    char name[64] = {};
    char midiProgram = 0;
    char midiBankMsb = 0;
    char midiBankLsb = 0;
    char reserved = 0;
    int32_t parentCategoryIndex = 0;
    int32_t flags = 0;
};

struct MidiKeyName
{
    int32_t thisProgramIndex = 0;
    int32_t thisKeyNumber = 0;
    char keyName[64] = {};
    int32_t reserved = 0;
    int32_t flags = 0;
};

// Sixteen 32-bit integers in the host's byte order.
struct VstPatchChunkInfo
{
    int32_t version = 0;
    int32_t pluginUniqueID = 0;
    int32_t pluginVersion = 0;
    int32_t numElements = 0;
    int32_t future[12] = {};
};
static_assert(sizeof(VstPatchChunkInfo) == 64);

// Texts handed to the plug-in's name, label and display queries have room
// for this many bytes.
constexpr int32_t kVstTextSize = 64;
