/*
 * Plays one sine and records what the host does to it, so that a test can look at both sides of
 * the interface. vst2SineMain fills in the AEffect and ties it to a Vst2Sine through object. The
 * dispatcher and the parameter calls write into the Vst2SineState there, the render calls read
 * note, program and levels from it, and vst2SineState hands the test a pointer to that same live
 * record. effClose deletes it all, so a test must read the state before closing.
 */
#include "platform/vst2/testplugin/vst2sine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kSineParams = 3;
constexpr int32_t kSinePrograms = 2;
constexpr int32_t kSineOutputs = 4;

struct Vst2Sine
{
    AEffect effect;
    audioMasterCallback host = nullptr;
    Vst2SineState state;
    ERect rect { 0, 0, 400, 600 };
};

Vst2Sine* sineOf(AEffect* effect)
{
    return effect ? static_cast<Vst2Sine*>(effect->object) : nullptr;
}

void sineRender(AEffect* effect, float** outputs, int32_t frames, bool add)
{
    Vst2Sine* sine = sineOf(effect);
    Vst2SineState& s = sine->state;
    // Parameters are kept per program, so a program change swaps the levels from the next block
    // on. Here p[0] is the level and p[1] is not used.
    const float* p = s.parameters[s.program];
    // The rate in the state stays 0 until the host sends one, and the step divides by it.
    double rate = s.sampleRate > 0 ? s.sampleRate : 44100.0;
    // Key 69 is 440 Hz and twelve keys double it, so key 57 gives 220.
    double step = s.note >= 0 ? 440.0 * std::pow(2.0, (s.note - 69) / 12.0) / rate : 0.0;
    for (int32_t i = 0; i < frames; ++i) {
        float v = s.note >= 0 ? float(std::sin(s.phase * 2.0 * M_PI)) * p[0] : 0.0f;
        s.phase += step;
        s.phase -= std::floor(s.phase);
        // p[2] starts at 0 in both programs, so outputs 2 and 3 carry silence until the host
        // raises it; at 0.5 a sample of 0.4 arrives there as 0.2.
        for (int32_t o = 0; o < kSineOutputs; ++o) {
            // The second pair carries the sound at the level of the third parameter.
            float out = o < 2 ? v : v * p[2];
            outputs[o][i] = add ? outputs[o][i] + out : out;
        }
    }
}

void sineProcess(AEffect* effect, float**, float** outputs, int32_t frames)
{
    sineRender(effect, outputs, frames, true);
}

void sineProcessReplacing(AEffect* effect, float**, float** outputs, int32_t frames)
{
    sineRender(effect, outputs, frames, false);
}

// Changes the current program's row alone; an index out of range is ignored.
void sineSetParameter(AEffect* effect, int32_t index, float value)
{
    Vst2SineState& s = sineOf(effect)->state;
    if (index >= 0 && index < kSineParams)
        s.parameters[s.program][index] = value;
}

float sineGetParameter(AEffect* effect, int32_t index)
{
    Vst2SineState& s = sineOf(effect)->state;
    return index >= 0 && index < kSineParams ? s.parameters[s.program][index] : 0.0f;
}

intptr_t sineDispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    Vst2Sine* sine = sineOf(effect);
    Vst2SineState& s = sine->state;
    switch (opcode) {
    case effOpen:
        ++s.opened;
        return 0;
    case effClose:
        // Ends the effect and the state with it, so pointers from vst2SineState dangle from here
        // on.
        delete sine;
        return 0;
    case effSetSampleRate:
        s.sampleRate = opt;
        return 0;
    case effSetBlockSize:
        s.blockSize = int32_t(value);
        return 0;
    case effMainsChanged:
        s.mainsOn = int32_t(value);
        return 0;
    case effSetProgram:
        if (value >= 0 && value < kSinePrograms)
            s.program = int32_t(value);
        return 0;
    case effGetProgram:
        return s.program;
    case effSetProgramName:
        if (ptr && index >= 0 && index < kSinePrograms) {
            // strncpy writes no terminator when the name fills the room, so the last byte is set
            // by hand: at most 31 characters stay.
            strncpy(s.programNames[index], static_cast<const char*>(ptr), sizeof s.programNames[index] - 1);
            s.programNames[index][sizeof s.programNames[index] - 1] = 0;
        }
        return 0;
    case effGetProgramName:
        if (ptr)
            strcpy(static_cast<char*>(ptr), s.programNames[s.program]);
        return 0;
    case effProcessEvents: {
        auto* events = static_cast<VstEvents*>(ptr);
        for (int32_t i = 0; events && i < events->numEvents; ++i) {
            const VstEvent* e = vstEventRecords(events)[i];
            if (!e || e->type != kVstMidiType)
                continue;
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
            int32_t status = midi->midiData[0] & 0xF0;
            int32_t note = midi->midiData[1] & 0x7F;
            // A note-on with velocity 0 counts as a release. Releasing a key other than the one
            // that sounds changes nothing, so the last key pressed wins.
            if (status == 0x90 && (midi->midiData[2] & 0x7F))
                s.note = note;
            else if ((status == 0x80 || status == 0x90) && note == s.note)
                s.note = -1;
        }
        return 1;
    }
    case effIdle:
        ++s.idleCalls;
        return 0;
    case effEditGetRect:
        if (ptr)
            *static_cast<ERect**>(ptr) = &sine->rect;
        return 1;
    case effEditOpen:
        s.editorOpen = true;
        s.editorWindow = ptr;
        return 1;
    case effEditClose:
        s.editorOpen = false;
        s.editorWindow = nullptr;
        return 0;
    case effEditKeyDown:
        s.lastKey = index;
        s.lastModifiers = int32_t(opt);
        return 1;
    case effVendorSpecific:
        // Both index and value must match. The cast cuts the amount to a whole number, 1.5
        // becoming 1.
        if (index == vstFourCC("kvCA") && value == vstFourCC("Whee")) {
            s.lastWheel = intptr_t(opt);
            return 1;
        }
        if (index == vstFourCC("kvCA") && value == vstFourCC("?Abo"))
            return s.ownAbout ? 1 : 0;
        // Without an about box of its own the request falls through to the 0 below and is not
        // counted.
        if (index == vstFourCC("kvCA") && value == vstFourCC("SAbo") && s.ownAbout) {
            ++s.aboutShown;
            s.aboutOption = opt;
            return 1;
        }
        return 0;
    case effGetOutputProperties: {
        if (!ptr || index < 0 || index >= kSineOutputs)
            return 0;
        auto* pin = static_cast<VstPinProperties*>(ptr);
        *pin = VstPinProperties();
        snprintf(pin->label, sizeof pin->label, "Sine %d", index + 1);
        pin->flags = kVstPinIsActive | kVstPinIsStereo;
        return 1;
    }
    case effCanDo:
        return ptr && strcmp(static_cast<const char*>(ptr), "receiveVstMidiEvent") == 0 ? 1 : 0;
    case effGetProductString:
        if (ptr)
            strcpy(static_cast<char*>(ptr), "Sine Test");
        return 1;
    default:
        return 0;
    }
}

} // namespace

AEffect* vst2SineMain(audioMasterCallback host)
{
    // Asked with no effect, before anything is allocated, so a refusal leaves nothing to free.
    if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0)
        return nullptr;
    auto* sine = new Vst2Sine;
    sine->host = host;
    AEffect& e = sine->effect;
    e.dispatcher = sineDispatch;
    e.process = sineProcess;
    e.processReplacing = sineProcessReplacing;
    e.setParameter = sineSetParameter;
    e.getParameter = sineGetParameter;
    e.numPrograms = kSinePrograms;
    e.numParams = kSineParams;
    e.numInputs = 0;
    e.numOutputs = kSineOutputs;
    e.flags = effFlagsCanReplacing | effFlagsIsSynth | effFlagsHasEditor;
    e.object = sine;
    e.uniqueID = vstFourCC("QSin");
    e.version = 1;
    // Being set is enough: an empty value counts too.
    sine->state.ownAbout = std::getenv(kVst2SineOwnAboutVariable) != nullptr;
    // Asked before the host knows the effect: it must remember the wish.
    host(&e, audioMasterNeedIdle, 0, 0, nullptr, 0);
    return &e;
}

// Unlike vst2ProbeLines this does not check whose effect it is, so pass one made by vst2SineMain,
// or null to get null.
Vst2SineState* vst2SineState(AEffect* effect)
{
    Vst2Sine* sine = sineOf(effect);
    return sine ? &sine->state : nullptr;
}
