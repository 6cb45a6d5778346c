#pragma once
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/voicedata/ipresetlist.h"

#include <memory>

class CPresetController;
class UControl;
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
        kTagClose = 119,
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
    // The curve dialog's "close": its default button.
    UView* viewCreated(UView* view, FViewNode* node) override;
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
    UControl* closeButton = nullptr; // of the curve dialog while it is open
    std::unique_ptr<XFadeEnvelope> curvePresets[kCurvePresets];
};
