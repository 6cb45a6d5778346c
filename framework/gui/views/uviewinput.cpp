#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <vector>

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
        if (s->isFocusable() && UInputState::getEventMouseButtons() == 1) {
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
    // Page keys are the scroll view's; it takes them through its own handling.
    (void)key;
    return false;
}

void UView::drawFocusFrame(bool focused)
{
    for (UView* v = parent; v; v = v->parent)
        if (v->isKindOf("UScrollView")) {
            v->drawFocusFrame(focused);
            return;
        }
}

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
