#pragma once
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ufloatvalue.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/editor/controllers/vsparammodevalue.h"
#include "sampler/editor/controllers/vsparamtypevalue.h"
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

// Whether a quick control's value was set through the quick control.
class VsParamChanged
{
public:
    virtual bool wasChanged() const = 0;

protected:
    ~VsParamChanged() = default;
};

// A quick control on a zone or program parameter p (the proxy of index
// p + 128): it reads the entry's target folder (else the program) through
// the entry's curve, and writes through the instrument's quick-control
// setter, so the curve, the switch mode and the target folder apply.
class VsUserParamValue : public VstSamplerParameter, public VsUserParamSet::Dependent, public VsParamChanged
{
public:
    VsUserParamValue(VstSampler* sampler, VstSamplerPatch* program, int32_t control, int32_t parameter);
    ~VsUserParamValue() override;
    VsUserParamValue(const VsUserParamValue&) = delete;
    VsUserParamValue& operator=(const VsUserParamValue&) = delete;
    VsUserParamValue* clone() const override { return nullptr; }

    float getNormalized() const override;
    void applyToTarget(float value) override;
    // The zone's text, else a number over the step range ("%" for 32768 steps).
    void toString(FTypes::String& text) const override;
    // The zone's parser first, else a number over the step range.
    void fromString(const char* text) override;
    void quickControlChanged(VsUserParamSet* set, int32_t index) override;
    bool wasChanged() const override { return changedFlag; }
    // An envelope time also starts an envelope edit of its envelope.
    void beginEdit() override;
    // The editor reports the parameter changed: redraw, and count as set.
    void parameterChanged();

    int32_t getParameter() const { return parameter; }
    int32_t getControl() const { return control; }
    // The zone read: the target folder's, else the program's.
    VstSample* targetZone() const;

private:
    const VsUserParamSet::Control* entry() const;
    int32_t textRange() const;

    VstSamplerPatch* program;
    VsUserParamSet* set;
    int32_t control;
    int32_t parameter;
    bool changedFlag = false;
};

// A quick control on an effect parameter, send level or on state: the
// page's effect value seen through the entry's curve.
class VsCurveParamProxy : public VSTParameterProxy, public VsParamChanged
{
public:
    VsCurveParamProxy(VstSampler* sampler, VstSamplerPatch* program, int32_t control, UValue* effectValue);
    ~VsCurveParamProxy() override;
    VsCurveParamProxy(const VsCurveParamProxy&) = delete;
    VsCurveParamProxy& operator=(const VsCurveParamProxy&) = delete;
    VsCurveParamProxy* clone() const override { return nullptr; }

    float getNormalized() const override;
    void setNormalized(float value) override;
    void toString(FTypes::String& text) const override;
    void fromString(const char* text) override;
    void update(CmObject* sender, int32_t message) override;
    bool wasChanged() const override { return changedFlag; }
    UValue* getWrapped() const { return wrapped; }

protected:
    int32_t getHostIndex() const override { return -1; }

private:
    const VsUserParamSet::Control* entry() const;

    VstSamplerPatch* program;
    int32_t control;
    UValue* wrapped;
    bool changedFlag = false;
};

// A quick control on one of the zone's four assignable MIDI controllers:
// the knob follows the controller's last value on idle passes and edits
// send it as a queued controller.
class VsModControllerValue : public UFloatValue, public VsParamChanged
{
public:
    VsModControllerValue(VstSampler* sampler, VstSamplerPatch* program, int32_t control, int32_t slot);
    ~VsModControllerValue() override;
    VsModControllerValue(const VsModControllerValue&) = delete;
    VsModControllerValue& operator=(const VsModControllerValue&) = delete;

    void toString(FTypes::String& text) const override;
    void fromString(const char* text) override;
    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool wasChanged() const override { return changedFlag; }
    // The idle work: read the controller, move the knob.
    void follow();
    int32_t getLastControllerValue() const { return lastSeen; }

private:
    const VsUserParamSet::Control* entry() const;
    void send(float normalized);

    VstSampler* sampler;
    VstSamplerPatch* program;
    int32_t control;
    int32_t slot;
    int32_t lastSeen = -1;
    bool changedFlag = false;
    bool sending = false;
};

// A quick control's assignment menu ("select%d"): before the menu shows, the
// page titles its effect-parameter items with the current program's names.
class VsQuickMenuValue : public UMenuValue
{
public:
    using UMenuValue::UMenuValue;
    void prepareMenu() override;
};

// The edit dialog of one quick control: its target folder, mode and type,
// and the presets of its curve.
class ParamEditController : public CmObject, public UValueContainer, public IPresetTarget
{
public:
    enum : int32_t { kTagUrl = 100, kTagFolder = 101, kTagMode = 102, kFolderBase = 1000 };

    ParamEditController(VsUserParamSet* set, int32_t control, VstSamplerPatch* program);
    ~ParamEditController() override;
    ParamEditController(const ParamEditController&) = delete;
    ParamEditController& operator=(const ParamEditController&) = delete;
    ParamEditController* clone() const override { return nullptr; }

    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }
    void update(CmObject* sender, int32_t message) override;
    IController* getController(const char* name) override;
    // "XFadeEditor": the entry's curve, both ends fixed in place (once).
    UView* createControl(FViewNode* node, CmObject* description) override;
    bool handlePreset(int32_t code, CPresetItem* item, int32_t userValue) override;

    void refresh();
    UMenu* getFolderMenu() const { return folderMenu; }
    CControl* getCurveEditor() const { return curveEditor; }
    const std::vector<std::string>& getFolderUrls() const { return urls; }

private:
    void collectFolders(UMenu* menu, VstSamplerPatch* folder, const char* url);

    VsUserParamSet* set;
    int32_t control;
    VstSamplerPatch* program;
    UMenu* folderMenu = nullptr;
    CPresetController* presets = nullptr;
    CControl* curveEditor = nullptr;
    std::vector<std::string> urls;
};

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
    UValue* getParamValue(int32_t q) const { return q >= 0 && q < kControls ? values[q] : nullptr; }
    bool wasChanged(int32_t q) const;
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

private:
    VstSamplerPatch* program() const;
    void releaseValues();

    CPresetController* presets = nullptr;
    VsParamInformer* informer = nullptr;
    UValue* values[kControls] = {};
};
