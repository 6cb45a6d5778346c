#pragma once
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/model/vstparamstructure.h"

class CPresetController;
class UMenu;
class VsEffectsController;
class VstSamplerPatch;

// Turns the parameter-structure file into the assignment menu: groups
// become sub-menus, parameters items tagged with their ids.
class VsParamMenuBuilder : public IVSTParamBuilder
{
public:
    void addParam(VSTXmlNodes::Param* param, int32_t id, VSTXmlNodes::ValueType* type, void* context) override;
    void* addGroup(VSTXmlNodes::Group* group, VSTXmlNodes::Template* templ, void* context) override;
};

// The assignment menu every quick-control page shares, read once from
// "userparams.vstxml" in the bundle's resources. A missing or malformed
// file leaves the menu empty.
class VsParamInformer : public CmObject
{
public:
    static VsParamInformer* retainShared();
    UMenu* getMenu() const { return menu; }
    // How often the file was read in this process.
    static int32_t getReadCount();

    ~VsParamInformer() override;

private:
    VsParamInformer();
    UMenu* menu;
};

// The quick-control page ("quickControls"): the eight quick controls of the
// current program, their assignments, names, types and edit buttons, and the
// program effects' bypass.
class VsQuickControlsEditor : public VsEditorController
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

    void rebuild(int32_t q);
    void rebuildAll();
    void refreshBypass();
    UMenu* getMenu() const;

private:
    VstSamplerPatch* program() const;

    CPresetController* presets = nullptr;
    VsParamInformer* informer = nullptr;
};
