#include "framework/gui/app/udocwindow.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmcontainer.h"
#include "framework/base/cmstring.h"
#include "framework/core/fcontroller.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/core/ivalue.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udatapackage.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(UDocWindow, UWindow)

UDocWindow::UDocWindow(const FTypes::Rect& r, uint32_t windowStyle, const char* title)
    : UWindow(r.getWidth() > 0 && r.getHeight() > 0 ? r : FTypes::Rect(50, 50, 500, 400), title, windowStyle)
{
    if (gDesktop)
        setUserState(gDesktop->getMainScreenArea());
    createPlatformWindow();
    resetBounds();
    UWindow::updateFrameFromPlatform();
    UWindow::resetBounds();
    if (gController)
        gController->addDocumentWindow(this);
}

UDocWindow::~UDocWindow()
{
    removeAllViews();
}

bool UDocWindow::select()
{
    if (gDesktop && gController && gDesktop->getTopPlaneView() != this) {
        gDesktop->getTopPlane()->moveToTop(this);
        gController->setLastActiveWindow(this, true);
    }
    bringToFront();
    return true;
}

bool UDocWindow::createPlatformWindow()
{
    bool made = UWindow::createPlatformWindow();
    UView::resetBounds();
    return made;
}
