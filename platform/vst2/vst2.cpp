/*
 * Holds no code that runs: the compiler settles each check here while building. The first part
 * pins the layout of the records shared with a host and applies to x86-64 alone; the checks of
 * constants and opcodes after it apply to each target. The two opcode tables exist to be walked by
 * vst2CountsFromZero, which compares each number with its place in the list.
 */
#include "platform/vst2/vst2.h"

#include <iterator>

// Hosts read these records by offset: every field's place and every number
// is pinned here as the published interface has it on x86-64 Linux, so a
// change that would break a real host fails the build instead.

#if defined(__x86_64__)

#define BRISEL_VST2_AT(record, field, offset, size)                                                                  \
    static_assert(offsetof(record, field) == (offset), #record "." #field " moved");                                 \
    static_assert(sizeof(record::field) == (size), #record "." #field " changed its width")

// Each use makes two checks, one for the place and one for the width. Swapping two fields of the
// same width trips the first, and widening a field trips the second even where padding would hide
// it from its neighbours.
BRISEL_VST2_AT(AEffect, magic, 0, 4);
BRISEL_VST2_AT(AEffect, dispatcher, 8, 8);
BRISEL_VST2_AT(AEffect, process, 16, 8);
BRISEL_VST2_AT(AEffect, setParameter, 24, 8);
BRISEL_VST2_AT(AEffect, getParameter, 32, 8);
BRISEL_VST2_AT(AEffect, numPrograms, 40, 4);
BRISEL_VST2_AT(AEffect, numParams, 44, 4);
BRISEL_VST2_AT(AEffect, numInputs, 48, 4);
BRISEL_VST2_AT(AEffect, numOutputs, 52, 4);
BRISEL_VST2_AT(AEffect, flags, 56, 4);
// flags ends at 60, and the 8-byte field after it aligns to 64, which leaves four bytes of
// padding.
BRISEL_VST2_AT(AEffect, reservedForHost1, 64, 8);
BRISEL_VST2_AT(AEffect, reservedForHost2, 72, 8);
BRISEL_VST2_AT(AEffect, initialDelay, 80, 4);
BRISEL_VST2_AT(AEffect, realQualities, 84, 4);
BRISEL_VST2_AT(AEffect, offQualities, 88, 4);
BRISEL_VST2_AT(AEffect, ioRatio, 92, 4);
// The field from which probeOf and sineOf get back to their own object.
BRISEL_VST2_AT(AEffect, object, 96, 8);
BRISEL_VST2_AT(AEffect, user, 104, 8);
BRISEL_VST2_AT(AEffect, uniqueID, 112, 4);
BRISEL_VST2_AT(AEffect, version, 116, 4);
BRISEL_VST2_AT(AEffect, processReplacing, 120, 8);
BRISEL_VST2_AT(AEffect, processDoubleReplacing, 128, 8);
BRISEL_VST2_AT(AEffect, future, 136, 56);
// 136 + 56 is 192, so this also catches a field added after the last one checked.
static_assert(sizeof(AEffect) == 192);

// The order is top, left, bottom, right, so the probe's { 0, 0, 200, 320 } is 200 high and 320
// wide.
BRISEL_VST2_AT(ERect, top, 0, 2);
BRISEL_VST2_AT(ERect, left, 2, 2);
BRISEL_VST2_AT(ERect, bottom, 4, 2);
BRISEL_VST2_AT(ERect, right, 6, 2);
static_assert(sizeof(ERect) == 8);

BRISEL_VST2_AT(VstEvents, numEvents, 0, 4);
BRISEL_VST2_AT(VstEvents, reserved, 8, 8);
// The declared array has room for two pointers; a longer list runs on past it, in memory sized by
// vstEventsSize.
BRISEL_VST2_AT(VstEvents, events, 16, 16);
static_assert(sizeof(VstEvents) == 32);
// Five events take 16 bytes of header and 40 of pointers, 56 in all.
static_assert(vstEventsSize(5) == 16 + 5 * 8);

BRISEL_VST2_AT(VstEvent, type, 0, 4);
BRISEL_VST2_AT(VstEvent, byteSize, 4, 4);
BRISEL_VST2_AT(VstEvent, deltaFrames, 8, 4);
BRISEL_VST2_AT(VstEvent, flags, 12, 4);
static_assert(sizeof(VstEvent) == 32);

// The first four fields lie where VstEvent has them, which lets a reader test type through a
// VstEvent pointer and then cast, as probeEvents and sineDispatch do.
BRISEL_VST2_AT(VstMidiEvent, type, 0, 4);
BRISEL_VST2_AT(VstMidiEvent, byteSize, 4, 4);
BRISEL_VST2_AT(VstMidiEvent, deltaFrames, 8, 4);
BRISEL_VST2_AT(VstMidiEvent, flags, 12, 4);
BRISEL_VST2_AT(VstMidiEvent, noteLength, 16, 4);
BRISEL_VST2_AT(VstMidiEvent, noteOffset, 20, 4);
BRISEL_VST2_AT(VstMidiEvent, midiData, 24, 4);
// Four single bytes fill 28 to 31, so the record ends at 32 without padding.
BRISEL_VST2_AT(VstMidiEvent, detune, 28, 1);
BRISEL_VST2_AT(VstMidiEvent, noteOffVelocity, 29, 1);
BRISEL_VST2_AT(VstMidiEvent, reserved1, 30, 1);
BRISEL_VST2_AT(VstMidiEvent, reserved2, 31, 1);
static_assert(sizeof(VstMidiEvent) == 32);

BRISEL_VST2_AT(VstMidiSysexEvent, type, 0, 4);
BRISEL_VST2_AT(VstMidiSysexEvent, byteSize, 4, 4);
BRISEL_VST2_AT(VstMidiSysexEvent, deltaFrames, 8, 4);
BRISEL_VST2_AT(VstMidiSysexEvent, flags, 12, 4);
BRISEL_VST2_AT(VstMidiSysexEvent, dumpBytes, 16, 4);
// dumpBytes ends at 20; four bytes of padding bring this 8-byte field to 24.
BRISEL_VST2_AT(VstMidiSysexEvent, resvd1, 24, 8);
BRISEL_VST2_AT(VstMidiSysexEvent, sysexDump, 32, 8);
BRISEL_VST2_AT(VstMidiSysexEvent, resvd2, 40, 8);
// Larger than the 32 bytes of a VstEvent, so a buffer sized for that type cannot hold one.
static_assert(sizeof(VstMidiSysexEvent) == 48);

// Eight 8-byte fields take 64 bytes and six 4-byte ones the other 24, so there is no padding
// anywhere.
BRISEL_VST2_AT(VstTimeInfo, samplePos, 0, 8);
BRISEL_VST2_AT(VstTimeInfo, sampleRate, 8, 8);
BRISEL_VST2_AT(VstTimeInfo, nanoSeconds, 16, 8);
BRISEL_VST2_AT(VstTimeInfo, ppqPos, 24, 8);
BRISEL_VST2_AT(VstTimeInfo, tempo, 32, 8);
BRISEL_VST2_AT(VstTimeInfo, barStartPos, 40, 8);
BRISEL_VST2_AT(VstTimeInfo, cycleStartPos, 48, 8);
BRISEL_VST2_AT(VstTimeInfo, cycleEndPos, 56, 8);
BRISEL_VST2_AT(VstTimeInfo, timeSigNumerator, 64, 4);
BRISEL_VST2_AT(VstTimeInfo, timeSigDenominator, 68, 4);
BRISEL_VST2_AT(VstTimeInfo, smpteOffset, 72, 4);
BRISEL_VST2_AT(VstTimeInfo, smpteFrameRate, 76, 4);
BRISEL_VST2_AT(VstTimeInfo, samplesToNextClock, 80, 4);
BRISEL_VST2_AT(VstTimeInfo, flags, 84, 4);
static_assert(sizeof(VstTimeInfo) == 88);

// A plug-in assigns a whole VstPinProperties through the host's pointer, so a record larger than
// 128 bytes would write past what the host set aside.
BRISEL_VST2_AT(VstPinProperties, label, 0, 64);
BRISEL_VST2_AT(VstPinProperties, flags, 64, 4);
BRISEL_VST2_AT(VstPinProperties, arrangementType, 68, 4);
BRISEL_VST2_AT(VstPinProperties, shortLabel, 72, 8);
BRISEL_VST2_AT(VstPinProperties, future, 80, 48);
static_assert(sizeof(VstPinProperties) == 128);

BRISEL_VST2_AT(VstParameterProperties, stepFloat, 0, 4);
BRISEL_VST2_AT(VstParameterProperties, smallStepFloat, 4, 4);
BRISEL_VST2_AT(VstParameterProperties, largeStepFloat, 8, 4);
BRISEL_VST2_AT(VstParameterProperties, label, 12, 64);
BRISEL_VST2_AT(VstParameterProperties, flags, 76, 4);
BRISEL_VST2_AT(VstParameterProperties, minInteger, 80, 4);
BRISEL_VST2_AT(VstParameterProperties, maxInteger, 84, 4);
BRISEL_VST2_AT(VstParameterProperties, stepInteger, 88, 4);
BRISEL_VST2_AT(VstParameterProperties, largeStepInteger, 92, 4);
BRISEL_VST2_AT(VstParameterProperties, shortLabel, 96, 8);
// Four 2-byte fields fill 104 to 111 and bring categoryLabel to 112.
BRISEL_VST2_AT(VstParameterProperties, displayIndex, 104, 2);
BRISEL_VST2_AT(VstParameterProperties, category, 106, 2);
BRISEL_VST2_AT(VstParameterProperties, numParametersInCategory, 108, 2);
BRISEL_VST2_AT(VstParameterProperties, reserved, 110, 2);
BRISEL_VST2_AT(VstParameterProperties, categoryLabel, 112, 24);
BRISEL_VST2_AT(VstParameterProperties, future, 136, 16);
static_assert(sizeof(VstParameterProperties) == 152);

BRISEL_VST2_AT(VstSpeakerProperties, azimuth, 0, 4);
// With azimuth at 0 and four bytes wide, this leaves exactly twelve bytes between the two.
BRISEL_VST2_AT(VstSpeakerProperties, name, 16, 64);
BRISEL_VST2_AT(VstSpeakerProperties, type, 80, 4);
BRISEL_VST2_AT(VstSpeakerProperties, future, 84, 28);
static_assert(sizeof(VstSpeakerProperties) == 112);
BRISEL_VST2_AT(VstSpeakerArrangement, type, 0, 4);
BRISEL_VST2_AT(VstSpeakerArrangement, numChannels, 4, 4);
// Eight speaker records of 112 bytes each, 896 bytes, right after the two counts.
BRISEL_VST2_AT(VstSpeakerArrangement, speakers, 8, 8 * 112);

BRISEL_VST2_AT(MidiProgramName, thisProgramIndex, 0, 4);
BRISEL_VST2_AT(MidiProgramName, name, 4, 64);
// This byte and the three after it fill 68 to 71, so parentCategoryIndex falls on 72 without
// padding.
BRISEL_VST2_AT(MidiProgramName, midiProgram, 68, 1);
BRISEL_VST2_AT(MidiProgramName, midiBankMsb, 69, 1);
BRISEL_VST2_AT(MidiProgramName, midiBankLsb, 70, 1);
BRISEL_VST2_AT(MidiProgramName, reserved, 71, 1);
BRISEL_VST2_AT(MidiProgramName, parentCategoryIndex, 72, 4);
BRISEL_VST2_AT(MidiProgramName, flags, 76, 4);
static_assert(sizeof(MidiProgramName) == 80);

BRISEL_VST2_AT(MidiKeyName, thisProgramIndex, 0, 4);
BRISEL_VST2_AT(MidiKeyName, thisKeyNumber, 4, 4);
BRISEL_VST2_AT(MidiKeyName, keyName, 8, 64);
BRISEL_VST2_AT(MidiKeyName, reserved, 72, 4);
BRISEL_VST2_AT(MidiKeyName, flags, 76, 4);
static_assert(sizeof(MidiKeyName) == 80);

BRISEL_VST2_AT(VstPatchChunkInfo, version, 0, 4);
BRISEL_VST2_AT(VstPatchChunkInfo, pluginUniqueID, 4, 4);
BRISEL_VST2_AT(VstPatchChunkInfo, pluginVersion, 8, 4);
BRISEL_VST2_AT(VstPatchChunkInfo, numElements, 12, 4);
// The four fields above take 16 bytes; the size holds the remaining 48 in place.
static_assert(sizeof(VstPatchChunkInfo) == 64);

#undef BRISEL_VST2_AT

#endif

static_assert(kEffectMagic == 0x56737450);
// Pins the byte order of vstFourCC: the first character goes to the top byte, so "VsSr" is
// 0x56735372, which is 1450398578.
static_assert(vstFourCC("VsSr") == 1450398578);

// Each flag is a bit of its own, so they add up with |: the probe instrument's four give 0x131,
// the watcher's three 0x31 and the sine's three 0x111.
static_assert(effFlagsHasEditor == 0x1 && effFlagsHasClip == 0x2 && effFlagsHasVu == 0x4 && effFlagsCanMono == 0x8);
static_assert(effFlagsCanReplacing == 0x10 && effFlagsProgramChunks == 0x20);
static_assert(effFlagsIsSynth == 0x100 && effFlagsNoSoundInStop == 0x200 && effFlagsExtIsAsync == 0x400);
static_assert(effFlagsExtHasBuffer == 0x800 && effFlagsCanDoubleReplacing == 0x1000);

static_assert(kVstTransportChanged == 0x1 && kVstTransportPlaying == 0x2 && kVstTransportCycleActive == 0x4);
static_assert(kVstTransportRecording == 0x8 && kVstAutomationWriting == 0x40 && kVstAutomationReading == 0x80);
// These bits also serve as the request: the probe asks audioMasterGetTime for 0x200 | 0x400, which
// is 0x600.
static_assert(kVstNanosValid == 0x100 && kVstPpqPosValid == 0x200 && kVstTempoValid == 0x400);
static_assert(kVstBarsValid == 0x800 && kVstCyclePosValid == 0x1000 && kVstTimeSigValid == 0x2000);
static_assert(kVstSmpteValid == 0x4000 && kVstClockValid == 0x8000);
static_assert(kVstPinIsActive == 1 && kVstPinIsStereo == 2 && kVstPinUseSpeaker == 4);
static_assert(MODIFIER_SHIFT == 1 && MODIFIER_ALTERNATE == 2 && MODIFIER_COMMAND == 4 && MODIFIER_CONTROL == 8);
// Event readers compare type with these numbers before they cast, so a wrong one would make them
// skip or misread events.
static_assert(kVstMidiType == 1 && kVstSysExType == 6 && kVstMidiEventIsRealtime == 1);
static_assert(kVstPlugCategorySynth == 2 && kVstVersion == 2400);

// Every dispatcher opcode, in order from 0.
constexpr int32_t kVst2DispatcherOpcodes[] = {
    effOpen, effClose, effSetProgram, effGetProgram, effSetProgramName, effGetProgramName, effGetParamLabel,
    effGetParamDisplay, effGetParamName, effGetVu, effSetSampleRate, effSetBlockSize, effMainsChanged,
    effEditGetRect, effEditOpen, effEditClose, effEditDraw, effEditMouse, effEditKey, effEditIdle, effEditTop,
    effEditSleep, effIdentify, effGetChunk, effSetChunk, effProcessEvents, effCanBeAutomated, effString2Parameter,
    effGetNumProgramCategories, effGetProgramNameIndexed, effCopyProgram, effConnectInput, effConnectOutput,
    effGetInputProperties, effGetOutputProperties, effGetPlugCategory, effGetCurrentPosition,
    effGetDestinationBuffer, effOfflineNotify, effOfflinePrepare, effOfflineRun, effProcessVarIo,
    effSetSpeakerArrangement, effSetBlockSizeAndSampleRate, effSetBypass, effGetEffectName, effGetErrorText,
    effGetVendorString, effGetProductString, effGetVendorVersion, effVendorSpecific, effCanDo, effGetTailSize,
    effIdle, effGetIcon, effSetViewPosition, effGetParameterProperties, effKeysRequired, effGetVstVersion,
    effEditKeyDown, effEditKeyUp, effSetEditKnobMode, effGetMidiProgramName, effGetCurrentMidiProgram,
    effGetMidiProgramCategory, effHasMidiProgramsChanged, effGetMidiKeyName, effBeginSetProgram, effEndSetProgram,
    effGetSpeakerArrangement, effShellGetNextPlugin, effStartProcess, effStopProcess, effSetTotalSampleToProcess,
    effSetPanLaw, effBeginLoadBank, effBeginLoadProgram, effSetProcessPrecision, effGetNumMidiInputChannels,
    effGetNumMidiOutputChannels,
};

// Every host-callback opcode, in order from 0; -1 marks the unused 5 and
// the offline requests between their first and last.
constexpr int32_t kVst2HostOpcodes[] = {
    audioMasterAutomate, audioMasterVersion, audioMasterCurrentId, audioMasterIdle, audioMasterPinConnected, -1,
    audioMasterWantMidi, audioMasterGetTime, audioMasterProcessEvents, audioMasterSetTime, audioMasterTempoAt,
    audioMasterGetNumAutomatableParameters, audioMasterGetParameterQuantization, audioMasterIOChanged,
    audioMasterNeedIdle, audioMasterSizeWindow, audioMasterGetSampleRate, audioMasterGetBlockSize,
    audioMasterGetInputLatency, audioMasterGetOutputLatency, audioMasterGetPreviousPlug, audioMasterGetNextPlug,
    audioMasterWillReplaceOrAccumulate, audioMasterGetCurrentProcessLevel, audioMasterGetAutomationState,
    audioMasterOfflineFirst, -1, -1, -1, audioMasterOfflineLast, audioMasterSetOutputSampleRate,
    audioMasterGetOutputSpeakerArrangement, audioMasterGetVendorString, audioMasterGetProductString,
    audioMasterGetVendorVersion, audioMasterVendorSpecific, audioMasterSetIcon, audioMasterCanDo,
    audioMasterGetLanguage, audioMasterOpenWindow, audioMasterCloseWindow, audioMasterGetDirectory,
    audioMasterUpdateDisplay, audioMasterBeginEdit, audioMasterEndEdit, audioMasterOpenFileSelector,
    audioMasterCloseFileSelector, audioMasterEditFile, audioMasterGetChunkFile,
    audioMasterGetInputSpeakerArrangement,
};

// N comes from the array itself, so an added entry is checked without further change. Leaving out
// effClose would put effSetProgram, which is 2, at place 1 and give false. An entry of -1 matches
// any place and just keeps the ones after it in step.
template <size_t N>
constexpr bool vst2CountsFromZero(const int32_t (&opcodes)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (opcodes[i] != -1 && opcodes[i] != int32_t(i))
            return false;
    return true;
}

// The count catches what the order cannot: with the last entry dropped the other 79 would still
// match their places.
static_assert(std::size(kVst2DispatcherOpcodes) == 80 && vst2CountsFromZero(kVst2DispatcherOpcodes));
// The -1 entries take up places 5 and 26 to 28, so audioMasterOfflineLast is still held to 29 and
// the last entry to 49.
static_assert(std::size(kVst2HostOpcodes) == 50 && vst2CountsFromZero(kVst2HostOpcodes));
