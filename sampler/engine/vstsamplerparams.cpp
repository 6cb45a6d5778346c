#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <algorithm>
#include <cmath>

namespace {

// The zone a set writes that a host reads back: the program's own first
// zone, else its folders', in order, passing over zones kept out of
// automation as a set does. A program whose zones all sit in folders, as a
// converted bank's do, reads its first folder's.
const VstSample* firstAutomatedZone(const VstSamplerPatch* patch)
{
    if (!patch)
        return nullptr;
    for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
        const VstSample* zone = patch->getSample(i);
        if (zone && !(zone->muteWord & VstSample::kMuteExcludeFromAutomation))
            return zone;
    }
    for (int32_t i = 0; i < patch->getChildCount(); ++i)
        if (const VstSample* zone = firstAutomatedZone(patch->getChild(i)))
            return zone;
    return nullptr;
}

enum VstSamplerParamsRule : int32_t { kParamsProportional, kParamsAdditive, kParamsRatio, kParamsDurationShift };

bool paramsRetunes(int32_t p) { return (p >= 15 && p <= 17) || p == 22; }
bool paramsFilters(int32_t p) { return p == 7 || p == 8; }
bool paramsEnvelopeDuration(int32_t p) { return p == 138 || p == 139 || p == 154 || p == 155 || p == 240 || p == 242; }
bool paramsEnvelopePoint(int32_t p) { return (p >= 138 && p <= 169) || (p >= 239 && p <= 242); }
bool paramsSustainLevel(int32_t p) { return p == 239 || p == 241; }
bool paramsAmpEnvelope(int32_t p) { return (p >= 154 && p <= 169) || p == 239 || p == 240; }

// An envelope duration (units of 10 s) as the parameter's normalised value,
// and back: the same mapping the zone's own envelope parameters use.
double paramsDurationToNorm(double d) { return d > 0.0 ? std::pow(d, std::log10(2.0)) : 0.0; }
double paramsNormToDuration(double v) { return v > 0.0 ? std::pow(10.0, std::log2(v)) : 0.0; }

// The point of the envelope a point parameter addresses, and whether it is
// the point's level (otherwise its duration).
struct VstSamplerParamsPoint
{
    int32_t index = -1;
    bool level = false;
};

VstSamplerParamsPoint paramsPointOf(int32_t p, const MultiPointEnvelope& snapshot)
{
    VstSamplerParamsPoint point;
    if (p >= 239) {
        point.index = snapshot.getSustainPoint();
        point.level = paramsSustainLevel(p);
    } else {
        const int32_t offset = (p - 138) % 16;
        point.index = offset & 7;
        point.level = offset >= 8;
    }
    return point;
}

} // namespace

void VstSampler::setParameter(int32_t index, float value)
{
    if (index < 0 || index == automatingIndex.load(std::memory_order_relaxed))
        return;
    if (index == 0) {
        masterVolume.store(2.0f * value, std::memory_order_relaxed);
    } else if (index == 1) {
        if (value > 0.4975f && value < 0.5025f)
            value = 0.5f;
        globalTune.store((double(value) - 0.5) / 3.0, std::memory_order_relaxed);
    } else if (index == 2) {
        volumeSensitivity.store(value, std::memory_order_relaxed);
    } else if (index >= kGlobalParameters) {
        const int32_t c = (index - kGlobalParameters) / kZoneParameters;
        const int32_t p = (index - kGlobalParameters) % kZoneParameters;
        VstSamplerPatch* program = c < kMidiChannels ? getChannelPatch(c) : nullptr;
        if (!program)
            return;
        // A host writing back the value it read changes nothing: a set
        // writes every zone alike, and the zones of one program differ.
        const VstSample* shown = firstAutomatedZone(program);
        if (shown && shown->getParameter(p) == value)
            return;
        setProgramParameter(program, p, value);
    }
    // Automation may play on the render thread.
    tellEditorParameter(index, value, !onMainThread());
}

float VstSampler::getParameter(int32_t index)
{
    if (index < 0)
        return 0.0f;
    if (index == 0)
        return getMasterVolume() * 0.5f;
    if (index == 1)
        return voices ? float((getGlobalTune() + 1.0 / 6.0) * 3.0) : 0.0f;
    if (index == 2)
        return getVolumeSensitivity();
    if (index < kGlobalParameters)
        return 0.0f;
    const int32_t c = (index - kGlobalParameters) / kZoneParameters;
    const int32_t p = (index - kGlobalParameters) % kZoneParameters;
    if (c >= kMidiChannels)
        return 0.0f;
    VstSamplerPatch* program = getChannelPatch(c);
    if (!program)
        return 0.0f;
    return getFirstZoneParameter(program, p);
}

float VstSampler::getFirstZoneParameter(VstSamplerPatch* patch, int32_t p)
{
    const VstSample* zone = firstAutomatedZone(patch);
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
    auto walk = [&](auto& self, VstSamplerPatch* at, const auto& visit) -> void {
        if (!at)
            return;
        for (int32_t i = 0; i < at->getChildCount(); ++i)
            self(self, at->getChild(i), visit);
        for (int32_t i = 0; i < at->getSampleCount(); ++i)
            if (VstSample* zone = at->getSample(i))
                visit(zone);
    };
    if (p >= 138 && p <= 169) {
        // Each zone keeps a copy of the envelope as it was, so every step of
        // the gesture moves the zones from where they started.
        envelopeEdit = true;
        capturedParameter = p;
        const bool amp = p > 153;
        walk(walk, walked, [amp](VstSample* zone) { zone->selectEditEnvelope(amp); });
        if (!envelopeSnapshot)
            return;
        if (reference) {
            if (!reference->editEnvelope)
                reference->selectEditEnvelope(amp);
            envelopeSnapshot->assign(*reference->editEnvelope);
        } else {
            *envelopeSnapshot = MultiPointEnvelope(MultiPointEnvelope::kMaxPoints);
        }
        return;
    }
    envelopeEdit = false;
    capturedParameter = p;
    referenceValue = reference ? double(reference->getParameter(p)) : 0.0;
    capturedValues.clear();
    walk(walk, walked, [this, p](VstSample* zone) { capturedValues[zone] = zone->getParameter(p); });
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
    else if (paramsEnvelopeDuration(p))
        rule = kParamsDurationShift;
    // A relative edit moves the zones from a capture of this parameter (of
    // its envelope, for a point); one of another parameter is no start for
    // it, so such an edit sets the value as it is.
    bool relative = relativeEdit;
    if (relative) {
        if (envelopeEdit && paramsEnvelopePoint(p))
            relative = capturedParameter >= 138 && paramsAmpEnvelope(capturedParameter) == paramsAmpEnvelope(p);
        else
            relative = !envelopeEdit && capturedParameter == p;
    }
    double c = value;
    double factor = 1.0;
    if (rule == kParamsRatio)
        factor = referenceValue > 0.0 ? c / referenceValue : 10000.0;
    VstSamplerParamsPoint point;
    double shift = 0.0; // the duration-shift rule adds it to each zone's duration
    if (relative && envelopeEdit && envelopeSnapshot && paramsEnvelopePoint(p)) {
        point = paramsPointOf(p, *envelopeSnapshot);
        const int32_t k = point.index;
        const bool present = k >= 0 && k < envelopeSnapshot->getCount();
        if (point.level) {
            // Levels are compared in the parameter's own (cube root) form,
            // the form the new value comes in.
            referenceValue = present ? std::cbrt(envelopeSnapshot->getPoint(k).level) : 0.0;
            if (paramsSustainLevel(p)) {
                rule = kParamsRatio;
                factor = referenceValue > 0.0 ? c / referenceValue : 10000.0;
            }
        } else {
            const double d = present ? envelopeSnapshot->getPoint(k).duration : 0.0;
            referenceValue = paramsDurationToNorm(d);
            if (c > 0.0) {
                shift = paramsNormToDuration(c) - d;
                if (c >= 1.0)
                    c = 0.9999999;
            } else {
                shift = -d;
                c = 1e-8;
            }
        }
    }
    // Each zone of the patch itself; with a relative edit every zone moves
    // from its captured value (or its envelope as captured) by the rule.
    const double reference = referenceValue;
    const int32_t k = point.index;
    for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
        VstSample* zone = patch->getSample(i);
        if (!zone || (selectedZonesOnly && !zone->isSelected() && zone != currentSample))
            continue;
        double l = c;
        if (relative && c != 0.0 && c != 1.0) {
            const auto captured = capturedValues.find(zone);
            double m = captured != capturedValues.end() ? double(captured->second) : double(zone->getParameter(p));
            double duration = 0.0;
            bool hasPoint = false;
            if (k >= 0) {
                const MultiPointEnvelope* own = zone->editEnvelope.get();
                hasPoint = own && k < own->getCount();
                if (hasPoint) {
                    const MpePoint& at = own->getPoint(k);
                    duration = at.duration;
                    m = point.level ? std::cbrt(at.level) : paramsDurationToNorm(duration);
                } else if (point.level && !paramsSustainLevel(p)) {
                    m = 0.0;
                }
            }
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
            } else if (rule == kParamsDurationShift) {
                // A zone without the point has no duration to shift; without
                // an envelope capture the value is taken as it is.
                if (k >= 0 && !hasPoint)
                    continue;
                if (k >= 0) {
                    const double u = shift + duration;
                    l = u > 1.0 ? 1.0 : (u < 0.0 ? 0.0 : paramsDurationToNorm(u));
                }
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
    if (p >= 74 && p <= 77)
        engineRebuildKeyMaps(patch->getProgramPatch());
}

void VstSampler::setQuickControl(int32_t channel, int32_t control, float value, bool direct)
{
    if (control < 10000 || control > 10007 || !std::isfinite(value))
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
        if (channel == focusChannel)
            tellEditorParameter(target + kGlobalParameters, value, direct);
    } else if (target >= 355 && target <= 411) {
        VstSamplerPatch* owner = patch->getProgramPatch();
        if (!owner)
            return;
        owner->setEffectParameter(target, value);
        // A send level or a slot switched on or off may start or end the
        // program's effect stages; the block render reads the flags.
        if (!direct && target >= 403) {
            updateGlobalEffectFlag();
            updateProgramEffectFlags();
        }
        if (channel == focusChannel)
            tellEditorTarget(target, value, direct);
    } else if (target >= 413 && target <= 416) {
        // The controller is the one the target's first zone assigns.
        VstSample* zone = patch->getFirstSample(true);
        if (!zone)
            return;
        const int32_t controller = std::min<int32_t>(zone->controllers[target - 413], 127);
        const int32_t v = int32_t(std::clamp(double(value) * 127.0 + 0.5, 0.0, 127.0));
        if (direct)
            engineControlChange(channel, controller, v);
        else
            queueController(channel, controller, v);
        if (channel == focusChannel)
            tellEditorTarget(target, value, direct);
    }
}
