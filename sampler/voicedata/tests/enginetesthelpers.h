/*
 * Lets a test catch what store() writes in memory and feed it back through restore(), with no text
 * or parser between. The writer copies names and values into its own strings, so its list outlives
 * the call. The replayer lends pointers into that list, one element per restore() call, in list
 * order. The stream functions serve the binary records: one makes a stream, the other copies its
 * bytes out for comparing.
 */
#pragma once
// A recording preset writer and an element replayer standing in for the
// preset files' parser and writer.
#include "sampler/files/vstmemorystream.h"
#include "sampler/voicedata/presetobject.h"

#include <string>
#include <utility>
#include <vector>

struct RecordedElement
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
};

class RecordingPresetWriter : public IPresetStoreCallback
{
public:
    bool writeElement(const char* name, int32_t count, const char* const* names, const char* const* values) override
    {
        RecordedElement e;
        e.name = name;
        for (int32_t i = 0; i < count; ++i) e.attributes.emplace_back(names[i], values[i]);
        elements.push_back(std::move(e));
        return true;
    }
    std::vector<RecordedElement> elements;
};

class ReplayedElement : public IPresetRestoreCallback
{
public:
    ReplayedElement(const RecordedElement& e, int32_t index) : element(e), position(index) {}
    int32_t getElementIndex() const override { return position; }
    const char* getElementName() const override { return element.name.c_str(); }
    int32_t getAttributeCount() const override { return int32_t(element.attributes.size()); }
    const char* getAttributeName(int32_t i) const override { return element.attributes[size_t(i)].first.c_str(); }
    const char* getAttributeValue(int32_t i) const override { return element.attributes[size_t(i)].second.c_str(); }

private:
    // Held by reference: the recorded element must outlive this object, and the pointers handed
    // out last only while its strings stay unchanged.
    const RecordedElement& element;
    int32_t position;
};

// Replays the elements into the object; answers the results of the calls.
inline std::vector<bool> replayPreset(CPresetObject& object, const std::vector<RecordedElement>& elements)
{
    std::vector<bool> results;
    for (size_t i = 0; i < elements.size(); ++i) {
        ReplayedElement e(elements[i], int32_t(i));
        results.push_back(object.restore(e));
    }
    return results;
}

inline std::vector<uint8_t> streamBytes(VstMemoryStream& s)
{
    return std::vector<uint8_t>(s.getData(), s.getData() + s.getSize());
}

// The caller owns the stream and must delete it.
inline VstMemoryStream* bigEndianStream()
{
    auto* s = new VstMemoryStream();
    s->setBigEndian(true);
    return s;
}
