/*
 * Draws a dragged picture on a transparent window laid over the view's window. Moving shifts the
 * rectangle and, if the sprite is shown, hides and shows it again; show() clears the old picture
 * before it calls the draw function. Without a window there is no overlay, and show() only sets
 * the flag.
 */
#include "framework/gui/views/usprite.h"

#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/utransparentwindow.h"
#include "framework/gui/views/uwindow.h"

USprite::USprite(UView* v, const FTypes::Rect& r, int32_t value, USpriteDrawFunction draw,
                 const FTypes::Point& start, CmObject* data)
    : drawFunction(draw)
    , rect(r)
    , hotSpot(start.x - r.left, start.y - r.top)
    , view(v)
    , ownerData(data)
    , ownerValue(value)
{
    if (UWindow* w = v ? v->getWindow() : nullptr) {
        overlay = new UTransparentWindow(w, 0);
        overlay->show();
    }
}

USprite::USprite(const USprite& other)
    : CmObject(other)
    , drawFunction(other.drawFunction)
    , rect(other.rect)
    , hotSpot(other.hotSpot)
    , position(other.position)
    , shown(other.shown)
    , overlay(other.overlay)
    , view(other.view)
    , ownerData(other.ownerData)
    , ownerValue(other.ownerValue)
{
    if (overlay)
        overlay->incRef();
}

USprite::~USprite()
{
    if (overlay)
        overlay->release();
}

void USprite::moveTo(UDrawDevice* port, const FTypes::Point& p)
{
    if (p == FTypes::Point(position))
        return;
    bool wasShown = shown;
    if (wasShown)
        hide(port);
    position = p;
    // Keeps the hot spot under the point: with left 10 and hot spot 4, moving to x = 50 shifts by
    // 36, so left becomes 46.
    rect.offset(p.x - hotSpot.x - rect.left, p.y - hotSpot.y - rect.top);
    if (wasShown)
        show(port, nullptr);
}

void USprite::show(UDrawDevice*, const FTypes::Rect*)
{
    shown = true;
    if (!overlay || !view)
        return;
    UDrawPort port(overlay);
    FTypes::Point o;
    view->localToWindow(o);
    FTypes::Rect v;
    view->getVisibleRect(v);
    FTypes::Rect clip = v;
    clip.offset(o.x, o.y);
    // The clip is in window coordinates, so it is set before the translation that lets the
    // clearing and the draw function work in view coordinates.
    port.setClipRect(clip);
    port.setVisibleRect(v);
    port.getTransform().translate(o);
    overlay->clearRect(&port, v);
    if (drawFunction)
        drawFunction(&port, this);
}

void USprite::hide(UDrawDevice*)
{
    shown = false;
}
