#include "sampler/editor/controllers/vsquickcontrolseditor.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/editor/controllers/vseffectscontroller.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/hostparamstructure.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginui/cpresetcontroller.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

VsParamInformer* gQuickInformer = nullptr;
int32_t gQuickInformerReads = 0;

bool quickRunDialog(ParamEditController* controller)
{
    UIWizard* wizard = UIWizard::getInstance();
    return wizard && wizard->runTemplateDialog("quickParamEditDialog", controller, 0, "Quick Control", 8);
}

VsQuickControlsEditor::DialogRunner gQuickDialogRunner = &quickRunDialog;

const VsUserParamSet::Control* quickEntry(VstSamplerPatch* program, int32_t control)
{
    VsUserParamSet* set = program ? program->getQuickControls(false) : nullptr;
    return set ? &set->getControl(control) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------

VsUserParamValue::VsUserParamValue(VstSampler* sampler, VstSamplerPatch* p, int32_t q, int32_t parameterIndex)
    : VstSamplerParameter(sampler, parameterIndex + VstSampler::kGlobalParameters)
    , program(p)
    , set(p ? p->getQuickControls(false) : nullptr)
    , control(q)
    , parameter(parameterIndex)
{
    if (set)
        set->addDependent(this);
}

VsUserParamValue::~VsUserParamValue()
{
    if (set)
        set->removeDependent(this);
}

const VsUserParamSet::Control* VsUserParamValue::entry() const { return set ? &set->getControl(control) : nullptr; }

VstSample* VsUserParamValue::targetZone() const
{
    const VsUserParamSet::Control* e = entry();
    VstSamplerPatch* patch = e && e->program ? e->program : program;
    return patch ? patch->getFirstSample(true) : nullptr;
}

float VsUserParamValue::getNormalized() const
{
    VstSample* zone = targetZone();
    if (!zone)
        return 0.0f;
    const float x = zone->getParameter(parameter);
    const VsUserParamSet::Control* e = entry();
    return e && e->curve ? e->curve->inverse(x) : x;
}

int32_t VsUserParamValue::textRange() const { return getMax() == kDefaultSteps ? 100 : getMax(); }

void VsUserParamValue::toString(FTypes::String& text) const
{
    char display[100] = {};
    if (VstSample* zone = targetZone())
        zone->getParameterDisplay(parameter, display);
    if (display[0]) {
        text = display;
        return;
    }
    std::snprintf(display, sizeof display, "%d%s", int(float(textRange()) * getNormalized() + 0.5f),
        getMax() == kDefaultSteps ? "%" : "");
    text = display;
}

void VsUserParamValue::fromString(const char* text)
{
    VstSample* zone = targetZone();
    if (!zone || !text)
        return;
    float value = 0.0f;
    if (!zone->stringToParameter(parameter, text, value)) {
        int n = 0;
        if (std::sscanf(text, "%d", &n) != 1)
            return;
        value = std::clamp(float(n) / float(textRange()), 0.0f, 1.0f);
    }
    setNormalized(value);
    changedFlag = true;
}

void VsUserParamValue::applyToTarget(float value)
{
    if (VstSampler* sampler = getSampler())
        sampler->setQuickControl(sampler->getFocusChannel(), VsQuickControlsEditor::kNotAssigned + control, value,
            false);
    changedFlag = true;
}

void VsUserParamValue::beginEdit()
{
    VstSamplerParameter::beginEdit();
    VstSampler* sampler = getSampler();
    if (!sampler)
        return;
    // Attack, decay and release of the filter and the amplifier envelopes.
    if (parameter == 138 || parameter == 139 || parameter == 242)
        sampler->captureEditReference(138, nullptr);
    else if (parameter == 154 || parameter == 155 || parameter == 240)
        sampler->captureEditReference(154, nullptr);
}

void VsUserParamValue::quickControlChanged(VsUserParamSet* changedSet, int32_t index)
{
    if (changedSet == set && index == control)
        changed(kChanged);
}

void VsUserParamValue::parameterChanged()
{
    if (isEditing())
        return;
    changedFlag = true;
    changed(kChanged);
}

// ---------------------------------------------------------------------------

VsCurveParamProxy::VsCurveParamProxy(VstSampler* sampler, VstSamplerPatch* p, int32_t q, UValue* effectValue)
    : VSTParameterProxy(sampler, 0)
    , program(p)
    , control(q)
    , wrapped(effectValue)
{
    if (wrapped) {
        wrapped->incRef();
        wrapped->addDependent(this);
    }
}

VsCurveParamProxy::~VsCurveParamProxy()
{
    if (wrapped) {
        wrapped->removeDependent(this);
        wrapped->decRef();
    }
}

const VsUserParamSet::Control* VsCurveParamProxy::entry() const { return quickEntry(program, control); }

float VsCurveParamProxy::getNormalized() const
{
    if (!wrapped)
        return 0.0f;
    const float x = wrapped->getNormalized();
    const VsUserParamSet::Control* e = entry();
    if (!e || !e->curve || (e->kind & 0xFF) == 2)
        return x;
    return e->curve->inverse(x);
}

void VsCurveParamProxy::setNormalized(float value)
{
    if (!wrapped)
        return;
    value = std::clamp(value, 0.0f, 1.0f);
    const VsUserParamSet::Control* e = entry();
    if (e && e->curve && (e->kind & 0xFF) != 2)
        value = e->curve->value(value);
    changedFlag = true;
    // The effect changes through its own value's path.
    wrapped->setNormalizedNotify(value, true);
}

void VsCurveParamProxy::toString(FTypes::String& text) const
{
    if (wrapped)
        wrapped->toString(text);
}

void VsCurveParamProxy::fromString(const char* text)
{
    if (!wrapped)
        return;
    wrapped->fromString(text);
    changedFlag = true;
}

void VsCurveParamProxy::update(CmObject* sender, int32_t message)
{
    if (sender == wrapped && message == kChanged) {
        changedFlag = true;
        changed(kChanged);
        return;
    }
    VSTParameterProxy::update(sender, message);
}

// ---------------------------------------------------------------------------

VsModControllerValue::VsModControllerValue(VstSampler* s, VstSamplerPatch* p, int32_t q, int32_t k)
    : UFloatValue(0.0f, 32767.0f)
    , sampler(s)
    , program(p)
    , control(q)
    , slot(k)
{
    setTarget(this, 0);
    if (gController)
        gController->addIdleHandler(this);
    follow();
}

VsModControllerValue::~VsModControllerValue()
{
    if (gController)
        gController->removeIdleHandler(this);
}

const VsUserParamSet::Control* VsModControllerValue::entry() const { return quickEntry(program, control); }

void VsModControllerValue::follow()
{
    const VsUserParamSet::Control* e = entry();
    VstSamplerPatch* patch = e && e->program ? e->program : program;
    VstSample* zone = patch ? patch->getFirstSample(true) : nullptr;
    VstSamplerVoices* voices = sampler ? sampler->getVoices() : nullptr;
    if (!zone || !voices || slot < 0 || slot > 3)
        return;
    const int32_t controller = std::min<int32_t>(zone->controllers[slot], 127);
    const int32_t now = std::max<int32_t>(0, voices->getControllerValues(sampler->getFocusChannel())[controller]);
    if (now == lastSeen)
        return;
    lastSeen = now;
    if (isEditing()) {
        changed(kChanged);
        return;
    }
    float x = float(now) / 127.0f;
    if (e && e->curve)
        x = e->curve->inverse(x);
    sending = true;
    setFloatValue(std::round(x * 32767.0f));
    sending = false;
    changed(kChanged);
}

void VsModControllerValue::toString(FTypes::String& text) const
{
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(std::max(lastSeen, 0)));
    text = number;
}

void VsModControllerValue::send(float normalized)
{
    if (sampler)
        sampler->setQuickControl(sampler->getFocusChannel(), VsQuickControlsEditor::kNotAssigned + control,
            normalized, false);
    changedFlag = true;
}

void VsModControllerValue::fromString(const char* text)
{
    int n = 0;
    if (!text || std::sscanf(text, "%d", &n) != 1)
        return;
    float x = std::clamp(float(n) / 127.0f, 0.0f, 1.0f);
    const VsUserParamSet::Control* e = entry();
    if (e && e->curve)
        x = e->curve->inverse(x);
    send(x);
}

void VsModControllerValue::update(CmObject* sender, int32_t message)
{
    if (sender == this && message == kChanged && !sending)
        send(getNormalized());
}

int32_t VsModControllerValue::receiveMessage(FMessage* message)
{
    if (message && message->isName("Idle")) {
        follow();
        return 1;
    }
    return UFloatValue::receiveMessage(message);
}

// ---------------------------------------------------------------------------

// Both ends of a quick control's curve stay at the corners.
constexpr int32_t kParamCurveEditorOptions = 2;

ParamEditController::ParamEditController(VsUserParamSet* s, int32_t q, VstSamplerPatch* p)
    : set(s)
    , control(q)
    , program(p)
{
    presets = new CPresetController(&CPresetStore::instance(), CPresetStore::kQuickControlCurves, this, 0);
    addStringValue(this, kTagUrl, "patchUrl");
    char name[256] = {};
    if (program)
        program->getName(name);
    folderMenu = new UMenu(name);
    collectFolders(folderMenu, program, name);
    addValue(new UMenuValue(folderMenu, true), this, kTagFolder, "patchSelect");
    refresh();
    UValue* mode = addValue(new VsParamModeValue, this, kTagMode, "paramMode");
    const VsUserParamSet::Control& e = set->getControl(control);
    mode->setEnabled(e.target >= 0 && e.target < 257);
    mode->setValue(((e.kind >> 8) & 0xFF) == 2 ? 1 : 0);
}

ParamEditController::~ParamEditController()
{
    if (curveEditor)
        curveEditor->removeDependent(this);
    removeAll();
    folderMenu->release();
    presets->decRef();
}

void ParamEditController::collectFolders(UMenu* menu, VstSamplerPatch* folder, const char* url)
{
    menu->addItem("All", kFolderBase + int32_t(urls.size()));
    urls.push_back(url ? url : "");
    if (!folder || folder->getChildCount() <= 0)
        return;
    menu->addItem("~-~");
    for (int32_t c = 0; c < folder->getChildCount(); ++c) {
        VstSamplerPatch* child = folder->getChild(c);
        if (!child)
            continue;
        char name[256] = {};
        child->getName(name);
        VstPath path;
        child->getPathNames(path);
        auto* sub = new UMenu(name);
        collectFolders(sub, child, path.getCString());
        menu->appendMenuItem(sub);
    }
}

void ParamEditController::refresh()
{
    const VsUserParamSet::Control& e = set->getControl(control);
    char name[256] = {};
    if (program)
        program->getName(name);
    const char* shown = e.path[0] ? e.path : name;
    if (auto* url = static_cast<UStringValue*>(findValueByTag(kTagUrl))) {
        url->setText(shown);
        url->changed(kChanged);
    }
    int32_t chosen = kFolderBase;
    for (size_t i = 0; i < urls.size(); ++i)
        if (urls[i] == shown) {
            chosen = kFolderBase + int32_t(i);
            break;
        }
    setValueOf(kTagFolder, chosen);
}

void ParamEditController::update(CmObject* sender, int32_t message)
{
    if (message == kDestroyed && sender && sender == curveEditor) {
        curveEditor = nullptr;
        return;
    }
    if (message != kChanged || !sender || !sender->isKindOf("UValue"))
        return;
    auto* value = static_cast<UValue*>(sender);
    const int32_t v = value->getValue();
    if (value->getTag() == kTagFolder) {
        const int32_t i = v - kFolderBase;
        if (i < 0 || i >= int32_t(urls.size()))
            return;
        char name[256] = {};
        if (program)
            program->getName(name);
        set->setPath(control, urls[size_t(i)] == name ? "" : urls[size_t(i)].c_str());
        if (program)
            program->bindQuickControls();
        refresh();
    } else if (value->getTag() == kTagMode) {
        const int16_t kind = set->getControl(control).kind;
        set->setKind(control, int16_t((kind & 0xFF) | ((v == 1 ? 2 : 1) << 8)));
    }
}

IController* ParamEditController::getController(const char* name)
{
    return name && !std::strcmp(name, "presets") ? presets : nullptr;
}

UView* ParamEditController::createControl(FViewNode* node, CmObject* description)
{
    (void)description;
    if (!node || curveEditor || std::strcmp(node->getName(), "XFadeEditor"))
        return nullptr;
    EditorViewRequest request;
    request.rect = node->getRect();
    request.options = kParamCurveEditorOptions;
    request.curve = set->getCurve(control, true);
    CControl* view = makeEditorView("XFadeEditor", request);
    if (!view)
        return nullptr;
    curveEditor = view;
    view->addDependent(this);
    return view;
}

bool ParamEditController::handlePreset(int32_t code, CPresetItem* item, int32_t userValue)
{
    (void)userValue;
    if (code == kStorePreset && item) {
        auto* curve = new VsParamCurve;
        curve->assign(*set->getCurve(control, true));
        item->setObject(curve);
        return true;
    }
    if (code == kApplyPreset) {
        auto* curve = item ? dynamic_cast<XFadeEnvelope*>(item->getObject()) : nullptr;
        if (!curve)
            return false;
        set->getCurve(control, true)->assign(*curve);
        if (curveEditor) {
            curveEditor->setDirty(true);
            curveEditor->invalidate();
        }
        return true;
    }
    return false;
}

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
    presets = new CPresetController(&CPresetStore::instance(), CPresetStore::kQuickControls, this, 0);
    informer = VsParamInformer::retainShared();
    char name[32];
    for (int32_t q = 0; q < kControls; ++q) {
        std::snprintf(name, sizeof name, "param%d", int(q + 1));
        addAliasValue(nullptr, kTagParam + q, name);
        std::snprintf(name, sizeof name, "paramType%d", int(q + 1));
        addValue(new VsParamTypeValue, this, kTagType + q, name);
        std::snprintf(name, sizeof name, "target%d", int(q + 1));
        addStringValue(this, kTagTarget + q, name);
        std::snprintf(name, sizeof name, "select%d", int(q + 1));
        addValue(new VsQuickMenuValue(informer->getMenu(), true), this, kTagSelect + q, name)->setValue(kNotAssigned);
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
    releaseValues();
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

void VsQuickControlsEditor::setDialogRunner(DialogRunner runner) { gQuickDialogRunner = runner ? runner : &quickRunDialog; }

UValue* VsQuickControlsEditor::effectValueFor(int32_t target) const
{
    auto* fx = editor ? dynamic_cast<VsEffectsController*>(editor->findControllerObject("programFx")) : nullptr;
    if (!fx)
        return nullptr;
    int32_t tag = -1;
    if (target >= 355 && target <= 402)
        tag = VsEffectsController::kTagParam + 12 * ((target - 355) / 12) + (target - 355) % 12;
    else if (target >= 404 && target <= 407)
        tag = VsEffectsController::kTagSendLevel + target - 404;
    else if (target >= 408 && target <= 411)
        tag = VsEffectsController::kTagActive + target - 408;
    UValue* value = tag >= 0 ? fx->findValueByTag(tag) : nullptr;
    // Through a parameter alias to the effect's own value.
    if (auto* alias = dynamic_cast<UAliasValue*>(value))
        value = alias->getProxiedValue();
    return value;
}

void VsQuickControlsEditor::ownName(int32_t target, char* name, int32_t size) const
{
    name[0] = 0;
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    if (target < 0 || !sampler)
        return;
    char text[256] = {};
    if (target >= 355 && target <= 411) {
        if (VstSamplerPatch* p = program())
            p->getEffectParameterName(target, text, int32_t(sizeof text), true);
    } else if (target >= 413 && target <= 416) {
        std::snprintf(text, sizeof text, "Midi Contr. %d", int(target - 412));
    } else if (VstSample* zone = sampler->getCurrentSample()) {
        zone->getParameterName(target, text);
    } else {
        sampler->getParameterName(target + VstSampler::kGlobalParameters, text);
    }
    std::snprintf(name, size_t(size), "%s", text);
}

void VsQuickControlsEditor::retitleEffectItems(UMenu* menu) const
{
    if (!menu)
        return;
    for (int32_t i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (!item)
            continue;
        if (UMenu* sub = item->getSubMenu(); sub && sub != menu) {
            retitleEffectItems(sub);
            continue;
        }
        const int32_t tag = item->getTag();
        if (tag < 355 || tag > 411)
            continue;
        char name[160];
        ownName(tag, name, int32_t(sizeof name));
        item->setTitle(name);
    }
}

void VsQuickMenuValue::prepareMenu()
{
    auto* page = dynamic_cast<VsQuickControlsEditor*>(getTarget());
    const int32_t tag = getTag();
    if (page && tag >= VsQuickControlsEditor::kTagSelect
        && tag < VsQuickControlsEditor::kTagSelect + VsQuickControlsEditor::kControls)
        page->retitleEffectItems(menu);
}

void VsQuickControlsEditor::releaseValues()
{
    for (int32_t q = 0; q < kControls; ++q) {
        char aliasName[24];
        std::snprintf(aliasName, sizeof aliasName, "param%d", int(q + 1));
        if (auto* alias = dynamic_cast<UAliasValue*>(UValueContainer::findValue(aliasName)))
            alias->setProxiedValue(nullptr);
        if (values[q]) {
            values[q]->decRef();
            values[q] = nullptr;
        }
    }
}

bool VsQuickControlsEditor::wasChanged(int32_t q) const
{
    auto* changed = dynamic_cast<VsParamChanged*>(getParamValue(q));
    return changed && changed->wasChanged();
}

void VsQuickControlsEditor::parameterChanged(int32_t parameter)
{
    for (UValue* v : values)
        if (auto* user = dynamic_cast<VsUserParamValue*>(v); user && user->getParameter() == parameter)
            user->parameterChanged();
}

void VsQuickControlsEditor::rebuild(int32_t q)
{
    char aliasName[24];
    std::snprintf(aliasName, sizeof aliasName, "param%d", int(q + 1));
    auto* alias = dynamic_cast<UAliasValue*>(UValueContainer::findValue(aliasName));
    if (!alias)
        return;
    alias->setProxiedValue(nullptr);
    if (values[q]) {
        values[q]->decRef();
        values[q] = nullptr;
    }
    VstSamplerPatch* p = program();
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VsUserParamSet* set = p ? p->getQuickControls(false) : nullptr;
    const int32_t target = set ? set->getControl(q).target : -1;
    char name[160] = {};
    if (target >= 0 && sampler) {
        if (target <= 256) {
            auto* user = new VsUserParamValue(sampler, p, q, target);
            user->setEnabled(user->targetZone() != nullptr);
            values[q] = user;
        } else if (target >= 413 && target <= 416) {
            values[q] = new VsModControllerValue(sampler, p, q, target - 413);
        } else if (UValue* effectValue = effectValueFor(target)) {
            values[q] = new VsCurveParamProxy(sampler, p, q, effectValue);
        }
        if (set->getControl(q).name[0])
            std::snprintf(name, sizeof name, "%s", set->getControl(q).name);
        else
            ownName(target, name, int32_t(sizeof name));
    }
    alias->setProxiedValue(values[q]);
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
        } else if (message == 1000) {
            for (UValue* v : values)
                if (auto* user = dynamic_cast<VsUserParamValue*>(v))
                    user->setEnabled(user->targetZone() != nullptr);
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
        if (v == kNotAssigned) {
            set->resetControl(q);
            set->setName(q, "");
        } else {
            // A new assignment takes the parameter's own name.
            set->setTarget(q, v);
            char own[160];
            ownName(v, own, int32_t(sizeof own));
            set->setName(q, own);
        }
        rebuild(q);
    } else if (t >= kTagType && t < kTagType + kControls && p) {
        if (VsUserParamSet* set = p->getQuickControls(true)) {
            const int32_t q = t - kTagType;
            set->setKind(q, int16_t((set->getControl(q).kind & 0xFF00) | (v ? 2 : 1)));
        }
    } else if (t >= kTagTarget && t < kTagTarget + kControls && p) {
        if (VsUserParamSet* set = p->getQuickControls(true)) {
            const int32_t q = t - kTagTarget;
            FTypes::String text;
            value->toString(text);
            if (!text.text()[0] && set->getControl(q).target >= 0) {
                // An emptied name gives the parameter's own back.
                char own[160];
                ownName(set->getControl(q).target, own, int32_t(sizeof own));
                set->setName(q, own);
                static_cast<UStringValue*>(value)->setText(set->getControl(q).name);
                value->changed(kChanged);
            } else {
                set->setName(q, text.text());
            }
        }
    } else if (t >= kTagEdit && t < kTagEdit + kControls && v && p) {
        const int32_t q = t - kTagEdit;
        value->setValue(0);
        if (VsUserParamSet* set = p->getQuickControls(true)) {
            auto* dialog = new ParamEditController(set, q, p);
            if (UValue* type = findValueByTag(kTagType + q)) {
                type->incRef();
                dialog->addObject(type, "paramType");
            }
            gQuickDialogRunner(dialog);
            dialog->decRef();
            rebuild(q);
            if (UValue* param = findValueByTag(kTagParam + q))
                param->changed(kChanged);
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

bool VsQuickControlsEditor::handlePreset(int32_t code, CPresetItem* item, int32_t userValue)
{
    (void)userValue;
    VstSamplerPatch* p = program();
    if (!p || !item)
        return false;
    if (code == kStorePreset) {
        VsUserParamSet* set = p->getQuickControls(true);
        if (!set)
            return false;
        auto* copy = new VsUserParamSet;
        copy->assign(*set);
        item->setObject(copy);
        return true;
    }
    if (code == kApplyPreset) {
        auto* stored = dynamic_cast<VsUserParamSet*>(item->getObject());
        VsUserParamSet* set = stored ? p->getQuickControls(true) : nullptr;
        if (!set)
            return false;
        set->assign(*stored);
        p->bindQuickControls();
        rebuildAll();
        return true;
    }
    return false;
}

int32_t VsQuickControlsEditor::receiveMessage(FMessage* message)
{
    if (message && message->isName("effectsChanged")) {
        refreshBypass();
        return 1;
    }
    return VsEditorController::receiveMessage(message);
}
