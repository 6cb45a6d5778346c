/*
 * Draws a held icon centred in the destination instead of the pixels of the bitmap it derives
 * from. The size given to the base class is independent of the icon's own, and the whole icon is
 * fitted to the rectangle worked out at draw time. Construction and copying add a reference to the
 * icon, which the destructor drops.
 */
#include "framework/gui/draw/uiconbitmap.h"

#include "framework/gui/draw/udelegatedbitmap.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"

#include <algorithm>
#include <functional>

UIconBitmap::UIconBitmap(UBitmap* icon)
    : UIconBitmap(icon ? UPoint(128, 128) : UPoint(0, 0), icon)
{
}

UIconBitmap::UIconBitmap(const UPoint& size, UBitmap* icon)
    : UBitmap(size)
    , icon(icon)
{
    if (icon)
        icon->incRef();
}

UIconBitmap::UIconBitmap(const UIconBitmap& other)
    : UBitmap(other)
    , icon(other.icon)
{
    if (icon)
        icon->incRef();
}

UIconBitmap::~UIconBitmap()
{
    if (icon)
        icon->release();
}

URect UIconBitmap::iconRect(const URect& S, const URect& D)
{
    int32_t sw = S.getWidth(), sh = S.getHeight(), dw = D.getWidth(), dh = D.getHeight();
    URect r;
    // A source that fits both ways keeps its size: 128 x 128 in a 200 x 160 destination stays 128
    // x 128 and is then centred.
    if (dw >= sw && dh >= sh) {
        r.set(0, 0, sw, sh);
    } else {
        // The dimension that falls short by less (the height on a tie) sets the factor.
        bool byWidth = dw < sw && (dh >= sh || sw - dw < sh - dh);
        float x = byWidth ? 1.0f - float(dw) / float(sw) : 1.0f - float(dh) / float(sh);
        r.set(0, 0, int32_t(float(dw) * x), int32_t(float(dh) * x));
    }
    r.centerIn(D);
    return r;
}

bool UIconBitmap::drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    if (mode == kModeDisabled || mode == kModeDisabledKeyed)
        return drawDisabled(this, cmCast<UPhysicalDrawDevice>(device), sourceRect, destRect,
                            mode == kModeDisabledKeyed);
    if (!icon)
        return UBitmap::drawTo(device, sourceRect, destRect, mode);
    // The icon is drawn whole and with kModeCopy: of the source rectangle just the size counts,
    // and the mode passed in has no further effect.
    URect whole;
    icon->getRect(whole);
    device->drawBitmapPart(icon, whole, iconRect(sourceRect, destRect), kModeCopy);
    return true;
}
