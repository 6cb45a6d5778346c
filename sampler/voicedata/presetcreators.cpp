/*
 * Maps preset categories to concrete classes, so callers see nothing but the CPresetObject
 * interface.
 */
#include "sampler/voicedata/presetcreators.h"

#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/stepenvelope.h"
#include "sampler/voicedata/vseffectpreset.h"
#include "sampler/voicedata/xfadeenvelope.h"

CPresetObject* createEnvelopePreset()
{
    return new MultiPointEnvelope(MultiPointEnvelope::kMaxPoints);
}

CPresetObject* createStepEnvelopePreset()
{
    // The 16 default steps vanish on restore, since the element at index 0 sets the count back to
    // zero.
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
