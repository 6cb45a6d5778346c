/*
 * Shows a bitmap that can be swapped at run time for one loaded from a file. The UScaledBitmap
 * holds the source now on show: setCustomImage puts the loaded file there, resetToSkin puts the
 * inherited bitmap back, and drawBackground takes its picture from it. The chosen path is kept
 * beside it as a counted reference.
 */
#include "framework/gui/views/ucustomimage.h"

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
#include "framework/gui/views/uscaledbitmap.h"

#include <algorithm>

UCustomImage::UCustomImage(const FTypes::Rect& frameRect, UBitmap* bitmap, int32_t flags, const char* key)
    : UImage(frameRect, bitmap)
    , defaultsKey(key ? key : "")
    , flags(flags)
    , scaled(new UScaledBitmap(bitmap, UPoint(bitmap ? bitmap->getWidth() : 0, bitmap ? bitmap->getHeight() : 0)))
{
}

UCustomImage::UCustomImage(const UCustomImage& other)
    : UImage(other)
    , defaultsKey(other.defaultsKey)
    , flags(other.flags)
    , customPath(other.customPath)
    , scaled(new UScaledBitmap(other.scaled->getSource(), other.scaled->getSize()))
{
    if (customPath)
        customPath->incRef();
}

UCustomImage::~UCustomImage()
{
    scaled->release();
    if (customPath)
        customPath->release();
}

bool UCustomImage::setCustomImage(FPath* path)
{
    auto* loaded = new UDIBitmap(path, 24);
    bool ok = loaded->getPixels() != nullptr;
    if (ok) {
        scaled->setSource(loaded);
        // The new path gains its reference before the old one loses its own, so passing the path
        // already held cannot destroy it in between.
        if (path)
            path->incRef();
        if (customPath)
            customPath->release();
        customPath = path;
        invalidate();
    }
    // Gives up the reference from construction on success and failure alike, so after setSource
    // the scaled bitmap has to hold its own.
    loaded->release();
    return ok;
}

void UCustomImage::resetToSkin()
{
    if (!defaultsKey.isEmpty() && gDefaultPool)
        gDefaultPool->setObject(defaultsKey.text(), "Path", static_cast<CmObject*>(nullptr), 0);
    if (customPath)
        customPath->release();
    customPath = nullptr;
    if (scaled->getSource() != current) {
        scaled->setSource(current);
        invalidate();
    }
}

bool UCustomImage::drawBackground(const FTypes::Rect& update)
{
    UDrawPort port(this);
    port.useFrameCoordinates();
    UBitmap* picture;
    FTypes::Rect r;
    if (flags & 1) {
        r = getFrameExtent();
        scaled->setSize(UPoint(r.getWidth(), r.getHeight()));
        picture = scaled->getScaled();
    } else {
        picture = scaled->getSource();
        r.set(0, 0, picture ? picture->getWidth() : 0, picture ? picture->getHeight() : 0);
    }
    // Source and destination are the same clipped rectangle, so pixels keep their place: a 100 by
    // 50 picture and an update from (20, 10) to (200, 200) draw only (20, 10) to (100, 50).
    if (picture && r.bound(update) && !r.isEmpty())
        port.drawBitmapPart(picture, r, r, drawMode);
    return true;
}
