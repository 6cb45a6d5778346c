/*
 * Computes and applies automatic scrolling while the mouse is near or beyond the visible edge of a
 * scrolled view. check finds the enclosing scroll view and stores a delta for each axis in units
 * of its scroll value; scroll adds those deltas to the values. The deltas stay until the next
 * check or reset, so a check belongs before each scroll. The scroll view is held as a plain
 * pointer, which must not outlive it.
 */
#include "framework/gui/views/uscroller.h"

#include "framework/core/fdependencies.h"
#include "framework/core/fmessage.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uscrollvalue.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

void UScroller::reset()
{
    hDelta = vDelta = 0;
    scrollView = nullptr;
}

bool UScroller::check(UView* view)
{
    hDelta = vDelta = 0;
    scrollView = nullptr;
    // Climbs two levels a turn, testing both parent and grandparent, so no ancestor is skipped. On
    // success view is the scroll view's child or grandchild on the path, and the mouse and visible
    // area are taken in its coordinates.
    while (view) {
        UView* parent = view->getParent();
        if (!parent)
            return false;
        if ((scrollView = cmCast<UScrollView>(parent)))
            break;
        UView* grand = parent->getParent();
        if (grand && (scrollView = cmCast<UScrollView>(grand)))
            break;
        view = grand;
    }
    if (!scrollView)
        return false;
    FTypes::Rect visible;
    if (!view->getVisibleRect(visible))
        return false;
    FTypes::Point mouse;
    view->getMousePosition(mouse);
    // The square around the mouse starts the scrolling before the pointer leaves the view: with
    // margin 16 and a visible right edge at 200, it begins past x = 184.
    FTypes::Rect probe(mouse.x - margin, mouse.y - margin, mouse.x + margin, mouse.y + margin);
    for (int32_t axis = 0; axis < 2; axis++) {
        UValue* value = axis == 0 ? scrollView->getHScrollValue() : scrollView->getVScrollValue();
        int32_t step = axis == 0 ? scrollView->getHStepSize() : scrollView->getVStepSize();
        int32_t lo = axis == 0 ? probe.left : probe.top, hi = axis == 0 ? probe.right : probe.bottom;
        int32_t vlo = axis == 0 ? visible.left : visible.top, vhi = axis == 0 ? visible.right : visible.bottom;
        if (!value || (lo >= vlo && hi <= vhi))
            continue;
        int32_t position = value->getValue();
        // With a step size the value counts steps, so the sum is done in pixels and rounded back.
        // Position 5, step 10 and an overhang of 6 give 56, then (56 + 5) / 10 = 6, a delta of 1;
        // an overhang of 4 gives 5, no movement.
        int32_t p = step > 0 ? position * step : position;
        int32_t dist = lo < vlo ? vlo - lo : hi - vhi;
        int32_t wanted = lo < vlo ? p - dist : p + dist;
        if (step > 0)
            wanted = (wanted + step / 2) / step;
        auto* scroll = cmCast<UScrollValue>(value);
        if (scroll && scroll->getPositionMapper()) {
            // Mapped values move at a limited rate, faster the further the square sticks out.
            if (!scroll->checkRepeat(double(dist) / margin))
                return false;
            wanted = scroll->getPositionMapper()->mapPosition(wanted, wanted > position ? 2 : 1);
        }
        (axis == 0 ? hDelta : vDelta) = value->bound(wanted) - position;
    }
    // At the end of the range bound can cancel the delta, and the answer is then false.
    return hDelta || vDelta;
}

void UScroller::scroll()
{
    if (!scrollView)
        return;
    if (hDelta && scrollView->getHScrollValue())
        scrollView->getHScrollValue()->setValueNotify(scrollView->getHScrollValue()->getValue() + hDelta);
    if (vDelta && scrollView->getVScrollValue())
        scrollView->getVScrollValue()->setValueNotify(scrollView->getVScrollValue()->getValue() + vDelta);
    // Delivers the deferred notifications now, so dependents follow while the drag is still going
    // on.
    if (gDependencies)
        gDependencies->flushDeferred();
}
