#pragma once
#include <cstdint>

class CmObject;
class FComponentRegistry;
class FModuleManager;
class UMenu;
class UStringListValue;

// Menus and list values over the component registry and a module list.

// A new menu (the caller's) with one item per description of the category:
// its name as title, its index as tag, the target, and its class id as 32
// hexadecimal digits as the item's second text. Null when the category has
// none.
UMenu* newCategoryMenu(const FComponentRegistry& registry, const char* category, CmObject* target);
// A new list value (the caller's) of the names of the category; null when it
// has none.
UStringListValue* newCategoryList(const FComponentRegistry& registry, const char* category);
// A new menu (the caller's) with one item per module: its name as title, its
// position as tag, and the target.
UMenu* buildModuleMenu(const FModuleManager& manager, CmObject* target);
// A new list value (the caller's) of the module names in list order, after
// the first entry and a separator when a first entry is given.
UStringListValue* buildNameList(const FModuleManager& manager, const char* firstEntry);
