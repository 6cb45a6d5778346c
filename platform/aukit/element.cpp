/*
 * Keeps the parameter values and sample buffers of elements, and grows or shrinks the list of
 * elements in a scope.
 */
#include "platform/aukit/element.h"

#include "platform/aukit/musicdevice.h"

namespace platform::aukit {

bool Element::getParameter(uint32_t id, float& value) const
{
    if (id >= parameters.size())
        return false;
    value = parameters[id];
    return true;
}

bool Element::setParameter(uint32_t id, float value)
{
    if (id >= parameters.size())
        return false;
    parameters[id] = value;
    return true;
}

IOElement::IOElement() = default;

void IOElement::allocateBuffers(uint32_t maxFrames)
{
    const uint32_t channels = format.channelsPerFrame;
    // One zeroed block holds the channels one after another: 2 channels of 512 frames make 1024
    // floats, and channel 1 starts at 512.
    storage.assign(size_t(maxFrames) * channels, 0.0f);
    frames = maxFrames;
    allocatedChannels = channels;
}

bool IOElement::prepareBuffer(uint32_t count) const
{
    // A format with another channel count fails here until allocateBuffers runs again.
    return count <= frames && allocatedChannels == format.channelsPerFrame && !storage.empty();
}

float* IOElement::channelBuffer(uint32_t channel)
{
    if (channel >= allocatedChannels || storage.empty())
        return nullptr;
    return storage.data() + size_t(channel) * frames;
}

void Scope::setNumberOfElements(MusicDevice& unit, uint32_t n)
{
    if (n < elements.size()) {
        // Shrinking destroys elements from the end.
        elements.resize(n);
        return;
    }
    elements.reserve(n);
    while (elements.size() < n)
        elements.push_back(unit.CreateElement(kind, uint32_t(elements.size())));
}

} // namespace platform::aukit
