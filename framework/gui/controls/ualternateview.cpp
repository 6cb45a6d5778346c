/*
 * Uses a value as a selector over the subviews: select() makes the matching one visible and
 * enabled and puts the rest away. It runs again whenever the value reports a change, a subview is
 * added or the view is attached, so the visible flags that getShownAlternative() reads follow the
 * value. Depending on the style, the same pass then resizes this view and its ancestors before the
 * window is redrawn.
 */
#include "framework/gui/controls/ualternateview.h"

#include "framework/base/cmarray.h"
#include "framework/core/fmessage.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/urowcolumn.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <vector>

CM_IMPLEMENT_CLASS(UAlternateView, UControl)

UAlternateView::UAlternateView(const FTypes::Rect& frame, UValue* value, int32_t style)
    : UControl(frame, nullptr, value)
    , style(style)
{
    // The qualified call runs UView's own setEnabled rather than an override. select() leaves the
    // enabled state alone under this style, so what is set here lasts.
    if (style & kAlwaysActive)
        UView::setEnabled(true);
}

bool UAlternateView::isTypeOf(const char* name) const
{
    return cmNameEquals(name, "UAlternateView");
}

bool UAlternateView::isKindOf(const char* name) const
{
    return cmNameEquals(name, "UAlternateView") || UView::isKindOf(name);
}

// Goes by the visible flag and not by the value, so it also finds the last subview when kLimitLast
// has put it up.
UView* UAlternateView::getShownAlternative() const
{
    if (subviews)
        for (UView* v : *subviews)
            if (v->getFlags() & kVisible)
                return v;
    return nullptr;
}

void UAlternateView::update(CmObject* sender, int32_t message)
{
    // Messages from senders other than the value are dropped, and a change goes to select()
    // instead of the base class.
    if (sender != value)
        return;
    if (message == kChanged)
        select();
    else
        UControl::update(sender, message);
}

int32_t UAlternateView::receiveMessage(FMessage* message)
{
    if (message && message->isName("Wheel"))
        return 0;
    if (value && subviews) {
        int32_t position = value->getValue();
        if (position >= 0 && position < int32_t(subviews->size()))
            return (*subviews)[size_t(position)]->receiveMessage(message);
    }
    return UControl::receiveMessage(message);
}

bool UAlternateView::addView(UView* view)
{
    bool result = UControl::addView(view);
    // Each added subview takes the next position, so it has to be shown or hidden at once.
    select();
    return result;
}

bool UAlternateView::onAttach(UView* parent)
{
    select();
    return UControl::onAttach(parent);
}

void UAlternateView::select()
{
    if (!value)
        return;
    if (!(style & kAlwaysActive))
        UView::setEnabled(value->isEnabled());
    if (!subviews)
        return;
    UView* shown = nullptr;
    int32_t v = value->getValue();
    // Counting starts at the minimum: with a minimum of 1 and a value of 3, the third subview
    // matches.
    int32_t counter = value->getMin();
    // The loop walks a copy, so a call in it that changes the subview list cannot invalidate the
    // iteration.
    std::vector<UView*> list(*subviews);
    UWindowServices& services = UWindowServices::get();
    for (UView* sub : list) {
        if (counter == v) {
            sub->show();
            sub->setEnabled(true);
            shown = sub;
        } else {
            UView* focus = services.getFocusView();
            // Focus anywhere below this view is given up, even inside the subview that is to be
            // shown. It is cleared before hide(), so that no hidden view keeps it.
            if (focus && focus->isDescendantOf(this)) {
                services.setFocus(nullptr);
                if (UWindow* window = focus->getWindow())
                    window->setFocusView(nullptr);
                focus->onBlur();
            }
            sub->hide();
            sub->setEnabled(false);
        }
        counter++;
    }
    // The loop has just hidden the last subview, so it is shown again here. With three subviews, a
    // minimum of 0 and a value of 5, the third one appears.
    if ((style & kLimitLast) && !shown && getLastSubview()) {
        shown = getLastSubview();
        shown->show();
        shown->setEnabled(true);
    }
    if (style & kResizeToChild) {
        FTypes::Rect r = frame;
        if (shown) {
            // The child's right and bottom edges are used, not its width and height, so its offset
            // counts: a child from 10 to 110 makes this view 110 wide.
            r.right = r.left + shown->getFrame().right;
            r.bottom = r.top + shown->getFrame().bottom;
        } else {
            r.right = r.left;
            r.bottom = r.top;
        }
        setNoChildLayout(true);
        setFrame(r, true);
        setNoChildLayout(false);
        // Sits inside the kResizeToChild branch, so kResizeParents has no effect alone. The walk
        // goes from the nearest ancestor outwards, because each one is fitted around children that
        // already have their new size.
        if (style & kResizeParents) {
            for (UView* a = getParent(); a; a = a->getParent()) {
                a->setNoChildLayout(true);
                if (auto* rows = dynamic_cast<URowColumn*>(a)) {
                    rows->layout(rows);
                } else {
                    fitToSubviews(a);
                    a->invalidate();
                }
                a->setNoChildLayout(false);
            }
            if (UWindow* window = getWindow()) {
                CmArray controls;
                window->collectViewsOfKind("UDialogControl", &controls, true);
                for (int32_t i = 0; i < controls.getCount(); i++) {
                    auto* control = static_cast<UView*>(controls.at(i));
                    control->onParentResized(control->getBounds());
                }
            }
        }
    }
    if (UWindow* window = getWindow())
        window->redrawWindow(true);
}

void UAlternateView::fitToSubviews(UView* view)
{
    const std::vector<UView*>* list = view->getSubviews();
    if (!list || list->empty())
        return;
    // Starts inverted, so that any ordinary frame joined to it replaces all four edges.
    FTypes::Rect all(30000, 30000, -30000, -30000);
    for (UView* v : *list)
        all.join(v->getFrame());
    const FTypes::Rect& f = view->getFrame();
    const FTypes::Rect& b = view->getBounds();
    FTypes::Rect r = f;
    // Moves the edge by the difference between the subviews' reach and the present bounds: with
    // bounds from 0 to 100 and subviews reaching 120, the frame grows by 20. It shrinks in the
    // same way.
    r.right = f.right + all.right + b.left - b.right;
    r.bottom = f.bottom + all.bottom + b.top - b.bottom;
    if (r != f)
        view->setFrame(r, false);
}
