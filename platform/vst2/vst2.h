#pragma once
#include "platform/sys/byteorder.h"

#include <cstddef>
#include <cstdint>

// The published VST 2.4 binary interface, written once for both sides: the
// effect record a plug-in hands its host, the dispatcher and host-callback
// opcodes, and the records they pass (events, time info, pins, parameter
// properties, MIDI program and key names, chunk info, the editor rectangle).
// Hosts we have never seen read these records, so every number and every
// field's place is fixed by that interface, not by us; vst2.cpp pins each one.

struct AEffect;

// The host's callback and the effect's entry points.
using audioMasterCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                          float opt);
using AEffectDispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                           float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using AEffectGetParameterProc = float (*)(AEffect* effect, int32_t index);

// The entry a plug-in module exports: it answers its effect, or null. Older
// hosts look for "main" when "VSTPluginMain" is missing.
using VstPluginMainProc = AEffect* (*)(audioMasterCallback host);
constexpr const char* kVstPluginMainName = "VSTPluginMain";

// A four-character code as the interface's signed fields hold it.
constexpr int32_t vstFourCC(const char (&text)[5])
{
    return int32_t(platform::sys::fourCharCode(text));
}

constexpr int32_t kEffectMagic = vstFourCC("VstP");

// The interface version both sides answer (effGetVstVersion, audioMasterVersion).
constexpr int32_t kVstVersion = 2400;

// Effect flags.
constexpr int32_t effFlagsHasEditor = 1 << 0;
constexpr int32_t effFlagsHasClip = 1 << 1;
constexpr int32_t effFlagsHasVu = 1 << 2;
constexpr int32_t effFlagsCanMono = 1 << 3;
constexpr int32_t effFlagsCanReplacing = 1 << 4;
constexpr int32_t effFlagsProgramChunks = 1 << 5;
constexpr int32_t effFlagsIsSynth = 1 << 8;
constexpr int32_t effFlagsNoSoundInStop = 1 << 9;
constexpr int32_t effFlagsExtIsAsync = 1 << 10;
constexpr int32_t effFlagsExtHasBuffer = 1 << 11;
constexpr int32_t effFlagsCanDoubleReplacing = 1 << 12;

// The record a plug-in hands its host. `process` adds to the outputs,
// `processReplacing` overwrites them; hosts may call either.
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
    intptr_t reservedForHost1 = 0;
    intptr_t reservedForHost2 = 0;
    int32_t initialDelay = 0;
    int32_t realQualities = 0;
    int32_t offQualities = 0;
    float ioRatio = 1.0f;
    void* object = nullptr; // the plug-in's own
    void* user = nullptr; // the host's own
    int32_t uniqueID = 0;
    int32_t version = 0;
    AEffectProcessProc processReplacing = nullptr;
    AEffectProcessDoubleProc processDoubleReplacing = nullptr; // only with effFlagsCanDoubleReplacing
    char future[56] = {};
};

// Dispatcher opcodes (host to plug-in).
enum : int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2, // value: the program
    effGetProgram = 3,
    effSetProgramName = 4, // ptr: the text
    effGetProgramName = 5, // ptr: room for kVstProgramNameSize bytes
    effGetParamLabel = 6, // ptr: room for the label
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9,
    effSetSampleRate = 10, // opt: the rate
    effSetBlockSize = 11, // value: the frames
    effMainsChanged = 12, // value: 1 resume, 0 suspend
    effEditGetRect = 13, // ptr: ERect**
    effEditOpen = 14, // ptr: the parent window (on X11 the Window id)
    effEditClose = 15,
    effEditDraw = 16,
    effEditMouse = 17,
    effEditKey = 18,
    effEditIdle = 19,
    effEditTop = 20,
    effEditSleep = 21,
    effIdentify = 22,
    effGetChunk = 23, // ptr: void**; index 0 bank, 1 program; answers the size
    effSetChunk = 24, // ptr: the data; value: its size; index as above
    effProcessEvents = 25, // ptr: VstEvents*
    effCanBeAutomated = 26,
    effString2Parameter = 27, // ptr: the text
    effGetNumProgramCategories = 28,
    effGetProgramNameIndexed = 29, // index: the program; ptr: room for the name
    effCopyProgram = 30,
    effConnectInput = 31,
    effConnectOutput = 32,
    effGetInputProperties = 33, // ptr: VstPinProperties*
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetCurrentPosition = 36,
    effGetDestinationBuffer = 37,
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effSetBlockSizeAndSampleRate = 43, // value: the frames; opt: the rate
    effSetBypass = 44,
    effGetEffectName = 45, // ptr: room for kVstEffectNameSize bytes
    effGetErrorText = 46,
    effGetVendorString = 47, // ptr: room for kVstVendorTextSize bytes
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51, // ptr: the text; answers 1 yes, -1 no, 0 don't know
    effGetTailSize = 52,
    effIdle = 53,
    effGetIcon = 54,
    effSetViewPosition = 55,
    effGetParameterProperties = 56, // ptr: VstParameterProperties*
    effKeysRequired = 57,
    effGetVstVersion = 58,
    effEditKeyDown = 59, // index: the character; value: the virtual key; opt: the modifiers
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62, // index: the channel; ptr: MidiProgramName*
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66, // ptr: MidiKeyName*
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75, // ptr: VstPatchChunkInfo*
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Host-callback opcodes (plug-in to host). 5 is not used.
enum : int32_t {
    audioMasterAutomate = 0, // index: the parameter; opt: its value
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7, // value: the flags wanted; answers a VstTimeInfo* or 0
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,
    audioMasterTempoAt = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization = 12,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,
    audioMasterSizeWindow = 15, // index: the width; value: the height
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,
    audioMasterGetNextPlug = 21,
    audioMasterWillReplaceOrAccumulate = 22,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineFirst = 25, // 25 to 29: the offline requests
    audioMasterOfflineLast = 29,
    audioMasterSetOutputSampleRate = 30,
    audioMasterGetOutputSpeakerArrangement = 31,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterOpenWindow = 39,
    audioMasterCloseWindow = 40,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43, // index: the parameter
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
    audioMasterEditFile = 47,
    audioMasterGetChunkFile = 48,
    audioMasterGetInputSpeakerArrangement = 49,
};

// Plug-in categories (effGetPlugCategory).
constexpr int32_t kVstPlugCategoryUnknown = 0;
constexpr int32_t kVstPlugCategorySynth = 2;

// Text sizes, in bytes with the terminator. Hosts pass larger buffers than
// the parameter texts' 8, but not always larger than 24.
constexpr int32_t kVstProgramNameSize = 24;
constexpr int32_t kVstParameterTextSize = 8;
constexpr int32_t kVstSafeTextSize = 24;
constexpr int32_t kVstEffectNameSize = 32;
constexpr int32_t kVstVendorTextSize = 64;

// Texts handed to our own plug-in's name, label and display queries have
// room for this many bytes.
constexpr int32_t kVstTextSize = 64;

// Events.
constexpr int32_t kVstMidiType = 1;
constexpr int32_t kVstSysExType = 6;
constexpr int32_t kVstMidiEventIsRealtime = 1;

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
    char midiData[4] = { 0, 0, 0, 0 }; // status, data 1, data 2, 0
    char detune = 0;
    char noteOffVelocity = 0;
    char reserved1 = 0;
    char reserved2 = 0;
};

struct VstMidiSysexEvent
{
    int32_t type = kVstSysExType;
    int32_t byteSize = 0;
    int32_t deltaFrames = 0;
    int32_t flags = 0;
    int32_t dumpBytes = 0;
    intptr_t resvd1 = 0;
    char* sysexDump = nullptr;
    intptr_t resvd2 = 0;
};

// A list of events. Only two pointers are declared; a longer list is
// allocated with room for the rest (vstEventsSize) and its records are
// reached through vstEventRecords, never by indexing `events` past its bound.
struct VstEvents
{
    int32_t numEvents = 0;
    intptr_t reserved = 0;
    VstEvent* events[2] = { nullptr, nullptr };
};

// The bytes a list of `count` records takes.
constexpr size_t vstEventsSize(int32_t count)
{
    return offsetof(VstEvents, events) + size_t(count > 2 ? count : 2) * sizeof(VstEvent*);
}

// The pointer to the first of the list's record pointers.
inline VstEvent** vstEventRecords(VstEvents* list)
{
    return &list->events[0];
}

inline VstEvent* const* vstEventRecords(const VstEvents* list)
{
    return &list->events[0];
}

// Time info.
constexpr int32_t kVstTransportChanged = 1;
constexpr int32_t kVstTransportPlaying = 1 << 1;
constexpr int32_t kVstTransportCycleActive = 1 << 2;
constexpr int32_t kVstTransportRecording = 1 << 3;
constexpr int32_t kVstAutomationWriting = 1 << 6;
constexpr int32_t kVstAutomationReading = 1 << 7;
constexpr int32_t kVstNanosValid = 1 << 8;
constexpr int32_t kVstPpqPosValid = 1 << 9;
constexpr int32_t kVstTempoValid = 1 << 10;
constexpr int32_t kVstBarsValid = 1 << 11;
constexpr int32_t kVstCyclePosValid = 1 << 12;
constexpr int32_t kVstTimeSigValid = 1 << 13;
constexpr int32_t kVstSmpteValid = 1 << 14;
constexpr int32_t kVstClockValid = 1 << 15;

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

// Answers to audioMasterGetCurrentProcessLevel: the host renders ahead of
// real time (offline), so a plug-in may wait for its disk reads.
constexpr int32_t kVstProcessLevelUnknown = 0;
constexpr int32_t kVstProcessLevelRealtime = 2;
constexpr int32_t kVstProcessLevelOffline = 4;

// Pins.
constexpr int32_t kVstPinIsActive = 1;
constexpr int32_t kVstPinIsStereo = 1 << 1;
constexpr int32_t kVstPinUseSpeaker = 1 << 2;

constexpr int32_t kSpeakerArrMono = 0;
constexpr int32_t kSpeakerArrStereo = 1;
constexpr int32_t kSpeakerArr51 = 15;

struct VstPinProperties
{
    char label[64] = {};
    int32_t flags = 0;
    int32_t arrangementType = 0;
    char shortLabel[8] = {};
    char future[48] = {};
};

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

// Parameters.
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

// Can-do texts a host asks an instrument.
constexpr const char* kVstCanDoReceiveEvents = "receiveVstEvents";
constexpr const char* kVstCanDoReceiveMidiEvent = "receiveVstMidiEvent";
constexpr const char* kVstCanDoReceiveTimeInfo = "receiveVstTimeInfo";
// Can-do texts a plug-in asks its host.
constexpr const char* kVstHostCanDoSendEvents = "sendVstEvents";
constexpr const char* kVstHostCanDoSendMidiEvent = "sendVstMidiEvent";
constexpr const char* kVstHostCanDoSendTimeInfo = "sendVstTimeInfo";
constexpr const char* kVstHostCanDoSizeWindow = "sizeWindow";
constexpr const char* kVstHostCanDoSupplyIdle = "supplyIdle";
constexpr const char* kVstHostCanDoOpenFileSelector = "openFileSelector";
constexpr const char* kVstHostCanDoEditFile = "editFile";
constexpr const char* kVstHostCanDoStartStopProcess = "startStopProcess";

// audioMasterGetChunkFile between our player and our plug-in writes the path
// of the file being read or written, zero-terminated, in at most this many
// bytes.
constexpr int32_t kVstChunkFilePathSize = 1024;
