/*
 * Ties each quick control slot of the current program to a live value that the page's controls can
 * show and edit. rebuild() reads a slot's target from the program's set, makes a matching value
 * and puts it behind the "paramN" alias, so whatever is bound to the alias survives a change of
 * target. Edits come back through update(), which writes them to the set and rebuilds the slot
 * where needed. A program change while the page is hidden only drops the old values and defers the
 * rest, so getParamValue() and parameterChanged() call bringUpToDate() first.
 */
#include "sampler/editor/controllers/vsquickcontrolseditor.h"

#include "framework/core/fmessage.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vseffectscontroller.h"
#include "sampler/editor/controllers/vsquickcontrolseditorshared.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/cpresetstore.h"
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

// Without a wizard no dialog runs and the answer is false.
bool quickRunDialog(ParamEditController* controller)
{
    UIWizard* wizard = UIWizard::getInstance();
    return wizard && wizard->runTemplateDialog("quickParamEditDialog", controller, 0, "Quick Control", 8);
}

// A plain global, so one runner serves all pages at once; setDialogRunner(nullptr) puts the wizard
// version back.
VsQuickControlsEditor::DialogRunner gQuickDialogRunner = &quickRunDialog;

} // namespace

namespace quickcontrols {

// The pointer leads into the program's own set, so it must not be kept across a change of program.
// Asking with false accepts that there may be no set.
const VsUserParamSet::Control* quickEntry(VstSamplerPatch* program, int32_t control)
{
    VsUserParamSet* set = program ? program->getQuickControls(false) : nullptr;
    return set ? &set->getControl(control) : nullptr;
}

} // namespace quickcontrols

// All values are registered before rebuildAll() runs, because rebuild() looks up a slot's alias by
// name and its fields by tag, and gives up on a slot without an alias. Slot 0 gets "param1", tag
// 100 and menu tag 116; slot 7 gets "param8", tag 107 and menu tag 123.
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
        // The alias starts with nothing behind it; rebuild() supplies the real value.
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

// Leaves the editor first, so that none of its messages reaches a half-emptied page.
// releaseValues() has to come before removeAll(), since it finds the aliases by name in the
// container.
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

// Assignments belong to the program, so the focused patch is traded for its program patch. Null if
// the editor, the sampler or the focus is missing; callers then show every slot as unassigned.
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

// The buffer needs room for at least one character, as it is emptied first and stays so for a
// negative target or without a sampler. Longer names are cut to size. Target 413 gives "Midi
// Contr. 1".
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
        // The current zone names the remaining ids. Without a zone the sampler is asked, where the
        // same parameters are numbered after the global ones.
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
        // A row that opens a sub-menu is only descended into; its own tag is not looked at. The
        // test against menu keeps a menu that lists itself from recursing forever.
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

// Each alias is detached before its value is released, so nothing can reach a freed object through
// it. Empty slots are skipped, so a second call finds nothing to do.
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

// Only slots on zone or sampler parameters depend on a target zone; controller and effect slots
// are left as they are.
void VsQuickControlsEditor::enableUserValues()
{
    for (UValue* v : values)
        if (auto* user = dynamic_cast<VsUserParamValue*>(v))
            user->setEnabled(user->targetZone() != nullptr);
}

// Does the work that update() puts off while the page is hidden.
void VsQuickControlsEditor::catchUp()
{
    rebuildAll();
    enableUserValues();
}

// The page keeps its reference and the slot's next rebuild drops it, so the pointer is for
// immediate use. An index out of range or an empty slot gives null.
UValue* VsQuickControlsEditor::getParamValue(int32_t q)
{
    bringUpToDate();
    return q >= 0 && q < kControls ? values[q] : nullptr;
}

bool VsQuickControlsEditor::wasChanged(int32_t q)
{
    auto* changed = dynamic_cast<VsParamChanged*>(getParamValue(q));
    return changed && changed->wasChanged();
}

// Several slots may have the same target, so the loop does not stop at the first match.
void VsQuickControlsEditor::parameterChanged(int32_t parameter)
{
    bringUpToDate();
    for (UValue* v : values)
        if (auto* user = dynamic_cast<VsUserParamValue*>(v); user && user->getParameter() == parameter)
            user->parameterChanged();
}

// Detaches and releases the slot's old value, makes a new one by target range, then brings name,
// menu, type and enabling in line. Targets 0..256 become user parameters, 413..416 become
// controllers 0..3, and the rest go through effectValueFor(). When that finds nothing the alias
// stays empty, though name and menu still show the assignment.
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
        // A name stored in the set wins over the parameter's own.
        if (set->getControl(q).name[0])
            std::snprintf(name, sizeof name, "%s", set->getControl(q).name.c_str());
        else
            ownName(target, name, int32_t(sizeof name));
    }
    alias->setProxiedValue(values[q]);
    if (auto* text = static_cast<UStringValue*>(findValueByTag(kTagTarget + q))) {
        text->setText(name);
        text->changed(kChanged);
    }
    // The set marks a free slot by a negative target, the menu by kNotAssigned.
    setValueOf(kTagSelect + q, target >= 0 ? target : kNotAssigned);
    // Only the low byte of kind counts here: 0x0102 shows as 1, and any low byte other than 2 as
    // 0.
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

// The value is 1 while effects are active, so despite its name "bypassFX" reads as effects on.
// Without effects the switch is disabled.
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
        // 1001 means the slots must be built anew and the chosen preset no longer applies; 1000
        // only decides again which slots have a zone to act on.
        if (message == 1001) {
            if (isShown()) {
                rebuildAll();
            } else {
                // Nothing of the old program is kept while the rebuild waits.
                releaseValues();
                deferRefresh();
            }
            presets->selectPreset(CPresetControllerBase::kNone);
        } else if (message == 1000) {
            enableUserValues();
        }
        return;
    }
    bringUpToDate();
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
            // The high byte of kind is kept and only the type byte replaced: 0x0101 with v = 1
            // becomes 0x0102.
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
                // The name is read back from the set, so the field shows exactly what is stored.
                static_cast<UStringValue*>(value)->setText(set->getControl(q).name);
                value->changed(kChanged);
            } else {
                set->setName(q, text.text());
            }
        }
    } else if (t >= kTagEdit && t < kTagEdit + kControls && v && p) {
        const int32_t q = t - kTagEdit;
        // The button springs back at once, so that the next click counts as a change again.
        value->setValue(0);
        if (VsUserParamSet* set = p->getQuickControls(true)) {
            auto* dialog = new ParamEditController(set, q, p);
            if (UValue* type = findValueByTag(kTagType + q)) {
                type->incRef();
                dialog->addObject(type, "paramType");
            }
            gQuickDialogRunner(dialog);
            dialog->decRef();
            // The dialog works on the set itself, so the slot is rebuilt whatever the runner
            // answered, and the new value is then announced.
            rebuild(q);
            if (UValue* param = findValueByTag(kTagParam + q))
                param->changed(kChanged);
        }
    } else if (t == kTagBypass && p) {
        if (VsEffectSlots* slots = p->getInsertEffects(false, false)) {
            slots->setAllActive(v != 0);
            if (editor && editor->getSampler())
                editor->getSampler()->updateProgramEffectFlags();
            // The editor needs no further test here, since program() gives null without one.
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
        // The preset gets its own copy, so later edits of the program do not alter it.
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
        // The program keeps its set object and only takes over the contents. Binding comes before
        // the rebuild, which then reads the finished assignments.
        set->assign(*stored);
        p->bindQuickControls();
        rebuildAll();
        return true;
    }
    return false;
}

int32_t VsQuickControlsEditor::receiveMessage(FMessage* message)
{
    // Adding or removing effects can change whether the bypass switch has anything to act on.
    if (message && message->isName("effectsChanged")) {
        bringUpToDate();
        refreshBypass();
        return 1;
    }
    return VsEditorController::receiveMessage(message);
}
