/*
 * Paints a frame picture of any size by tiling the margins and the centre of one bitmap.
 */
#include "framework/gui/views/utiledmarginimage.h"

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

UTiledMarginImage::UTiledMarginImage(const FTypes::Rect& frameRect, UBitmap* bitmap, int32_t type,
                                     const URect& margins)
    : UImage(frameRect, bitmap)
    , margins(margins)
    , type(type)
{
}

// One margin serves all four sides: 8 becomes URect(8, 8, 8, 8).
UTiledMarginImage::UTiledMarginImage(const FTypes::Rect& frameRect, UBitmap* bitmap, int32_t type, int32_t margin)
    : UTiledMarginImage(frameRect, bitmap, type, URect(margin, margin, margin, margin))
{
}

void UTiledMarginImage::resetBounds()
{
    UImage::resetBounds();
    // The tiles are laid out from the frame's extent, so a new size can change the whole picture,
    // not just the strips that setFrame() marks.
    invalidate();
}

bool UTiledMarginImage::drawBackground(const FTypes::Rect&)
{
    // Without a current bitmap nothing is painted and the result is false.
    if (!current)
        return false;
    UDrawPort port(this);
    port.useFrameCoordinates();
    UBitmap::drawTiledMargins(&port, URect(getFrameExtent()), current, margins);
    return true;
}
