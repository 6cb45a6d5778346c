#include "sampler/engine/data/vseffect.h"
#include "sampler/engine/data/xfadeenvelope.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <algorithm>
#include <cmath>

namespace {

enum VstSamplerParamsRule : int32_t { kParamsProportional, kParamsAdditive, kParamsRatio };

bool paramsRetunes(int32_t p) { return (p >= 15 && p <= 17) || p == 22; }
bool paramsFilters(int32_t p) { return p == 7 || p == 8; }
bool paramsEnvelopeDuration(int32_t p) { return p == 138 || p == 139 || p == 154 || p == 155 || p == 240 || p == 242; }

} // namespace

void VstSampler::setParameter(int32_t index, float value)
{
    if (index < 0 || index == automatingIndex.load(std::memory_order_relaxed))
        return;
    if (index == 0) {
        masterVolume = 2.0f * value;
    } else if (index == 1) {
        if (value > 0.4975f && value < 0.5025f)
            value = 0.5f;
        globalTune = (double(value) - 0.5) / 3.0;
    } else if (index == 2) {
        volumeSensitivity = value;
    } else if (index >= kGlobalParameters) {
        const int32_t c = (index - kGlobalParameters) / kZoneParameters;
        const int32_t p = (index - kGlobalParameters) % kZoneParameters;
        if (c >= kMidiChannels)
            return;
        if (VstSamplerPatch* program = getChannelPatch(c))
            setProgramParameter(program, p, value);
    }
    // The editor hears of it (after the snap) once there is one.
}

float VstSampler::getParameter(int32_t index)
{
    if (index < 0)
        return 0.0f;
    if (index == 0)
        return masterVolume * 0.5f;
    if (index == 1)
        return voices ? float((globalTune + 1.0 / 6.0) * 3.0) : 0.0f;
    if (index == 2)
        return volumeSensitivity;
    if (index < kGlobalParameters)
        return 0.0f;
    const int32_t c = (index - kGlobalParameters) / kZoneParameters;
    const int32_t p = (index - kGlobalParameters) % kZoneParameters;
    if (c >= kMidiChannels)
        return 0.0f;
    VstSamplerPatch* program = getChannelPatch(c);
    if (!program)
        return 0.0f;
    float value = getFirstZoneParameter(program, p);
    for (int32_t i = 0; value < 0.0f && i < program->getChildCount(); ++i)
        value = getFirstZoneParameter(program->getChild(i), p);
    return value;
}

float VstSampler::getFirstZoneParameter(VstSamplerPatch* patch, int32_t p)
{
    VstSample* zone = patch ? patch->getFirstSample(false) : nullptr;
    return zone ? zone->getParameter(p) : 0.0f;
}

void VstSampler::setProgramParameter(VstSamplerPatch* patch, int32_t p, float value)
{
    if (!patch)
        return;
    for (int32_t i = 0; i < patch->getChildCount(); ++i)
        setProgramParameter(patch->getChild(i), p, value);
    for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
        VstSample* zone = patch->getSample(i);
        if (!zone || (zone->muteWord & VstSample::kMuteExcludeFromAutomation))
            continue;
        zone->setParameter(p, value);
        if (paramsRetunes(p))
            engineRetuneZone(zone);
        else if (paramsFilters(p))
            engineUpdateZoneFilter(zone);
    }
}

// The host calls setParameter back while the value is reported; that echo
// is dropped, the caller has applied the edit already.
void VstSampler::setParameterAutomated(int32_t index, float value)
{
    automatingIndex.store(index, std::memory_order_relaxed);
    CPlugIn::setParameterAutomated(index, value);
    automatingIndex.store(-1, std::memory_order_relaxed);
}

bool VstSampler::beginEdit(int32_t index)
{
    gestureBegun = true;
    return CPlugIn::beginEdit(index);
}

bool VstSampler::endEdit(int32_t index)
{
    gestureBegun = false;
    relativeEdit = false;
    return CPlugIn::endEdit(index);
}

void VstSampler::setEditGesture(bool on)
{
    if (on)
        beginEdit(0);
    else
        endEdit(0);
}

float VstSampler::getFocusPatchParameter(int32_t p)
{
    return p >= 0 && p <= 256 && currentSample ? currentSample->getParameter(p) : 0.0f;
}

void VstSampler::setFocusPatchParameter(int32_t p, float value, bool silent)
{
    if (p < 0 || p > 256 || !currentSample)
        return;
    if (gestureBegun) {
        if (relativeGroupEditOption) {
            if (!(p == 138 || p == 139 || p == 154 || p == 155 || (p >= 239 && p <= 242)))
                captureEditReference(p, nullptr);
            relativeEdit = true;
        }
        gestureBegun = false;
    }
    if (relativeEdit && !envelopeEdit && float(referenceValue) == value)
        return;
    if (!silent && !relativeEdit && p < kZoneParameters)
        setParameterAutomated(kGlobalParameters + focusChannel * kZoneParameters + p, value);
    applyPatchParameter(focusPatch, p, value);
}

void VstSampler::setPatchParameter(VstSamplerPatch* patch, int32_t p, float value, bool relative)
{
    if (p < 0 || p > 257)
        return;
    const bool keptRelative = relativeEdit;
    const bool keptSelected = selectedZonesOnly;
    selectedZonesOnly = false;
    relativeEdit = relative;
    if (gestureBegun) {
        if (relative && !paramsEnvelopeDuration(p) && p != 240 && p != 242)
            captureEditReference(p, patch);
        gestureBegun = false;
    }
    applyPatchParameter(patch, p, value);
    relativeEdit = keptRelative;
    selectedZonesOnly = keptSelected;
}

void VstSampler::setChannelPatchParameter(int32_t channel, int32_t p, float value)
{
    if (p < 0 || p > 242)
        return;
    const bool kept = relativeEdit;
    relativeEdit = false;
    applyPatchParameter(getChannelPatch(channel), p, value);
    relativeEdit = kept;
}

void VstSampler::captureEditReference(int32_t p, VstSamplerPatch* patch)
{
    VstSample* reference = patch ? patch->getFirstSample(true) : currentSample;
    VstSamplerPatch* walked = patch ? patch : rootPatch;
    envelopeEdit = false;
    referenceValue = reference ? double(reference->getParameter(p)) : 0.0;
    capturedValues.clear();
    auto capture = [&](auto& self, VstSamplerPatch* at) -> void {
        if (!at)
            return;
        for (int32_t i = 0; i < at->getChildCount(); ++i)
            self(self, at->getChild(i));
        for (int32_t i = 0; i < at->getSampleCount(); ++i)
            if (VstSample* zone = at->getSample(i))
                capturedValues[zone] = zone->getParameter(p);
    };
    capture(capture, walked);
}

void VstSampler::applyPatchParameter(VstSamplerPatch* patch, int32_t p, float value)
{
    if (!patch)
        return;
    for (int32_t i = 0; i < patch->getChildCount(); ++i)
        applyPatchParameter(patch->getChild(i), p, value);
    int32_t rule = kParamsProportional;
    if ((p >= 15 && p <= 17) || (p >= 212 && p <= 217))
        rule = kParamsAdditive;
    else if (p == 0)
        rule = kParamsRatio;
    double factor = 1.0;
    if (rule == kParamsRatio)
        factor = referenceValue > 0.0 ? double(value) / referenceValue : 10000.0;
    applyToZones(patch, p, value, rule, factor);
    if (p >= 74 && p <= 77)
        engineRebuildKeyMaps(patch->getProgramPatch());
}

// Each zone of the patch itself; with a relative edit every zone moves from
// its captured value by the rule of the parameter.
void VstSampler::applyToZones(VstSamplerPatch* patch, int32_t p, float value, int32_t rule, double factor)
{
    const double c = value;
    const double reference = referenceValue;
    for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
        VstSample* zone = patch->getSample(i);
        if (!zone || (selectedZonesOnly && !zone->isSelected() && zone != currentSample))
            continue;
        double l = c;
        if (relativeEdit && c != 0.0 && c != 1.0) {
            const auto captured = capturedValues.find(zone);
            const double m = captured != capturedValues.end() ? double(captured->second) : double(zone->getParameter(p));
            if (float(m) == float(reference)) {
                l = c;
            } else if (rule == kParamsAdditive) {
                l = std::clamp(m - reference + c, 0.0, 1.0);
            } else if (rule == kParamsRatio) {
                l = factor * m;
                if (l > 1.0)
                    l = 1.0;
                else if (l < 1e-8)
                    l = 0.0;
            } else {
                double t = 0.0;
                if (c > reference)
                    t = (c - reference) / (1.0 - reference);
                else if (c < reference)
                    t = (c - reference) / reference;
                l = t > 0 ? m + t * (1.0 - m) : (t < 0 ? m + t * m : m);
            }
        }
        zone->setParameter(p, float(l));
        if (paramsRetunes(p))
            engineRetuneZone(zone);
        else if (paramsFilters(p))
            engineUpdateZoneFilter(zone);
    }
}

void VstSampler::setQuickControl(int32_t channel, int32_t control, float value, bool direct)
{
    if (control < 10000 || control > 10007)
        return;
    VstSamplerPatch* program = getChannelPatch(channel);
    VsUserParamSet* set = program ? program->getQuickControls(false) : nullptr;
    if (!set)
        return;
    const VsUserParamSet::Control& entry = set->getControl(control - 10000);
    const int32_t target = entry.target;
    if (target == -1)
        return;
    if (entry.curve)
        value = entry.curve->value(value);
    // The kind holds two mode bytes: the low one the control's mode, the
    // high one whether it edits relatively.
    if ((entry.kind & 0xFF) == 2)
        value = value > 0.5f ? 1.0f : 0.0f;
    VstSamplerPatch* patch = entry.program ? entry.program : program;
    if (target >= 0 && target <= 256) {
        if (!direct && target <= 236)
            setParameterAutomated(kGlobalParameters + channel * kZoneParameters + target, value);
        setPatchParameter(patch, target, value, ((entry.kind >> 8) & 0xFF) == 2);
    }
    // Effect parameters (355..411) and assigned controllers (413..416) are
    // reached once the program's effect and controller tables are exposed.
}

void VstSampler::setOneShotOnZones(bool on)
{
    auto walk = [&](auto& self, VstSamplerPatch* at) -> void {
        if (!at)
            return;
        for (int32_t i = 0; i < at->getChildCount(); ++i)
            self(self, at->getChild(i));
        for (int32_t i = 0; i < at->getSampleCount(); ++i) {
            VstSample* zone = at->getSample(i);
            if (zone && (!selectedZonesOnly || zone->isSelected() || zone == currentSample))
                zone->setOneShot(on);
        }
    };
    walk(walk, focusPatch);
}
