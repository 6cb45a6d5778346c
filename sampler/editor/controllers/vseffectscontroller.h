#pragma once
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/editor/controllers/vseffectparamcontroller.h"
#include "sampler/editor/controllers/vseffectvalue.h"
#include "sampler/voicedata/ipresetlist.h"
#include "sampler/voicedata/vseffect.h"

class CPresetController;
class UMenu;
class VsEffectSlots;

// One bank of four effect slots: "insertFx" (kind 0, the program's insert
// slots), "programFx" (kind 1, its program effects and sends) and "sendFx"
// (kind 2, the instrument's send effects).
class VsEffectsController : public VsEditorController
{
    CM_DECLARE_IDENTITY(VsEffectsController, VsEditorController)
public:
    enum : int32_t { kInsert = 0, kProgram = 1, kSend = 2 };
    enum : int32_t {
        kTagSelect = 100,
        kTagActive = 104,
        kTagName = 108,
        kTagMenu = 112,
        kTagPreset = 116,
        kTagOutput = 120,
        kTagSendLevel = 124,
        kTagParam = 128,
        kNoEffect = 30000,
        kNoOutput = -9999,
    };

    VsEffectsController(BriselEditor* editor, int32_t kind);
    ~VsEffectsController() override;
    VsEffectsController(const VsEffectsController&) = delete;
    VsEffectsController& operator=(const VsEffectsController&) = delete;
    VsEffectsController* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    IController* getController(const char* name) override;
    bool checkCondition(const char* condition) override;
    // "paramView": the container of the selected slot's parameter view.
    UView* createControl(FViewNode* node, CmObject* description) override;
    UView* getParamView() const { return paramView; }
    // The effect whose parameters the parameter view shows; none.
    VsEffect* getShownEffect()
    {
        bringUpToDate();
        return paramViewEffect;
    }

    void refresh();
    void resetValues();
    void refreshOnStates();

    VsEffectSlots* getSlots()
    {
        bringUpToDate();
        return slots;
    }
    VsEffectParamController* getParamController(int32_t slot)
    {
        bringUpToDate();
        return slot >= 0 && slot < 4 ? params[slot] : nullptr;
    }
    // The menu of effects and their presets every effects page shares.
    static UMenu* getEffectsMenu();
    static void rebuildEffectsMenu();

protected:
    void catchUp() override { refresh(); }

private:
    void refreshSlot(int32_t slot);
    void selectSlot(int32_t slot);
    void chooseEffect(int32_t slot, int32_t choice);
    void effectsChanged();

    int32_t kind;
    VsEffectSlots* slots = nullptr;
    VsEffectParamController* params[4] = {};
    int32_t shownSlot = -1;
    UView* paramView = nullptr;
    VsEffect* paramViewEffect = nullptr;
};
