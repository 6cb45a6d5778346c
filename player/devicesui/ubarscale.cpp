/*
 * Draws a value as a bar by splitting the control's area into rectangles and handing each to a
 * draw function. draw wraps that function and a port in a small context, and layoutParts does the
 * geometry and calls back through it, so the layout can also be read without painting. The control
 * is registered as a dependent of the hold value, and update turns that value's messages into a
 * redraw or into forgetting the pointer. Every change of the hold pointer must keep this
 * registration in step.
 */
#include "player/devicesui/ubarscale.h"

#include "framework/core/fmessage.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"

#include <cstring>

CM_IMPLEMENT_CLASS(UBarScale, UControl)

UBarScale::UBarScale() = default;

UBarScale::UBarScale(const FTypes::Rect& frame, int32_t style, DrawFunction drawFunction, UValue* value,
                     UValue* hold)
    : UControl(frame, nullptr, value)
    , style(style)
    , drawFunction(drawFunction)
{
    // Goes through the setter so that the control is also registered with the value; storing the
    // pointer alone would leave the marker still when the value changes.
    setHoldValue(hold);
}

// holdValue is left out of the list on purpose of order: it is still null when the setter runs, so
// the setter does not try to remove a registration the copy never had.
UBarScale::UBarScale(const UBarScale& other)
    : UControl(other)
    , style(other.style)
    , drawFunction(other.drawFunction)
{
    // The copy shares the hold value and follows it like the original.
    setHoldValue(other.holdValue);
}

UBarScale::~UBarScale()
{
    if (holdValue)
        holdValue->removeDependent(this);
}

// The old value is let go before the new one is taken, so setting the same value twice leaves one
// registration. Null just detaches.
void UBarScale::setHoldValue(UValue* v)
{
    if (holdValue)
        holdValue->removeDependent(this);
    holdValue = v;
    if (holdValue)
        holdValue->addDependent(this);
}

void UBarScale::update(CmObject* sender, int32_t message)
{
    UControl::update(sender, message);
    // The null test matters because without a hold value a null sender would compare equal. A
    // change redraws the whole control, as the marker's old place has to be painted over too.
    if (sender && sender == holdValue) {
        if (message == kChanged) {
            redrawRect(FTypes::Rect(0, 0, getWidth(), getHeight()));
        } else if (message == kDestroyed) {
            // The pointer is cleared so that neither a later draw nor the destructor touches the
            // destroyed value.
            holdValue->removeDependent(this);
            holdValue = nullptr;
        }
    }
}

int32_t UBarScale::receiveMessage(FMessage* message)
{
    // The wheel does not change a meter.
    if (message && message->isName("Wheel"))
        return true;
    return UControl::receiveMessage(message);
}

float UBarScale::getNormalizedValue() const
{
    return value ? value->getNormalized() : 0.f;
}

float UBarScale::getHoldNormalizedValue() const
{
    return holdValue ? holdValue->getNormalized() : 0.f;
}

// Works from the virtual getters, so a subclass can change what is shown by overriding them.
// Coordinates grow downwards: a vertical bar with h = 100 and v = 0.25 gets top = 75, filled from
// 75 to 100 and empty above.
void UBarScale::layoutParts(PartSink sink, void* context) const
{
    int32_t w = getWidth();
    int32_t h = getHeight();
    float v = getNormalizedValue();
    // Drops rectangles without an area, such as the filled part at v = 0.
    auto paint = [&](int32_t part, const FTypes::Rect& r) {
        if (r.right > r.left && r.bottom > r.top)
            sink(part, r, context);
    };
    if (style & kCentred) {
        if (value && value->getMode() == 4)
            v = 1.f - v;
        // d is the signed distance from the middle. Horizontally with w = 200 and v = 0.75, m =
        // 100 and edge = 150, so 100 to 150 is filled and both sides are empty. For a negative d
        // the edges swap places to keep left before right.
        float d = v - 0.5f;
        FTypes::Rect filled, first, second;
        if (style & kVertical) {
            auto m = int32_t(0.5f * float(h));
            auto edge = int32_t(float(m) - d * float(h));
            filled = d >= 0 ? FTypes::Rect(0, edge, w, m) : FTypes::Rect(0, m, w, edge);
            first = FTypes::Rect(0, 0, w, filled.top);
            second = FTypes::Rect(0, filled.bottom, w, h);
        } else {
            auto m = int32_t(0.5f * float(w));
            auto edge = int32_t(float(m) + d * float(w));
            filled = d >= 0 ? FTypes::Rect(m, 0, edge, h) : FTypes::Rect(edge, 0, m, h);
            first = FTypes::Rect(0, 0, filled.left, h);
            second = FTypes::Rect(filled.right, 0, w, h);
        }
        paint(kPartFilled, filled);
        paint(kPartEmpty, first);
        paint(kPartEmpty, second);
        // The centred style ends here and shows no hold marker.
        return;
    }
    FTypes::Rect filled, empty;
    if (style & kVertical) {
        auto top = int32_t(float(h) - float(h) * v);
        filled = FTypes::Rect(0, top, w, h);
        empty = FTypes::Rect(0, 0, w, top);
    } else {
        auto right = int32_t(float(w) * v);
        filled = FTypes::Rect(0, 0, right, h);
        empty = FTypes::Rect(right, 0, w, h);
    }
    paint(kPartFilled, filled);
    paint(kPartEmpty, empty);
    // Comes last so that the marker lies over the bar. With w = 200 and p = 0.75 it covers 148 to
    // 150; a hold value of 0 shows none.
    if (holdValue) {
        float p = getHoldNormalizedValue();
        if (p > 0.f) {
            if (style & kVertical) {
                auto t = int32_t(float(h) - float(h) * p);
                sink(kPartFilled, FTypes::Rect(0, t, w, t + 2), context);
            } else {
                auto r = int32_t(float(w) * p);
                sink(kPartFilled, FTypes::Rect(r - 2, 0, r, h), context);
            }
        }
    }
}

namespace {
// Carries what the draw function needs through the void pointer, since a plain function pointer
// cannot capture it. It lives on draw's stack, which is enough because layoutParts keeps no copy.
struct BarScalePaint
{
    UBarScale* control;
    UBarScale::DrawFunction function;
    UDrawPort* port;
};

void paintBarScalePart(int32_t part, const FTypes::Rect& r, void* context)
{
    auto* p = static_cast<BarScalePaint*>(context);
    p->function(part, p->control, p->port, r);
}
} // namespace

// Ignores the update rectangle and paints all parts. Without a draw function nothing is painted,
// yet the result is still true.
bool UBarScale::draw(const FTypes::Rect&)
{
    if (!drawFunction)
        return true;
    UDrawPort port(this);
    BarScalePaint context { this, drawFunction, &port };
    layoutParts(&paintBarScalePart, &context);
    return true;
}

bool UBarScale::drawBackground(const FTypes::Rect&)
{
    if (!drawFunction)
        return true;
    UDrawPort port(this);
    drawFunction(kPartBackground, this, &port, FTypes::Rect(0, 0, getWidth(), getHeight()));
    return true;
}

// Paints at once unless updates are deferred, in which case the area is only marked for later. The
// direct path calls draw and not drawBackground, so the background part is not repainted.
bool UBarScale::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return false;
    if (isUpdateDeferred()) {
        invalidRect(r);
        return true;
    }
    FTypes::Rect copy = r;
    return draw(copy);
}
