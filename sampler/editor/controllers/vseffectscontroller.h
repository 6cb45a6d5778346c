#pragma once
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/voicedata/ipresetlist.h"
#include "sampler/voicedata/vseffect.h"

class CPresetController;
class UMenu;
class VsEffectSlots;

// One parameter of an effect, 0..32767, shown in the effect's own words.
class VsEffectValue : public UFloatDefValue
{
public:
    VsEffectValue(VsEffect* effect, int32_t parameter);

    void toString(FTypes::String& text) const override;
    // The effect's own parser first; else a percentage clamped to 0..100.
    void fromString(const char* text) override;

private:
    VsEffect* effect;
    int32_t parameter;
};

// The parameter values of the effect in one slot and its preset list.
class VsEffectParamController : public CmObject, public UValueContainer, public IVsEffectEditor, public IPresetTarget
{
    CM_DECLARE_IDENTITY(VsEffectParamController, CmObject)
public:
    static constexpr int32_t kFirstParamTag = 100;

    VsEffectParamController(VsEffect* effect, CmObject* owner, bool parameterNames);
    ~VsEffectParamController() override;
    VsEffectParamController(const VsEffectParamController&) = delete;
    VsEffectParamController& operator=(const VsEffectParamController&) = delete;
    VsEffectParamController* clone() const override { return nullptr; }

    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }

    void update(CmObject* sender, int32_t message) override;
    IController* getController(const char* name) override;
    bool checkCondition(const char* condition) override;
    // "paramContainer": "effectParameterViewInner" with these values,
    // scrolling when the node is lower than the built view.
    UView* createControl(FViewNode* node, CmObject* description) override;
    void effectChanged(VsEffect* effect, int32_t code) override;
    bool handlePreset(int32_t code, CPresetItem* item, int32_t userValue) override;

    VsEffect* getEffect() const { return effect; }
    CPresetController* getPresets() const { return presets; }
    // Reads the effect's parameters into the values.
    void readParameters();

private:
    VsEffect* effect;
    CmObject* owner;
    CPresetController* presets = nullptr;
};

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
    VsEffect* getShownEffect() const { return paramViewEffect; }

    void refresh();
    void resetValues();
    void refreshOnStates();

    VsEffectSlots* getSlots() const { return slots; }
    VsEffectParamController* getParamController(int32_t slot) const
    {
        return slot >= 0 && slot < 4 ? params[slot] : nullptr;
    }
    // The menu of effects and their presets every effects page shares.
    static UMenu* getEffectsMenu();
    static void rebuildEffectsMenu();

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
