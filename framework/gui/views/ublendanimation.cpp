/*
 * Fades a bitmap by moving alpha through a cycle of four states. prepare() takes the first alpha
 * and state from the delegate's opacity, step() advances them on the timer, and draw() paints the
 * delegate with the current alpha. Holds between the fades are timed by the backend's ticks, not
 * by counting steps.
 */
#include "framework/gui/views/ublendanimation.h"

#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/views/uanimatedbitmap.h"
#include "platform/ui/ui.h"

#include <cstring>

UBlendAnimation::UBlendAnimation(CmObject* view, UAnimatedBitmap* bitmap)
    : UAnimation(view, 20)
    , bitmap(bitmap)
{
}

bool UBlendAnimation::prepare()
{
    int32_t start = 255;
    if (auto* dib = bitmap ? cmCast<UDIBitmap>(bitmap->getDelegate()) : nullptr)
        start = dib->getOpacity() == -1 ? 255 : dib->getOpacity();
    // An opacity of 100 starts at alpha 100 and fades in, and 100 is also where a stop request
    // lets the fade-in end. An opacity of 255 starts by fading out.
    alpha = target = start;
    state = start <= 254 ? 2 : 0;
    return true;
}

bool UBlendAnimation::step()
{
    if ((flags & kStopAtOnce) && stopRequested())
        return false;
    uint32_t now = platform::ui::backend().getTicks();
    bool ends = false;
    switch (state) {
    case 0:
        alpha -= 8;
        if (alpha <= 0) {
            alpha = 0;
            if (hold) {
                deadline = now + uint32_t(hold);
                state = 1;
            } else {
                state = 2;
            }
            if (direction() != kBackAndForth && (repeatBits() == 0 || stopRequested()))
                return false;
        }
        break;
    case 1:
    case 3:
        // The signed difference stays right when the tick counter wraps: deadline 5 and now
        // 0xFFFFFFFE give -7, so the hold goes on.
        if (int32_t(now - deadline) >= 0)
            state = state == 3 ? 0 : 2;
        if (repeatBits() == 0 || stopRequested())
            return false;
        break;
    default:
        alpha += 8;
        if (alpha > 254) {
            alpha = 255;
            if (hold) {
                deadline = now + uint32_t(hold);
                state = 3;
            } else {
                state = 0;
            }
        }
        // The run ends within one step of target to avoid a visible jump: with target 100, alpha
        // 96 is set to 100.
        if (stopRequested() && alpha >= target - 8 && alpha <= target + 8) {
            alpha = target;
            ends = true;
        }
        break;
    }
    refresh(view, false);
    return !ends;
}

bool UBlendAnimation::draw(UDrawDevice* port, const URect& source, const URect& dest)
{
    if (!port || !bitmap)
        return false;
    // Passes the delegate, because drawTo() of the animated bitmap would ask the animation to draw
    // again.
    port->drawBitmapAlpha(bitmap->getDelegate(), source, dest, uint8_t(alpha), UBitmap::kModeInternal);
    return true;
}
