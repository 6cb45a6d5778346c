/*
 * Passes copying and drawing on to another bitmap with the arguments unchanged, holding a
 * reference to it from construction to destruction. The delegate must not be null, as the
 * constructor already uses it.
 */
#include "framework/gui/draw/udelegatedbitmap.h"

#include "framework/gui/draw/udrawdevice.h"

#include <algorithm>
#include <functional>

UDelegatedBitmap::UDelegatedBitmap(UBitmap* delegate)
    : UBitmap(UPoint(0, 0))
    , delegate(delegate)
{
    delegate->incRef();
}

UDelegatedBitmap::UDelegatedBitmap(const UDelegatedBitmap& other)
    : UBitmap(other)
    , delegate(other.delegate)
{
    // The copy shares the delegate instead of duplicating its pixels, and needs its own reference
    // for its destructor to give back.
    delegate->incRef();
}

UDelegatedBitmap::~UDelegatedBitmap()
{
    delegate->release();
}

bool UDelegatedBitmap::copyFromBitmap(UBitmap* source, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    return delegate->copyFromBitmap(source, sourceRect, destRect, mode);
}

bool UDelegatedBitmap::copyFromDevice(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
                                      int16_t mode)
{
    return delegate->copyFromDevice(device, sourceRect, destRect, mode);
}

bool UDelegatedBitmap::drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    return delegate->drawTo(device, sourceRect, destRect, mode);
}
