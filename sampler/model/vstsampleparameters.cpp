/*
 * Sets up, resets and frees the settings block of a zone, and keeps its gain product and published
 * curve tables consistent. setDefaults ends with updateEffectiveGain, which must run again after a
 * change to volume, ampEnvAmount or boost. replaceCurveTable swaps a table pointer atomically and
 * frees the old table after VstRenderGuard::synchronize; the destructor frees the tables that are
 * left.
 */
#include "sampler/model/vstsampleparameters.h"

#include "sampler/model/vstrenderguard.h"

#include <cstring>
#include <new>

VstSampleParameters::VstSampleParameters()
{
    for (VstSampleLoop& loop : loops)
        loop.reset();
}

VstSampleParameters::~VstSampleParameters()
{
    for (int32_t row = 0; row < kCurveRows; ++row) {
        // No render pass reads a zone that is being destroyed.
        delete[] modCurveTables[row].exchange(nullptr);
        // The curve type belongs to the zone, which frees its curves first.
        modCurves[row] = nullptr;
    }
}

// channelCount, position and the curve pointers are not touched here, so a reset keeps them.
void VstSampleParameters::setDefaults()
{
    for (VstSampleLoop& loop : loops)
        loop.reset();
    volume = 1.0;
    pan = 0.5;
    sampleStart = 0;
    sampleEnd = 0;
    cutoff = 1.0f;
    resonance = 0;
    filterEnvAmount = 0.5f;
    fatness = 0;
    filterSlope = 0;
    filterVelocity = 0;
    ampEnvAmount = 1.0f;
    tuneFine = 0.5f;
    spread = 0;
    velocityAmount = 0.5f;
    glide = 0;
    lfo1Frequency = 0.22566667f;
    lfo1Delay = 0.5f;
    lfo1Sync = 0;
    lfo2Frequency = 0.25f;
    lfo2Delay = 0.5f;
    lfo2Sync = 0;
    boost = 0;
    keyOffDecay = 0;
    voicePriority = 0;
    for (int32_t i = 0; i < kModRows; ++i) {
        // On the scale 200 × value - 100, row 0 starts at 16.7 and the other rows at 0.
        modValues[i] = i == 0 ? 0.58333333f : 0.5f;
        modValueLow[i] = 0;
        modValueHigh[i] = 1.0f;
        modSource[i] = 0;
        modAmountSource[i] = 0;
        modDestination[i] = 0;
    }
    for (int32_t i = 0; i < kShapingSources; ++i)
        shaping[i] = { 0.5f, 1.0f };
    shaping[7].range = 0.05f; // Mod
    for (int32_t i = 0; i < 4; ++i) {
        ctrlShapingOffset[i] = 0.5f;
        ctrlShapingRange[i] = 1.0f;
        ctrlShapingFunction[i] = 0;
    }
    releaseAmount = 1.0f;
    for (int32_t i = 0; i < 3; ++i) {
        triggerLow[i] = 0;
        triggerHigh[i] = 1.0f;
        triggerBool[i] = 0;
    }
    static constexpr uint8_t kTriggerControllers[3] = { 1, 2, 11 };
    std::memcpy(triggerController, kTriggerControllers, sizeof triggerController);
    static constexpr uint8_t kConditions[4] = { 1, 0, 0, 0 };
    std::memcpy(triggerCondition, kConditions, sizeof triggerCondition);
    triggerLogic = 0;
    velocityLow = 1;
    velocityHigh = 127;
    keyLow = 1;
    keyHigh = 127;
    rootKey = 36;
    octave = 5;
    coarse = 0;
    voiceGroup = 0;
    output = 0;
    filterType = 0;
    lfo1Waveform = lfo2Waveform = 0;
    startRange = 0;
    releaseMode = 0;
    static constexpr uint8_t kControllers[4] = { 7, 10, 74, 71 };
    std::memcpy(controllers, kControllers, sizeof controllers);
    static constexpr uint8_t kShapingFunctions[kShapingSources] = { 0, 1, 0, 1, 0, 0, 1, 0, 1 };
    std::memcpy(shapingFunction, kShapingFunctions, sizeof shapingFunction);
    filterVendor = 0;
    loopSet = 0;
    flags = kFlagCtrlInRelease;
    name[0] = 0;
    // Rows 0 and 1 get sources but no destination, so no row is active.
    modSource[0] = 4;
    modAmountSource[0] = 22;
    modSource[1] = 5;
    modAmountSource[1] = 1;
    // Runs last because it needs the volume, ampEnvAmount and boost set above; with them the
    // result is 1.0 × 1.0 = 1.0.
    updateEffectiveGain();
}

void VstSampleParameters::updateEffectiveGain()
{
    double gain = volume * ampEnvAmount;
    // A boost of 1 multiplies by 65, about 36.3 dB.
    if (boost > 0) gain *= 1.0 + 64.0 * boost;
    effectiveGain = float(gain);
}

bool VstSampleParameters::isModRowActive(int32_t row) const
{
    return row >= 0 && row < kModRows && modSource[row] != 0 && modAmountSource[row] != 0 && modDestination[row] != 0;
}

void VstSampleParameters::replaceCurveTable(int32_t row, uint16_t* table)
{
    if (row < 0 || row >= kCurveRows) {
        // The call owns table from the start, so a bad row frees it instead of leaking it.
        delete[] table;
        return;
    }
    uint16_t* old = modCurveTables[row].exchange(table, std::memory_order_acq_rel);
    if (old) {
        // The swap comes first so that new readers get the new table; the old one is deleted after
        // the wait for passes that may still hold it.
        VstRenderGuard::synchronize();
        delete[] old;
    }
}

void VstSampleParameters::setName(const char* text)
{
    if (!text) text = "";
    size_t n = std::strlen(text);
    // Leaves room for the zero byte: 63 of the 64 bytes can hold text.
    if (n > sizeof name - 1) n = sizeof name - 1;
    std::memcpy(name, text, n);
    name[n] = 0;
}
