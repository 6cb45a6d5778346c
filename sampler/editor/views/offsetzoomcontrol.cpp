/*
 * Implements a scroll bar that holds two values, the offset as the control's value and the zoom as
 * a field. getThumbRect turns both into a rectangle and getHandleRect centres the handle in it;
 * drawing and hit testing use the same two methods, so what is seen is what can be grabbed.
 * Changes from the mouse, the wheel and the setters mark the view dirty and report through tell,
 * except updateZoom, which stays silent.
 */
#include "sampler/editor/views/offsetzoomcontrol.h"

#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/views/uscheme.h"
#include "sampler/editor/views/editorviewsupport.h"

#include <algorithm>
#include <cstdio>

using editorviews::clampTo;

COffsetZoomControl::COffsetZoomControl(const URect& size, CControlListener* listener, int32_t tag,
                                       CBitmap* background, CBitmap* thumb, int32_t style)
    : CControl(size, listener, tag, background)
    , style(style)
    , thumbBitmap(thumb)
{
    // Holds a reference for the control's lifetime, released in the destructor.
    if (thumbBitmap)
        thumbBitmap->incRef();
}

COffsetZoomControl::~COffsetZoomControl()
{
    if (thumbBitmap)
        thumbBitmap->decRef();
}

void COffsetZoomControl::setOffset(float v, CDrawContext*)
{
    if (v != getValue()) {
        setValue(v);
        editorviews::markDirty(this);
    }
    // Reports even when the value is unchanged, unlike the mouse and wheel code.
    editorviews::tell(this);
}

void COffsetZoomControl::setZoom(float v, CDrawContext*)
{
    // The value is stored as given, so the caller has to keep it within 0..1, the range the thumb
    // width is computed from.
    if (v != zoom) {
        zoom = v;
        editorviews::markDirty(this);
    }
    editorviews::tell(this);
}

// Takes a zoom from outside without reporting it, so code that reacts to a report can call this
// without causing another.
void COffsetZoomControl::updateZoom(float v)
{
    if (v != zoom) {
        zoom = v;
        editorviews::markDirty(this);
    }
}

void COffsetZoomControl::setColors(const CColor& thumb, const CColor& handle)
{
    thumbColor = thumb;
    handleColor = handle;
    editorviews::markDirty(this);
}

CRect COffsetZoomControl::getThumbRect() const
{
    const float w = float(size.getWidth());
    const int32_t base = thumbBitmap && thumbBitmap->getBitmap() ? 2 * thumbBitmap->getBitmap()->getWidth() : 120;
    const int32_t tw = base + int32_t((w * thumbShare - float(base)) * (1.0f - zoom) + 0.5f);
    const int32_t left = int32_t((w - float(tw)) * getValue() + 0.5f);
    return CRect(size.left + left, size.top, size.left + left + tw, size.top + size.getHeight());
}

CRect COffsetZoomControl::getHandleRect() const
{
    const CRect thumb = getThumbRect();
    // Half the base width in getThumbRect, so the handle still fits the thumb at zoom 1. A thumb
    // from 90 to 310 gives a handle from 90 + 110 - 30 = 170 to 230.
    const int32_t hw = thumbBitmap && thumbBitmap->getBitmap() ? thumbBitmap->getBitmap()->getWidth() : 60;
    const int32_t left = thumb.left + thumb.getWidth() / 2 - hw / 2;
    return CRect(left, thumb.top, left + hw, thumb.bottom);
}

void drawBevelBox(CDrawContext* c, const CRect& r, bool pressed, const CColor* color)
{
    const CColor fill = color ? *color : CColor { 192, 192, 192, 255 };
    c->setFillColor(fill);
    c->fillRect(r);
    const CColor light { 224, 224, 224, 255 };
    const CColor outerLight = pressed ? colorBlack : light;
    const CColor outerDark = pressed ? light : colorBlack;
    const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom;
    // The edges are one pen path: each lineTo starts where the last one ended, across colour
    // changes, so the order of these calls matters. Pressed swaps the two outer colours only.
    c->setFrameColor(outerLight);
    c->moveTo(UPoint(L, B - 1));
    c->lineTo(UPoint(L, T));
    c->lineTo(UPoint(R, T));
    c->setFrameColor(outerDark);
    c->lineTo(UPoint(R, B));
    c->lineTo(UPoint(L - 1, B));
    c->setFrameColor(fill);
    c->moveTo(UPoint(L + 1, B - 2));
    c->lineTo(UPoint(L + 1, T + 1));
    c->lineTo(UPoint(R - 1, T + 1));
    c->setFrameColor(CColor { 128, 128, 128, 255 });
    c->lineTo(UPoint(R - 1, B - 1));
    c->lineTo(UPoint(L, B - 1));
}

void COffsetZoomControl::draw(CDrawContext* c)
{
    if (background)
        background->draw(c, size, backgroundOffset);
    else {
        c->setFillColor(colorBlack);
        c->fillRect(size);
    }
    c->setFontColor(textColor);
    c->setFont(12);
    CRect thumb = getThumbRect();
    thumb.inset(1, 1);
    drawBevelBox(c, thumb, false, &thumbColor);
    const CRect handle = getHandleRect();
    if (thumbBitmap && thumbBitmap->getBitmap()) {
        UBitmap* b = thumbBitmap->getBitmap();
        thumbBitmap->draw(c, URect(handle.left, handle.top, handle.left + b->getWidth(), handle.top + b->getHeight()));
    } else {
        CRect inner = handle;
        inner.inset(2, 2);
        drawBevelBox(c, inner, false, &handleColor);
        c->drawString("Zoom", inner, 0, 0);
    }
    setDirty(false);
    if (!(style & kNoZoomPercent)) {
        char text[16];
        // The percentage runs against the zoom value: zoom 0.25 shows 75%, and the widest thumb
        // shows 100%.
        std::snprintf(text, sizeof text, "%.0f%%", double((1.0f - zoom) * 100.0f));
        CRect beside = handle;
        beside.offset(handle.getWidth(), 0);
        c->drawString(text, beside, 0, 0);
    }
}

void COffsetZoomControl::mouse(CDrawContext* context, const UPoint& where)
{
    CRect thumb = getThumbRect();
    const CRect handle = getHandleRect();
    const bool onHandle = where.x >= handle.left && where.x < handle.right && where.y >= handle.top
        && where.y < handle.bottom;
    const int32_t w = size.getWidth();
    if (!(where.x >= thumb.left && where.x < thumb.right && where.y >= thumb.top && where.y < thumb.bottom)) {
        // A press outside the thumb jumps there first, before the button is polled, so a quick
        // click still counts. At x 100 of 400 the offset becomes 0.25.
        setValue(clampTo(float(where.x - size.left) / float(w), getMin(), getMax()));
        editorviews::markDirty(this);
        editorviews::tell(this);
        // Read again because the thumb has moved, otherwise grab would be measured from the old
        // place. A thumb 220 wide now starts at 45, so grab is 55 and the pointer lies inside it.
        thumb = getThumbRect();
    }
    const int32_t grab = where.x - thumb.left;
    const int32_t tw = thumb.getWidth();
    UPoint previous = where;
    while (context->getMouseButtons() & kButtonPrimary) {
        const bool shift = (context->getMouseButtons() & kButtonShift) != 0;
        UPoint p;
        context->getMouseLocation(p);
        if (onHandle) {
            if (p.y != previous.y) {
                // Only the direction since the last pass counts, not the distance: each upward
                // move lowers the zoom by one step and widens the thumb.
                float z = clampTo(p.y < previous.y ? zoom - zoomStep : zoom + zoomStep, 0.0f, 1.0f);
                if (shift)
                    z = zoom + (z - zoom) / 10.0f;
                z = clampTo(z, 0.0f, 1.0f);
                if (z != zoom) {
                    zoom = z;
                    editorviews::markDirty(this);
                    editorviews::tell(this);
                }
            }
        } else if (p.x != previous.x && w - tw > 0) {
            // A thumb as wide as the bar has nowhere to go.
            float o = float(p.x - grab - size.left) / float(w - tw);
            if (shift)
                o = getValue() + (o - getValue()) / 10.0f;
            o = clampTo(o, 0.0f, 1.0f);
            if (o != getValue()) {
                setValue(o);
                editorviews::markDirty(this);
                editorviews::tell(this);
            }
        }
        previous = p;
        if (!editorviews::trackStep(this))
            break;
    }
}

bool COffsetZoomControl::onWheel(CDrawContext* context, const UPoint&, float distance)
{
    float step = distance > 0 ? zoomStep : -zoomStep;
    // The context may be null here, in which case the full step applies.
    if (context && (context->getMouseButtons() & kButtonShift))
        step /= 10.0f;
    const float z = clampTo(zoom + step, 0.0f, 1.0f);
    // At the end of the range nothing is redrawn or reported, yet the result is still true.
    if (z == zoom)
        return true;
    zoom = z;
    editorviews::markDirty(this);
    editorviews::tell(this);
    return true;
}
