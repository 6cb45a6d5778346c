#include "sampler/pluginui/cpresetcontroller.h"

#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/ustringvalue.h"
#include "sampler/model/cpresetstore.h"

#include <cstring>

// ---- CPresetCategoryList ----

CPresetCategoryList::CPresetCategoryList(CPresetStore* store, int32_t category)
    : store(store)
    , category(category)
{
}

int32_t CPresetCategoryList::getCount() const { return store ? store->getCount(category) : 0; }

CPresetItem* CPresetCategoryList::getPreset(int32_t index) const { return store ? store->getItem(category, index) : nullptr; }

int32_t CPresetCategoryList::findPreset(const char* name) const { return store ? store->findItem(category, name) : -1; }

CPresetItem* CPresetCategoryList::appendPreset(const char* name, CPresetObject* object)
{
    if (!store) {
        delete object;
        return nullptr;
    }
    return store->appendItem(category, name, object);
}

void CPresetCategoryList::removePreset(int32_t index)
{
    if (store)
        store->removeItem(category, index);
}

void CPresetCategoryList::markModified()
{
    if (store)
        store->setModified(true);
}

// ---- CPresetControllerBase ----

CPresetControllerBase::CPresetControllerBase(CPresetStore* store, int32_t category, IPresetTarget* target, int32_t userValue)
    : list(new CPresetCategoryList(store, category))
    , target(target)
    , userValue(userValue)
{
}

CPresetControllerBase::CPresetControllerBase(IPresetList* list, IPresetTarget* target, int32_t userValue)
    : list(list)
    , target(target)
    , userValue(userValue)
{
}

CPresetControllerBase::~CPresetControllerBase()
{
    if (list)
        list->release();
}

void CPresetControllerBase::setCategory(int32_t index)
{
    if (list)
        list->setCategory(index);
    current = kChanging;
    selectPreset(kNone);
}

int32_t CPresetControllerBase::getPresetCount() { return list ? list->getCount() : 0; }

CPresetItem* CPresetControllerBase::getPreset(int32_t index) { return list ? list->getPreset(index) : nullptr; }

namespace {
constexpr int32_t kPresetProtectedFlags = CPresetItem::kFactory | CPresetItem::kProtected;
} // namespace

void CPresetControllerBase::storePreset()
{
    if (!target || !list)
        return;
    char name[256] = {};
    getPresetName(name);
    sanitizePresetName(name);
    if (!name[0] || std::strcmp(name, "-") == 0)
        return;
    int32_t index = list->findPreset(name);
    bool appended = false;
    CPresetItem* item = nullptr;
    if (index < 0) {
        index = list->getCount();
        item = list->appendPreset(name, nullptr);
        if (!item)
            return;
        appended = true;
    } else {
        item = list->getPreset(index);
        if (!item || (item->getFlags() & kPresetProtectedFlags)) {
            refreshList();
            return;
        }
        list->markModified();
    }
    if (target->handlePreset(IPresetTarget::kStorePreset, item, userValue)) {
        current = index;
        setPresetName(item->getName());
    } else if (appended) {
        list->removePreset(index);
    }
    refreshList();
}

bool CPresetControllerBase::loadPreset(int32_t index)
{
    CPresetItem* item = getPreset(index);
    if (!item || !target || !target->handlePreset(IPresetTarget::kApplyPreset, item, userValue))
        return false;
    current = index;
    setPresetName(item->getName());
    refreshList();
    return true;
}

bool CPresetControllerBase::removeCurrentPreset()
{
    CPresetItem* item = current >= 0 ? getPreset(current) : nullptr;
    if (!item || (item->getFlags() & kPresetProtectedFlags))
        return false;
    if (target)
        target->handlePreset(IPresetTarget::kRemovePreset, item, userValue);
    list->removePreset(current);
    selectPreset(kNone);
    return true;
}

void CPresetControllerBase::selectPreset(int32_t index)
{
    if (index == kNone) {
        if (current != kNone) {
            setPresetName("-");
            current = kNone;
        }
    } else {
        CPresetItem* item = getPreset(index);
        if (!item)
            return;
        current = index;
        setPresetName(item->getName());
    }
    refreshList();
}

// ---- CPresetController ----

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
    addBoolValue(this, kTagAdd, "addPreset");
    addBoolValue(this, kTagRemove, "removePreset");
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
