/*
 * Holds a counted reference to a source bitmap and a second counted reference to the result at the
 * wanted size, which setSize rebuilds and setSource refreshes through it.
 */
#include "framework/gui/views/uscaledbitmap.h"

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

UScaledBitmap::UScaledBitmap(UBitmap* source, const UPoint& size)
    : source(source)
{
    if (source)
        source->incRef();
    setSize(size);
}

UScaledBitmap::~UScaledBitmap()
{
    if (scaled)
        scaled->release();
    if (source)
        source->release();
}

void UScaledBitmap::setSize(const UPoint& value)
{
    size = value;
    // Compares sizes only, so setSource has to clear the result first; otherwise a new source
    // would keep showing the old picture.
    if (scaled && scaled->getWidth() == size.x && scaled->getHeight() == size.y)
        return;
    if (scaled)
        scaled->release();
    scaled = nullptr;
    if (!source)
        return;
    if (source->getWidth() == size.x && source->getHeight() == size.y) {
        scaled = source;
        // The result counts as a second reference, because the destructor releases both pointers
        // even when they name one bitmap.
        scaled->incRef();
        return;
    }
    auto* copy = new UDIBitmap(size, 24);
    URect from, to;
    source->getRect(from);
    copy->getRect(to);
    copy->copyFromBitmap(source, from, to, 0);
    scaled = copy;
}

void UScaledBitmap::setSource(UBitmap* bitmap)
{
    if (scaled)
        scaled->release();
    scaled = nullptr;
    if (bitmap != source) {
        // Taken before the old source is released, in case that release would free something the
        // new one needs.
        if (bitmap)
            bitmap->incRef();
        if (source)
            source->release();
        source = bitmap;
    }
    setSize(size);
}
