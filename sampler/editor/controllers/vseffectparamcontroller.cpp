/*
 * Mirrors one effect's parameters as values with tags from kFirstParamTag on, and keeps the preset
 * list's selection in step with them. An edited value arrives in update and is written to the
 * effect; a change on the effect's side arrives in effectChanged and is read back into the values.
 * Preset commands arrive in handlePreset, which applies or stores through the registry and tells
 * the owner when the stored set has changed.
 */
#include "sampler/editor/controllers/vseffectparamcontroller.h"

#include "framework/core/fmessage.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscrollview.h"
#include "sampler/editor/controllers/vseffectscontroller.h"
#include "sampler/editor/controllers/vseffectscontrollershared.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vstsample.h"
#include "sampler/pluginui/cpresetcontroller.h"
#include "sampler/voicedata/vseffectpreset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

VsEffectParamController::VsEffectParamController(VsEffect* e, CmObject* o, bool parameterNames)
    : effect(e)
    , owner(o)
{
    if (!effect)
        return;
    // The reference and the listener entry both last as long as this object; the destructor gives
    // them back.
    effect->addRef();
    effect->setListener(this);
    presets = new CPresetController(new VsEffectPresetList(effect->getName()), this, 0);
    const int32_t match = VsEffectRegistry::global().findMatchingPreset(effect);
    // Parameters that match no stored preset leave the list without a selection.
    presets->selectPreset(match >= 0 ? match : CPresetControllerBase::kNone);
    char name[effectscontroller::kEffectTextBytes];
    char label[32];
    // Stops at 32 parameters, the same bound as in readParameters and as the tag range 100 to 131
    // that update accepts.
    for (int32_t i = 0; i < effect->getNumParameters() && i < 32; ++i) {
        char paramName[effectscontroller::kEffectTextBytes] = {};
        effect->getParameterName(i, paramName);
        std::snprintf(label, sizeof label, "paramValue%d", int(i + 1));
        std::snprintf(name, sizeof name, "%s", parameterNames ? paramName : label);
        auto* v = new VsEffectValue(effect, i);
        // The default is what the effect holds at this moment, scaled by 32767: a parameter at 0.5
        // gets 16383.5.
        v->setFloatDefault(32767.0f * effect->getParameter(i));
        addValue(v, this, kFirstParamTag + i, name);
        std::snprintf(label, sizeof label, "paramName%d", int(i + 1));
        static_cast<UStringValue*>(addStringValue(nullptr, 0, label))->setText(paramName);
    }
    readParameters();
}

VsEffectParamController::~VsEffectParamController()
{
    if (presets)
        presets->decRef();
    if (effect) {
        // Another controller may have become the listener since; clearing the entry unasked would
        // cut that one off.
        if (effect->getListener() == this)
            effect->setListener(nullptr);
        effect->release();
    }
}

void VsEffectParamController::readParameters()
{
    for (int32_t i = 0; effect && i < effect->getNumParameters() && i < 32; ++i)
        if (UValue* v = findValueByTag(kFirstParamTag + i))
            v->setNormalized(effect->getParameter(i));
}

void VsEffectParamController::update(CmObject* sender, int32_t message)
{
    if (message != kChanged || !sender || !sender->isKindOf("UValue") || !effect)
        return;
    auto* value = static_cast<UValue*>(sender);
    const int32_t t = value->getTag();
    // Other values can report here too; a tag outside the range would give a parameter index below
    // 0 or above 31.
    if (t < kFirstParamTag || t > kFirstParamTag + 31)
        return;
    effect->setParameter(t - kFirstParamTag, value->getNormalized());
    // The second parameter's text depends on the first's.
    if (t == kFirstParamTag + 1)
        if (UValue* next = findValueByTag(kFirstParamTag + 2))
            next->changed(kChanged);
}

IController* VsEffectParamController::getController(const char* name)
{
    return name && !std::strcmp(name, "presets") ? presets : nullptr;
}

bool VsEffectParamController::checkCondition(const char* condition)
{
    if (!condition || std::strncmp(condition, "hasParam", 8) || !effect)
        return false;
    char* end = nullptr;
    const long n = std::strtol(condition + 8, &end, 10);
    // "hasParam5" holds for an effect with five or more parameters. Without digits strtol leaves
    // end where it started, and the answer is false.
    return end != condition + 8 && effect->getNumParameters() >= n;
}

void VsEffectParamController::effectChanged(VsEffect* e, int32_t code)
{
    if (e != effect || code != 100)
        return;
    // Values first, then the preset match, so controls and list both show the effect's present
    // state.
    readParameters();
    const int32_t match = VsEffectRegistry::global().findMatchingPreset(effect);
    if (presets)
        presets->selectPreset(match >= 0 ? match : CPresetControllerBase::kNone);
}

UView* VsEffectParamController::createControl(FViewNode* node, CmObject* description)
{
    (void)description;
    if (!node || std::strcmp(node->getName(), "paramContainer"))
        return nullptr;
    UIWizard* wizard = UIWizard::getInstance();
    UView* inner = wizard ? wizard->createView("effectParameterViewInner", this, nullptr) : nullptr;
    if (!inner)
        return nullptr;
    const FTypes::Rect rect = node->getRect();
    // A view taller than the node is wrapped for scrolling at the node's size; one that fits is
    // stretched to the node's rectangle.
    if (rect.getHeight() < inner->getHeight())
        return new UScrollView(rect, 130, inner);
    inner->setFrame(rect, false);
    return inner;
}

bool VsEffectParamController::handlePreset(int32_t code, CPresetItem* item, int32_t userValue)
{
    (void)userValue;
    if (!effect)
        return false;
    if (code == kApplyPreset) {
        if (auto* preset = item ? dynamic_cast<VsEffectPreset*>(item->getObject()) : nullptr) {
            VsEffectRegistry::applyPreset(effect, *preset);
            // The preset's values become the new defaults, replacing those taken in the
            // constructor.
            for (int32_t i = 0; i < effect->getNumParameters() && i < 32; ++i)
                if (auto* v = dynamic_cast<UFloatValue*>(findValueByTag(kFirstParamTag + i)))
                    v->setFloatDefault(32767.0f * effect->getParameter(i));
        }
    } else if (code == kStorePreset && item) {
        auto* preset = new VsEffectPreset(effect->getName(), effect->getNumParameters());
        VsEffectRegistry::storePreset(effect, *preset);
        item->setObject(preset);
    }
    if ((code == kStorePreset || code == kRemovePreset) && owner) {
        // An owning effects page answers this by refilling its effect and preset menus.
        FMessage changed("presetChanged");
        owner->receiveMessage(&changed);
    }
    return true;
}
