/*
 * Connects a view description with a preset list value. Views ask findValue() for the store,
 * remove and rename actions or the list itself, and createControl() builds the preset menu. When
 * an action fires, update() recognises it by its pointer and calls the matching operation on the
 * list value.
 */
#include "framework/editor/upresetcontroller.h"

#include "framework/editor/upresetlistvalue.h"
#include "framework/editor/upresetoptionmenu.h"
#include "framework/editor/upresetwidgetsshared.h"
#include "framework/gui/description/fviewnode.h"

#include <strings.h>

namespace {

// A free attribute is on when its text holds "1", "yes" or "true".
bool attributeIsOn(const char* text)
{
    return text && (strchr(text, '1') || strcasestr(text, "yes") || strcasestr(text, "true"));
}

} // namespace

// Takes over the caller's reference: nothing is added here, yet the destructor releases it.
UPresetController::UPresetController(UPresetListValue* value)
    : presetValue(value)
{
}

// Shares the list value under a reference of its own. The action values are left out, because each
// is made for one controller; the copy makes its own on request.
UPresetController::UPresetController(const UPresetController& other)
    : CmObject(other)
    , IController()
    , presetValue(other.presetValue)
{
    if (presetValue)
        presetValue->incRef();
}

UPresetController::~UPresetController()
{
    for (UValue* v : { storeValue, removeValue, renameValue })
        if (v) {
            // Something else may still hold the value after this release, so the target is cleared
            // first to keep it from notifying a deleted controller.
            v->setTarget(nullptr, 0);
            v->release();
        }
    if (presetValue)
        presetValue->release();
}

// All three actions carry tag 0, so update() can tell them apart only by the pointer kept in the
// slot.
UValue* UPresetController::makeAction(UValue*& slot)
{
    if (!slot)
        slot = presetwidgets::newActionValue(this, 0);
    return slot;
}

CmObject* UPresetController::findValue(const char* name)
{
    if (!name)
        return nullptr;
    if (strcmp(name, "store preset") == 0)
        return makeAction(storeValue);
    if (strcmp(name, "remove preset") == 0)
        return makeAction(removeValue);
    if (strcmp(name, "rename preset") == 0)
        return makeAction(renameValue);
    if (strcmp(name, "preset list") == 0)
        return presetValue;
    return nullptr;
}

UView* UPresetController::createControl(FViewNode* node, CmObject*)
{
    if (!node || strcmp(node->getName(), "preset control") != 0)
        return nullptr;
    int32_t style = 1;
    auto* control = dynamic_cast<FControlNode*>(node);
    UIAttributes* attributes = control ? control->attributes : nullptr;
    const char* invisible = attributes ? attributes->findAttribute("invisible") : nullptr;
    const char* hideFirst = attributes ? attributes->findAttribute("hidefirst") : nullptr;
    // The mere presence of either attribute rules out "style", whatever its text. With
    // invisible="no" and a "style" given, the words are ignored and the style stays 1.
    if (invisible || hideFirst) {
        if (attributeIsOn(invisible))
            style |= UOptionMenu::kInvisible;
        if (attributeIsOn(hideFirst))
            style |= UOptionMenu::kHideFirst;
    } else if (const char* words = attributes ? attributes->findAttribute("style") : nullptr) {
        // The parsed words replace the initial 1 and are not added to it.
        style = UOptionMenu::parseStyleWords(words);
    }
    URect r = node->getRect();
    return new UPresetOptionMenu(r, style, presetValue);
}

void UPresetController::update(CmObject* sender, int32_t)
{
    if (!sender || !presetValue)
        return;
    auto* v = static_cast<UValue*>(sender);
    // An action reporting 0 matches none of the branches and is ignored.
    if (sender == storeValue && v->getValue())
        presetValue->storePreset(nullptr);
    else if (sender == removeValue && v->getValue())
        presetValue->removeCurrentPreset();
    else if (sender == renameValue && v->getValue())
        presetValue->renameCurrentPreset();
}
