#include "sampler/editor/views/editorviewsupport.h"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/utooltips.h"

#include <algorithm>

namespace editorviews {

bool trackStep(CControl* control)
{
    control->runIdle();
    return gController ? gController->trackIdle() : true;
}

bool nextPass(CControl* control, CDrawContext* context, int32_t& buttons)
{
    if (!trackStep(control))
        return false;
    buttons = context->getMouseButtons();
    return true;
}

void waitWhileHeld(CControl* control, CDrawContext* context, int32_t mask)
{
    while (context->getMouseButtons() & mask)
        if (!trackStep(control))
            break;
}

void wheelVisibleRange(int64_t& start, int64_t& end, int64_t total, float distance, bool opposite, bool fine)
{
    int32_t startStep = int32_t(distance * 2000);
    int32_t endStep = opposite ? -startStep : startStep;
    if (fine) {
        startStep /= 10;
        endStep /= 10;
    }
    start += startStep;
    if (start < 0)
        start = 0;
    else if (start > total)
        start = total - 1;
    end = std::max(std::min<int64_t>(end + endStep, total), start + 1);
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
