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
    editorviews::tell(this);
}

void COffsetZoomControl::setZoom(float v, CDrawContext*)
{
    if (v != zoom) {
        zoom = v;
        editorviews::markDirty(this);
    }
    editorviews::tell(this);
}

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
        setValue(clampTo(float(where.x - size.left) / float(w), getMin(), getMax()));
        editorviews::markDirty(this);
        editorviews::tell(this);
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
    if (context && (context->getMouseButtons() & kButtonShift))
        step /= 10.0f;
    const float z = clampTo(zoom + step, 0.0f, 1.0f);
    if (z == zoom)
        return true;
    zoom = z;
    editorviews::markDirty(this);
    editorviews::tell(this);
    return true;
}

// ---- CBitmapOffsetZoomControl ----

CBitmapOffsetZoomControl::CBitmapOffsetZoomControl(const URect& size, CControlListener* listener, int32_t tag,
                                                   UBitmapCollection* collection)
    : COffsetZoomControl(size, listener, tag, nullptr, nullptr, 2048)
    , collection(collection)
{
    if (collection)
        collection->incRef();
}

CBitmapOffsetZoomControl::~CBitmapOffsetZoomControl()
{
    if (collection)
        collection->decRef();
}

namespace {

// The image repeated from the rectangle's left edge to its right, as tall as
// the rectangle.
void offsetZoomTile(UDrawDevice* device, UBitmap* image, const CRect& r)
{
    const int32_t iw = image->getWidth();
    const int32_t ih = image->getHeight();
    if (iw <= 0 || ih <= 0)
        return;
    for (int32_t x = r.left; x < r.right; x += iw) {
        const int32_t part = std::min(iw, r.right - x);
        device->drawBitmapPart(image, FTypes::Rect(0, 0, part, ih), FTypes::Rect(x, r.top, x + part, r.bottom), 4);
    }
}

} // namespace

void CBitmapOffsetZoomControl::draw(CDrawContext* c)
{
    UDrawDevice* device = c->device;
    if (!collection || !device) {
        COffsetZoomControl::draw(c);
        return;
    }
    if (UBitmap* track = collection->getAt(8))
        offsetZoomTile(device, track, size);
    else {
        c->setFillColor(colorBlack);
        c->fillRect(size);
    }
    const CRect thumb = getThumbRect();
    if (UBitmap* middle = collection->getAt(9))
        offsetZoomTile(device, middle, thumb);
    if (UBitmap* leftEnd = collection->getAt(10))
        device->drawBitmap(leftEnd, FTypes::Point(thumb.left, thumb.top), 4);
    if (UBitmap* rightEnd = collection->getAt(11))
        device->drawBitmap(rightEnd, FTypes::Point(thumb.right - rightEnd->getWidth(), thumb.top), 4);
    const CRect handle = getHandleRect();
    c->setFillColor(handleColor);
    c->fillRect(handle);
    c->setFrameColor(colorBlack);
    c->drawRect(handle);
    if (UScheme* scheme = getScheme())
        device->setFont(scheme->getFont(2));
    c->setFontColor(textColor);
    device->drawStringInRect("Zoom", handle, 0, 0);
    setDirty(false);
}
