#pragma once
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/voicedata/ipresetlist.h"

#include <memory>

class CPresetController;
class UMenu;
class XFadeEnvelope;

// The settings of one modulation source of the focused zone: offset, range,
// response function, controller number and user curve. Owned by the
// modulation page, which configures and refreshes it. Main thread.
class VsModAdjustController : public VsEditorController
{
    CM_DECLARE_IDENTITY(VsModAdjustController, VsEditorController)
public:
    enum : int32_t {
        kTagMidiCC = 100,
        kTagOffset = 101,
        kTagRange = 102,
        kTagFunction = 103,
        kTagXFadeEdit = 104,
        kTagXFadeEnabled = 105,
        kTagCurveEditor = 106,
        kTagPresetFirst = 107,
        kUserCurve = 10,
    };
    // Source code, controller-number parameter (0 none), offset, range and
    // function parameters, curve slot.
    struct Record
    {
        int32_t source = 0, controller = 0, offset = 0, range = 0, function = 0, curve = 0;
    };

    static constexpr int32_t kCurvePresets = 12;

    explicit VsModAdjustController(BriselEditor* editor);
    ~VsModAdjustController() override;
    VsModAdjustController(const VsModAdjustController&) = delete;
    VsModAdjustController& operator=(const VsModAdjustController&) = delete;
    VsModAdjustController* clone() const override { return nullptr; }

    void configure(const Record& record);
    void update(CmObject* sender, int32_t message) override;
    bool checkCondition(const char* condition) override;
    void pushCurve();
    const Record& getRecord() const { return record; }
    const XFadeEnvelope* getCurvePreset(int32_t k) const { return curvePresets[k].get(); }
    // "XFadeEditor" and "XFadePreview" over the zone's curve of the slot.
    UView* createControl(FViewNode* node, CmObject* description) override;
    void valueChanged(CControl* control) override;
    CControl* getCurveEditor() const { return curveEditor; }
    CControl* getCurvePreview() const { return curvePreview; }
    // Runs the curve dialog "modulation:XFadeDialog" over the page; tests
    // put in a runner of their own, null restores the modal one.
    using CurveDialogRunner = bool (*)(VsModAdjustController* page);
    static void setCurveDialogRunner(CurveDialogRunner runner);

private:
    VstSample* zone() const;
    void markCurveViews();
    Record record;
    CControl* curveEditor = nullptr;
    CControl* curvePreview = nullptr;
    std::unique_ptr<XFadeEnvelope> curvePresets[kCurvePresets];
};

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
