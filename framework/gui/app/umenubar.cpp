/*
 * Keeps the top-level menus in order and owns a reference to each, released on destruction
 * together with the application menu; getMenu answers null for an index out of range.
 */
#include "framework/gui/app/umenubar.h"

#include "framework/gui/lists/umenu.h"

UMenuBar::UMenuBar()
    : applicationMenu(new UMenu("Application"))
{
}

UMenuBar::~UMenuBar()
{
    for (int32_t i = 0; i < menus.getCount(); ++i)
        if (CmObject* menu = menus.at(i))
            menu->release();
    menus.removeAll();
    applicationMenu->release();
}

void UMenuBar::appendMenu(UMenu* menu)
{
    if (menu)
        menus.add(menu);
}

UMenu* UMenuBar::getMenu(int32_t index) const
{
    return index >= 0 && index < menus.getCount() ? static_cast<UMenu*>(menus.at(index)) : nullptr;
}

void UMenuBar::update()
{
    flags &= ~kUpdateQueued;
    ++updates;
}
