/*
 * Passes mouse, activation and enabling calls down a tree of views, and paging, scrolling and
 * focus frame requests up it. Mouse handlers convert the point into each subview's coordinates and
 * ask the subviews from last to first until one takes the event. Page keys, makeRectVisible() and
 * drawFocusFrame() walk the parents to the nearest UScrollView instead. Focus, cursor and idle
 * state are left to UWindowServices.
 */
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscrollvalue.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <vector>

namespace {

// Virtual key codes of the paging keys.
constexpr uint8_t kViewPageUp = 15;
constexpr uint8_t kViewPageDown = 16;

} // namespace

// Of two overlapping subviews the later in the list gets the click; if it declines, the earlier
// one under the same point is tried. The focus change is asked for before the handler runs.
bool UView::onMouseDown(const FTypes::Point& p)
{
    if (!subviews || (flags & kDisabled))
        return false;
    // A copy: a handler may change the tree.
    std::vector<UView*> list(*subviews);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        UView* s = *it;
        if (!s->isVisible() || !s->isEnabled() || !s->frame.pointInside(p))
            continue;
        FTypes::Point q = p;
        s->parentToLocal(q);
        if (s->isFocusable() && UInputState::getEventMouseButtons() == UInputState::kPrimaryButton) {
            UWindowServices& services = UWindowServices::get();
            UView* f = services.getFocusView();
            if (f != s) {
                bool keep = false;
                if (f && s->isAncestorOf(f)) {
                    // A click on an inner field of a focusable container leaves the field its focus.
                    FTypes::Point g = q;
                    s->localToGlobal(g);
                    FTypes::Point origin;
                    f->frameToGlobal(origin);
                    FTypes::Rect area(origin, f->frame.getWidth(), f->frame.getHeight());
                    keep = area.pointInside(g);
                }
                if (!keep)
                    services.setFocus(s);
            }
        }
        bool handled;
        if (s->containsPoint(q)) {
            handled = s->onMouseDown(q);
        } else {
            FTypes::Point fp = p;
            s->parentToFrame(fp);
            handled = s->onMouseDownInFrame(fp);
        }
        if (handled)
            return true;
    }
    return false;
}

// Unlike onMouseDown(), this tests the local area only, so a release on a part of the frame
// outside it is not passed on, and the focus is left alone.
bool UView::onMouseUp(const FTypes::Point& p)
{
    if (!subviews || (flags & kDisabled))
        return false;
    std::vector<UView*> list(*subviews);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        UView* s = *it;
        FTypes::Point q = p;
        s->parentToLocal(q);
        if (!s->isVisible() || !s->isEnabled() || !s->containsPoint(q))
            continue;
        if (s->onMouseUp(q))
            return true;
    }
    return false;
}

bool UView::onKeyDown(const UKeyCode& key)
{
    // Page up and page down page the enclosing scroll view.
    if (key.modifiers || (key.virtualKey != kViewPageUp && key.virtualKey != kViewPageDown))
        return false;
    // Only the nearest scroll view is asked, and its answer is final.
    for (UView* v = parent; v; v = v->parent)
        if (auto* scroll = cmCast<UScrollView>(v))
            return scroll->scrollByPage(key.virtualKey == kViewPageUp ? -2 : 2);
    return false;
}

// Scrolls the nearest enclosing scroll view, vertical axis first, and returns whether a scroll
// value changed. A view further down shifts the rectangle into its parent's coordinates and passes
// it up one level at a time.
bool UView::makeRectVisible(const FTypes::Rect& rect)
{
    int32_t levels = 0;
    UScrollView* scroll = nullptr;
    for (UView* v = parent; v; v = v->parent, levels++)
        if ((scroll = cmCast<UScrollView>(v)))
            break;
    if (!scroll)
        return false;
    if (levels >= 2) {
        // The work is done in the client or a direct child of it.
        FTypes::Rect r = rect;
        r.offset(frame.left + bounds.left, frame.top + bounds.top);
        return parent->makeRectVisible(r);
    }
    FTypes::Rect v;
    if (!getVisibleRect(v))
        return false;
    bool scrolled = false;
    for (int32_t axis = 1; axis >= 0; axis--) {
        UValue* value = axis == 1 ? scroll->getVScrollValue() : scroll->getHScrollValue();
        int32_t step = axis == 1 ? scroll->getVStepSize() : scroll->getHStepSize();
        int32_t rlo = axis == 1 ? rect.top : rect.left, rhi = axis == 1 ? rect.bottom : rect.right;
        int32_t vlo = axis == 1 ? v.top : v.left, vhi = axis == 1 ? v.bottom : v.right;
        // An axis moves only when both edges of the rectangle lie off the visible ones in the same
        // direction. A rectangle inside the visible range, or covering it at both ends, stays put.
        if (!value || !((rlo < vlo && rhi < vhi) || (rlo > vlo && rhi > vhi)))
            continue;
        int32_t old = value->getValue();
        // With a step the value counts steps, so the sum is done in the rectangle's units and
        // divided back. With step 10, value 5, visible 100 to 200 and a rectangle from 190 to 230,
        // d is 30 and pos goes from 50 to 80, giving 8.
        int32_t pos = step > 0 ? old * step : old;
        int32_t d = 0;
        // A rectangle larger than the visible range is lined up at its start.
        if (rlo < vlo || rhi - rlo > vhi - vlo) {
            d = vlo - rlo;
            pos -= d;
        } else {
            d = rhi - vhi;
            pos += d;
        }
        if (step > 0)
            pos /= step;
        auto* scrollValue = cmCast<UScrollValue>(value);
        if (scrollValue && scrollValue->getPositionMapper()) {
            if (!scrollValue->checkRepeat(d / 50.0))
                return false;
            pos = scrollValue->getPositionMapper()->mapPosition(pos, pos > old ? 2 : 1);
        }
        value->setValueNotify(pos);
        scrolled |= value->getValue() != old;
    }
    if (scrolled && !isUpdateDeferred())
        UWindowServices::get().trackIdle();
    return scrolled;
}

void UView::drawFocusFrame(bool focused)
{
    for (UView* v = parent; v; v = v->parent)
        if (v->isKindOf("UScrollView")) {
            v->drawFocusFrame(focused);
            return;
        }
}

// Reaches every subview and ignores their answers; false means only that there is no subview list
// or the view is disabled.
bool UView::activate(bool state)
{
    if (!subviews || (flags & kDisabled))
        return false;
    std::vector<UView*> list(*subviews);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        (*it)->activate(state);
    return true;
}

void UView::setSubviewsEnabled(bool state)
{
    if (!subviews)
        return;
    std::vector<UView*> list(*subviews);
    for (UView* v : list) {
        // A control gets the state and the walk stops there; any other view is searched deeper, so
        // controls inside plain containers are reached too.
        if (v->isKindOf("UControl"))
            v->setControlEnabled(state);
        else
            v->setSubviewsEnabled(state);
    }
}

void UView::getTooltip(FTypes::String& out, const FTypes::Point&)
{
    out = tooltip;
}

bool UView::isFocusCandidate(const void*) const
{
    FTypes::Rect r;
    return isFocusable() && isVisible() && isEnabled() && getVisibleRect(r);
}

bool UView::hasFocus() const
{
    return UWindowServices::get().getFocusView() == this;
}

void UView::setIdleEnabled(bool state)
{
    UWindowServices::get().setIdleView(this, state);
}

void UView::setCursor(int32_t cursor)
{
    UWindowServices::get().setCursor(this, cursor);
}

int32_t UView::getMouseButtons() const
{
    return UWindowServices::get().getMouseButtons();
}

void UView::getMousePosition(FTypes::Point& p) const
{
    // With the window's frame at 100,50 and the mouse at 300,200 on screen, the window answers
    // 200,150; a view offset by 20,30 then gets 180,120.
    if (UWindow* w = getWindow()) {
        w->getMousePosition(p);
        FTypes::Point o = getWindowOffset();
        p.x -= o.x;
        p.y -= o.y;
        return;
    }
    UWindowServices::get().getMousePosition(p);
    FTypes::Point origin;
    localToGlobal(origin);
    p.x -= origin.x;
    p.y -= origin.y;
}
