#include "sampler/pluginui/cpresetcontrollerbase.h"

#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/ustringvalue.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/pluginui/cpresetcontroller.h"

#include <cstring>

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
