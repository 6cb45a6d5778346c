/*
 * Draws small arrow buttons and steps or pulses a value while the mouse is held on them. kUpDown
 * or kLeftRight gives a box of two halves, whose rectangles from getHalves serve both drawing and
 * hit testing; other flags give one arrow over the whole area. onMouseDown keeps control until
 * tracking ends. Its own loop and a URepeatTicker callback both try to step, and they share one
 * due time so that a step taken by one is not repeated by the other.
 */
#include "framework/gui/controls/uupdownbox.h"

#include "framework/gui/controls/urepeatticker.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UUpDownBox, UControl)

namespace {

enum : int32_t { kArrowUp = 0, kArrowDown = 1, kArrowLeft = 2, kArrowRight = 3, kArrowNone = -1 };

// Made once: the skin's colour of that name, else the name read as a colour.
const UColor& upDownLedColor()
{
    static const UColor color("datafieldledgadget", 1);
    return color;
}

bool upDownRectHas(const FTypes::Rect& r, const FTypes::Point& p)
{
    // Right and bottom edges are excluded, so the edge shared by two halves belongs to the second
    // alone. With halves 0 to 10 and 10 to 21, a y of 10 hits the second.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

UUpDownBox::UUpDownBox() = default;

UUpDownBox::UUpDownBox(const FTypes::Rect& frame, int32_t flags, UValue* v, const char* name)
    : UControl(frame, name, v)
    , flags(flags)
{
    resetBounds();
    // Without this flag the arrow keeps the colour 0 from the member's initialiser.
    if (flags & kValueBoxLook)
        arrowColor = upDownLedColor();
}

// Virtual, and mouse steps go through it, so a subclass can redefine a step. A value must be set.
void UUpDownBox::decrement()
{
    value->decrement();
}

void UUpDownBox::increment()
{
    value->increment();
}

void UUpDownBox::getHalves(FTypes::Rect& a, FTypes::Rect& b) const
{
    // An odd pixel goes to the second half: a width of 15 splits into 0 to 7 and 7 to 15. kUpDown
    // wins when both directions are flagged.
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    if (flags & kUpDown) {
        a.set(0, 0, w, h / 2);
        b.set(0, h / 2, w, h);
    } else {
        a.set(0, 0, w / 2, h);
        b.set(w / 2, 0, w, h);
    }
}

// Builds the triangle at the origin, centres its bounding box in the area and then shifts it by
// dx, dy. For an up arrow with s = 4 the corners are (4,0), (8,4) and (0,4) in a box 8 by 4; in a
// 20 by 20 area the tip lands at (10,8). An unknown kind draws nothing.
void UUpDownBox::drawArrow(UDrawPort& port, const FTypes::Rect& area, int32_t kind, int32_t s, int32_t dx,
                           int32_t dy)
{
    UPolygon arrow;
    switch (kind) {
    case kArrowUp:
        arrow.moveTo(FTypes::Point(s, 0));
        arrow.addPoint(FTypes::Point(2 * s, s));
        arrow.addPoint(FTypes::Point(0, s));
        arrow.addPoint(FTypes::Point(s, 0));
        break;
    case kArrowDown:
        arrow.moveTo(FTypes::Point(s, s));
        arrow.addPoint(FTypes::Point(2 * s, 0));
        arrow.addPoint(FTypes::Point(0, 0));
        arrow.addPoint(FTypes::Point(s, s));
        break;
    case kArrowLeft:
        arrow.moveTo(FTypes::Point(0, s));
        arrow.addPoint(FTypes::Point(s, 0));
        arrow.addPoint(FTypes::Point(s, 2 * s));
        arrow.addPoint(FTypes::Point(0, s));
        break;
    case kArrowRight:
        arrow.moveTo(FTypes::Point(0, 0));
        arrow.addPoint(FTypes::Point(s, s));
        arrow.addPoint(FTypes::Point(0, 2 * s));
        arrow.addPoint(FTypes::Point(0, 0));
        break;
    default:
        return;
    }
    const bool wide = kind == kArrowUp || kind == kArrowDown;
    FTypes::Rect box(0, 0, wide ? 2 * s : s, wide ? s : 2 * s);
    box.centerIn(area);
    arrow.offset(box.left + dx, box.top + dy);
    port.setPen(UPen(arrowColor));
    port.setBrush(UBrush(arrowColor));
    port.fillPolygon(arrow);
    port.framePolygon(arrow);
}

bool UUpDownBox::draw(const FTypes::Rect&)
{
    // A transparent box paints nothing but still takes clicks.
    if (flags & kTransparent)
        return true;
    UDrawPort port(this);
    UScheme* scheme = getScheme();
    const bool boxLook = flags & kValueBoxLook;
    if (isTwoArrow()) {
        FTypes::Rect a;
        FTypes::Rect b;
        getHalves(a, b);
        if (boxLook)
            port.setBrush(brush);
        else if (scheme)
            port.setBrush(scheme->getBrush(0));
        port.fillRect(a);
        port.fillRect(b);
        if (!boxLook && scheme) {
            scheme->drawElement(port, a, 9, nullptr);
            scheme->drawElement(port, b, 9, nullptr);
        }
        // A third of the shorter side: a half 18 by 12 gives min(6, 4) = 4.
        const int32_t s = std::min(a.getWidth() / 3, a.getHeight() / 3);
        // In the scheme look both arrows sit one unit up and to the left; the value box look keeps
        // them centred.
        const int32_t d = boxLook ? 0 : -1;
        const bool upDown = flags & kUpDown;
        drawArrow(port, a, upDown ? kArrowUp : kArrowLeft, s, d, d);
        drawArrow(port, b, upDown ? kArrowDown : kArrowRight, s, d, d);
        return true;
    }
    const FTypes::Rect r = getClientRect();
    if (scheme)
        port.setBrush(scheme->getBrush(boxLook ? 38 : 0));
    port.fillRect(r);
    // The pressed look follows the value and not the mouse. onMouseDown holds the value at its
    // maximum, which is what shows the press.
    const bool pressed = value && value->getValue() != 0;
    if (!boxLook && scheme)
        scheme->drawElement(port, r, pressed ? 10 : 9, nullptr);
    const int32_t s = std::min(r.getWidth() / 5, r.getHeight() / 5);
    // The first flag found in the order up, down, left, right decides. With none of them set,
    // drawArrow returns without drawing.
    int32_t kind = kArrowNone;
    if (flags & kUp)
        kind = kArrowUp;
    else if (flags & kDown)
        kind = kArrowDown;
    else if (flags & kLeft)
        kind = kArrowLeft;
    else if (flags & kRight)
        kind = kArrowRight;
    // Pressing moves the arrow from (0, -1) to (1, 0), one unit right and one down.
    drawArrow(port, r, kind, s, pressed ? 1 : 0, pressed ? 0 : -1);
    return true;
}

bool UUpDownBox::redrawRect(const FTypes::Rect& r)
{
    if (flags & kTransparent)
        return true;
    return UControl::redrawRect(r);
}

// Paints from within the mouse handling instead of from draw. The two-arrow branch calls
// invalidate afterwards to bring the normal look back.
void UUpDownBox::drawPressed(const FTypes::Rect& r)
{
    UDrawPort port(this);
    if (UScheme* scheme = getScheme())
        scheme->drawElement(port, r, 10, nullptr);
}

bool UUpDownBox::onMouseDown(const FTypes::Point& click)
{
    // A step can notify code that lets go of the value or the box, so both are held until the end.
    // The one-arrow branch keeps using this pointer, so it restores the value it raised.
    UValue* v = value;
    v->incRef();
    incRef();
    platform::ui::Backend& ui = platform::ui::backend();
    UWindowServices& services = UWindowServices::get();
    const bool transparent = flags & kTransparent;
    FTypes::Point p = click;
    if (isTwoArrow()) {
        FTypes::Rect a;
        FTypes::Rect b;
        getHalves(a, b);
        // Due at once, so the first step comes with the press. A press at tick 1000 steps at 1000,
        // 1200, 1250 and so on if nothing runs late.
        uint32_t next = ui.getTicks();
        uint32_t interval = kFirstRepeat;
        // Steps when due for the half under the pointer; outside both nothing steps.
        auto stepIfDue = [&] {
            const bool inA = upDownRectHas(a, p);
            const bool inB = !inA && upDownRectHas(b, p);
            const uint32_t now = ui.getTicks();
            // The signed difference survives a wrap of the tick counter: with next at 0xFFFFFFFB
            // and now at 5 it is 10, which counts as due.
            if (!(inA || inB) || int32_t(now - next) < 0)
                return;
            // The upper half increments in an up-down box, the right half in a left-right box.
            const bool up = (flags & kUpDown) ? inA : inB;
            if (up)
                increment();
            else
                decrement();
            // Counted from the actual step, so a late one is not made up by a burst: a step at
            // 1260 makes the next due at 1310.
            next = now + interval;
            interval = kRepeatInterval;
        };
        // Declared after everything its callback refers to, so it is destroyed before them. The
        // mouse test stops a tick from stepping after release.
        URepeatTicker ticker(kTickInterval, [&] {
            if (getMouseButtons()) {
                getMousePosition(p);
                stepIfDue();
            }
        });
        for (;;) {
            const bool inA = upDownRectHas(a, p);
            const bool inB = !inA && upDownRectHas(b, p);
            if ((inA || inB) && !transparent && !((flags & kUpDown) && (flags & kValueBoxLook)))
                drawPressed(inA ? a : b);
            // Steps before the mouse button is tested, so a click that is already over still steps
            // once.
            stepIfDue();
            if (!services.trackIdle() || !getMouseButtons())
                break;
            getMousePosition(p);
        }
        if (!transparent)
            invalidate();
    } else {
        if (!transparent)
            drawPressed(getClientRect());
        // One arrow holds the value at its maximum for the press; the minimum is set again once
        // the loop ends.
        v->setValueNotify(v->getMax());
        uint32_t next = ui.getTicks() + kPulseDelay;
        auto pulseIfDue = [&] {
            const uint32_t now = ui.getTicks();
            if (!(flags & kRepeat) || int32_t(now - next) < 0)
                return;
            // Drops to the minimum and returns to the maximum, so the target hears both and the
            // value stays raised between pulses. A press at tick 1000 pulses at 1300, then 1350.
            v->setValueNotify(v->getMin());
            v->setValueNotify(v->getMax());
            next = now + kRepeatInterval;
        };
        URepeatTicker ticker(kTickInterval, [&] {
            if (getMouseButtons())
                pulseIfDue();
        });
        while (services.trackIdle() && getMouseButtons())
            pulseIfDue();
        v->setValueNotify(v->getMin());
    }
    decRef();
    v->decRef();
    return true;
}
