/*
 * Switches a window's deferred drawing on in the constructor and undoes this in the destructor,
 * holding a reference to the window in between.
 */
#include "framework/gui/views/udeferredupdate.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fdependencies.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/umenubarbase.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowmover.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/xml/fattributes.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

UDeferredUpdate::UDeferredUpdate(UWindow* w)
    : window(w)
{
    if (window) {
        window->incRef();
        wasDeferred = window->isUpdateDeferred();
        window->setUpdateDeferred(true);
    }
}

UDeferredUpdate::UDeferredUpdate(UView* view)
    : UDeferredUpdate(view ? view->getWindow() : nullptr)
{
}

UDeferredUpdate::~UDeferredUpdate()
{
    if (!window)
        return;
    // Only the object that found updates not deferred ends the deferral. With two nested on one
    // window, the inner one saw true and leaves it alone; the outer one saw false, so it clears
    // the flag and then redraws.
    if (!wasDeferred) {
        window->setUpdateDeferred(false);
        window->redrawWindow(true);
    }
    window->decRef();
}
