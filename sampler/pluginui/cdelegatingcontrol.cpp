/*
 * Turns a widget's text notification into a message for the controller and returns the
 * controller's answer to the widget, or 0 when there is no controller.
 */
#include "sampler/pluginui/cdelegatingcontrol.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/app/udatapackage.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/views/uwindow.h"
#include "platform/sys/clock.h"
#include "sampler/pluginui/cview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

CDelegatingControl::CDelegatingControl(const URect& rect, IController* controller)
    : CView(rect)
    , controller(controller)
{
}

int32_t CDelegatingControl::notify(CView* sender, const char* message)
{
    if (!controller)
        return 0;
    // The message lives on the stack for this call alone, so a controller must not keep its
    // address.
    FMessage m(message ? message : "");
    m.setObject("Sender", sender, 0);
    return controller->notify(&m);
}
