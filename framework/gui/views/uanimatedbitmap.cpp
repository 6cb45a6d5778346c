/*
 * Offers a draw to the animation first, without the mode, which only the delegate fallback
 * receives.
 */
#include "framework/gui/views/uanimatedbitmap.h"

#include "framework/gui/views/uanimation.h"

bool UAnimatedBitmap::drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    if (animation && animation->draw(device, sourceRect, destRect))
        return true;
    return delegate->drawTo(device, sourceRect, destRect, mode);
}
