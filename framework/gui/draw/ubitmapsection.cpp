/*
 * Presents a rectangle of another bitmap as a bitmap with its own origin at 0, 0. Each copy or
 * draw shifts the rectangle that lies in the section by the section's left and top, keeps its
 * size, and passes the call to the delegate.
 */
#include "framework/gui/draw/ubitmapsection.h"

#include "framework/gui/draw/udelegatedbitmap.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"

#include <algorithm>
#include <functional>

UBitmapSection::UBitmapSection(UBitmap* delegate, const URect& section)
    : UDelegatedBitmap(delegate)
    , section(section)
{
}

URect& UBitmapSection::getRect(URect& out)
{
    out.set(0, 0, section.getWidth(), section.getHeight());
    return out;
}

bool UBitmapSection::copyFromBitmap(UBitmap* source, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    // With a section at 10, 20, a destination starting at 5, 5 lands at 15, 25 of the delegate.
    // The source rectangle belongs to the other bitmap and stays as it is.
    URect moved(destRect);
    moved.offset(section.left, section.top);
    return delegate->copyFromBitmap(source, sourceRect, moved, mode);
}

bool UBitmapSection::copyFromDevice(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    URect moved(destRect);
    moved.offset(section.left, section.top);
    return delegate->copyFromDevice(device, sourceRect, moved, mode);
}

bool UBitmapSection::drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    URect moved(sourceRect);
    moved.offset(section.left, section.top);
    return delegate->drawTo(device, moved, destRect, mode);
}
