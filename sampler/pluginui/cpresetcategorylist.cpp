#include "sampler/pluginui/cpresetcategorylist.h"

#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/ustringvalue.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/pluginui/cpresetcontroller.h"

#include <cstring>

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
