#pragma once
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/editor/controllers/vsmodadjustcontroller.h"
#include "sampler/voicedata/ipresetlist.h"

#include <memory>

class CPresetController;
class UMenu;
class XFadeEnvelope;

// The modulation matrix page ("modulation"): twelve rows of source, amount
// source and destination of the focused zone, the adjust panel of the
// chosen source and modulation presets with incremental load.
class VsModulationController : public VsEditorController, public IPresetTarget
{
    CM_DECLARE_IDENTITY(VsModulationController, VsEditorController)
public:
    static constexpr int32_t kRows = 12;
    enum : int32_t {
        kTagSource = 100,
        kTagEditSource = 112,
        kTagAmount = 124,
        kTagEditAmount = 136,
        kTagDestination = 148,
        kTagSourceValue = 160,
        kTagAmountValue = 172,
        kTagAdjustTitle = 184,
        kTagModWheelUsed = 219,
        kTagPitchWheelUsed = 220,
    };

    explicit VsModulationController(BriselEditor* editor);
    ~VsModulationController() override;
    VsModulationController(const VsModulationController&) = delete;
    VsModulationController& operator=(const VsModulationController&) = delete;
    VsModulationController* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    CmObject* findValue(const char* name) override;
    IController* getController(const char* name) override;
    bool handlePreset(int32_t code, CPresetItem* item, int32_t userValue) override;
    // "modulationSlots" (the twelve rows, scrolling), "modulationAdjust"
    // (the adjust panel's container) and "modulationFullView".
    UView* createControl(FViewNode* node, CmObject* description) override;
    UView* getSlotsView() const { return slotsView; }
    UView* getAdjustView() const { return adjustView; }

    void refresh();
    void refreshRow(int32_t row);
    void showAdjust(int32_t code, bool force);

    // The adjust record of a source; false when it has no settings.
    static bool adjustRecord(int32_t code, VsModAdjustController::Record& record);
    // The source menu's text of a code.
    const char* sourceText(int32_t code) const;

    VsModAdjustController* getAdjust() const { return adjust; }
    CPresetController* getPresets() const { return presets; }
    int32_t getAdjustSource() const { return adjustSource; }

protected:
    void catchUp() override { refresh(); }

private:
    VstSample* zone() const;
    void setZoneParameter(int32_t p, float value);
    void wheelFlags();
    bool applyPreset(CPresetItem* item);
    bool capturePreset(CPresetItem* item);

    CPresetController* presets = nullptr;
    VsModAdjustController* adjust = nullptr;
    UMenu* sourceMenu = nullptr;
    int32_t adjustSource = -1;
    int32_t buildingRow = 0;
    UView* slotsView = nullptr;
    UView* adjustView = nullptr;
    // The twelve rows from "modulation:slot" in one column.
    UView* buildRows();
    void fillAdjustView();
};
