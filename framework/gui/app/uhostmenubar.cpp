/*
 * Lets a component add command items to the application's menus and take them out again by tag.
 * addMenuItem writes the tag as decimal text into the new item's name, and removeMenuItems
 * compares that name, so the name is the only link between the two. Both need the controller's
 * menu bar and an application of class "GApplication", and fail without them.
 */
#include "framework/gui/app/uhostmenubar.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/ulanguage.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/uhostservices.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"

#include <cstdio>
#include <cstring>
#include <string>

CM_IMPLEMENT_CLASS(UHostMenuBar, CmObject)

UHostMenuBar::UHostMenuBar(const UHostMenuBar&)
    : CmObject()
    , IHostMenuBar()
{
}

int32_t UHostMenuBar::queryInterface(const FUID& id, void** obj)
{
    if (id == IHostMenuBar::iid && obj) {
        *obj = static_cast<IHostMenuBar*>(this);
        // The caller receives its own reference and has to release it.
        addRef();
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

int32_t UHostMenuBar::separatorIndex(UMenu* menu, int32_t position)
{
    // Positions count from 0. In a menu of New, separator, Open, separator, position 1 gives index
    // 3. A null menu or too few separators gives -1.
    int32_t seen = 0;
    for (int32_t i = 0; menu && i < menu->countItems(); ++i)
        if (UMenuItem* item = menu->getItem(i); item && std::strcmp(item->getTitle(), UMenuItem::kSeparatorTitle) == 0) {
            if (seen == position)
                return i;
            ++seen;
        }
    return -1;
}

int32_t UHostMenuBar::addMenuItem(uint64_t tag, const char* menuTitle, int32_t itemFlags, int32_t separator,
                                  const char* category, const char* name)
{
    UMenuBar* bar = gController ? gController->getMenuBar() : nullptr;
    if (!gApplication || !gApplication->isKindOf("GApplication") || !bar)
        return kResultFailed;
    UMenu* menu = nullptr;
    // The loop stops at the first menu whose title matches; a null title is compared as an empty
    // one.
    for (int32_t i = 0; i < bar->countMenus() && !menu; ++i)
        if (UMenu* m = bar->getMenu(i); m && FTypes::String(m->getTitle()).compare(menuTitle ? menuTitle : "", 2) == 0)
            menu = m;
    if (!menu)
        return kInvalidArgument;
    int32_t index = separatorIndex(menu, separator);
    if (gCommandManager) {
        gCommandManager->findOrCreateCommand(category, name);
        gCommandManager->clearUserFlag(category, name);
    }
    if (UMenuItem* item = gApplication->addCommandItem(menu, category, name, itemFlags, index)) {
        char text[32];
        std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(tag));
        item->setName(text);
    }
    return kResultOk;
}

int32_t UHostMenuBar::removeMenuItems(uint64_t tag)
{
    UMenuBar* bar = gController ? gController->getMenuBar() : nullptr;
    if (!gApplication || !gApplication->isKindOf("GApplication") || !bar)
        return kResultFailed;
    // While the application quits, the items stay where they are and the call still reports
    // success.
    if (gController->isQuitting())
        return kResultOk;
    char text[32];
    std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(tag));
    for (int32_t m = 0; m < bar->countMenus(); ++m) {
        UMenu* menu = bar->getMenu(m);
        // Walking backwards keeps the indices still to be visited valid when an item is removed. A
        // null menu starts at -1 and is skipped.
        for (int32_t i = menu ? menu->countItems() - 1 : -1; i >= 0; --i)
            if (UMenuItem* item = menu->getItem(i); item && std::strcmp(item->getName(), text) == 0)
                menu->removeItem(item);
    }
    return kResultOk;
}
