/*
 * Registers each newly constructed factory with the window manager and supplies the default way to
 * restore a window from stored attributes and to write them.
 */
#include "framework/gui/windows/uwindowfactory.h"

#include "framework/base/cmstring.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fstartup.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/windows/uwindowmanager.h"

#include <cstring>

UWindowFactory::UWindowFactory()
{
    UWindowManager::instance()->addFactory(this);
}

UWindowFactory::UWindowFactory(const UWindowFactory& other)
    : CmObject(other)
{
}

UWindow* UWindowFactory::restoreWindow(FAttributes& state, CmObject* context)
{
    UWindow* window = createWindow(context);
    if (!window)
        return nullptr;
    // The earlier deferral is put back afterwards, so a window its caller had already deferred
    // stays deferred, and the forced redraw happens just once, after loading.
    bool wasDeferred = window->isUpdateDeferred();
    window->setUpdateDeferred(true);
    window->loadAttributes(state);
    window->markRestoredByLayout();
    window->setUpdateDeferred(wasDeferred);
    if (!wasDeferred)
        window->redrawWindow(true);
    window->show();
    return window;
}

bool UWindowFactory::storeWindowState(UWindow* window, FAttributes& state, CmObject* /*context*/)
{
    return window && window->storeAttributes(state);
}
