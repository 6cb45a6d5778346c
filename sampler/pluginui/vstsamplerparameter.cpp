#include "sampler/pluginui/vstsamplerparameter.h"

#include "framework/core/ftypesstring.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerclipboard.h"
#include "sampler/pluginui/vstparameterproxy.h"
#include "sampler/pluginui/vstsamplereditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char* const kProxyLfoWaveforms[] = { "Sine",    "Triangle",    "Pulse",   "Sawtooth", "SawPulse", "Pulse15",
                                           "Pulse30", "SineComplex", "Log Pos", "Log Neg",  nullptr };
const char* const kProxyReleaseModes[] = { "No Mode",          "NoteOff Env. at current Pos.", "NoteOn Env. at Sustain",
                                           "NoteOff Velocity", "Current Amplitude",            "Decay",
                                           nullptr };

// Steps and default of one tag; stepped adds the value's stepped flag.
struct ProxyRange
{
    int32_t steps;
    int32_t defaultStep;
    bool stepped;
};

ProxyRange proxyRangeOf(int32_t tag)
{
    switch (tag) {
    case 2:
        return { 32768, 0, false };
    case 128:
        return { 32768, 16384, true };
    case 129:
        return { 128, 64, false };
    case 130:
    case 135:
    case 359:
        return { 100, 100, false };
    case 131:
    case 138:
        return { 100, 50, false };
    case 132:
    case 136:
    case 142:
        return { 100, 0, false };
    case 137:
    case 145:
        return { 200, 100, true };
    case 143:
        return { 10, 5, false };
    case 144:
        return { 22, 11, false };
    case 146:
        return { 300, 0, true };
    case 147:
    case 204:
    case 205:
        return { 127, 36, false };
    case 148:
        return { 16, 1, false };
    case 149:
        return { 127, 15, false };
    case 152:
        return { 3000, 750, false };
    case 153:
    case 157:
        return { 600, 300, false };
    case 156:
        return { 1000, 250, false };
    case 202:
        return { 127, 0, false };
    case 203:
        return { 127, 127, false };
    case 266:
    case 282:
        return { 32768, 0, false };
    case 267:
    case 283:
        return { 1000, 666, false };
    case 356:
        return { 1000, 0, false };
    case 367:
    case 369:
        return { 32768, 32768, false };
    case 368:
    case 370:
        return { 32768, 0, false };
    default:
        break;
    }
    if (tag >= 160 && tag <= 171)
        return { 20000, 10000, false };
    if (tag >= 172 && tag <= 183)
        return { 100, 0, false };
    if (tag >= 184 && tag <= 195)
        return { 100, 100, false };
    return { 32768, 16384, false };
}

} // namespace

VstSamplerParameter::VstSamplerParameter(VstSampler* sampler, int32_t tag)
    : VSTParameterProxy(sampler, tag)
{
    if (tag == 155 || tag == 159) {
        addTexts(kProxyLfoWaveforms);
        return;
    }
    if (tag == 360) {
        addTexts(kProxyReleaseModes);
        return;
    }
    const ProxyRange range = proxyRangeOf(tag);
    setMax(range.steps);
    setDefault(range.defaultStep);
    if (range.stepped)
        setStepped(true);
}

VstSampler* VstSamplerParameter::getSampler() const { return static_cast<VstSampler*>(plugin); }

float VstSamplerParameter::getNormalized() const
{
    VstSampler* sampler = getSampler();
    if (!sampler)
        return 0.0f;
    if (tag < VstSampler::kGlobalParameters)
        return sampler->getParameter(tag);
    VstSample* zone = sampler->getCurrentSample();
    return zone ? zone->getParameter(tag - VstSampler::kGlobalParameters) : 0.0f;
}

int32_t VstSamplerParameter::getHostIndex() const
{
    VstSampler* sampler = getSampler();
    if (tag < VstSampler::kGlobalParameters || !sampler)
        return tag;
    const int32_t p = tag - VstSampler::kGlobalParameters;
    if (p >= VstSampler::kZoneParameters)
        return -1;
    return VstSampler::kGlobalParameters + sampler->getFocusChannel() * VstSampler::kZoneParameters + p;
}

void VstSamplerParameter::tellEditor(float value)
{
    if (VstSampler* sampler = getSampler())
        if (auto* editor = dynamic_cast<VstSamplerEditor*>(sampler->getEditor()))
            editor->onParameterChanged(tag, value);
}

void VstSamplerParameter::saveBoundsForUndo()
{
    VstSampler* sampler = getSampler();
    if (!sampler)
        return;
    if (auto* editor = dynamic_cast<VstSamplerEditor*>(sampler->getEditor()))
        if (VstSamplerClipboard* clipboard = editor->getClipboard())
            clipboard->copyProgram(sampler->getFocusPatch());
}

void VstSamplerParameter::applyToTarget(float value)
{
    VstSampler* sampler = getSampler();
    if (!sampler)
        return;
    if (tag < VstSampler::kGlobalParameters) {
        sampler->setParameterAutomated(tag, value);
        sampler->setParameter(tag, value);
        return;
    }
    // No report under the raw tag: the host reads it as channel 0's
    // parameter. The focus program's entry reports under the focus channel's
    // index, and applies parameters beyond the host's without a report.
    const int32_t p = tag - VstSampler::kGlobalParameters;
    if (p >= 74 && p <= 77)
        saveBoundsForUndo();
    sampler->setFocusPatchParameter(p, value, false);
    tellEditor(value);
}

void VstSamplerParameter::increment()
{
    beginEdit();
    VSTParameterProxy::increment();
    endEdit();
}

void VstSamplerParameter::decrement()
{
    beginEdit();
    VSTParameterProxy::decrement();
    endEdit();
}

void VstSamplerParameter::fromString(const char* text)
{
    if (tag >= 202 && tag <= 205)
        saveBoundsForUndo();
    VSTParameterProxy::fromString(text);
    tellEditor(getNormalized());
}
