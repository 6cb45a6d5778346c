#pragma once
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ufloatvalue.h"
#include "sampler/editor/controllers/parameditcontroller.h"
#include "sampler/editor/controllers/vscurveparamproxy.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/editor/controllers/vsmodcontrollervalue.h"
#include "sampler/editor/controllers/vsparamchanged.h"
#include "sampler/editor/controllers/vsparaminformer.h"
#include "sampler/editor/controllers/vsparammenubuilder.h"
#include "sampler/editor/controllers/vsparammodevalue.h"
#include "sampler/editor/controllers/vsparamtypevalue.h"
#include "sampler/editor/controllers/vsquickmenuvalue.h"
#include "sampler/editor/controllers/vsuserparamvalue.h"
#include "sampler/model/vstparamstructure.h"
#include "sampler/pluginui/vstparameterproxy.h"
#include "sampler/voicedata/ipresetlist.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <string>
#include <vector>

class CPresetController;
class CControl;
class UMenu;
class VsEffectsController;
class VstSample;
class VstSampler;
class VstSamplerPatch;

// The quick-control page ("quickControls"): the eight quick controls of the
// current program, their assignments, names, types and edit buttons, and the
// program effects' bypass.
class VsQuickControlsEditor : public VsEditorController, public IPresetTarget
{
    CM_DECLARE_IDENTITY(VsQuickControlsEditor, VsEditorController)
public:
    static constexpr int32_t kControls = 8;
    enum : int32_t {
        kTagParam = 100,
        kTagType = 108,
        kTagSelect = 116,
        kTagTarget = 124,
        kTagEdit = 132,
        kTagBypass = 141,
        kTagSetDefault = 142,
        kNotAssigned = 10000,
    };

    explicit VsQuickControlsEditor(BriselEditor* editor);
    ~VsQuickControlsEditor() override;
    VsQuickControlsEditor(const VsQuickControlsEditor&) = delete;
    VsQuickControlsEditor& operator=(const VsQuickControlsEditor&) = delete;
    VsQuickControlsEditor* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    IController* getController(const char* name) override;
    // Presets of whole quick-control sets.
    bool handlePreset(int32_t code, CPresetItem* item, int32_t userValue) override;
    CPresetController* getPresets() const { return presets; }

    void rebuild(int32_t q);
    void rebuildAll();
    void refreshBypass();
    UMenu* getMenu() const;

    // The value object behind "param%d", and whether it was set through it.
    UValue* getParamValue(int32_t q);
    bool wasChanged(int32_t q);
    // The program-effects page's value for an effect target id; none for others.
    UValue* effectValueFor(int32_t target) const;
    // The instrument's parameter p of the current program changed.
    void parameterChanged(int32_t parameter);
    // The parameter's own name (empty for none).
    void ownName(int32_t target, char* name, int32_t size) const;
    // Items of the menu and its sub-menus tagged with an effect parameter id
    // take the current program's name for it.
    void retitleEffectItems(UMenu* menu) const;

    // How the edit dialog runs ("quickParamEditDialog"); tests replace it.
    using DialogRunner = bool (*)(ParamEditController* controller);
    static void setDialogRunner(DialogRunner runner);

protected:
    void catchUp() override;

private:
    VstSamplerPatch* program() const;
    void releaseValues();
    void enableUserValues();

    CPresetController* presets = nullptr;
    VsParamInformer* informer = nullptr;
    UValue* values[kControls] = {};
};
