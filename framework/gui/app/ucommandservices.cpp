/*
 * Connects the command system to the running shell through one static object that install
 * registers and remove takes out again. Calls look up the global desktop, controller or
 * application at the moment they are made, so they also work before these exist and after they are
 * gone, with null, false or the base class's answer. Menu walks cover the application's bar and
 * those of the windows.
 */
#include "framework/gui/app/ucommandservices.h"

#include "framework/base/cmarray.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"

namespace {

UCommandServices gUCommandServices;

// Walks a menu depth first. A submenu is itself an item of its menu and is entered instead of
// being shown to the visitor. The visitor gets a copy of the key, which is written back to the
// item only when it answers true.
void uCommandServicesVisit(UMenu* menu, const GCommandServices::MenuItemVisitor& visitor)
{
    for (int32_t i = 0; menu && i < menu->countItems(); i++) {
        UMenuItem* item = menu->getItem(i);
        if (auto* submenu = cmCast<UMenu>(item)) {
            uCommandServicesVisit(submenu, visitor);
            continue;
        }
        UKeyCode key;
        item->getKey(key);
        if (visitor(item->getTarget(), key))
            item->setKey(key);
    }
}

void uCommandServicesVisitBar(UMenuBar* bar, const GCommandServices::MenuItemVisitor& visitor)
{
    for (int32_t i = 0; bar && i < bar->countMenus(); i++)
        uCommandServicesVisit(bar->getMenu(i), visitor);
}

} // namespace

void UCommandServices::install()
{
    GCommandServices::set(&gUCommandServices);
}

void UCommandServices::remove()
{
    // Services that someone else has set since install stay in place.
    if (&GCommandServices::get() == &gUCommandServices)
        GCommandServices::set(nullptr);
}

CmObject* UCommandServices::getFrontModalWindow()
{
    return gDesktop ? gDesktop->getFrontModalWindow() : nullptr;
}

CmObject* UCommandServices::getFrontPanel()
{
    return gDesktop ? gDesktop->getFrontPanelWindow() : nullptr;
}

CmObject* UCommandServices::getFrontDocumentWindow()
{
    return gDesktop ? gDesktop->getTopPlaneView() : nullptr;
}

CmObject* UCommandServices::getApplication()
{
    return gApplication;
}

bool UCommandServices::isInIdlePass()
{
    return gController && gController->isHandlersRunning();
}

void UCommandServices::runIdlePass()
{
    if (gController)
        gController->onIdle();
}

bool UCommandServices::setMouseTracking(bool state)
{
    return gController && gController->setMouseTracking(state);
}

bool UCommandServices::isMainThread()
{
    // Until there is a controller, the base class's own check and clock stand in.
    return gController ? gController->isMainThread() : GCommandServices::isMainThread();
}

uint32_t UCommandServices::getMilliseconds()
{
    return gController ? uint32_t(gController->getTicks()) : GCommandServices::getMilliseconds();
}

void UCommandServices::reportUsage(const char* source, const char* name, int32_t count)
{
    if (gApplication)
        gApplication->recordUsage(source, name, count);
}

void UCommandServices::showAlert(const char* text)
{
    UAlert::show(text);
}

void UCommandServices::visitMenuItems(const MenuItemVisitor& visitor)
{
    if (gController)
        uCommandServicesVisitBar(gController->getMenuBar(), visitor);
    if (!gDesktop)
        return;
    // The windows are collected before their bars are visited. A menu bar that is no UMenuBar
    // casts to null, which the visit skips.
    CmArray windows;
    gDesktop->collectWindows("UWindow", &windows);
    for (int32_t i = 0; i < windows.getCount(); i++)
        if (auto* window = cmCast<UWindow>(windows.at(i)))
            uCommandServicesVisitBar(cmCast<UMenuBar>(window->getMenuBar()), visitor);
}

CmObject* UCommandServices::newMenu(const char* title, int32_t flags)
{
    return new UMenu(title, flags);
}

void UCommandServices::removeMenuItems(CmObject* menu)
{
    // An object that is not a UMenu is left untouched.
    if (auto* m = cmCast<UMenu>(menu))
        m->removeAll();
}

void UCommandServices::addMenuItem(CmObject* menu, const char* title, int32_t tag, CmObject* target,
                                   const UKeyCode& key)
{
    if (auto* m = cmCast<UMenu>(menu))
        if (UMenuItem* item = m->addItem(title, tag, target))
            item->setKey(key);
}
