/*
 * Maps a control's integer steps onto a plug-in parameter in the range 0 to 1 and caches the last
 * value seen. An edit runs from setValue through setNormalized to applyToTarget, then the
 * plug-in's own answer is read back before changed announces it. With kNotifyOff set, getValue and
 * setNormalized work on the cache alone.
 */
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
    // Adding one half rounds to the nearest step: with 4 steps, 0.74 gives 2.96 and then 3, where
    // plain truncation would give 2.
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
    // The cache starts at -1, outside the clamped range, so the first edit passes this test.
    if (value != cached) {
        cached = value;
        if (!(flags & kNotifyOff)) {
            applyToTarget(value);
            // What the plug-in made of it is what the control shows.
            cached = getNormalized();
            // Announced while busy is still set, so a listener that sets this proxy again from
            // here is ignored.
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
    // setValue clamps the sum, so a step up from 32600 asks for 32927 and lands on 32768.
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
    // A negative index skips only the plug-in's bracket; the UValue gesture has begun either way.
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
    // A refused text leaves the cache as it was and announces nothing.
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
    // Three texts give 2 steps, so 0, 0.5 and 1 select texts 0, 1 and 2.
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
