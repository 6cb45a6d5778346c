#pragma once
#include "platform/aukit/kittypes.h"

#include <cstdint>
#include <memory>
#include <vector>

// Elements of a unit, kept per scope. The global element holds the indexed
// parameters; input and output elements have a stream format and, once the
// unit is initialised, one buffer per channel of room for the maximum frames.
// Main thread, except the buffers, which only the render thread touches.
namespace platform::aukit {

class OutputElement;

class Element
{
public:
    virtual ~Element() = default;

    // The element as an output element, or null: asked for every element of
    // every render, where a cast across the plug-in's library boundary
    // compares type names.
    virtual OutputElement* asOutput() { return nullptr; }

    // Indexed parameters, all 0.
    void useIndexedParameters(uint32_t count) { parameters.assign(count, 0.0f); }
    uint32_t parameterCount() const { return uint32_t(parameters.size()); }
    bool getParameter(uint32_t id, float& value) const;
    bool setParameter(uint32_t id, float value);

private:
    std::vector<float> parameters;
};

class IOElement : public Element
{
public:
    IOElement();

    const StreamFormat& getStreamFormat() const { return format; }
    void setStreamFormat(const StreamFormat& f) { format = f; }
    uint32_t channelCount() const { return format.channelsPerFrame; }

    // Room for the maximum frames on every channel; may throw std::bad_alloc.
    void allocateBuffers(uint32_t maxFrames);
    // True when every channel has room for the frames. Render thread.
    bool prepareBuffer(uint32_t frames) const;
    float* channelBuffer(uint32_t channel);
    uint32_t bufferFrames() const { return frames; }

private:
    StreamFormat format;
    std::vector<float> storage;
    uint32_t frames = 0;
    uint32_t allocatedChannels = 0;
};

class InputElement : public IOElement
{
};

// Answers the layout questions: by default no tags and no layout.
class OutputElement : public IOElement
{
public:
    OutputElement* asOutput() final { return this; }
    virtual std::vector<uint32_t> getChannelLayoutTags() const { return {}; }
    // False when the element has no layout to tell.
    virtual bool getChannelLayout(ChannelLayout& layout, bool& writable) const
    {
        (void)layout;
        writable = false;
        return false;
    }
    virtual Status setChannelLayout(const ChannelLayout& layout)
    {
        (void)layout;
        return kInvalidProperty;
    }
};

class MusicDevice;

class Scope
{
public:
    explicit Scope(uint32_t kind) : kind(kind) {}

    uint32_t getKind() const { return kind; }
    uint32_t count() const { return uint32_t(elements.size()); }
    Element* at(uint32_t index) const { return index < elements.size() ? elements[index].get() : nullptr; }
    // New elements come from the unit's CreateElement.
    void setNumberOfElements(MusicDevice& unit, uint32_t count);

private:
    uint32_t kind;
    std::vector<std::unique_ptr<Element>> elements;
};

} // namespace platform::aukit
