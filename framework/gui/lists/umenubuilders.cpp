/*
 * Fills new menus and string lists from a category of the component registry or from the module
 * manager. Menu items carry their source index as tag, so a tag leads back to its description or
 * module only while that order is unchanged.
 */
#include "framework/gui/lists/umenubuilders.h"

#include "framework/base/fstring.h"
#include "framework/core/fcomponentregistry.h"
#include "framework/core/fmodule.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/values/ustringvalue.h"

UMenu* newCategoryMenu(const FComponentRegistry& registry, const char* category, CmObject* target)
{
    auto* menu = new UMenu;
    for (int32_t i = 0; FComponentDescription* d = registry.findDescription(category, i); ++i) {
        UMenuItem* item = menu->addItem(d->getName(), i, target);
        // Room for 32 digits and the terminating zero.
        char id[33];
        d->getClassId().toString(id);
        item->setName(id);
    }
    // An empty category shows only after the loop, so the unused menu is released here.
    if (menu->countItems() == 0) {
        menu->release();
        return nullptr;
    }
    return menu;
}

UStringListValue* newCategoryList(const FComponentRegistry& registry, const char* category)
{
    if (registry.countDescriptions(category) == 0)
        return nullptr;
    auto* list = new UStringListValue;
    for (int32_t i = 0; FComponentDescription* d = registry.findDescription(category, i); ++i)
        list->addString(d->getName());
    return list;
}

// With no modules the result is an empty menu, not null as for an empty category.
UMenu* buildModuleMenu(const FModuleManager& manager, CmObject* target)
{
    auto* menu = new UMenu;
    FString n;
    for (int32_t i = 0; i < manager.getModuleCount(); ++i) {
        manager.getModuleAt(i)->getName(n);
        menu->addItem(n.text(), i, target);
    }
    return menu;
}

UStringListValue* buildNameList(const FModuleManager& manager, const char* firstEntry)
{
    auto* list = new UStringListValue;
    // With a first entry, the module at position i lands at list index i + 2.
    if (firstEntry) {
        list->addString(firstEntry);
        list->addString(UMenuItem::kSeparatorTitle);
    }
    FString n;
    for (int32_t i = 0; i < manager.getModuleCount(); ++i) {
        manager.getModuleAt(i)->getName(n);
        list->addString(n.text());
    }
    return list;
}
