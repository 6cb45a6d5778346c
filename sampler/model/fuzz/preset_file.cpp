// A preset file from any bytes, read into a store with every category the
// instrument registers. What was read writes a text that reads back and
// writes again byte for byte.
#include "sampler/engine/data/presetcreators.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vsmodulationpreset.h"
#include "sampler/model/vsplexorpreset.h"

#include <cstdlib>
#include <string>

namespace {

void presetFileFuzzSetUp(CPresetStore& store)
{
    store.setRootName("Brisel_Presets");
    store.registerCategory(0, "Envelopes", createEnvelopePreset);
    store.registerCategory(1, "Modulation", createModulationPreset);
    store.registerCategory(2, "StepEnvelopes", createStepEnvelopePreset);
    store.registerCategory(3, "Plexor", createPlexorPreset);
    store.registerCategory(4, "Effects", createEffectPreset);
    store.registerCategory(5, "MidiController", nullptr);
    store.registerCategory(6, "QuickControls", createQuickControlsPreset);
    store.registerCategory(7, "QuickControlCurves", createQuickControlCurvePreset);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536) return 0;
    CPresetStore store;
    presetFileFuzzSetUp(store);
    store.loadText(reinterpret_cast<const char*>(data), int32_t(size));
    std::string first;
    store.writeText(first);
    CPresetStore again;
    presetFileFuzzSetUp(again);
    if (!again.loadText(first.data(), int32_t(first.size()))) abort();
    std::string second;
    again.writeText(second);
    if (second != first) abort();
    return 0;
}
