/*
 * Draws a cross-hair over a view and moves it with little repainting. The program-wide settings
 * sit in one record and reach a cursor only through applySettings, which copies them. Showing,
 * hiding and moving change the state first and then invalidate the stripes concerned; draw later
 * paints from that same state. A visible move takes two passes, one that erases at the old
 * position and one that paints at the new one.
 */
#include "framework/gui/controls/ucrosshaircursor.h"

#include "framework/gui/draw/ucolor.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uwindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct CrossHairSettings
{
    bool enabled = false;
    int32_t maskWidth = 2;
    uint32_t maskColor = 0xFFFFFF;
    uint32_t lineColor = 0x000000;
    int32_t lineStyle = 2;
};

CrossHairSettings gCrossHairSettings;

// Widens a stripe piece to even coordinates on both ends.
int32_t crossHairEvenBelow(int32_t v)
{
    return v - v % 2;
}

int32_t crossHairEvenAbove(int32_t v)
{
    return v + v % 2;
}

} // namespace

bool UCrossHairCursor::isEnabled()
{
    return gCrossHairSettings.enabled;
}

// Only stored: show, moveTo and draw do not look at it, so the owner has to ask isEnabled.
void UCrossHairCursor::setEnabled(bool state)
{
    gCrossHairSettings.enabled = state;
}

int32_t UCrossHairCursor::getMaskWidth()
{
    return gCrossHairSettings.maskWidth;
}

void UCrossHairCursor::setMaskWidth(int32_t width)
{
    gCrossHairSettings.maskWidth = width;
}

uint32_t UCrossHairCursor::getMaskColor()
{
    return gCrossHairSettings.maskColor;
}

void UCrossHairCursor::setMaskColor(uint32_t rgb)
{
    // Drops the top byte, so 0xFF102030 is kept as 0x102030.
    gCrossHairSettings.maskColor = rgb & 0xFFFFFF;
}

uint32_t UCrossHairCursor::getLineColor()
{
    return gCrossHairSettings.lineColor;
}

void UCrossHairCursor::setLineColor(uint32_t rgb)
{
    gCrossHairSettings.lineColor = rgb & 0xFFFFFF;
}

int32_t UCrossHairCursor::getLineStyle()
{
    return gCrossHairSettings.lineStyle;
}

void UCrossHairCursor::setLineStyle(int32_t s)
{
    gCrossHairSettings.lineStyle = s;
}

// Existing cursors keep their look until applySettings runs on them again.
void UCrossHairCursor::resetSettings()
{
    gCrossHairSettings = CrossHairSettings();
}

UCrossHairCursor::UCrossHairCursor(UView* v, int32_t s)
    : view(v)
    , style(s)
{
}

// Until the first call maskWidth is 0 and the stripes have no width. Nothing is invalidated here,
// so a visible cursor takes the new look with its next redraw.
void UCrossHairCursor::applySettings()
{
    pen.color = UColor::fromRGB(gCrossHairSettings.lineColor);
    pen.style = int16_t(gCrossHairSettings.lineStyle);
    brush.color = UColor::fromRGB(gCrossHairSettings.maskColor);
    maskWidth = gCrossHairSettings.maskWidth;
}

void UCrossHairCursor::show()
{
    if (isShown())
        return;
    // Set before invalidating, because the redraw happens at once and draw paints nothing while
    // this bit is clear.
    state |= 1;
    invalidate(0);
}

void UCrossHairCursor::hide()
{
    if (!isShown())
        return;
    state &= ~1;
    // The area is only marked; the stripes vanish with the next redraw.
    invalidate(kNoRedraw);
}

void UCrossHairCursor::moveTo(const FTypes::Point& p)
{
    if (p == FTypes::Point(position))
        return;
    // A move along one axis leaves the other stripe in place: from (10, 20) to (15, 20) gives
    // kKeepHorizontal, and only the vertical stripe is invalidated.
    int32_t axes = (p.y == position.y ? kKeepHorizontal : 0) | (p.x == position.x ? kKeepVertical : 0);
    bool wasShown = isShown();
    if (wasShown) {
        // First pass, with the old position still set: the cleared bit lets the redraw erase the
        // old stripe, and movingAxes tells draw which staying stripe to patch at the crossing. It
        // holds for this redraw only.
        state &= ~1;
        movingAxes = axes;
        invalidate(axes);
        movingAxes = 0;
    }
    position = UPoint(p.x, p.y);
    if (wasShown) {
        state |= 1;
        invalidate(axes);
    }
}

void UCrossHairCursor::getStripeRects(FTypes::Rect& vertical, FTypes::Rect& horizontal) const
{
    FTypes::Rect r;
    if (view)
        view->getVisibleRect(r);
    const int32_t w = maskWidth, x = position.x, y = position.y;
    // Wider than the painted band: with w = 2 and x = 10 the stripe covers 8 to 14, while draw
    // fills 9 to 12 around the line at 10.
    vertical = FTypes::Rect(x - w, r.top, x + 2 * w, r.bottom);
    if (style & kVerticalOnly)
        horizontal = FTypes::Rect();
    else
        horizontal = FTypes::Rect(r.left, y - w, r.right, y + 2 * w);
}

void UCrossHairCursor::invalidate(int32_t flags)
{
    if (!view)
        return;
    FTypes::Rect vertical, horizontal;
    getStripeRects(vertical, horizontal);
    auto one = [&](const FTypes::Rect& r) {
        if (r.isEmpty())
            return;
        view->invalidRect(r);
        if (!(flags & kNoRedraw))
            if (UWindow* w = view->getWindow())
                w->redrawWindow(true);
    };
    if (!(flags & kKeepHorizontal))
        one(horizontal);
    if (!(flags & kKeepVertical))
        one(vertical);
}

void UCrossHairCursor::draw(const FTypes::Rect& u)
{
    if (!view || (!isShown() && !movingAxes))
        return;
    FTypes::Rect vertical, horizontal;
    getStripeRects(vertical, horizontal);
    // Edges that touch count as meeting.
    auto meets = [&](const FTypes::Rect& r) {
        return !r.isEmpty() && u.left <= r.right && r.left <= u.right && u.top <= r.bottom && r.top <= u.bottom;
    };
    if (!meets(vertical) && !meets(horizontal))
        return;
    UDrawPort port(view);
    port.setPen(pen);
    port.setBrush(brush);
    const int32_t w = maskWidth, x = position.x, y = position.y;
    const bool withHorizontal = !(style & kVerticalOnly);
    if (isShown()) {
        port.fillRect(FTypes::Rect(x - w + 1, vertical.top, x + w, vertical.bottom));
        if (withHorizontal)
            port.fillRect(FTypes::Rect(horizontal.left + 1, y - w + 1, horizontal.right, y + w));
        port.moveTo(FTypes::Point(x, vertical.top));
        port.lineTo(FTypes::Point(x, vertical.bottom));
        if (withHorizontal) {
            port.moveTo(FTypes::Point(horizontal.left, y));
            port.lineTo(FTypes::Point(horizontal.right, y));
        }
        return;
    }
    // A moving stripe's redraw erased part of the one that stays: paint that piece again.
    if ((movingAxes & kKeepHorizontal) && withHorizontal) {
        // The patch reaches past the erased stripe on both sides: for a stripe from 8 to 14, a is
        // 6 and b is 16.
        int32_t a = crossHairEvenBelow(vertical.left - 1), b = crossHairEvenAbove(vertical.right + 1);
        port.fillRect(FTypes::Rect(a, y - w + 1, b, y + w));
        port.moveTo(FTypes::Point(a, y));
        port.lineTo(FTypes::Point(b, y));
    }
    if (movingAxes & kKeepVertical) {
        int32_t a = crossHairEvenBelow(horizontal.top - 1), b = crossHairEvenAbove(horizontal.bottom + 1);
        port.fillRect(FTypes::Rect(x - w + 1, a, x + w, b));
        port.moveTo(FTypes::Point(x, a));
        port.lineTo(FTypes::Point(x, b));
    }
}
