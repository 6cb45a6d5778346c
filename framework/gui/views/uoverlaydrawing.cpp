/*
 * Paints temporary feedback for a view and remembers the area it touched, so that it can be erased
 * later. A caller gets a port, draws through it with the frame, marker or label methods, and
 * finally calls clear, which erases the collected dirty rectangle in the way the mode asks for. In
 * overlay mode that rectangle is kept in mapped coordinates and turned back into the view's own
 * before erasing; in the other modes it is in view coordinates throughout. The overlay window is
 * held by one reference and watched as a dependent, and both ties must be made and undone
 * together.
 */
#include "framework/gui/views/uoverlaydrawing.h"

#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/utransparentwindow.h"
#include "framework/gui/views/utransparentwindowshared.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <map>

UOverlayDrawing::~UOverlayDrawing()
{
    if (overlayWindow) {
        overlayWindow->removeDependent(this);
        overlayWindow->release();
        overlayWindow = nullptr;
    }
}

void UOverlayDrawing::setOverlayWindow(UTransparentWindow* window)
{
    if (window == overlayWindow)
        return;
    if (overlayWindow) {
        overlayWindow->removeDependent(this);
        overlayWindow->release();
    }
    overlayWindow = window;
    if (overlayWindow) {
        overlayWindow->incRef();
        overlayWindow->addDependent(this);
    }
}

void UOverlayDrawing::update(CmObject* sender, int32_t message)
{
    // A destroyed window is only forgotten, not released: the reference has nothing left to refer
    // to.
    if (sender && sender == overlayWindow && message == kDestroyed)
        overlayWindow = nullptr;
}

UDrawPort* UOverlayDrawing::getPort(UView* view)
{
    if (!view)
        return nullptr;
    if (mode != kOverlayWindow)
        return new UDrawPort(view);
    if (!overlayWindow) {
        UWindow* w = view->getWindow();
        if (!w)
            return nullptr;
        // The new window's first reference is kept as this object's own, so no incRef is needed
        // here, unlike for a window passed in by a caller.
        overlayWindow = new UTransparentWindow(w, 0);
        overlayWindow->setOpacity(0.9f);
        overlayWindow->show();
        overlayWindow->addDependent(this);
    }
    // The port belongs to the overlay, so the view's origin in the window is added to both clip
    // and transform. For a view at (30, 40), a visible rectangle starting at (0, 0) is clipped
    // from (30, 40), and drawing at (5, 5) lands at (35, 45).
    auto* port = new UDrawPort(overlayWindow);
    FTypes::Point p;
    view->localToWindow(p);
    FTypes::Rect visible;
    view->getVisibleRect(visible);
    FTypes::Rect clip = visible;
    clip.offset(p.x, p.y);
    port->setClipRect(clip);
    port->setVisibleRect(visible);
    port->getTransform().translate(p);
    return port;
}

void UOverlayDrawing::addDirty(UDrawPort* port, const FTypes::Rect& r)
{
    FTypes::Rect m = r;
    if (mode == kOverlayWindow && port)
        m = transparentwindow::transparentMapped(port, r);
    // The first rectangle is taken as it is rather than joined, so the empty starting rectangle
    // has no part in the union.
    if (dirty.isEmpty())
        dirty = m;
    else
        dirty.join(m);
}

void UOverlayDrawing::frameRect(UDrawPort* port, const FTypes::Rect& r)
{
    if (!port)
        return;
    if (mode == kOverlayWindow)
        port->frameRect(r);
    else
        port->invertRect(r);
    addDirty(port, r);
}

void UOverlayDrawing::drawMarker(UDrawPort* port, const FTypes::Rect& r)
{
    if (!port)
        return;
    if (mode != kOverlayWindow) {
        port->invertRect(r);
        addDirty(port, r);
        return;
    }
    // The wider rectangle goes down first and the marker over it, leaving a one-unit edge at left
    // and right: a marker from 10 to 12 gets a backing from 9 to 13. The wider one is recorded as
    // dirty, or the edges would stay behind after a clear.
    FTypes::Rect w(r.left - 1, r.top, r.right + 1, r.bottom);
    UBrush light(1);
    light.alpha = 0.8f;
    port->setBrush(light);
    port->fillRect(w);
    UBrush dark(0);
    dark.alpha = 0.7f;
    port->setBrush(dark);
    port->fillRect(r);
    addDirty(port, w);
}

void UOverlayDrawing::drawLabel(UDrawPort* port, const char* text, const FTypes::Point& q)
{
    if (!port || !text)
        return;
    UView* v = port->getView();
    UScheme* scheme = v ? v->getScheme() : UScheme::getCurrent();
    UFont font;
    if (scheme)
        font = scheme->getFont(5);
    font.setStyle(0);
    font.setColor(UColor(0));
    port->setFont(font);
    FTypes::Rect r;
    port->getStringExtent(text, r);
    int32_t height = r.getHeight();
    r.left -= 5;
    r.right += 5;
    // Subtracting left and top cancels the extent's own origin. With an extent from 0 to 40,
    // height 12 and the point (100, 50), the padded box runs from -5 to 45 and moves to 115 to
    // 165, with its top at 64.
    r.offset(q.x + 15 - r.left, q.y + height + 2 - r.top);
    port->setBrushColor(1);
    port->setPenColor(0);
    port->fillRect(r);
    port->frameRect(r);
    port->drawStringInRect(text, r, 0, 0);
    addDirty(port, r);
}

void UOverlayDrawing::eraseRect(const FTypes::Rect& r, UView* view, bool now)
{
    if (!view)
        return;
    switch (mode) {
    case kOverlayWindow:
        if (overlayWindow) {
            UDrawPort* port = getPort(view);
            overlayWindow->clearRect(port, r);
            port->release();
        }
        break;
    case kInvertInvalidate:
        view->invalidRect(r);
        if (now)
            if (UWindow* w = view->getWindow())
                w->redrawWindow(true);
        break;
    // Redraws only the rectangle when it has to happen now, while the invalidating mode above has
    // the whole window redrawn.
    case kInvertRedraw:
        if (now)
            view->redrawRect(r);
        else
            view->invalidRect(r);
        break;
    // Inverting the same pixels a second time restores them, so this mode needs no repaint by the
    // view.
    case kInvert:
        if (UDrawPort* port = getPort(view)) {
            port->invertRect(r);
            port->release();
        }
        break;
    default:
        break;
    }
}

void UOverlayDrawing::clear(UView* view, bool now)
{
    if (dirty.isEmpty())
        return;
    FTypes::Rect r = dirty;
    if (mode == kOverlayWindow && view) {
        FTypes::Point o;
        view->windowToLocal(o);
        r.offset(o.x, o.y);
    }
    eraseRect(r, view, now);
    dirty.set(0, 0, 0, 0);
}
