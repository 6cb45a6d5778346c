/*
 * Joins one quick control to one parameter of a zone. Reads go from the control's entry to a
 * folder or program, to its first sample, and back through the inverse of the entry's curve.
 * Writes go to the sampler with the control's number, and the set reports the result through
 * quickControlChanged, which passes it on to this value's dependents.
 */
#include "sampler/editor/controllers/vsuserparamvalue.h"

#include "sampler/editor/controllers/vsquickcontrolseditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Two indexes are in use: the base class gets the one shifted by kGlobalParameters, while
// parameter keeps the unshifted one for calls on the zone. Without a set there is no entry, so no
// curve applies and the program itself is read.
VsUserParamValue::VsUserParamValue(VstSampler* sampler, VstSamplerPatch* p, int32_t q, int32_t parameterIndex)
    : VstSamplerParameter(sampler, parameterIndex + VstSampler::kGlobalParameters)
    , program(p)
    , set(p ? p->getQuickControls(false) : nullptr)
    , control(q)
    , parameter(parameterIndex)
{
    if (set)
        set->addDependent(this);
}

VsUserParamValue::~VsUserParamValue()
{
    if (set)
        set->removeDependent(this);
}

const VsUserParamSet::Control* VsUserParamValue::entry() const { return set ? &set->getControl(control) : nullptr; }

VstSample* VsUserParamValue::targetZone() const
{
    const VsUserParamSet::Control* e = entry();
    VstSamplerPatch* patch = e && e->program ? e->program : program;
    return patch ? patch->getFirstSample(true) : nullptr;
}

float VsUserParamValue::getNormalized() const
{
    VstSample* zone = targetZone();
    if (!zone)
        return 0.0f;
    const float x = zone->getParameter(parameter);
    const VsUserParamSet::Control* e = entry();
    // The zone holds the value after the curve, so the inverse is needed to get the control's own
    // position back.
    return e && e->curve ? e->curve->inverse(x) : x;
}

// With the default step count the text is a percentage, otherwise a step number. A position of
// 0.25 reads "25%", and 0.5 with a maximum of 12 reads "6".
int32_t VsUserParamValue::textRange() const { return getMax() == kDefaultSteps ? 100 : getMax(); }

void VsUserParamValue::toString(FTypes::String& text) const
{
    char display[100] = {};
    if (VstSample* zone = targetZone())
        zone->getParameterDisplay(parameter, display);
    if (display[0]) {
        text = display;
        return;
    }
    std::snprintf(display, sizeof display, "%d%s", int(float(textRange()) * getNormalized() + 0.5f),
        getMax() == kDefaultSteps ? "%" : "");
    text = display;
}

void VsUserParamValue::fromString(const char* text)
{
    VstSample* zone = targetZone();
    if (!zone || !text)
        return;
    float value = 0.0f;
    if (!zone->stringToParameter(parameter, text, value)) {
        int n = 0;
        // Reads the leading number and ignores what follows, so "50%" gives 50 and, over 100, a
        // value of 0.5. Text without a number changes nothing, and "250" is clamped to 1.
        if (std::sscanf(text, "%d", &n) != 1)
            return;
        value = std::clamp(float(n) / float(textRange()), 0.0f, 1.0f);
    }
    setNormalized(value);
    changedFlag = true;
}

void VsUserParamValue::applyToTarget(float value)
{
    if (VstSampler* sampler = getSampler())
        sampler->setQuickControl(sampler->getFocusChannel(), VsQuickControlsEditor::kNotAssigned + control, value,
            false);
    changedFlag = true;
}

void VsUserParamValue::beginEdit()
{
    VstSamplerParameter::beginEdit();
    VstSampler* sampler = getSampler();
    if (!sampler)
        return;
    // Attack, decay and release of the filter and the amplifier envelopes.
    if (parameter == 138 || parameter == 139 || parameter == 242)
        sampler->captureEditReference(138, nullptr);
    else if (parameter == 154 || parameter == 155 || parameter == 240)
        sampler->captureEditReference(154, nullptr);
}

void VsUserParamValue::quickControlChanged(VsUserParamSet* changedSet, int32_t index)
{
    // Both the set and the index must match, as the same index can occur in another set.
    if (changedSet == set && index == control)
        changed(kChanged);
}

void VsUserParamValue::parameterChanged()
{
    // Reports that arrive during an edit are dropped, so they send no change to the dependents in
    // the middle of it.
    if (isEditing())
        return;
    changedFlag = true;
    changed(kChanged);
}
