/*
 * Lets callers draw in a view's own coordinates on the physical device behind it. The port maps
 * coordinates with its transform and passes the calls on. Construction takes a device reference,
 * saves the device's state and clip and narrows the clip to the visible part; the destructor
 * undoes this, and in offscreen mode first copies the picture to the parent's device. Ports on one
 * device have to end in reverse order, or an older clip is left behind. Without a device, drawing
 * calls do nothing.
 */
#include "framework/gui/views/udrawport.h"

#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/uview.h"

#include <algorithm>
#include <cstring>

namespace {

// The physical device behind a view, with the reference the view handed out.
UPhysicalDrawDevice* drawPortDeviceOf(UView* view, FTypes::Point& offset)
{
    UDrawDevice* d = view ? view->getDrawDevice(offset) : nullptr;
    if (!d)
        return nullptr;
    // The reference from getDrawDevice travels with the pointer: success passes it to the caller,
    // while a device of another kind has to be released before null is returned.
    if (auto* physical = cmCast<UPhysicalDrawDevice>(d))
        return physical;
    d->release();
    return nullptr;
}

} // namespace

UDrawPort::UDrawPort(UView* v)
    : view(v)
{
    FTypes::Point offset;
    device = drawPortDeviceOf(view, offset);
    if (!device)
        return;
    if (device->isTypeOf("UOffscreen"))
        offset = view->getWindowOffset();
    transform.tx = offset.x;
    transform.ty = offset.y;
    start();
}

UDrawPort::UDrawPort(UView* v, UOffscreen* offscreen, const FTypes::Rect* update, int16_t f)
    : view(v)
    , flag(f)
{
    if (update) {
        hasUpdate = true;
        updateRect = *update;
    }
    FTypes::Point origin = view ? view->getWindowOffset() : FTypes::Point();
    transform.tx = origin.x;
    transform.ty = origin.y;
    // The caller's reference to the offscreen is taken over in both branches: here it becomes the
    // port's device reference, which the destructor releases; in the other it is released once the
    // rectangle has been read.
    if (update && offscreen && offscreen->isUsable()) {
        offscreenMode = true;
        device = offscreen;
    } else {
        URect limit;
        if (offscreen) {
            limit = offscreen->getRect();
            offscreen->release();
        }
        FTypes::Point ignored;
        device = drawPortDeviceOf(view, ignored);
        if (!device)
            return;
        if (offscreen) {
            // The device gets its own clip back at the end, not the limit:
            // later ports on it must not stay confined to this rectangle.
            device->getClipRect(clipBeforeLimit);
            // The limit has to be on the device before start runs, which narrows the visible
            // rectangle by the clip it finds. savedClip therefore holds the limit, and this flag
            // makes the destructor put back clipBeforeLimit instead.
            limited = true;
            device->setClipRect(limit);
        }
    }
    start();
}

// Moves the rectangle from view to window coordinates: with a window offset of (30, 40), (0, 0,
// 100, 20) becomes (30, 40, 130, 60). The caller owns the result until it hands it to a UDrawPort
// constructor.
UOffscreen* newViewOffscreen(UView* view, const FTypes::Rect& r)
{
    if (!view)
        return nullptr;
    FTypes::Rect windowRect = r;
    windowRect.offset(view->getWindowOffset());
    return new UOffscreen(view, windowRect);
}

UDrawPort::UDrawPort(const UDrawPort& other)
    : UDrawDevice(other)
    , view(other.view)
    , frameCoordinates(other.frameCoordinates)
    , offscreenMode(other.offscreenMode)
    , savedClip(other.savedClip)
    , visibleRect(other.visibleRect)
    , transform(other.transform)
    , device(other.device)
    , hasUpdate(other.hasUpdate)
    , updateRect(other.updateRect)
    , flag(other.flag)
    , limited(other.limited)
    , clipBeforeLimit(other.clipBeforeLimit)
{
    if (device)
        device->addRef();
}

void UDrawPort::start()
{
    device->saveState();
    device->getClipRect(savedClip);
    if (view)
        view->getVisibleRect(visibleRect);
    else
        visibleRect.set(-UPhysicalDrawDevice::kNoClip, -UPhysicalDrawDevice::kNoClip, UPhysicalDrawDevice::kNoClip,
                        UPhysicalDrawDevice::kNoClip);
    FTypes::Rect clip = savedClip;
    // The clip is in device coordinates and visibleRect in the view's, so the shift is taken off
    // before they are intersected. With a shift of (30, 40), a clip of (30, 40, 130, 90) becomes
    // (0, 0, 100, 50); a visible rectangle of (0, 0, 80, 80) then leaves (0, 0, 80, 50).
    clip.offset(-transform.tx, -transform.ty);
    visibleRect.bound(clip);
    setClipRect(visibleRect);
}

UDrawPort::~UDrawPort()
{
    if (!device)
        return;
    device->setClipRect(limited ? clipBeforeLimit : savedClip);
    if (device->getState())
        device->getState()->reset();
    if (offscreenMode) {
        // The offscreen goes to the device the parent draws on.
        UView* parentView = view ? view->getParent() : nullptr;
        FTypes::Point ignored;
        UPhysicalDrawDevice* target = parentView ? drawPortDeviceOf(parentView, ignored) : new UScreen(view);
        if (target) {
            URect targetClip;
            target->getClipRect(targetClip);
            FTypes::Rect r = updateRect;
            // The update rectangle goes through the transform as it stands now, so it has to be in
            // the coordinates the port ends in.
            transform.map(r);
            static_cast<UOffscreen*>(device)->copyToScreen(target, r, flag != 0);
            target->setClipRect(targetClip);
            target->release();
        }
    }
    // Comes last, because the copy above still reads the offscreen and the release may destroy it.
    device->restoreState();
    device->release();
}

// Moves the origin from the view's content to its frame. With bounds starting at x 10 and a shift
// of 50, the shift becomes 40, so frame x 10 lands on device x 50, just as content x 0 did before.
// A second call changes nothing.
void UDrawPort::useFrameCoordinates()
{
    if (frameCoordinates || !view)
        return;
    const URect& b = view->getBounds();
    transform.tx -= b.left;
    transform.ty -= b.top;
    frameCoordinates = true;
    view->getVisibleFrameRect(visibleRect);
    FTypes::Point o;
    view->windowToFrame(o);
    // Starts from savedClip and not from the device's present clip, so a narrower clip set since
    // then is dropped by the switch.
    FTypes::Rect clip = savedClip;
    clip.offset(o);
    visibleRect.bound(clip);
    setClipRect(visibleRect);
}

void UDrawPort::useContentCoordinates()
{
    if (!frameCoordinates || !view)
        return;
    const URect& b = view->getBounds();
    transform.tx += b.left;
    transform.ty += b.top;
    frameCoordinates = false;
    view->getVisibleRect(visibleRect);
    FTypes::Point o;
    view->windowToLocal(o);
    FTypes::Rect clip = savedClip;
    clip.offset(o);
    visibleRect.bound(clip);
    setClipRect(visibleRect);
}

// Factors multiply up: 2 and then 3 give 6. A font set earlier keeps its size, since the scale
// reaches fonts only in setFont.
void UDrawPort::scaleBy(const FTypes::Point& factor)
{
    transform.sx *= factor.x;
    transform.sy *= factor.y;
}

void UDrawPort::getScale(FTypes::Point& out) const
{
    out.x = transform.sx;
    out.y = transform.sy;
}

bool UDrawPort::prepareText()
{
    return device ? device->prepareText() : false;
}

bool UDrawPort::applyBrush()
{
    return device ? device->applyBrush() : false;
}

void UDrawPort::lineTo(const FTypes::Point& p)
{
    if (!device)
        return;
    FTypes::Point q = p;
    transform.map(q);
    device->lineTo(q);
}

void UDrawPort::moveTo(const FTypes::Point& p)
{
    if (!device)
        return;
    FTypes::Point q = p;
    transform.map(q);
    device->moveTo(q);
}

void UDrawPort::moveBy(const FTypes::Point& d)
{
    // A distance takes the scale but not the shift: at scale 2 and shift 30, a move by 5 becomes
    // 10, not 40.
    if (device)
        device->moveBy(FTypes::Point(d.x * transform.sx, d.y * transform.sy));
}

void UDrawPort::drawLines(const int32_t* values, int32_t count)
{
    if (!device || !values)
        return;
    // The caller's array is mapped in place, as callers of the port expect.
    auto* v = const_cast<int32_t*>(values);
    // The values are x, y pairs, and count is the number of integers, not of points. Afterwards
    // the array holds device coordinates, so passing the same array again would map it twice.
    for (int32_t i = 0; i + 1 < count; i += 2) {
        FTypes::Point p(v[i], v[i + 1]);
        transform.map(p);
        v[i] = p.x;
        v[i + 1] = p.y;
    }
    device->drawLines(values, count);
}

void UDrawPort::eraseRect(const FTypes::Rect& r)
{
    if (!device || !view)
        return;
    // The window's background: the root of the tree stands for the window.
    UView* window = view;
    while (window->getParent())
        window = window->getParent();
    if (UBrush* background = window->getBackground())
        device->setBrush(*background);
    fillRect(r);
}

// Makes a port method that maps a copy of the rectangle and calls the device method of the same
// name. The copy is needed because map writes to its argument and the caller's rectangle is const.
#define DRAWPORT_MAPPED_RECT(op)                                                                                   \
    void UDrawPort::op(const FTypes::Rect& r)                                                                      \
    {                                                                                                              \
        if (!device)                                                                                               \
            return;                                                                                                \
        FTypes::Rect m = r;                                                                                        \
        transform.map(m);                                                                                          \
        device->op(m);                                                                                             \
    }

DRAWPORT_MAPPED_RECT(frameRect)
DRAWPORT_MAPPED_RECT(fillRect)
DRAWPORT_MAPPED_RECT(invertRect)
DRAWPORT_MAPPED_RECT(frameOval)
DRAWPORT_MAPPED_RECT(fillOval)

#undef DRAWPORT_MAPPED_RECT

void UDrawPort::fillRoundRect(const FTypes::Rect& r, int32_t radius)
{
    if (!device)
        return;
    FTypes::Rect m = r;
    transform.map(m);
    device->fillRoundRect(m, radius);
}

namespace {

// Outlines are not mapped point by point; the port's transform is written into them, replacing the
// one they had, and goes to the device with them.
void drawPortCopyTransform(UTransform2D& to, const UTransform2D& from)
{
    to.tx = from.tx;
    to.ty = from.ty;
    to.sx = from.sx;
    to.sy = from.sy;
}

// The caller's polygon stays as it is.
void drawPortMapPolygon(const UPolygon& polygon, const UTransform2D& transform, UPolygon& copy)
{
    const int32_t* c = polygon.getCoordinates();
    for (int32_t i = 0; i + 1 < polygon.getCount(); i += 2) {
        FTypes::Point p(c[i], c[i + 1]);
        transform.map(p);
        copy.addPoint(p);
    }
}

} // namespace

void UDrawPort::framePolygon(const UPolygon& polygon)
{
    if (!device)
        return;
    // The cap keeps the argument within int16_t, whose largest value is 32767: a count of 100
    // gives 102, while 40000 gives 32000 instead of wrapping to a negative number.
    UPolygon copy(int16_t(std::min(polygon.getCount() + 2, 32000)));
    drawPortMapPolygon(polygon, transform, copy);
    device->framePolygon(copy);
}

void UDrawPort::fillPolygon(const UPolygon& polygon)
{
    if (!device)
        return;
    UPolygon copy(int16_t(std::min(polygon.getCount() + 2, 32000)));
    drawPortMapPolygon(polygon, transform, copy);
    device->fillPolygon(copy);
}

void UDrawPort::drawPolyline(const UPolygon& polygon)
{
    if (!device)
        return;
    UPolygon copy(int16_t(std::min(polygon.getCount() + 2, 32000)));
    drawPortMapPolygon(polygon, transform, copy);
    device->drawPolyline(copy);
}

void UDrawPort::setPen(const UPen& pen)
{
    if (device)
        device->setPen(pen);
}

void UDrawPort::setPenColor(int32_t paletteIndex)
{
    if (device)
        device->setPen(UPen(paletteIndex));
}

UPen& UDrawPort::getPen()
{
    // Without a device the spare pen keeps the returned reference valid, though changes to it
    // reach no drawing. getBrush and getFont work the same way.
    return device ? device->getPen() : sparePen;
}

void UDrawPort::setBrush(const UBrush& brush)
{
    if (device)
        device->setBrush(brush);
}

void UDrawPort::setBrushColor(int32_t paletteIndex)
{
    if (device)
        device->setBrush(UBrush(paletteIndex));
}

UBrush& UDrawPort::getBrush()
{
    return device ? device->getBrush() : spareBrush;
}

void UDrawPort::setFont(const UFont& font)
{
    if (!device)
        return;
    // At scale 1 the font goes through as it is. Otherwise a copy is resized by the vertical
    // scale, so size 12 at 1.5 is set as 18 and the caller's font stays unchanged.
    if (transform.sy == 1) {
        device->setFont(font);
        return;
    }
    UFont scaled(font);
    scaled.setSize(font.getSize() * transform.sy);
    device->setFont(scaled);
}

UFont& UDrawPort::getFont()
{
    return device ? device->getFont() : spareFont;
}

void UDrawPort::drawStringInRect(const char* text, const FTypes::Rect& r, int32_t flags, int32_t margin)
{
    if (!device)
        return;
    FTypes::Rect m = r;
    transform.map(m);
    device->drawStringInRect(text, m, flags, margin);
}

void UDrawPort::drawString(const char* text, const FTypes::Point& p)
{
    if (!device)
        return;
    FTypes::Point q = p;
    transform.map(q);
    device->drawString(text, q);
}

void UDrawPort::drawChar(char c, const FTypes::Point& p)
{
    if (!device)
        return;
    FTypes::Point q = p;
    transform.map(q);
    device->drawChar(c, q);
}

int32_t UDrawPort::getStringWidth(const char* text)
{
    return device ? device->getStringWidth(text) : 0;
}

void UDrawPort::getStringExtent(const char* text, FTypes::Rect& out)
{
    if (device)
        device->getStringExtent(text, out);
    else
        out.setEmpty();
}

void UDrawPort::getFontMetrics(UTextMetrics& out)
{
    if (device)
        device->getFontMetrics(out);
    else
        out = UTextMetrics();
}

void UDrawPort::drawBitmap(UBitmap* bitmap, const FTypes::Point& p, int32_t mode)
{
    if (!device)
        return;
    FTypes::Point q = p;
    transform.map(q);
    device->drawBitmap(bitmap, q, mode);
}

void UDrawPort::drawBitmapPart(UBitmap* bitmap, const FTypes::Rect& source, const FTypes::Rect& dest, int16_t mode)
{
    if (!device)
        return;
    // Only the destination is mapped; the source stays in the bitmap's own pixels. At scale 2, a
    // 10 by 10 destination covers 20 by 20 on the device.
    FTypes::Rect m = dest;
    transform.map(m);
    device->drawBitmapPart(bitmap, source, m, mode);
}

void UDrawPort::scrollRect(const FTypes::Rect& r, const FTypes::Point& d)
{
    if (!device)
        return;
    FTypes::Rect m = r;
    transform.map(m);
    device->scrollRect(m, d);
}

void UDrawPort::drawBitmapAlpha(UBitmap* bitmap, const FTypes::Rect& source, const FTypes::Rect& dest,
                                uint8_t alpha, int32_t mode)
{
    if (!device)
        return;
    FTypes::Rect m = dest;
    transform.map(m);
    device->drawBitmapAlpha(bitmap, source, m, alpha, mode);
}

void UDrawPort::strokePath(UDrawOutline* outline, bool build)
{
    if (!device || !outline)
        return;
    drawPortCopyTransform(outline->transform, transform);
    device->strokePath(outline, build);
}

void UDrawPort::fillPath(UDrawOutline* outline, bool build)
{
    if (!device || !outline)
        return;
    drawPortCopyTransform(outline->transform, transform);
    device->fillPath(outline, build);
}

void UDrawPort::setObjectTransform(UDrawOutline* outline)
{
    if (!device || !outline)
        return;
    drawPortCopyTransform(outline->transform, transform);
    device->setObjectTransform(outline);
}

void UDrawPort::setShadow(const UShadow* shadow)
{
    if (device)
        device->setShadow(shadow);
}

void UDrawPort::setClipRect(const FTypes::Rect& r)
{
    if (!device)
        return;
    FTypes::Rect m = r;
    // Keeps a caller from widening the clip past the visible part: with (0, 0, 80, 50) visible, a
    // request for (60, 0, 200, 20) becomes (60, 0, 80, 20). visibleRect therefore has to be up to
    // date before this method is called.
    m.bound(visibleRect);
    transform.map(m);
    device->setClipRect(m);
}

void UDrawPort::getClipRect(FTypes::Rect& out)
{
    if (!device) {
        out.setEmpty();
        return;
    }
    // The device answers in its own coordinates; the reverse mapping brings the clip back to those
    // that setClipRect takes.
    device->getClipRect(out);
    transform.reverseMap(out);
}
