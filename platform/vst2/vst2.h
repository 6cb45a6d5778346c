#pragma once
#include <cstdint>

// Our VST 2-style binary interface, written once for both sides: the effect
// record a plug-in hands its host, the dispatcher and host-callback opcodes,
// and the records they pass (events, time info, pins, parameter properties,
// MIDI program and key names, chunk info, the editor rectangle). Numbers are
// our own, fixed here; the process-events opcode is 25, the number the
// player's audio side sends.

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

// A four-character code as the big-endian reading of its characters.
constexpr int32_t vstFourCC(const char (&text)[5])
{
    return int32_t((uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16)
                   | (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3])));
}

struct AEffect;

// The host's callback and the effect's entry points.
using audioMasterCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                          float opt);
using AEffectDispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                           float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using AEffectGetParameterProc = float (*)(AEffect* effect, int32_t index);

// The entry a plug-in module exports: it answers its effect, or null.
using VstPluginMainProc = AEffect* (*)(audioMasterCallback host);
constexpr const char* kVstPluginMainName = "VSTPluginMain";

constexpr int32_t kEffectMagic = vstFourCC("VstP");

// Effect flags.
constexpr int32_t effFlagsHasEditor = 1 << 0;
constexpr int32_t effFlagsCanReplacing = 1 << 1;
constexpr int32_t effFlagsProgramChunks = 1 << 2;
constexpr int32_t effFlagsIsSynth = 1 << 3;
constexpr int32_t effFlagsNoSoundInStop = 1 << 4;

// The record a plug-in hands its host. `process` adds to the outputs,
// `processReplacing` overwrites them.
struct AEffect
{
    int32_t magic = kEffectMagic;
    AEffectDispatcherProc dispatcher = nullptr;
    AEffectProcessProc process = nullptr;
    AEffectSetParameterProc setParameter = nullptr;
    AEffectGetParameterProc getParameter = nullptr;
    int32_t numPrograms = 0;
    int32_t numParams = 0;
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
    int32_t flags = 0;
    int32_t initialDelay = 0;
    void* object = nullptr; // the plug-in's own
    void* user = nullptr; // the host's own
    int32_t uniqueID = 0;
    int32_t version = 0;
    AEffectProcessProc processReplacing = nullptr;
    char future[56] = {};
};

// The editor's rectangle, in pixels.
struct ERect
{
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

// Modifier bits of effEditKeyDown's option.
constexpr int32_t MODIFIER_SHIFT = 1;
constexpr int32_t MODIFIER_ALTERNATE = 2;
constexpr int32_t MODIFIER_COMMAND = 4;
constexpr int32_t MODIFIER_CONTROL = 8;

// Dispatcher opcodes.
enum : int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 9,
    effSetBlockSize = 10,
    effMainsChanged = 11,
    effEditGetRect = 12,
    effEditOpen = 13,
    effEditClose = 14,
    effEditIdle = 15,
    effIdle = 16,
    effGetChunk = 17,
    effSetChunk = 18,
    effCanBeAutomated = 19,
    effGetProgramNameIndexed = 20,
    effGetInputProperties = 21,
    effGetOutputProperties = 22,
    effGetPlugCategory = 23,
    effGetEffectName = 24,
    effProcessEvents = 25,
    effGetVendorString = 26,
    effGetProductString = 27,
    effGetVendorVersion = 28,
    effVendorSpecific = 29,
    effCanDo = 30,
    effGetTailSize = 31,
    effGetParameterProperties = 32,
    effGetVstVersion = 33,
    effEditKeyDown = 34,
    effEditKeyUp = 35,
    effGetMidiProgramName = 36,
    effGetCurrentMidiProgram = 37,
    effGetMidiKeyName = 38,
    effBeginSetProgram = 39,
    effEndSetProgram = 40,
    effStartProcess = 41,
    effStopProcess = 42,
    effBeginLoadBank = 43,
    effBeginLoadProgram = 44,
};

// Host-callback opcodes.
enum : int32_t {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 4,
    audioMasterGetTime = 5,
    audioMasterProcessEvents = 6,
    audioMasterNeedIdle = 7,
    audioMasterSizeWindow = 8,
    audioMasterGetSampleRate = 9,
    audioMasterGetBlockSize = 10,
    audioMasterGetCurrentProcessLevel = 11,
    audioMasterGetAutomationState = 12,
    audioMasterGetVendorString = 13,
    audioMasterGetProductString = 14,
    audioMasterGetVendorVersion = 15,
    audioMasterCanDo = 16,
    audioMasterGetLanguage = 17,
    audioMasterUpdateDisplay = 18,
    audioMasterBeginEdit = 19,
    audioMasterEndEdit = 20,
    audioMasterGetChunkFile = 21,
    // ptr: the file's path, zero-terminated; the host answers 0 when it cannot.
    audioMasterEditFile = 22,
};

// Answers to audioMasterGetCurrentProcessLevel: the host renders ahead of
// real time (offline), so a plug-in may wait for its disk reads.
constexpr int32_t kVstProcessLevelUnknown = 0;
constexpr int32_t kVstProcessLevelRealtime = 2;
constexpr int32_t kVstProcessLevelOffline = 4;

// audioMasterGetChunkFile writes the path of the file being read or written,
// zero-terminated, in at most this many bytes.
constexpr int32_t kVstChunkFilePathSize = 1024;

// Time-info flags beyond the transport and validity ones above.
constexpr int32_t kVstNanosValid = 0x100;
