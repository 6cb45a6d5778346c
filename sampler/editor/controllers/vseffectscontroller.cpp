/*
 * Binds the four effect slots of a send, program or insert page to values found by tag. refresh
 * fetches the slots of the focused program (or the sampler's global ones), refreshSlot rebuilds
 * what one slot shows, and selectSlot decides whose parameters are on view. Edits come back
 * through update, which branches on the tag and passes a menu choice to chooseEffect. The pages
 * share one effects menu and one preset menu per effect name, counted by users. The parameter view
 * must let go of a slot's parameter controller before refreshSlot drops it.
 */
#include "sampler/editor/controllers/vseffectscontroller.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/voicedata/vseffectpreset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The menu every effects page shares, made by the first and gone with the last.
struct EffectsMenuShared
{
    UMenu* menu = nullptr;
    // Raised by each constructor and lowered by each destructor; the menus are released when it
    // returns to 0.
    int32_t users = 0;
    // One menu of stored presets per effect name asked for.
    std::vector<std::pair<std::string, UMenu*>> presetMenus;
};
EffectsMenuShared& effectsMenuShared()
{
    static EffectsMenuShared shared;
    return shared;
}

void effectsFillMenu(UMenu* menu)
{
    menu->removeAll();
    menu->addItem("No Effect", VsEffectsController::kNoEffect);
    menu->addItem("~-~");
    const VsEffectRegistry& registry = VsEffectRegistry::global();
    for (int32_t e = 0; e < registry.getCount(); ++e) {
        // Compares neighbours only, so the separators mark categories properly as long as the
        // registry lists effects of one category together.
        if (e > 0 && registry.getEffectCategory(e) != registry.getEffectCategory(e - 1))
            menu->addItem("~-~");
        auto* sub = new UMenu(registry.getEffectName(e));
        VsEffectPresetList presets(registry.getEffectName(e));
        const int32_t count = presets.count();
        for (int32_t n = 0; n < count; ++n) {
            VsEffectPreset* preset = presets.presetAt(n);
            const char* name = preset ? CPresetStore::instance().presetItemName(registry.getPresetRow(),
                                            presets.entryAt(n))
                                      : nullptr;
            // One number carries both choices: preset 2 of effect 5 is 2 * 65536 + 5 = 131077.
            // chooseEffect takes it apart again with % 65536 and / 65536. A preset without a name
            // still gets its item.
            sub->addItem(name ? name : "", n * 65536 + e);
        }
        if (!count)
            sub->addItem("(Default)", e);
        menu->appendMenuItem(sub);
    }
}

void effectsFillPresetMenu(UMenu* menu, const char* effectName)
{
    // Emptied and refilled in place, so choosers already built on this menu keep a valid pointer
    // when a preset is stored or removed.
    menu->removeAll();
    VsEffectPresetList presets(effectName);
    const int32_t count = presets.count();
    for (int32_t n = 0; n < count; ++n) {
        const char* name = presets.presetAt(n) ? CPresetStore::instance().presetItemName(
                                                     VsEffectRegistry::global().getPresetRow(), presets.entryAt(n))
                                               : nullptr;
        // A nameless preset still takes up a row, which keeps a row's position equal to the index
        // that update passes to presetAt.
        menu->addItem(name ? name : "", 0);
    }
    if (!count)
        menu->addItem("(Default)", 0);
}

// The preset menu of an effect name, made and filled on first use.
UMenu* effectsPresetMenu(const char* effectName)
{
    EffectsMenuShared& shared = effectsMenuShared();
    for (auto& entry : shared.presetMenus)
        if (entry.first == effectName)
            return entry.second;
    auto* menu = new UMenu(effectName);
    effectsFillPresetMenu(menu, effectName);
    // The list keeps the menu for later slots with the same effect, until the last page goes.
    shared.presetMenus.emplace_back(effectName, menu);
    return menu;
}

// A slot's choice: the menu's leaves are the effects' presets, and the
// Effect column names the effect of the one chosen.
class VsEffectChoiceValue : public UMenuValue
{
public:
    using UMenuValue::UMenuValue;

    void toString(FTypes::String& text) const override
    {
        const int32_t choice = getValue();
        const VsEffectRegistry& registry = VsEffectRegistry::global();
        // For the choice 131077 this gives 5, so the column shows the effect's name and not the
        // preset's. The test below drops kNoEffect and negative choices before the index is used.
        const int32_t effect = choice % 65536;
        if (choice != VsEffectsController::kNoEffect && choice >= 0 && effect < registry.getCount())
            if (const char* name = registry.getEffectName(effect)) {
                text.assign(name);
                return;
            }
        UMenuValue::toString(text);
    }
};

// The registry's entry of an effect by its name; -1 when it has none.
int32_t effectsRegistryIndex(const char* name)
{
    const VsEffectRegistry& registry = VsEffectRegistry::global();
    for (int32_t e = 0; name && e < registry.getCount(); ++e)
        if (const char* entry = registry.getEffectName(e); entry && !std::strcmp(entry, name))
            return e;
    return -1;
}

} // namespace

UMenu* VsEffectsController::getEffectsMenu() { return effectsMenuShared().menu; }

void VsEffectsController::rebuildEffectsMenu()
{
    // Refills the same menu object, because the fxMenu values of the living pages were built on
    // it. Without a page there is no menu and nothing to do.
    if (UMenu* menu = effectsMenuShared().menu)
        effectsFillMenu(menu);
}

VsEffectsController::VsEffectsController(BriselEditor* editor, int32_t k)
    : VsEditorController(editor)
    , kind(k)
{
    // From here on the editor's change codes arrive in update; the destructor takes the entry
    // back.
    if (editor)
        static_cast<UPluginEditor*>(editor)->addDependent(this);
    EffectsMenuShared& shared = effectsMenuShared();
    // The first page makes the menu. This has to come before the fxMenu values below, which are
    // built on it.
    if (shared.users++ == 0) {
        shared.menu = new UMenu;
        effectsFillMenu(shared.menu);
    }
    char name[32];
    for (int32_t n = 1; n <= 4; ++n) {
        std::snprintf(name, sizeof name, "fxSelect%d", int(n));
        addBoolValue(this, kTagSelect + n - 1, name);
        std::snprintf(name, sizeof name, "fxActive%d", int(n));
        addBoolValue(this, kTagActive + n - 1, name);
        std::snprintf(name, sizeof name, "fxName%d", int(n));
        addStringValue(this, kTagName + n - 1, name);
        std::snprintf(name, sizeof name, "fxMenu%d", int(n));
        addValue(new VsEffectChoiceValue(shared.menu, true), this, kTagMenu + n - 1, name)->setValue(kNoEffect);
        std::snprintf(name, sizeof name, "fxPreset%d", int(n));
        // An alias has no target of its own here; refreshSlot puts a chooser behind it whose
        // target is this page.
        addAliasValue(nullptr, kTagPreset + n - 1, name);
        for (int32_t p = 1; p <= 12; ++p) {
            std::snprintf(name, sizeof name, "fxSlot%dParam%d", int(n), int(p));
            // Twelve tags per slot, in a row: parameter 3 of slot 2 has kTagParam + 12 + 2, that
            // is kTagParam + 14.
            addAliasValue(nullptr, kTagParam + 12 * (n - 1) + p - 1, name);
        }
    }
    if (kind == kSend || kind == kProgram) {
        auto* outputs = new UMenu;
        if (editor)
            editor->buildOutputMenu(outputs, 0, 0);
        // A send page has an output per slot, a program page a single one; refreshSlot relies on
        // the same split.
        for (int32_t n = 1; n <= (kind == kSend ? 4 : 1); ++n) {
            std::snprintf(name, sizeof name, "fxOutput%d", int(n));
            addValue(new UMenuValue(outputs, true), this, kTagOutput + n - 1, name)->setValue(kNoOutput);
        }
        outputs->release();
    }
    if (kind == kProgram)
        for (int32_t n = 1; n <= 4; ++n) {
            std::snprintf(name, sizeof name, "sendLevel%d", int(n));
            addIntDefValue(0, 100, 0, this, kTagSendLevel + n - 1, name);
        }
    // Comes last, since it writes to the values made above.
    refresh();
}

VsEffectsController::~VsEffectsController()
{
    if (editor)
        static_cast<UPluginEditor*>(editor)->removeDependent(this);
    if (paramView) {
        // The views inside were built on the controllers in params, so they go before those
        // controllers are released.
        paramView->removeAllViews();
        paramView->removeDependent(this);
    }
    for (VsEffectParamController*& p : params)
        if (p) {
            p->decRef();
            p = nullptr;
        }
    EffectsMenuShared& shared = effectsMenuShared();
    if (--shared.users == 0) {
        // This page's values are built on the shared menu and are dropped first; releasing the
        // menu under them would leave them with a dead pointer.
        removeAll();
        shared.menu->release();
        shared.menu = nullptr;
        for (auto& entry : shared.presetMenus)
            entry.second->release();
        shared.presetMenus.clear();
    }
}

IController* VsEffectsController::getController(const char* name)
{
    return editor ? editor->getController(name) : nullptr;
}

bool VsEffectsController::checkCondition(const char* condition)
{
    if (!condition)
        return false;
    // On a program page "hasOutput1" holds and "hasOutput2" does not; on a send page every number
    // does.
    if (!std::strncmp(condition, "hasOutput", 9))
        return kind == kSend || (kind == kProgram && std::atoi(condition + 9) == 1);
    if (!std::strcmp(condition, "isSendFx"))
        return kind == kSend;
    if (!std::strcmp(condition, "isProgramFx"))
        return kind == kProgram;
    if (!std::strcmp(condition, "isInsertFx"))
        return kind == kInsert;
    return editor ? editor->checkCondition(condition) : false;
}

void VsEffectsController::refresh()
{
    VstSampler* sampler = editor ? editor->getSampler() : nullptr;
    VstSamplerPatch* patch = sampler ? sampler->getFocusPatch() : nullptr;
    VstSamplerPatch* program = patch ? patch->getProgramPatch() : nullptr;
    // The parameter view lets go of the old parameter controllers first.
    shownSlot = -1;
    selectSlot(-1);
    if (kind == kSend)
        slots = sampler ? sampler->getGlobalEffects() : nullptr;
    else if (!program)
        slots = nullptr;
    else
        slots = kind == kProgram ? program->getProgramEffects(true) : program->getInsertEffects(true, true);
    for (int32_t i = 0; i < 4; ++i)
        refreshSlot(i);
    // The first occupied slot is shown. With four empty slots first stays -1, and selectSlot
    // clears every mark.
    int32_t first = -1;
    for (int32_t i = 0; slots && i < 4 && first < 0; ++i)
        if (slots->getEffect(i))
            first = i;
    selectSlot(first);
    if (kind == kProgram)
        for (int32_t n = 0; n < 4; ++n)
            if (UValue* v = findValueByTag(kTagSendLevel + n))
                v->setNormalized(slots && n < slots->getLevelCount() ? slots->getSendLevel(n) : 0.0f);
}

void VsEffectsController::selectSlot(int32_t slot)
{
    // Null for slot -1, for an empty slot and when there are no slots at all; all three take the
    // same way below.
    VsEffect* effect = slots && slot >= 0 ? slots->getEffect(slot) : nullptr;
    // Choosing the effect already on view leaves its controls alone, so they are not rebuilt under
    // the user's hand.
    if (paramView && effect != paramViewEffect) {
        paramView->removeAllViews();
        paramViewEffect = nullptr;
        UIWizard* wizard = UIWizard::getInstance();
        if (effect && wizard && params[slot])
            if (UView* view = wizard->createView("effectParameterView", params[slot], nullptr)) {
                paramView->addView(view);
                // Noted only once a view was really made; otherwise the next selection tries
                // again.
                paramViewEffect = effect;
            }
        paramView->invalidate();
    }
    if (effect)
        shownSlot = slot;
    else {
        // An empty slot cannot be marked, so the mark goes to the first occupied one: with effects
        // at 1 and 3 and slot 0 asked for, shownSlot becomes 1. With no effect at all it stays -1.
        shownSlot = -1;
        for (int32_t i = 0; slots && i < 4 && shownSlot < 0; ++i)
            if (slots->getEffect(i) && (!paramView || slots->getEffect(i) == paramViewEffect))
                shownSlot = i;
        for (int32_t i = 0; slots && i < 4 && shownSlot < 0; ++i)
            if (slots->getEffect(i))
                shownSlot = i;
    }
    // Writes all four marks, so at most one slot is ever shown as selected.
    for (int32_t i = 0; i < 4; ++i)
        setValueOf(kTagSelect + i, i == shownSlot ? 1 : 0);
}

UView* VsEffectsController::createControl(FViewNode* node, CmObject* description)
{
    (void)description;
    // One parameter view at a time: while it lives, a second request for "paramView" gets null.
    if (!node || paramView || std::strcmp(node->getName(), "paramView"))
        return nullptr;
    paramView = new UView(node->getRect());
    // The notice of the view's destruction reaches update through this, which then forgets the
    // pointer.
    paramView->addDependent(this);
    // A slot was selected before there was a view to show it; its mark is read back so that the
    // new view opens on that slot.
    int32_t selected = -1;
    for (int32_t i = 0; i < 4 && selected < 0; ++i)
        if (getValueOf(kTagSelect + i))
            selected = i;
    selectSlot(selected);
    return paramView;
}

void VsEffectsController::refreshSlot(int32_t i)
{
    VsEffect* effect = slots ? slots->getEffect(i) : nullptr;
    for (int32_t tag : { kTagSelect + i, kTagActive + i, kTagName + i })
        setEnabledOf(tag, effect != nullptr);
    // Dropped even if the slot holds the same effect as before. Callers have moved the parameter
    // view off this slot by now.
    if (params[i]) {
        params[i]->decRef();
        params[i] = nullptr;
    }
    auto* preset = dynamic_cast<UAliasValue*>(UValueContainer::findValueByTag(kTagPreset + i));
    auto* name = static_cast<UStringValue*>(findValueByTag(kTagName + i));
    if (effect) {
        setValueOf(kTagActive + i, effect->isActive() ? 1 : 0);
        name->setText(effect->getName());
        // A loaded program's slot names its effect in the Effect column too.
        // (Without notice: the page would make the effect anew.)
        const int32_t entry = effectsRegistryIndex(effect->getName());
        // A leaf that already belongs to this effect is kept, and with it the chosen preset:
        // 131077 stays for entry 5, while a leaf of another effect is replaced by the plain index.
        // kNoEffect is tested apart, as its remainder could equal an entry.
        if (UValue* choice = findValueByTag(kTagMenu + i); choice && entry >= 0)
            if (choice->getValue() == kNoEffect || choice->getValue() % 65536 != entry)
                choice->setValue(entry);
        params[i] = new VsEffectParamController(effect, this, false);
        if (preset) {
            auto* chooser = new UMenuValue(effectsPresetMenu(effect->getName()), false);
            chooser->setTarget(this, kTagPreset + i);
            const int32_t match = VsEffectRegistry::global().findMatchingPreset(effect);
            // Parameters that match no preset show the first row.
            chooser->setValue(match >= 0 ? match : 0);
            preset->setProxiedValue(chooser);
            // The alias has the chooser now; the reference from new is no longer needed.
            chooser->release();
        }
    } else {
        setValueOf(kTagActive + i, 0);
        name->setText("No Effect");
        if (preset)
            preset->setProxiedValue(nullptr);
        setValueOf(kTagMenu + i, kNoEffect);
    }
    // One notice serves both branches, after the text is set.
    name->changed(kChanged);
    // The same slots that got an output value in the constructor. A slot beyond the container's
    // count shows kNoOutput.
    if (kind == kSend || (kind == kProgram && i == 0))
        setValueOf(kTagOutput + i, slots && i < slots->getSlotCount() ? slots->getOutput(i) : kNoOutput);
    // Points the slot's twelve aliases at the new controller's values, or at nothing for an empty
    // slot. Parameters past the twelfth are reached only through the parameter view.
    for (int32_t p = 0; p < 12; ++p) {
        if (auto* alias = dynamic_cast<UAliasValue*>(UValueContainer::findValueByTag(kTagParam + 12 * i + p)))
            alias->setProxiedValue(params[i] ? params[i]->findValueByTag(VsEffectParamController::kFirstParamTag + p)
                                             : nullptr);
    }
}

void VsEffectsController::resetValues()
{
    // Sent with notice, so that update passes the choice to chooseEffect and the slot itself is
    // emptied, not just its menu.
    for (int32_t i = 0; i < 4; ++i)
        setValueNotifyOf(kTagMenu + i, kNoEffect);
    if (kind == kProgram)
        for (int32_t n = 0; n < 4; ++n)
            setValueOf(kTagSendLevel + n, 0);
    if (kind == kSend)
        for (int32_t n = 0; n < 4; ++n)
            setValueOf(kTagOutput + n, kNoOutput);
    if (kind == kProgram)
        setValueOf(kTagOutput, kNoOutput);
}

void VsEffectsController::refreshOnStates()
{
    // A refresh still waiting would leave slots pointing at the effects of the program focused
    // before.
    bringUpToDate();
    for (int32_t i = 0; i < 4; ++i) {
        VsEffect* effect = slots ? slots->getEffect(i) : nullptr;
        setEnabledOf(kTagActive + i, effect != nullptr);
        setValueOf(kTagActive + i, effect && effect->isActive() ? 1 : 0);
    }
}

void VsEffectsController::effectsChanged()
{
    // From every page: the quick controls' "Effects On" reads the program's
    // insert slots, which the program-effects page does not hold.
    if (!editor)
        return;
    if (IController* quick = editor->getController("quickControls"))
        if (CmObject* object = quick->getObject()) {
            FMessage message("effectsChanged");
            object->receiveMessage(&message);
        }
}

void VsEffectsController::chooseEffect(int32_t i, int32_t choice)
{
    // Neither editor nor slots is tested here: update returns early without slots, and refresh
    // gets slots only by way of the editor's sampler.
    VstSampler* sampler = editor->getSampler();
    // Moves the parameter view off this slot before refreshSlot releases the controller it shows.
    // Slot 0 gives way to slot 1, any other to slot 0.
    if (i == shownSlot)
        selectSlot(i == 0 ? 1 : 0);
    if (choice == kNoEffect) {
        slots->setEffect(i, nullptr);
        refreshSlot(i);
        effectsChanged();
    } else {
        VsEffect* effect = VsEffectRegistry::global().createEffectAt(choice % 65536);
        if (!effect)
            return;
        VsEffectPresetList presets(effect->getName());
        // Applied before the effect enters the slot, so refreshSlot reads the preset's values and
        // takes them as the defaults.
        if (VsEffectPreset* preset = presets.presetAt(choice / 65536))
            VsEffectRegistry::applyPreset(effect, *preset);
        slots->setEffect(i, effect);
        refreshSlot(i);
        // Both notices come back through update: the first switches the slot on, the second brings
        // its parameters into view.
        setValueNotifyOf(kTagActive + i, 1);
        setValueNotifyOf(kTagSelect + i, 1);
        // Without a default pool the 1 stands, and the routing below is done.
        int32_t autoRoute = 1;
        if (gDefaultPool)
            gDefaultPool->getInt("General", "Route automatically to Prog-FX", autoRoute);
        // Only an effect put into the first slot of a program page changes the zones; parameter 5
        // of each zone in the program is set to 0.
        if (kind == kProgram && i == 0 && autoRoute > 0 && sampler->getFocusPatch()) {
            VstSamplerPatch* program = sampler->getFocusPatch()->getProgramPatch();
            for (int32_t z = 0; program && z < program->getSampleCount(); ++z)
                if (VstSample* zone = program->getSample(z))
                    zone->setParameter(5, 0.0f);
            // Told once after the loop, not for each zone.
            editor->notify(IVsEditor::kNotifySampleChanged);
        }
        effectsChanged();
    }
    if (kind == kSend)
        sampler->updateGlobalEffectFlag();
    else
        sampler->updateProgramEffectFlags();
}

void VsEffectsController::update(CmObject* sender, int32_t message)
{
    // Everything the view sends ends here, so its notices are not taken for edits of a value.
    if (sender && sender == paramView) {
        if (message == kDestroyed) {
            paramView->removeDependent(this);
            paramView = nullptr;
            paramViewEffect = nullptr;
        }
        return;
    }
    if (editor && sender == static_cast<UPluginEditor*>(editor)) {
        if (message == 1001) {
            // With no window open the work is put off, and several program changes in a row cost a
            // single refresh later.
            if (isShown())
                refresh();
            else
                deferRefresh();
        }
        return;
    }
    // An edit has to reach the slots of the present program, so a waiting refresh runs before
    // slots is tested and used.
    bringUpToDate();
    if (message != kChanged || !sender || !sender->isKindOf("UValue") || !slots)
        return;
    auto* value = static_cast<UValue*>(sender);
    const int32_t t = value->getTag();
    const int32_t v = value->getValue();
    if (t >= kTagSelect && t < kTagSelect + 4) {
        if (v)
            selectSlot(t - kTagSelect);
        else if (t - kTagSelect == shownSlot)
            value->setValue(1);
    } else if (t >= kTagActive && t < kTagActive + 4) {
        const int32_t i = t - kTagActive;
        // An empty slot has nothing to switch on or off.
        if (!slots->getEffect(i))
            return;
        slots->setSlotActive(i, v != 0);
        effectsChanged();
        // Switching an effect on also brings its parameters into view; switching it off leaves the
        // view as it is.
        if (v && !getValueOf(kTagSelect + i))
            selectSlot(i);
        if (kind == kSend)
            editor->getSampler()->updateGlobalEffectFlag();
        else
            editor->getSampler()->updateProgramEffectFlags();
    } else if (t >= kTagMenu && t < kTagMenu + 4) {
        chooseEffect(t - kTagMenu, v);
    } else if (t >= kTagPreset && t < kTagPreset + 4) {
        VsEffect* effect = slots->getEffect(t - kTagPreset);
        if (!effect)
            return;
        VsEffectPresetList presets(effect->getName());
        if (VsEffectPreset* preset = presets.presetAt(v)) {
            VsEffectRegistry::applyPreset(effect, *preset);
            // Makes the slot's controller read the new parameters and match the preset again; 100
            // is the code its effectChanged acts on.
            if (params[t - kTagPreset])
                params[t - kTagPreset]->effectChanged(effect, 100);
        }
    } else if (t >= kTagOutput && t < kTagOutput + 4) {
        // The container may have fewer slots than the page has values; the edit is then dropped.
        if (t - kTagOutput < slots->getSlotCount())
            slots->setOutput(t - kTagOutput, v);
    } else if (t >= kTagSendLevel && t < kTagSendLevel + 4) {
        const int32_t n = t - kTagSendLevel;
        if (n < slots->getLevelCount())
            slots->setSendLevel(n, value->getNormalized());
        editor->getSampler()->updateGlobalEffectFlag();
    }
}

int32_t VsEffectsController::receiveMessage(FMessage* message)
{
    // A preset of a shown effect was stored or removed.
    if (message && message->isName("presetChanged")) {
        // The effects menu lists every preset as a leaf, so it is refilled in any case. Of the
        // preset menus only the one of the effect on view needs it; with none on view the effect
        // is not known, and all of them are refilled.
        rebuildEffectsMenu();
        if (paramViewEffect)
            effectsFillPresetMenu(effectsPresetMenu(paramViewEffect->getName()), paramViewEffect->getName());
        else
            for (auto& entry : effectsMenuShared().presetMenus)
                effectsFillPresetMenu(entry.second, entry.first.c_str());
        return 1;
    }
    return VsEditorController::receiveMessage(message);
}
