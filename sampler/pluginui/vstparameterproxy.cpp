#include "sampler/pluginui/vstparameterproxy.h"

#include "framework/core/ftypesstring.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerclipboard.h"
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

// ---- VSTParameterProxy ----

VSTParameterProxy::VSTParameterProxy(CPlugIn* plugin, int32_t index)
    : plugin(plugin)
{
    flags = kModeRange | kEnabled;
    tag = index;
}

void VSTParameterProxy::setValue(int32_t value)
{
    setNormalized(float(std::clamp(value, 0, steps)) / float(steps));
}

int32_t VSTParameterProxy::getValue() const
{
    const float v = (flags & kNotifyOff) ? cached : getNormalized();
    return int32_t(v * float(steps) + 0.5f);
}

void VSTParameterProxy::setMax(int32_t maximum)
{
    steps = maximum;
    defaultStep = float(maximum / 2);
}

float VSTParameterProxy::getNormalized() const { return plugin ? plugin->getParameter(tag) : 0.0f; }

void VSTParameterProxy::setNormalized(float value)
{
    // The plug-in may call back while it applies the value.
    if (busy)
        return;
    busy = true;
    value = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
    if (value != cached) {
        cached = value;
        if (!(flags & kNotifyOff)) {
            applyToTarget(value);
            // What the plug-in made of it is what the control shows.
            cached = getNormalized();
            changed(kChanged);
        }
    }
    busy = false;
}

void VSTParameterProxy::increment()
{
    if (steps != kDefaultSteps) {
        UValue::increment();
        return;
    }
    const int32_t now = getValue();
    if (now < getMax())
        setValue(now + kWideStep);
}

void VSTParameterProxy::decrement()
{
    if (steps != kDefaultSteps) {
        UValue::decrement();
        return;
    }
    const int32_t now = getValue();
    if (now > getMin())
        setValue(now - kWideStep);
}

bool VSTParameterProxy::getDefault(int32_t& value) const
{
    value = int32_t(defaultStep);
    return true;
}

bool VSTParameterProxy::setDefault(int32_t value)
{
    defaultStep = float(value);
    return true;
}

void VSTParameterProxy::beginEdit()
{
    UValue::beginEdit();
    const int32_t index = getHostIndex();
    if (plugin && index >= 0)
        plugin->beginEdit(index);
}

void VSTParameterProxy::endEdit()
{
    UValue::endEdit();
    const int32_t index = getHostIndex();
    if (plugin && index >= 0)
        plugin->endEdit(index);
}

void VSTParameterProxy::toString(FTypes::String& text) const
{
    if (texts.empty()) {
        char display[100] = {};
        if (plugin)
            plugin->getParameterDisplay(tag, display);
        display[sizeof display - 1] = 0;
        text = display;
        return;
    }
    if (!(flags & kNotifyOff))
        cached = getNormalized();
    const int32_t index = int32_t(cached * float(steps) + 0.5f);
    if (index >= 0 && index < int32_t(texts.size()))
        text = texts[size_t(index)].c_str();
}

void VSTParameterProxy::fromString(const char* text)
{
    if (!plugin || !plugin->string2parameter(tag, text))
        return;
    readBack();
}

void VSTParameterProxy::readBack()
{
    cached = getNormalized();
    changed(kChanged);
}

void VSTParameterProxy::applyToTarget(float value)
{
    if (plugin)
        plugin->setParameterAutomated(tag, value);
}

void VSTParameterProxy::addText(const char* text)
{
    texts.emplace_back(text ? text : "");
    setMax(int32_t(texts.size()) - 1);
    changed(kChanged);
}

void VSTParameterProxy::addTexts(const char* const* list)
{
    for (; list && *list; ++list)
        addText(*list);
}

const char* VSTParameterProxy::getStepText(int32_t index) const
{
    return index >= 0 && index < int32_t(texts.size()) ? texts[size_t(index)].c_str() : nullptr;
}

// ---- VstSamplerParameter ----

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

// ---- VstAmountParameter ----

void VstAmountParameter::toString(FTypes::String& text) const
{
    if (!semitones) {
        VstSamplerParameter::toString(text);
        return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", double(getNormalized()) * 24.0 - 12.0);
    text = buffer;
}

void VstAmountParameter::fromString(const char* text)
{
    if (!semitones || !text) {
        VstSamplerParameter::fromString(text);
        return;
    }
    float x = 0;
    // A text without a number changes nothing, as a refused one does elsewhere.
    if (std::sscanf(text, "%f", &x) != 1 || !std::isfinite(x))
        return;
    x = std::clamp(x, -12.0f, 12.0f);
    if (VstSampler* sampler = getSampler())
        sampler->setFocusPatchParameter(tag - VstSampler::kGlobalParameters, (12.0f + x) / 24.0f, false);
    readBack();
}
