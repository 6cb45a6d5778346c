#pragma once
#include "sampler/voicedata/presetobject.h"

#include <cstdint>

// The records of the modulation preset, as every new one starts.
struct VsModulationRow
{
    int32_t src = 0;
    float srcVal = 0.0f;
    int32_t mod = 0;
    float modVal = 0.0f;
    int32_t dst = 0;
    float rangeLo = 0.0f;
    float rangeHi = 1.0f;
};

struct VsControllerRange
{
    float range = 1.0f;
    float offset = 0.5f;
    int32_t func = 0;
};

// Creators of the preset categories of the engine's objects: each makes an
// empty object of its kind, owned by the caller.
CPresetObject* createEnvelopePreset();          // "Envelopes"
CPresetObject* createStepEnvelopePreset();      // "StepEnvelopes"
CPresetObject* createEffectPreset();            // "Effects"
CPresetObject* createQuickControlsPreset();     // "QuickControls"
CPresetObject* createQuickControlCurvePreset(); // "QuickControlCurves"
