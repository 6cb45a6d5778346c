#pragma once
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/voicedata/ipresetlist.h"
#include "sampler/voicedata/vseffect.h"

class CPresetController;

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
