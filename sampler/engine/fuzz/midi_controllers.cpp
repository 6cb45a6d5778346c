// The "controllers.ini" reader and the controller preset's restore over any
// bytes: the text is read into the map; then the bytes are cut into
// elements (one byte each for the element's index and name choice, then
// the "cc" and "param" texts up to a zero byte) for the preset.
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/engine/vstsampler.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

VstSampler& midiControllersSampler()
{
    static VstSampler* sampler = [] {
        auto* s = new VstSampler(nullptr, 1, 3920);
        s->open();
        return s;
    }();
    return *sampler;
}

class MidiControllersElement : public IPresetRestoreCallback
{
public:
    int32_t getElementIndex() const override { return index; }
    const char* getElementName() const override { return name; }
    int32_t getAttributeCount() const override { return 2; }
    const char* getAttributeName(int32_t i) const override { return i == 0 ? "cc" : "param"; }
    const char* getAttributeValue(int32_t i) const override { return i == 0 ? cc.c_str() : param.c_str(); }

    int32_t index = 0;
    const char* name = "Controller";
    std::string cc;
    std::string param;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VsMidiControllerMap map;
    VsMidiControllerReceiver receiver(&midiControllersSampler());
    map.readText(reinterpret_cast<const char*>(data), int64_t(size), receiver);
    for (int32_t cc = 0; cc < 128; ++cc) {
        const int32_t t = map.getTarget(cc);
        if (t != -1 && (t < 0 || (t > 236 && (t < 10000 || t > 10007))))
            abort();
    }

    VsMidiControllerPreset preset;
    size_t at = 0;
    while (at + 2 <= size) {
        MidiControllersElement e;
        e.index = data[at];
        e.name = (data[at + 1] & 1) ? "Controller" : "Other";
        at += 2;
        while (at < size && data[at])
            e.cc += char(data[at++]);
        if (at < size)
            ++at;
        while (at < size && data[at])
            e.param += char(data[at++]);
        if (at < size)
            ++at;
        preset.restore(e);
    }
    for (int32_t t : preset.targets)
        if (t < -1 || t > 65535)
            abort();
    map.copyFromPreset(preset);
    return 0;
}
