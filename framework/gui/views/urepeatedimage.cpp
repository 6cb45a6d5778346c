/*
 * Fills a view's frame with copies of its current bitmap, the flag bits choosing the direction or
 * directions in which the copies run.
 */
#include "framework/gui/views/urepeatedimage.h"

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

URepeatedImage::URepeatedImage(const FTypes::Rect& frameRect, UBitmap* bitmap, int32_t flags)
    : UImage(frameRect, bitmap)
    , flags(flags)
{
}

bool URepeatedImage::drawBackground(const FTypes::Rect& update)
{
    // Without a current bitmap nothing is painted, and false tells the caller so.
    if (!current)
        return false;
    UDrawPort port(this);
    port.useFrameCoordinates();
    URect view(getFrameExtent()), clip(update);
    // Bit 4 counts only together with bit 2: flags 6 tile both ways, while 4 alone ends in the
    // last branch, as 0 does.
    if ((flags & 2) && !(flags & 4))
        UBitmap::drawTiledHorizontally(&port, current, view, clip);
    else if (flags & 2)
        UBitmap::drawTiled(&port, current, view, clip);
    else
        UBitmap::drawTiledVertically(&port, current, view, clip);
    return true;
}
