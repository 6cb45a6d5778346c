/*
 * Factories that return a new preset object through its base pointer; each call allocates afresh
 * and nothing here keeps the pointer, so deleting it falls to the caller.
 */
#include "sampler/engine/data/presetcreators.h"

#include "sampler/engine/data/multipointenvelope.h"
#include "sampler/engine/data/stepenvelope.h"
#include "sampler/engine/data/vseffectpreset.h"
#include "sampler/engine/data/xfadeenvelope.h"

CPresetObject* createEnvelopePreset()
{
    return new MultiPointEnvelope(MultiPointEnvelope::kMaxPoints);
}

CPresetObject* createStepEnvelopePreset()
{
    return new StepEnvelope(16, StepEnvelope::kUnipolar | StepEnvelope::kSync);
}

CPresetObject* createEffectPreset()
{
    return new VsEffectPreset(nullptr, 0);
}

CPresetObject* createQuickControlsPreset()
{
    return new VsUserParamSet();
}

CPresetObject* createQuickControlCurvePreset()
{
    return new VsParamCurve();
}
