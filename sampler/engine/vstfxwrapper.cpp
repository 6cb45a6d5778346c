/*
 * Lets a plug-in act as a slot effect by forwarding the effect's calls to it. Parameter calls pass
 * on just the indices inside the plug-in's own count, and its texts go through larger scratch
 * buffers before they are cut to the slot's text size. Changes of rate, block size or speaker
 * arrangement are wrapped in suspend and resume.
 */
#include "sampler/engine/vstfxwrapper.h"

#include "sampler/pluginbase/cplugin.h"

#include <initializer_list>

namespace {

// Room for what a plug-in writes, which may be more than a slot text holds.
constexpr size_t kVstFxWrapperScratch = 256;

// Joins the texts into `room` bytes, cutting what does not fit.
void vstFxWrapperJoin(char* to, size_t room, const char* first, const char* second)
{
    // One byte is kept for the zero, so room must be at least 1. "-6.0" and "dB" give "-6.0dB",
    // with no space added.
    size_t n = 0;
    for (const char* from : { first, second })
        for (; *from && n + 1 < room; ++from)
            to[n++] = *from;
    to[n] = 0;
}

} // namespace

VstFxWrapper::VstFxWrapper(std::unique_ptr<CPlugIn> p) : plugin(std::move(p)) {}

VstFxWrapper::~VstFxWrapper() = default;

bool VstFxWrapper::valid(int32_t index)
{
    return index >= 0 && index < plugin->getParameterCount();
}

int32_t VstFxWrapper::getNumParameters()
{
    int32_t count = plugin->getParameterCount();
    return count > 0 ? count : 0;
}

float VstFxWrapper::getParameter(int32_t index)
{
    return valid(index) ? plugin->getParameter(index) : 0.0f;
}

void VstFxWrapper::setParameter(int32_t index, float value)
{
    if (valid(index))
        plugin->setParameter(index, value);
}

void VstFxWrapper::getParameterName(int32_t index, char* text)
{
    if (!text)
        return;
    text[0] = 0;
    if (!valid(index))
        return;
    char name[kVstFxWrapperScratch] = {};
    plugin->getParameterName(index, name);
    // Ends the text even if the plug-in filled the whole buffer.
    name[sizeof name - 1] = 0;
    vstFxWrapperJoin(text, kTextSize, name, "");
}

void VstFxWrapper::getParameterDisplay(int32_t index, char* text)
{
    if (!text)
        return;
    text[0] = 0;
    if (!valid(index))
        return;
    char shown[kVstFxWrapperScratch] = {};
    char label[kVstFxWrapperScratch] = {};
    plugin->getParameterDisplay(index, shown);
    plugin->getParameterLabel(index, label);
    shown[sizeof shown - 1] = 0;
    label[sizeof label - 1] = 0;
    vstFxWrapperJoin(text, kTextSize, shown, label);
}

bool VstFxWrapper::setParameterFromText(int32_t index, const char* text)
{
    return text && valid(index) && plugin->string2parameter(index, text);
}

void VstFxWrapper::setSampleRate(float rate, int32_t size)
{
    VsEffect::setSampleRate(rate, size);
    // Both values are set while the plug-in is suspended; resume comes last so that it starts with
    // the new ones.
    plugin->suspend();
    plugin->setBlockSize(size);
    plugin->setSampleRate(rate);
    plugin->resume();
}

void VstFxWrapper::process(float* pair[2], int32_t frames, double, double)
{
    if (!pair || !pair[0] || !pair[1] || frames <= 0)
        return;
    // Works in place: the same two buffers are input and output.
    plugin->processReplacing(pair, pair, frames);
}

bool VstFxWrapper::setSpeakerArrangement(int32_t inputKind, int32_t outputKind)
{
    VstSpeakerArrangement input, output;
    input.type = inputKind;
    output.type = outputKind;
    plugin->suspend();
    // The result is kept so that the plug-in is resumed even when it refuses the arrangement.
    bool taken = plugin->setSpeakerArrangement(&input, &output);
    plugin->resume();
    return taken;
}
