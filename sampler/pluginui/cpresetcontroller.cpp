#include "sampler/pluginui/cpresetcontroller.h"

#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/ustringvalue.h"
#include "sampler/model/cpresetstore.h"

#include <cstring>

CPresetController::CPresetController(CPresetStore* store, int32_t category, IPresetTarget* target, int32_t userValue)
    : CPresetControllerBase(store, category, target, userValue)
{
    makeValues();
}

CPresetController::CPresetController(IPresetList* list, IPresetTarget* target, int32_t userValue)
    : CPresetControllerBase(list, target, userValue)
{
    makeValues();
}

void CPresetController::makeValues()
{
    addValue(new UStringValue("-"), this, kTagName, "presetName");
    addPushValue(this, kTagAdd, "addPreset");
    addPushValue(this, kTagRemove, "removePreset");
    addStringListValue(this, kTagList, "presetList");
    refreshList();
}

void CPresetController::setPresetName(const char* text)
{
    auto* value = static_cast<UStringValue*>(findValueByTag(kTagName));
    if (value && std::strcmp(value->getString().text(), text ? text : "") != 0)
        value->setText(text);
}

void CPresetController::getPresetName(char* buffer)
{
    buffer[0] = 0;
    if (auto* value = static_cast<UStringValue*>(findValueByTag(kTagName))) {
        std::strncpy(buffer, value->getString().text(), 255);
        buffer[255] = 0;
    }
}

void CPresetController::refreshList()
{
    auto* value = static_cast<UStringListValue*>(findValueByTag(kTagList));
    if (!value)
        return;
    value->removeAll();
    for (int32_t i = 0; i < getPresetCount(); ++i)
        if (CPresetItem* item = getPreset(i))
            value->addString(item->getName());
    value->setValue(current);
}

void CPresetController::update(CmObject* sender, int32_t message)
{
    auto* value = dynamic_cast<UValue*>(sender);
    if (!value || message != kChanged)
        return;
    switch (value->getTag()) {
    case kTagList:
        if (value == findValueByTag(kTagList)) {
            loadPreset(value->getValue());
            value->setValue(current);
        }
        break;
    case kTagName:
        // Leaving the field keeps the name; Return or Enter stores.
        if (UTextEditCell::isEndedByReturn())
            storePreset();
        break;
    case kTagAdd:
        if (value->getValue() != 0)
            storePreset();
        break;
    case kTagRemove:
        if (value->getValue() != 0)
            removeCurrentPreset();
        break;
    default:
        break;
    }
}
