/*
 * Keeps the menus in order with a separate application menu, holding one reference to each until
 * the bar is destroyed; an update just clears the queued flag and counts the call.
 */
#include "framework/gui/views/umenubar.h"

UMenuBar::~UMenuBar()
{
    for (int32_t i = 0; i < menus.getCount(); ++i)
        if (CmObject* menu = menus.at(i))
            menu->release();
    menus.removeAll();
    if (applicationMenu)
        applicationMenu->release();
}

void UMenuBar::appendMenu(CmObject* menu)
{
    if (menu)
        menus.add(menu);
}

CmObject* UMenuBar::getMenu(int32_t index) const
{
    return index >= 0 && index < menus.getCount() ? menus.at(index) : nullptr;
}

void UMenuBar::setApplicationMenu(CmObject* menu)
{
    // The field is switched before the old menu is released, so it does not point at a menu that
    // is going away.
    CmObject* old = applicationMenu;
    applicationMenu = menu;
    if (old)
        old->release();
}

void UMenuBar::update()
{
    flags &= ~kUpdateQueued;
    ++updates;
}
