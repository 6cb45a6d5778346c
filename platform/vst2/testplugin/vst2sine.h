#pragma once
#include "platform/vst2/vst2.h"

#include <cstdint>

// A small instrument of our interface for tests of the host side: a sine per
// held note on two stereo output pairs, three parameters, two programs and a
// 600 x 400 editor. It asks for idle time from inside its entry. With the
// variable below set when it is made, it shows an about box of its own: it
// answers the vendor requests '?Abo' and 'SAbo' with 1 and counts the latter.
AEffect* vst2SineMain(audioMasterCallback host);

constexpr const char* kVst2SineOwnAboutVariable = "BRISEL_VST2_SINE_OWN_ABOUT";

// What the instrument saw, for tests.
struct Vst2SineState
{
    int32_t idleCalls = 0;
    int32_t opened = 0;
    int32_t mainsOn = 0;
    float sampleRate = 0;
    int32_t blockSize = 0;
    int32_t program = 0;
    char programNames[2][32] = { "Sine", "Soft Sine" };
    float parameters[2][3] = { { 0.5f, 0.5f, 0.0f }, { 0.25f, 0.5f, 0.0f } };
    int32_t note = -1;
    double phase = 0;
    bool editorOpen = false;
    void* editorWindow = nullptr;
    int32_t lastKey = 0;
    int32_t lastModifiers = 0;
    intptr_t lastWheel = 0;
    bool ownAbout = false;
    int32_t aboutShown = 0;
    float aboutOption = 0;
};
Vst2SineState* vst2SineState(AEffect* effect);
