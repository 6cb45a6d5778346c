// A preset file from any bytes, read into a store with every category the
// instrument registers. What was read writes a text that reads back; that
// text read again writes the same bytes.
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vsmodulationpreset.h"
#include "sampler/model/vsplexorpreset.h"
#include "sampler/voicedata/presetcreators.h"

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

// The text of what the store read.
std::string presetFileFuzzRoundTrip(const char* text, size_t size, bool mustParse)
{
    CPresetStore store;
    presetFileFuzzSetUp(store);
    bool ok = store.loadText(text, int32_t(size));
    if (mustParse && !ok) abort();
    std::string out;
    store.writeText(out);
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536) return 0;
    std::string first = presetFileFuzzRoundTrip(reinterpret_cast<const char*>(data), size, false);
    // An envelope read from an odd element order may settle its loop indexes
    // only on its second read; from then on the text must stay the same.
    std::string second = presetFileFuzzRoundTrip(first.data(), first.size(), true);
    std::string third = presetFileFuzzRoundTrip(second.data(), second.size(), true);
    if (third != second) abort();
    return 0;
}
