/*
 * Paints the view's current bitmap across its whole frame extent, stretched or fitted by flag, and
 * repaints on every parent resize.
 */
#include "framework/gui/views/uscaledimage.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/files/fpath.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/draw/uresource.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uanimation.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/ufilmstripanimation.h"

#include <algorithm>

UScaledImage::UScaledImage(const FTypes::Rect& frameRect, UBitmap* bitmap, int32_t flags)
    : UImage(frameRect, bitmap)
    , flags(flags)
{
}

bool UScaledImage::drawBackground(const FTypes::Rect&)
{
    // False reports that nothing was painted when there is no bitmap.
    if (!current)
        return false;
    UDrawPort port(this);
    port.useFrameCoordinates();
    URect view(getFrameExtent());
    if (flags & kFit) {
        // The stretched branch maps the full bitmap rectangle to the view and honours drawMode;
        // the fitted branch leaves the placing to drawFitted.
        UBitmap::drawFitted(&port, current, view, false);
    } else {
        URect whole;
        current->getRect(whole);
        port.drawBitmapPart(current, whole, view, drawMode);
    }
    return true;
}

bool UScaledImage::onParentResized(const FTypes::Rect& oldBounds)
{
    // The bitmap's scale follows the frame, so the old picture can't be kept and merely extended.
    invalidate();
    return UImage::onParentResized(oldBounds);
}
