#include "sampler/pluginui/cframe.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/views/uwindow.h"
#include "platform/sys/clock.h"
#include "sampler/pluginui/cview.h"
#include "sampler/pluginui/cviewshared.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

CFrame::CFrame(const URect& rect)
    : CView(rect)
{
    if (gController)
        gController->addIdleHandler(this);
}

CFrame::~CFrame()
{
    if (gController)
        gController->removeIdleHandler(this);
}

CView* CFrame::getFocusWidget() { return gController ? cview::widgetOf(gController->getTextInputView()) : nullptr; }

void CFrame::redrawNow(CView* view)
{
    if (view)
        view->invalidate();
    if (UWindow* w = getWindow())
        w->redrawWindow(true);
}

uint64_t CFrame::getPlatformWindow() const
{
    UWindow* w = getWindow();
    return w ? w->getPlatformWindow() : 0;
}

void CFrame::setCursor(int32_t kind)
{
    if (gController)
        gController->setCursor(UCursor::newThemeCursor(kind), this);
}

void CFrame::runIdle()
{
    if (gController)
        gController->flushUpdates();
}

void CFrame::addWidget(CView* view)
{
    if (view != this && std::find(widgets.begin(), widgets.end(), view) == widgets.end())
        widgets.push_back(view);
}

void CFrame::removeWidget(CView* view) { widgets.erase(std::remove(widgets.begin(), widgets.end(), view), widgets.end()); }

void CFrame::redrawDirty()
{
    bool invalidated = false;
    if (isDirty()) {
        invalidate();
        invalidated = true;
    } else {
        // A widget may leave the list while it is invalidated.
        const std::vector<CView*> list(widgets);
        for (CView* v : list)
            if (v->isDirty() && v->isVisible()) {
                v->invalidate();
                invalidated = true;
            }
    }
    UWindow* w = getWindow();
    if (invalidated && w && !w->isUpdateDeferred())
        w->redrawWindow(true);
}

int32_t CFrame::receiveMessage(FMessage* message)
{
    if (message && std::strcmp(message->getName(), "Idle") == 0)
        redrawDirty();
    return CView::receiveMessage(message);
}
