/*
 * Paints only the tiled margins of an image around its frame and leaves the centre alone, so that
 * what lies below shows through.
 */
#include "framework/gui/views/utiledborderimage.h"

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
#include "framework/gui/views/uimage.h"

#include <algorithm>

bool UTiledBorderImage::drawBackground(const FTypes::Rect&)
{
    if (!current)
        return false;
    UDrawPort port(this);
    // The extent passed on is that of the frame, so the port must use frame coordinates too.
    port.useFrameCoordinates();
    UBitmap::drawTiledBorder(&port, URect(getFrameExtent()), current, margins);
    return true;
}
