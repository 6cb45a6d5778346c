#pragma once
#include "sampler/voicedata/presetcreators.h"
#include "sampler/voicedata/presetobject.h"

#include <cstdint>
#include <memory>

class XFadeEnvelope;

// A snapshot of the modulation matrix of one zone or program: twelve rows,
// four controller numbers, the controller and source transforms and the
// rows' crossfade curves (made on demand).
class VsModulationPreset : public CPresetObject
{
public:
    static constexpr int32_t kRows = 12;
    static constexpr int32_t kCurves = 13;
    static constexpr int32_t kFirstAmountSlot = 22; // selector values 22..33 name the amount slots

    VsModulationPreset();
    ~VsModulationPreset() override;

    const char* getTypeName() const override { return "VsModulationPreset"; }
    bool restore(IPresetRestoreCallback& element) override;
    void store(IPresetStoreCallback& writer) const override;

    // The rows in use (dst not 0), in row order; answers their number.
    int32_t collectUsedEntries(VsModulationRow out[kRows]) const;
    // Marks the amount slots the rows in use name; answers how many.
    int32_t countAmountSlots(bool flags[kRows]) const;

    XFadeEnvelope* getCurve(int32_t row) const { return (row >= 0 && row < kCurves) ? curves[row].get() : nullptr; }
    // The row's curve, made with 4 points when missing.
    XFadeEnvelope* makeCurve(int32_t row);

    VsModulationRow entries[kRows];
    int32_t controllers[4] = { 0, 0, 0, 0 };
    VsControllerRange controllerRof[4];
    VsControllerRange rof[8];

private:
    std::unique_ptr<XFadeEnvelope> curves[kCurves];
};

CPresetObject* createModulationPreset(); // "Modulation"
