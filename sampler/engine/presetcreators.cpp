/*
 * Creates preset objects behind plain functions of one signature, so a caller can get one without
 * knowing its class; each result comes from new and belongs to the caller.
 */
#include "sampler/engine/presetcreators.h"

#include "sampler/engine/multipointenvelope.h"
#include "sampler/engine/stepenvelope.h"
#include "sampler/engine/vseffectpreset.h"
#include "sampler/engine/xfadeenvelope.h"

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
