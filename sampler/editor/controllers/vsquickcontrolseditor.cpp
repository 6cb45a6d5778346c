#include "sampler/editor/controllers/vsquickcontrolseditor.h"

#include "framework/core/fmessage.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vseffectscontroller.h"
#include "sampler/engine/data/vseffect.h"
#include "sampler/engine/data/xfadeenvelope.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/hostparamstructure.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginui/cpresetcontroller.h"

#include <cstdio>
#include <cstring>

namespace {

VsParamInformer* gQuickInformer = nullptr;
int32_t gQuickInformerReads = 0;

} // namespace

void VsParamMenuBuilder::addParam(VSTXmlNodes::Param* param, int32_t id, VSTXmlNodes::ValueType* type, void* context)
{
    (void)type;
    if (auto* menu = static_cast<UMenu*>(context))
        menu->addItem(param ? param->getName() : "", id);
}

void* VsParamMenuBuilder::addGroup(VSTXmlNodes::Group* group, VSTXmlNodes::Template* templ, void* context)
{
    (void)templ;
    auto* parent = static_cast<UMenu*>(context);
    auto* sub = new UMenu(group ? group->getName() : "");
    if (parent)
        parent->appendMenuItem(sub);
    return sub;
}

VsParamInformer::VsParamInformer()
    : menu(new UMenu)
{
    ++gQuickInformerReads;
    auto* structure = new VSTParamStructure;
    if (loadUserParamStructure(*structure) && structure->getRoot()) {
        menu->addItem("Not assigned", VsQuickControlsEditor::kNotAssigned);
        menu->addItem("~-~");
        VsParamMenuBuilder builder;
        if (!structure->build(&builder, menu))
            menu->removeAll();
    }
    structure->release();
}

VsParamInformer::~VsParamInformer()
{
    menu->release();
    if (gQuickInformer == this)
        gQuickInformer = nullptr;
}

VsParamInformer* VsParamInformer::retainShared()
{
    if (gQuickInformer)
        gQuickInformer->incRef();
    else
        gQuickInformer = new VsParamInformer;
    return gQuickInformer;
}

int32_t VsParamInformer::getReadCount() { return gQuickInformerReads; }

// ---------------------------------------------------------------------------

VsQuickControlsEditor::VsQuickControlsEditor(BriselEditor* editor)
    : VsEditorController(editor)
{
    if (editor)
        static_cast<UPluginEditor*>(editor)->addDependent(this);
    presets = new CPresetController(&CPresetStore::instance(), CPresetStore::kQuickControls, nullptr, 0);
    informer = VsParamInformer::retainShared();
    char name[32];
    for (int32_t q = 0; q < kControls; ++q) {
        std::snprintf(name, sizeof name, "param%d", int(q + 1));
        addAliasValue(nullptr, kTagParam + q, name);
        std::snprintf(name, sizeof name, "paramType%d", int(q + 1));
        addBoolValue(this, kTagType + q, name);
        std::snprintf(name, sizeof name, "target%d", int(q + 1));
        addStringValue(this, kTagTarget + q, name);
        std::snprintf(name, sizeof name, "select%d", int(q + 1));
        addValue(new UMenuValue(informer->getMenu(), true), this, kTagSelect + q, name)->setValue(kNotAssigned);
        std::snprintf(name, sizeof name, "edit%d", int(q + 1));
        addBoolValue(this, kTagEdit + q, name);
    }
    addBoolValue(this, kTagBypass, "bypassFX");
    addBoolValue(this, kTagSetDefault, "setDefault");
    rebuildAll();
}

VsQuickControlsEditor::~VsQuickControlsEditor()
{
    if (editor)
        static_cast<UPluginEditor*>(editor)->removeDependent(this);
    removeAll();
    presets->decRef();
    informer->decRef();
}

UMenu* VsQuickControlsEditor::getMenu() const { return informer->getMenu(); }

VstSamplerPatch* VsQuickControlsEditor::program() const
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSamplerPatch* patch = sampler ? sampler->getFocusPatch() : nullptr;
    return patch ? patch->getProgramPatch() : nullptr;
}

IController* VsQuickControlsEditor::getController(const char* name)
{
    return name && !std::strcmp(name, "presets") ? presets : nullptr;
}

void VsQuickControlsEditor::rebuild(int32_t q)
{
    char aliasName[24];
    std::snprintf(aliasName, sizeof aliasName, "param%d", int(q + 1));
    auto* alias = dynamic_cast<UAliasValue*>(UValueContainer::findValue(aliasName));
    if (!alias)
        return;
    VstSamplerPatch* p = program();
    VsUserParamSet* set = p ? p->getQuickControls(false) : nullptr;
    const int32_t target = set ? set->getControl(q).target : -1;
    UValue* bound = nullptr;
    char name[160] = {};
    if (target >= 0) {
        if (target <= 256 && editor)
            bound = editor->findParameterValue(target + 128);
        if (set->getControl(q).name[0])
            std::snprintf(name, sizeof name, "%s", set->getControl(q).name);
        else if (target >= 413 && target <= 416)
            std::snprintf(name, sizeof name, "Midi Contr. %d", int(target - 412));
        else if (VstSample* zone = editor->getSampler() ? editor->getSampler()->getCurrentSample() : nullptr)
            zone->getParameterName(target, name);
        else if (VstSampler* sampler = editor->getSampler())
            sampler->getParameterName(target + VstSampler::kGlobalParameters, name);
    }
    alias->setProxiedValue(bound);
    if (auto* text = static_cast<UStringValue*>(findValueByTag(kTagTarget + q))) {
        text->setText(name);
        text->changed(kChanged);
    }
    setValueOf(kTagSelect + q, target >= 0 ? target : kNotAssigned);
    setValueOf(kTagType + q, set && target >= 0 && (set->getControl(q).kind & 0xFF) == 2 ? 1 : 0);
    setEnabledOf(kTagTarget + q, target >= 0);
    setEnabledOf(kTagEdit + q, target >= 0);
}

void VsQuickControlsEditor::rebuildAll()
{
    for (int32_t q = 0; q < kControls; ++q)
        rebuild(q);
    refreshBypass();
}

void VsQuickControlsEditor::refreshBypass()
{
    VstSamplerPatch* p = program();
    VsEffectSlots* slots = p ? p->getInsertEffects(false, false) : nullptr;
    setEnabledOf(kTagBypass, slots && slots->getEffectCount() > 0);
    setValueOf(kTagBypass, slots && slots->isEffectActive() ? 1 : 0);
}

void VsQuickControlsEditor::update(CmObject* sender, int32_t message)
{
    if (editor && sender == static_cast<UPluginEditor*>(editor)) {
        if (message == 1001) {
            rebuildAll();
            presets->selectPreset(CPresetControllerBase::kNone);
        }
        return;
    }
    if (message != kChanged || !sender || !sender->isKindOf("UValue"))
        return;
    auto* value = static_cast<UValue*>(sender);
    const int32_t t = value->getTag();
    const int32_t v = value->getValue();
    VstSamplerPatch* p = program();
    if (t >= kTagSelect && t < kTagSelect + kControls && p) {
        VsUserParamSet* set = p->getQuickControls(true);
        if (!set)
            return;
        const int32_t q = t - kTagSelect;
        if (v == kNotAssigned)
            set->resetControl(q);
        else {
            // A new assignment shows the parameter's own name.
            set->setTarget(q, v);
            set->setName(q, "");
        }
        rebuild(q);
    } else if (t >= kTagType && t < kTagType + kControls && p) {
        if (VsUserParamSet* set = p->getQuickControls(true)) {
            const int32_t q = t - kTagType;
            set->setKind(q, int16_t((set->getControl(q).kind & 0xFF00) | (v ? 2 : 1)));
        }
    } else if (t >= kTagTarget && t < kTagTarget + kControls && p) {
        if (VsUserParamSet* set = p->getQuickControls(true)) {
            FTypes::String text;
            value->toString(text);
            set->setName(t - kTagTarget, text.text());
        }
    } else if (t == kTagBypass && p) {
        if (VsEffectSlots* slots = p->getInsertEffects(false, false)) {
            slots->setAllActive(v != 0);
            if (editor && editor->getSampler())
                editor->getSampler()->updateProgramEffectFlags();
            if (auto* fx = dynamic_cast<VsEffectsController*>(editor->findControllerObject("insertFx")))
                fx->refreshOnStates();
        }
    } else if (t == kTagSetDefault && v && p) {
        if (VsUserParamSet* set = p->getQuickControls(true)) {
            set->setDefaults();
            rebuildAll();
        }
    }
}

int32_t VsQuickControlsEditor::receiveMessage(FMessage* message)
{
    if (message && message->isName("effectsChanged")) {
        refreshBypass();
        return 1;
    }
    return VsEditorController::receiveMessage(message);
}
