#include "sampler/editor/views/editorviewsupport.h"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/utooltips.h"

namespace editorviews {

bool trackStep(CControl* control)
{
    control->runIdle();
    return gController ? gController->trackIdle() : true;
}

void markDirty(CView* view)
{
    view->setDirty(true);
    if (!view->getFrameView())
        view->invalidate();
}

UPoint pointerIn(CView* view, CDrawContext* context)
{
    UPoint p;
    if (context)
        context->getMouseLocation(p);
    else
        view->getMouseLocation(nullptr, p);
    return toLocal(view, p);
}

void setFrameCursor(CView* view, int32_t kind)
{
    if (CFrame* frame = view->getFrameView())
        frame->setCursor(kind);
}

void refreshTooltip(CView* view)
{
    gToolTipCollection.notifyDisplays(view);
}

} // namespace editorviews
