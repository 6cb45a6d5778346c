// Text presets: elements built from the input are handed to each preset
// object's restore, which must take any element. Lines are elements; within a
// line, tab-separated fields are the element name, then attribute names and
// values in turn. The first byte picks the object.
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/stepenvelope.h"
#include "sampler/voicedata/vseffectpreset.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// One parsed line as a preset element. The pointers it hands out belong to its own strings and
// last only as long as the element. The attribute count comes from names, so values must be at
// least as long before restore sees it.
class FuzzElement : public IPresetRestoreCallback
{
public:
    int32_t getElementIndex() const override { return index; }
    const char* getElementName() const override { return name.c_str(); }
    int32_t getAttributeCount() const override { return int32_t(names.size()); }
    const char* getAttributeName(int32_t i) const override { return names[size_t(i)].c_str(); }
    const char* getAttributeValue(int32_t i) const override { return values[size_t(i)].c_str(); }

    int32_t index = 0;
    std::string name;
    std::vector<std::string> names, values;
};

// Accepts and drops every element, so store runs through without a target.
struct FuzzSink : IPresetStoreCallback
{
    bool writeElement(const char*, int32_t, const char* const*, const char* const*) override { return true; }
};

} // namespace

// Restores one object from all the lines, then uses what came out: an envelope is played, control
// paths are measured and the object is stored. Elements build up on the same object, so a later
// line meets the state left by earlier ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    std::unique_ptr<CPresetObject> object;
    switch (data[0] % 5) {
        case 0: object = std::make_unique<MultiPointEnvelope>(); break;
        case 1: object = std::make_unique<StepEnvelope>(); break;
        case 2: object = std::make_unique<VsEffectPreset>(); break;
        case 3: object = std::make_unique<VsUserParamSet>(); break;
        default: object = std::make_unique<XFadeEnvelope>(4); break;
    }
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t at = 0;
    // The <= also yields the empty line after a final newline, and an empty text still gives one
    // element with an empty name. At most 256 elements are passed on.
    for (int32_t index = 0; at <= text.size() && index < 256; ++index) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        FuzzElement e;
        e.index = index;
        size_t f = 0;
        for (int32_t field = 0; f <= line.size(); ++field) {
            size_t tab = line.find('\t', f);
            if (tab == std::string::npos) tab = line.size();
            std::string part = line.substr(f, tab - f);
            f = tab + 1;
            // Field 0 is the name, odd fields are attribute names and even ones values. The fields
            // x, a, 1, b give the element x with names a and b but only the value 1.
            if (field == 0)
                e.name = part;
            else if (field % 2)
                e.names.push_back(part);
            else
                e.values.push_back(part);
        }
        // Names lead values by at most one, so a single empty value evens them out and keeps
        // getAttributeValue in range.
        if (e.values.size() < e.names.size()) e.values.emplace_back();
        object->restore(e);
    }
    if (auto* env = dynamic_cast<MultiPointEnvelope*>(object.get())) {
        if (env->getCount() > 32 || env->getLoopEnd() < 0 || env->getLoopEnd() >= 32) abort();
        MPEProcessor player;
        player.loadFrom(*env);
        player.start(0);
        float out[256];
        player.process(out, 256);
        player.release(false);
        player.process(out, 256);
    }
    if (auto* set = dynamic_cast<VsUserParamSet*>(object.get()))
        for (int32_t i = 0; i < 8; ++i)
            if (strlen(set->getControl(i).path) > 1024) abort();
    FuzzSink sink;
    object->store(sink);
    return 0;
}
