/*
 * Draws a scroll bar from a collection of bitmaps addressed by fixed indexes and turns wheel and
 * mouse input into changes of its value. layoutThumb() converts the value to a thumb rectangle and
 * leaves the range, thumb length and noThumb in members, which both drawing and dragging then
 * read. draw() refreshes the track length and the compact flag that onMouseDown() uses for its hit
 * areas. A press stays in a loop inside onMouseDown() until the button is released, and
 * pressedPart tells drawArrow() meanwhile which arrow to show as pressed.
 */
#include "framework/gui/controls/ubitmapscrollbar.h"

#include "framework/core/fmessage.h"
#include "framework/gui/controls/urepeatticker.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscrollvalue.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UBitmapScrollBar, UControl)

namespace {

// Zero counts as a side of its own, so a pointer landing exactly on a thumb edge already registers
// as a change of side in onMouseDown().
int32_t scrollBarSign(int64_t v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

UBitmapScrollBar::UBitmapScrollBar(const FTypes::Rect& givenFrame, UBitmapCollection* bitmaps, int32_t style,
                                   UValue* v, bool stretch, int32_t thumbExtra, int32_t drawMode)
    : UControl(givenFrame, nullptr, v ? v : static_cast<UValue*>(new UScrollValue()))
    , tile(!stretch)
    , vertical(style & kVertical)
    , thumbExtra(thumbExtra)
    , drawMode(drawMode)
    , bitmaps(bitmaps)
    , style(style)
{
    // Gives back the reference that came with new for the bar's own value. A value passed in by
    // the caller is left as it is.
    if (!v)
        value->decRef();
    if (bitmaps) {
        bitmaps->incRef();
        // Indexes from 12 upwards hold the track's end caps, so a larger collection turns them on
        // without the caller asking. The parameter hides the member, hence this->style.
        if (bitmaps->getCount() > 12)
            this->style |= kTrackCaps;
    }
    FTypes::Rect f = frame;
    if (vertical) {
        UBitmap* up = bitmap(0);
        thickness = int16_t(up ? up->getWidth() : 0);
        // The arrow bitmap holds the normal and the pressed picture one after the other, so an
        // arrow is half its length: a bitmap 30 high gives an arrow of 15.
        arrowSize = int16_t((style & kNoArrows) || !up ? 0 : up->getHeight() / 2);
        // The frame is only ever cut down to the bitmap's thickness, never widened to it.
        if (thickness < getWidth()) {
            f.right = f.left + thickness;
            setFrame(f, false);
        }
    } else {
        UBitmap* left = bitmap(6);
        thickness = int16_t(left ? left->getHeight() : 0);
        arrowSize = int16_t((style & kNoArrows) || !left ? 0 : left->getWidth() / 2);
        if (thickness < getHeight()) {
            f.bottom = f.top + thickness;
            setFrame(f, false);
        }
    }
    // Has to follow the frame change above, because the bounds are taken from the frame.
    resetBounds();
    trackLength = barLength() - 2 * arrowSize;
    if (trackLength == 0)
        trackLength = 1;
    const int64_t span = int64_t(value->getMax()) - value->getMin();
    // One line step is about one pixel of track: a span of 1000 on a track of 200 gives 5, and a
    // page 25. A span of 10 would give 0 and is raised to 1. With a UScrollValue, update()
    // replaces both.
    lineStep = trackLength > 0 ? int32_t(std::max<int64_t>(1, span / trackLength)) : 1;
    pageStep = 5 * lineStep;
}

// pressedPart is not taken over, so a press in progress stays with the original.
UBitmapScrollBar::UBitmapScrollBar(const UBitmapScrollBar& other)
    : UControl(other)
    , tile(other.tile)
    , noThumb(other.noThumb)
    , compact(other.compact)
    , vertical(other.vertical)
    , trackLength(other.trackLength)
    , thumbExtra(other.thumbExtra)
    , drawMode(other.drawMode)
    , bitmaps(other.bitmaps)
    , range(other.range)
    , lineStep(other.lineStep)
    , pageStep(other.pageStep)
    , thumbLength(other.thumbLength)
    , arrowSize(other.arrowSize)
    , thickness(other.thickness)
    , style(other.style)
{
    if (bitmaps)
        bitmaps->incRef();
}

UBitmapScrollBar::~UBitmapScrollBar()
{
    if (bitmaps)
        bitmaps->decRef();
}

UBitmap* UBitmapScrollBar::bitmap(int32_t index) const
{
    return bitmaps ? bitmaps->getAt(index) : nullptr;
}

int32_t UBitmapScrollBar::getRange() const
{
    return value ? value->getMax() - value->getMin() : 0;
}

// The length comes from the frame and the thickness from the track bitmap. Without that bitmap the
// base class decides.
void UBitmapScrollBar::resetBounds()
{
    UBitmap* track = bitmap(vertical ? 2 : 8);
    if (!track) {
        UControl::resetBounds();
        return;
    }
    if (vertical)
        bounds.set(0, 0, track->getWidth(), frame.getHeight());
    else
        bounds.set(0, 0, frame.getWidth(), track->getHeight());
}

void UBitmapScrollBar::update(CmObject* sender, int32_t message)
{
    // Steps are read before the base class handles the message, so whatever it sets off already
    // sees the new ones.
    if (auto* scroll = cmCast<UScrollValue>(value)) {
        lineStep = scroll->getLineStep();
        pageStep = scroll->getPageStep();
    }
    UControl::update(sender, message);
}

// Besides returning the rectangle it updates range, thumbLength and noThumb, so it must run again
// after each change of the value before those are used.
FTypes::Rect UBitmapScrollBar::layoutThumb()
{
    range = getRange();
    auto* scroll = cmCast<UScrollValue>(value);
    const int32_t visible = scroll ? scroll->getViewSize() : 1;
    FTypes::Rect r(0, 0, getWidth(), getHeight());
    if (range == 0)
        thumbLength = trackLength;
    else
        thumbLength = int32_t(float(trackLength) * float(visible) / float(visible + range));
    UBitmap* topCap = bitmap(4);
    UBitmap* bottomCap = bitmap(5);
    const int32_t minimum = (topCap ? topCap->getHeight() : 0) + thumbExtra + (bottomCap ? bottomCap->getHeight() : 0);
    if (minimum >= thumbLength)
        thumbLength = minimum;
    // The thumb has no room to move, or there is nothing to scroll. The whole bar is returned and
    // noThumb tells callers not to treat it as a thumb.
    if (trackLength - thumbLength <= 0 || range <= 0) {
        thumbLength = trackLength + trackLength % 2;
        noThumb = true;
        return r;
    }
    noThumb = false;
    // Maps the value onto the free part of the track, behind the first arrow. With the track of
    // 200, thumb of 50, range of 150 and arrows of 15, an offset of 75 gives 75 + 15, so the thumb
    // covers 90 to 140.
    const int32_t p = int32_t(double(float(value->getValue() - value->getMin()) * float(trackLength - thumbLength)
                                     / float(range))
                              + arrowSize + 0.5);
    if (vertical) {
        r.top = p;
        r.bottom = p + thumbLength;
    } else {
        r.left = p;
        r.right = p + thumbLength;
    }
    return r;
}

void UBitmapScrollBar::fillWith(UDrawPort& port, UBitmap* b, const FTypes::Rect& r)
{
    if (!b || r.isEmpty())
        return;
    const int32_t bw = b->getWidth();
    const int32_t bh = b->getHeight();
    // Bitmaps with no width or height take this branch too; in the loops below they would never
    // advance.
    if (!tile || bw <= 0 || bh <= 0) {
        port.drawBitmapPart(b, FTypes::Rect(0, 0, bw, bh), r, int16_t(drawMode));
        return;
    }
    if (vertical) {
        int32_t y = r.top;
        for (; y + bh <= r.bottom; y += bh)
            port.drawBitmapPart(b, FTypes::Rect(0, 0, bw, bh), FTypes::Rect(r.left, y, r.right, y + bh),
                                int16_t(drawMode));
        // The rest is cropped rather than squeezed: filling 50 pixels with a tile 20 high draws
        // two whole tiles and then the top 10 rows of a third.
        if (y < r.bottom)
            port.drawBitmapPart(b, FTypes::Rect(0, 0, bw, r.bottom - y), FTypes::Rect(r.left, y, r.right, r.bottom),
                                int16_t(drawMode));
    } else {
        int32_t x = r.left;
        for (; x + bw <= r.right; x += bw)
            port.drawBitmapPart(b, FTypes::Rect(0, 0, bw, bh), FTypes::Rect(x, r.top, x + bw, r.bottom),
                                int16_t(drawMode));
        if (x < r.right)
            port.drawBitmapPart(b, FTypes::Rect(0, 0, r.right - x, bh), FTypes::Rect(x, r.top, r.right, r.bottom),
                                int16_t(drawMode));
    }
}

void UBitmapScrollBar::drawArrow(UDrawPort& port, const FTypes::Rect& r, bool first)
{
    UBitmap* b = bitmap(vertical ? (first ? 0 : 1) : (first ? 6 : 7));
    if (!b || r.isEmpty())
        return;
    const bool pressed = pressedPart == (first ? kPartFirstArrow : kPartSecondArrow);
    const int32_t bw = b->getWidth();
    const int32_t bh = b->getHeight();
    // The second half of the bitmap is the pressed picture: the lower one when vertical, the right
    // one when horizontal.
    FTypes::Rect source = vertical ? (pressed ? FTypes::Rect(0, bh / 2, bw, bh) : FTypes::Rect(0, 0, bw, bh / 2))
                                   : (pressed ? FTypes::Rect(bw / 2, 0, bw, bh) : FTypes::Rect(0, 0, bw / 2, bh));
    port.setClipRect(r);
    port.drawBitmapPart(b, source, r, int16_t(drawMode));
    port.setClipRect(getClientRect());
}

void UBitmapScrollBar::drawTrackPart(UDrawPort& port, FTypes::Rect r)
{
    if (style & kTrackCaps) {
        UBitmap* startCap = bitmap(vertical ? 12 : 14);
        UBitmap* endCap = bitmap(vertical ? 13 : 15);
        // Caps are drawn only as a pair. The rectangle is a copy, so cutting it down for the fill
        // does not affect the caller.
        if (startCap && endCap) {
            if (vertical) {
                const int32_t h = startCap->getHeight();
                port.drawBitmap(startCap, FTypes::Point(r.left, r.top), int16_t(drawMode));
                r.top += h;
                r.bottom -= h;
                port.drawBitmap(endCap, FTypes::Point(r.left, r.bottom - 1), int16_t(drawMode));
            } else {
                const int32_t w = startCap->getWidth();
                port.drawBitmap(startCap, FTypes::Point(r.left, r.top), int16_t(drawMode));
                r.left += w;
                r.right -= w;
                port.drawBitmap(endCap, FTypes::Point(r.right - 1, r.top), int16_t(drawMode));
            }
        }
    }
    fillWith(port, bitmap(vertical ? 2 : 8), r);
}

// Each cap is optional and shortens the copied rectangle by its own length. If the caps use up the
// whole thumb, the rest is empty and fillWith() draws nothing.
void UBitmapScrollBar::drawThumb(UDrawPort& port, FTypes::Rect r)
{
    UBitmap* first = bitmap(vertical ? 4 : 10);
    UBitmap* last = bitmap(vertical ? 5 : 11);
    if (vertical) {
        if (first) {
            port.drawBitmap(first, FTypes::Point(r.left, r.top), int16_t(drawMode));
            r.top += first->getHeight();
        }
        if (last) {
            port.drawBitmap(last, FTypes::Point(r.left, r.bottom - last->getHeight()), int16_t(drawMode));
            r.bottom -= last->getHeight();
        }
    } else {
        if (first) {
            port.drawBitmap(first, FTypes::Point(r.left, r.top), int16_t(drawMode));
            r.left += first->getWidth();
        }
        if (last) {
            port.drawBitmap(last, FTypes::Point(r.right - last->getWidth(), r.top), int16_t(drawMode));
            r.right -= last->getWidth();
        }
    }
    fillWith(port, bitmap(vertical ? 3 : 9), r);
}

bool UBitmapScrollBar::draw(const FTypes::Rect& u)
{
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    // Taken anew at each draw, since the bar may have been resized since the constructor ran.
    trackLength = barLength() - 2 * arrowSize;
    UDrawPort port(this);
    port.setClipRect(u);
    // There is no room between the arrows, so they share the bar in two halves. The compact flag
    // makes onMouseDown() use the same halves as hit areas.
    if (trackLength <= 0) {
        compact = true;
        drawArrow(port, vertical ? FTypes::Rect(0, 0, w, h / 2) : FTypes::Rect(0, 0, w / 2, h), true);
        drawArrow(port, vertical ? FTypes::Rect(0, h / 2, w, h) : FTypes::Rect(w / 2, 0, w, h), false);
        return true;
    }
    compact = false;
    const FTypes::Rect track = vertical ? FTypes::Rect(0, arrowSize, w, h - arrowSize + 1)
                                        : FTypes::Rect(arrowSize, 0, w - arrowSize + 1, h);
    // A disabled bar shows the track and arrows without a thumb.
    if (value->isEnabled()) {
        const FTypes::Rect thumb = layoutThumb();
        if (noThumb || (style & kWholeTrack) || thumb.isEmpty()) {
            drawTrackPart(port, track);
        } else {
            // The track is drawn in two pieces around the thumb, so nothing of it lies under
            // transparent parts of the thumb. kWholeTrack asks for it in one piece instead.
            FTypes::Rect before = track;
            FTypes::Rect after = track;
            if (vertical) {
                before.bottom = thumb.top;
                after.top = thumb.bottom;
            } else {
                before.right = thumb.left;
                after.left = thumb.right;
            }
            drawTrackPart(port, before);
            drawTrackPart(port, after);
        }
        if (!noThumb)
            drawThumb(port, thumb);
    } else {
        drawTrackPart(port, track);
    }
    // The arrows come last because drawArrow() leaves the clip at the whole client rectangle.
    // Track or thumb parts drawn after it would no longer be limited to u.
    drawArrow(port, vertical ? FTypes::Rect(0, 0, w, arrowSize) : FTypes::Rect(0, 0, arrowSize, h), true);
    drawArrow(port, vertical ? FTypes::Rect(0, h - arrowSize, w, h) : FTypes::Rect(w - arrowSize, 0, w, h), false);
    return true;
}

bool UBitmapScrollBar::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return false;
    if (isUpdateDeferred())
        return invalidRect(r);
    // The track bitmap alone decides: if it is opaque or absent the bar draws at once, otherwise
    // the window has to repaint what is beneath.
    UBitmap* track = bitmap(vertical ? 2 : 8);
    if (!track || !track->hasTransparentColor())
        return draw(r);
    invalidRect(r);
    if (UWindow* window = getWindow())
        window->redrawWindow(false);
    return true;
}

bool UBitmapScrollBar::onParentResized(const FTypes::Rect& oldBounds)
{
    invalidate();
    return UControl::onParentResized(oldBounds);
}

int32_t UBitmapScrollBar::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Wheel"))
        return UControl::receiveMessage(message);
    // The wheel is still taken here, with nothing changed.
    if (!value->isEnabled() || value->getMode() == 1)
        return 1;
    int64_t distance = std::clamp<int64_t>(message->getInt("Distance"), -INT32_MAX, INT32_MAX);
    // This reversal and the one for vertical bars cancel each other when both apply.
    if (value->getMode() == 4)
        distance = -distance;
    if (vertical)
        distance = -distance;
    // On long ranges the movement is a share of the range: with a range of 1000, a distance of 3
    // moves by 0.03, or 30 units, and with Shift by 6. Shorter ranges move one step per message,
    // however large the distance.
    if (int64_t(value->getMax()) - value->getMin() >= 150) {
        const float step = (UInputState::getKeyModifiers() & UInputState::kShift) ? 0.002f : 0.01f;
        const float n = std::clamp(value->getNormalized() + float(distance) * step, 0.0f, 1.0f);
        value->setNormalized(n);
        // The value already has its new position; setting it again through setValueNotify() tells
        // the dependents.
        value->setValueNotify(value->getValue());
    } else if (distance < 0) {
        value->decrement();
    } else {
        value->increment();
    }
    return 1;
}

void UBitmapScrollBar::tellWindow(const char* name)
{
    UWindow* window = getWindow();
    if (!window)
        return;
    // The bar owns the new message and gives up its reference after delivery.
    auto* m = new FMessage(name);
    window->receiveMessage(m);
    m->release();
}

bool UBitmapScrollBar::onMouseDown(const FTypes::Point& click)
{
    if (!value->isEnabled())
        return true;
    UValue* v = value;
    // Stepping and idle tracking run other code, so the value and the bar are both held until the
    // end of the press.
    v->incRef();
    incRef();
    FTypes::Rect thumb = layoutThumb();
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    // Doubles as the length of an arrow's hit area and as the start of the track in the drag
    // formula. In compact form it is half the bar rounded up, so a bar of 21 gives 11.
    const int32_t d = compact ? int32_t(barLength() * 0.5 + 0.5) : arrowSize;
    const FTypes::Rect first = vertical ? FTypes::Rect(0, 0, w, d) : FTypes::Rect(0, 0, d, h);
    const FTypes::Rect second = vertical ? FTypes::Rect(0, h - d, w, h) : FTypes::Rect(w - d, 0, w, h);
    auto has = [](const FTypes::Rect& r, const FTypes::Point& p) {
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    };
    int32_t grab = int32_t(thumbLength * 0.5 + 0.5);
    // The thumb is tested before the arrows. grab keeps the pointer's distance from the thumb's
    // start, so the thumb does not jump when a drag begins.
    if (!noThumb && has(thumb, click)) {
        pressedPart = kPartThumb;
        grab = vertical ? click.y - thumb.top : click.x - thumb.left;
    } else if (has(first, click)) {
        pressedPart = kPartFirstArrow;
    } else if (has(second, click)) {
        pressedPart = kPartSecondArrow;
    } else if (vertical) {
        pressedPart = click.y < thumb.top ? kPartPageBack : kPartPageForward;
    } else {
        pressedPart = click.x < thumb.right ? kPartPageBack : kPartPageForward;
    }
    tellWindow(vertical ? "VerticalScroll" : "HorizontalScroll");
    int32_t current = v->getValue();
    UWindowServices& services = UWindowServices::get();
    const bool tracking = services.setMouseTracking(true);
    platform::ui::Backend& ui = platform::ui::backend();
    uint32_t delay = kFirstDelay;
    uint32_t noted = ui.getTicks();
    FTypes::Point pos = click;
    auto along = [&](const FTypes::Point& p) { return vertical ? p.y : p.x; };
    // One step of the press at the pointer's place along the bar.
    auto stepOnce = [&] {
        // Worked out in 64 bits, so a step beyond the 32-bit limits does not wrap before it is
        // clamped below.
        int64_t m = current;
        switch (pressedPart) {
        case kPartPageBack:
            m = int64_t(current) - pageStep;
            break;
        case kPartPageForward:
            m = int64_t(current) + pageStep;
            break;
        case kPartSecondArrow:
            m = int64_t(current) + lineStep;
            break;
        case kPartFirstArrow:
            m = int64_t(current) - lineStep;
            break;
        default:
            // Reverses the mapping in layoutThumb(): with a track of 200, a thumb of 50, a range
            // of 150 and arrows of 15, a pointer at 120 held 30 into the thumb gives 120 - 30 - 15
            // = 75 above the minimum. If the thumb cannot move, the middle of the range is used,
            // which also avoids dividing by zero.
            if (thumbLength < trackLength)
                m = int64_t(float(along(pos) - grab - d) * float(range) / float(trackLength - thumbLength)
                            + float(v->getMin()) + 0.5f);
            else
                m = int64_t(v->getMin()) + range / 2;
            break;
        }
        // The old rectangle is kept to tell below whether this step carried the thumb past the
        // pointer.
        const FTypes::Rect before = thumb;
        const int32_t bounded = v->bound(int32_t(std::clamp<int64_t>(m, INT32_MIN, INT32_MAX)));
        if (bounded != current) {
            v->setValueNotify(bounded);
            // Has to follow the value change, as the edge tests and later steps use the new thumb
            // place.
            thumb = layoutThumb();
        }
        current = bounded;
        if (pressedPart == kPartPageBack || pressedPart == kPartPageForward) {
            const bool back = pressedPart == kPartPageBack;
            const int32_t edge = back ? (vertical ? thumb.top : thumb.left) : (vertical ? thumb.bottom : thumb.right);
            const int32_t oldEdge = back ? (vertical ? before.top : before.left) : (vertical ? before.bottom : before.right);
            // The thumb reached or passed the pointer: the paging turns into a drag.
            if (scrollBarSign(along(pos) - edge) != scrollBarSign(along(pos) - oldEdge)) {
                pressedPart = kPartThumb;
                // Measured from the thumb's new place: if paging back moves its start from 60 to
                // 35 with the pointer at 40, grab becomes 5 and the drag goes on from there
                // without a jump.
                grab = along(pos) - (vertical ? thumb.top : thumb.left);
            }
        }
    };
    // Repeats come when due: the second after 500 ms, then every 20 ms.
    auto repeatIfDue = [&] {
        const uint32_t now = ui.getTicks();
        // The unsigned difference stays right when the tick counter wraps around.
        if (now - noted < delay)
            return;
        stepOnce();
        noted = now;
        delay = kRepeatDelay;
        redrawRect(getClientRect());
    };
    // Gives held arrows and paging a second source of repeats beside the loop below. Both go
    // through repeatIfDue() and share noted and delay, so one interval does not yield two steps. A
    // thumb drag is left out because it follows the pointer, not the clock.
    URepeatTicker ticker(kRepeatDelay / 2, [&] {
        if (getMouseButtons() && pressedPart != kPartThumb)
            repeatIfDue();
    });
    // The first step is made at once, before any waiting, so even a very short click has its
    // effect.
    stepOnce();
    redrawRect(getClientRect());
    while (services.trackIdle() && getMouseButtons()) {
        // Kept before the position is read again, to see whether the pointer itself crossed the
        // edge. stepOnce() covers the other case, where the thumb moved.
        const int32_t previous = along(pos);
        getMousePosition(pos);
        if (pressedPart == kPartThumb) {
            stepOnce();
            continue;
        }
        if (pressedPart == kPartPageBack || pressedPart == kPartPageForward) {
            const int32_t edge = pressedPart == kPartPageBack ? (vertical ? thumb.top : thumb.left)
                                                              : (vertical ? thumb.bottom : thumb.right);
            // The pointer moved onto or across the thumb's leading edge.
            if (scrollBarSign(previous - edge) != scrollBarSign(along(pos) - edge)) {
                pressedPart = kPartThumb;
                grab = along(pos) - (vertical ? thumb.top : thumb.left);
                continue;
            }
        }
        repeatIfDue();
    }
    services.setMouseTracking(tracking);
    // Cleared before the redraw, so that the arrow is drawn released.
    pressedPart = kPartNone;
    redrawRect(getClientRect());
    tellWindow("ScrollDone");
    // The bar may be freed here, so its members are not used afterwards and the value is released
    // through the local v.
    decRef();
    v->decRef();
    return true;
}
