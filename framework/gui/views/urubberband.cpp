/*
 * Shows drag feedback on a transparent overlay above a window or the desktop, and computes the
 * dragged rectangle. Bands over the same window find their common overlay through a global list of
 * records; the last one to go removes the record. track() erases the band, changes the rectangle
 * as the mode asks and draws it again. The drawn flag decides whether draw() paints or merely
 * clears, which is how hide() erases.
 */
#include "framework/gui/views/urubberband.h"

#include "framework/base/cmarray.h"

#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/utransparentwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/gfx/canvas.h"

#include <algorithm>
#include <utility>

namespace {

// The records of the windows that have a band overlay; the list owns them.
// An object of its own, not a pointer: a plug-in's image is unloaded with it.
CmArray& rubberBandConnections()
{
    static CmArray list;
    // The initialiser runs once, on the first call, so the list owns its records before one can be
    // added.
    static const bool owning = [] {
        list.ownership = CmContainer::kTakesOver;
        return true;
    }();
    (void)owning;
    return list;
}

TransWindowConnection* rubberBandConnectionOf(bool (*match)(TransWindowConnection*, const void*), const void* key)
{
    CmArray& list = rubberBandConnections();
    for (int32_t i = 0; i < list.getCount(); ++i)
        if (auto* c = static_cast<TransWindowConnection*>(list.at(i)); match(c, key))
            return c;
    return nullptr;
}

FTypes::Rect rubberBandMapped(UDrawPort& port, const FTypes::Rect& r)
{
    const UTransform2D& t = port.getTransform();
    // Scales first, then shifts: with sx 2 and tx 10, a left edge of 5 becomes 20.
    return FTypes::Rect(r.left * t.sx + t.tx, r.top * t.sy + t.ty, r.right * t.sx + t.tx, r.bottom * t.sy + t.ty);
}

} // namespace

URubberBand::URubberBand(UView* v, const FTypes::Rect& r, const FTypes::Point& p, int16_t m)
    : view(v)
    , rect(r)
    , grabOffset(p.x - r.left, p.y - r.top)
    , mode(m)
{
    UWindow* w = view ? view->getWindow() : nullptr;
    // A view outside a window gets no overlay. track() still moves the rectangle then, while
    // draw() returns without painting.
    if (w) {
        // The records are compared by untyped address, so the window is cast to UView* first: its
        // UView part need not lie at the address of the window itself.
        TransWindowConnection* c = rubberBandConnectionOf(
            [](TransWindowConnection* r, const void* key) { return r->rootView == key; }, static_cast<UView*>(w));
        if (c) {
            // Each band holds one reference to the shared overlay. The record holds none, so the
            // count tells how many bands are left.
            overlay = c->overlay;
            overlay->incRef();
        } else {
            overlay = new UTransparentWindow(w, 0);
            rubberBandConnections().add(new TransWindowConnection(w, overlay));
        }
    }
    watchScrollValues(true);
}

URubberBand::URubberBand(const FTypes::Rect& r, const FTypes::Point& p, int16_t m)
    : rect(r)
    , mode(m)
{
    if (mode & kMove)
        grabOffset = UPoint(p.x - r.left, p.y - r.top);
    // This overlay belongs to one band and gets no record, which is why the destructor searches
    // the list only for bands with a view.
    overlay = new UTransparentWindow(UWindowServices::get().getDesktopBounds(), 0, 1);
}

URubberBand::~URubberBand()
{
    if (overlay) {
        // A count of 1 means this is the last band. The record has to go along with the overlay,
        // or the next band over the window would pick up a dead pointer.
        if (view && overlay->getRefCount() == 1)
            if (TransWindowConnection* c = rubberBandConnectionOf(
                    [](TransWindowConnection* r, const void* key) { return r->overlay == key; }, overlay))
                rubberBandConnections().remove(c);
        overlay->release();
        overlay = nullptr;
    }
    watchScrollValues(false);
}

int32_t URubberBand::getConnectionCount()
{
    return rubberBandConnections().getCount();
}

TransWindowConnection* URubberBand::findConnection(const UView* rootView)
{
    return rubberBandConnectionOf([](TransWindowConnection* r, const void* key) { return r->rootView == key; },
                                  rootView);
}

void URubberBand::watchScrollValues(bool state)
{
    // Without a scroll view there is nothing to watch, and the band works as usual.
    auto* scroll = view ? cmCast<UScrollView>(view->findScrollView()) : nullptr;
    if (!scroll)
        return;
    for (UValue* value : { scroll->getHScrollValue(), scroll->getVScrollValue() }) {
        if (!value)
            continue;
        if (state)
            value->addDependent(this);
        else
            value->removeDependent(this);
    }
}

void URubberBand::update(CmObject*, int32_t message)
{
    if (message == kChanged)
        needsClear = true;
}

void URubberBand::setLimits(const FTypes::Rect& r)
{
    limits = r;
}

void URubberBand::setRect(const FTypes::Rect& r, const FTypes::Point& p, bool redraw)
{
    // Erasing goes by the current rectangle, so it must come before the new one is stored;
    // otherwise the old outline would stay on the overlay.
    if (redraw)
        hide();
    rect = r;
    if (mode & kMove)
        grabOffset = UPoint(p.x - r.left, p.y - r.top);
    if (redraw)
        draw();
}

void URubberBand::track(const FTypes::Point& p)
{
    // A repeated position costs nothing while the band shows, and brings it back if it was hidden.
    if (p == FTypes::Point(lastPoint)) {
        if (drawn)
            return;
        draw();
        return;
    }
    lastPoint = p;
    hide();
    if (mode & kLine) {
        rect.right = p.x;
        rect.bottom = p.y;
    } else if (mode & kMove) {
        FTypes::Point q(p.x - grabOffset.x, p.y - grabOffset.y);
        int32_t width = rect.getWidth(), height = rect.getHeight();
        // Moving keeps the size. With limits 0 to 100 and width 30, a left edge of 90 is pulled
        // back to 70. The far limit is applied last, so a rectangle larger than the limits lines
        // up with their right or bottom edge.
        q.x = std::max(q.x, limits.left);
        if (q.x + width > limits.right)
            q.x = limits.right - width;
        q.y = std::max(q.y, limits.top);
        if (q.y + height > limits.bottom)
            q.y = limits.bottom - height;
        rect.set(q.x, q.y, q.x + width, q.y + height);
    } else {
        int16_t entry = mode;
        bool flipH = false, flipV = false;
        bool flipping = entry & kFlip;
        // An edge dragged past its opposite stops there, unless kFlip is set; then the crossing is
        // noted and settled below, once both axes are done.
        if (entry & kLeft) {
            rect.left = p.x;
            if (rect.left > rect.right) {
                if (flipping)
                    flipH = true;
                else
                    rect.left = rect.right;
            }
        }
        if (entry & kRight) {
            rect.right = p.x;
            if (rect.right < rect.left) {
                if (flipping)
                    flipH = true;
                else
                    rect.right = rect.left;
            }
        }
        if (entry & kTop) {
            rect.top = p.y;
            if (rect.top > rect.bottom) {
                if (flipping)
                    flipV = true;
                else
                    rect.top = rect.bottom;
            }
        }
        if (entry & kBottom) {
            rect.bottom = p.y;
            if (rect.bottom < rect.top) {
                if (flipping)
                    flipV = true;
                else
                    rect.bottom = rect.top;
            }
        }
        // Toggling both bits hands the drag to the opposite edge. With kRight, edges 50 and 80 and
        // the mouse at 30, the swap gives 30 to 50 and the mode now holds kLeft, so the next call
        // moves the left edge. This needs just one of the two bits to be set.
        if (flipH) {
            mode ^= (kLeft | kRight);
            std::swap(rect.left, rect.right);
        }
        if (flipV) {
            mode ^= (kTop | kBottom);
            std::swap(rect.top, rect.bottom);
        }
        FTypes::Rect bounded = rect;
        bounded.bound(limits);
        // If bounding leaves the edges crossed, the extent collapses to zero rather than turning
        // negative.
        if (bounded.right < bounded.left)
            bounded.right = bounded.left;
        if (bounded.bottom < bounded.top)
            bounded.bottom = bounded.top;
        rect = bounded;
    }
    draw();
}

bool URubberBand::getOverlayRects(FTypes::Rect& r, FTypes::Rect& visible)
{
    if (!overlay)
        return false;
    if (!view) {
        // Global coordinates; the overlay lies over the desktop.
        r = rect;
        r.offset(-overlay->getFrame().left, -overlay->getFrame().top);
        visible.set(0, 0, overlay->getWidth(), overlay->getHeight());
        return true;
    }
    UDrawPort viewPort(view);
    // Rectangle and visible area go through the same transform, so they stay aligned when drawn on
    // the overlay.
    viewPort.useContentCoordinates();
    r = rubberBandMapped(viewPort, rect);
    view->getVisibleRect(visible);
    visible = rubberBandMapped(viewPort, visible);
    return true;
}

void URubberBand::draw()
{
    // An empty band that is not showing needs no work; one that is showing goes on, so that it can
    // be erased.
    if (!drawn && rect.getWidth() == 0 && rect.getHeight() == 0)
        return;
    FTypes::Rect r, visible;
    if (!getOverlayRects(r, visible))
        return;
    if (!overlay->isVisible())
        overlay->show();

    UDrawPort port(overlay);
    port.useFrameCoordinates();
    // Minimum and maximum are needed because a line may run leftwards or upwards. The extra unit
    // on each side takes in strokes that straddle the edge.
    FTypes::Rect grown(std::min(r.left, r.right) - 1, std::min(r.top, r.bottom) - 1, std::max(r.left, r.right) + 1,
                       std::max(r.top, r.bottom) + 1);
    FTypes::Rect r2 = rubberBandMapped(port, grown);
    if (needsClear) {
        overlay->clearRect(&port, FTypes::Rect(0, 0, overlay->getWidth(), overlay->getHeight()));
        needsClear = false;
    } else {
        overlay->clearRect(&port, r2);
    }
    // For a band already showing, the clearing was the whole job; hide() depends on this.
    if (drawn)
        return;
    UPhysicalDrawDevice* device = port.getDevice();
    platform::gfx::Canvas* c = device ? device->getContext() : nullptr;
    if (c) {
        device->applyClip();
        c->save();
        c->clipRect(visible.left, visible.top, visible.getWidth(), visible.getHeight());
        // Painting is confined to the area cleared above, so the next erase, which clears that
        // area again, leaves no stray pixels.
        c->clipRect(r2.left, r2.top, r2.getWidth(), r2.getHeight());
        double x = r.left, y = r.top, w = double(r.right) - r.left, h = double(r.bottom) - r.top;
        c->setAntialias(true);
        if (mode & kLine) {
            // A wide white line under a thin dark one stands out on light and dark content alike.
            c->setLineWidth(3);
            c->setColor(1, 1, 1, 1);
            c->newPath();
            c->moveTo(r.left, r.top);
            c->lineTo(r.right, r.bottom);
            c->closePath();
            c->stroke(true);
            c->setLineWidth(1);
            c->setColor(0, 0, 0, 0.8);
            c->stroke();
        } else {
            c->setLineWidth(1);
            UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
            UColor fill = scheme ? scheme->getColor(30) : UColor(0);
            c->setColor(fill.red / 65536.0, fill.green / 65536.0, fill.blue / 65536.0, 0.15);
            c->newPath();
            c->rectangle(x, y, w, h);
            c->fill();
            c->setColor(0, 0, 0, 0.8);
            c->newPath();
            c->rectangle(x, y, w, h);
            c->stroke();
            c->setColor(1, 1, 1, 0.8);
            c->newPath();
            // The light outline lies 1.5 units inside the dark one on each side, hence 3 less in
            // width and height.
            c->rectangle(x + 1.5, y + 1.5, w - 3, h - 3);
            c->stroke();
        }
        c->restore();
        c->markDirty();
    }
    drawn = true;
}

void URubberBand::hide()
{
    if (!drawn)
        return;
    // The flag must still be set during this call: draw() then only clears. Dropped earlier, it
    // would make draw() paint the band again.
    draw();
    drawn = false;
}
