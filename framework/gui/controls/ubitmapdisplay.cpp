/*
 * Draws values as pictures: one control picks a frame from a strip, the other splits a full and an
 * empty picture at the value's level. Both compute source rectangles from the value at each draw,
 * so no picture position is stored. Bitmaps are reference counted by each control, while the
 * meter's second value is only observed and is let go when it reports its destruction. Dragging
 * the meter runs a loop inside onMouseDown() until the button is released, with an edit open on
 * the value throughout.
 */
#include "framework/gui/controls/ubitmapdisplay.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UBitmapDisplay, UControl)
CM_IMPLEMENT_CLASS(UBitmapScale, UControl)

UBitmapDisplay::UBitmapDisplay(const FTypes::Rect& frame, UValue* v, UBitmap* bitmap, int32_t style)
    : UControl(frame, nullptr, v)
    , bitmap(bitmap)
    , style(style)
{
    if (bitmap)
        bitmap->incRef();
}

UBitmapDisplay::UBitmapDisplay(const UBitmapDisplay& other)
    : UControl(other)
    , bitmap(other.bitmap)
    , style(other.style)
{
    // The copy needs its own reference, because each destructor gives one back.
    if (bitmap)
        bitmap->incRef();
}

UBitmapDisplay::~UBitmapDisplay()
{
    if (bitmap)
        bitmap->decRef();
}

FTypes::Rect UBitmapDisplay::getSourceRect() const
{
    if (!bitmap || !value)
        return FTypes::Rect();
    const int32_t index = value->getValue() - value->getMin();
    // Counted in 64 bits, since the span of two 32-bit limits may not fit in 32. Both limits are
    // included, so values 0 to 4 make five frames.
    const int64_t frames = int64_t(value->getMax()) - value->getMin() + 1;
    const int32_t frameHeight = frames > 0 ? int32_t(bitmap->getHeight() / frames) : 0;
    // With five frames in a strip 100 high, each is 20 high and index 3 starts at 60. The
    // rectangle takes its size from the view, not from the frame height.
    const int32_t top = index * frameHeight;
    return FTypes::Rect(0, top, getWidth(), top + getHeight());
}

bool UBitmapDisplay::draw(const FTypes::Rect&)
{
    if (!bitmap || ((style & kHideDisabled) && !value->isEnabled()))
        return true;
    UDrawPort port(this);
    const int16_t mode = (style & kDisabledLook) && !value->isEnabled() ? 5 : 4;
    port.drawBitmapPart(bitmap, getSourceRect(), FTypes::Rect(0, 0, getWidth(), getHeight()), mode);
    return true;
}

bool UBitmapDisplay::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return true;
    // An opaque frame covers everything under it and can be drawn at once.
    if (!isUpdateDeferred() && bitmap && !bitmap->hasTransparentColor())
        return draw(r);
    // A transparent bitmap goes through invalidation, so that what lies beneath is painted first.
    return invalidRect(r);
}

UBitmapScale::UBitmapScale(const FTypes::Rect& frame, UValue* v, int32_t style, UBitmap* full, UBitmap* empty,
                           const FTypes::Point& offset)
    : UBitmapScale(frame, v, nullptr, style, full, empty, offset)
{
}

UBitmapScale::UBitmapScale(const FTypes::Rect& frame, UValue* v, UValue* second, int32_t style, UBitmap* full,
                           UBitmap* empty, const FTypes::Point& offset)
    : UControl(frame, nullptr, v)
    , second(second)
    , fullBitmap(full)
    , emptyBitmap(empty)
    , offset(offset)
    , style(style)
{
    if (fullBitmap)
        fullBitmap->incRef();
    if (emptyBitmap)
        emptyBitmap->incRef();
    // Registers for messages without taking a reference; update() clears the pointer when the
    // value is destroyed.
    if (second)
        second->addDependent(this);
}

UBitmapScale::UBitmapScale(const UBitmapScale& other)
    : UControl(other)
    , step(other.step)
    , second(other.second)
    , fullBitmap(other.fullBitmap)
    , emptyBitmap(other.emptyBitmap)
    , offset(other.offset)
    , style(other.style)
{
    if (fullBitmap)
        fullBitmap->incRef();
    if (emptyBitmap)
        emptyBitmap->incRef();
    // Dependents are registered per object, so the copy must add itself to hear from the second
    // value.
    if (second)
        second->addDependent(this);
}

UBitmapScale::~UBitmapScale()
{
    if (second)
        second->removeDependent(this);
    if (fullBitmap)
        fullBitmap->decRef();
    if (emptyBitmap)
        emptyBitmap->decRef();
}

float UBitmapScale::getPosition() const
{
    return value ? value->getNormalized() : 0.0f;
}

float UBitmapScale::getSecondPosition() const
{
    return second ? second->getNormalized() : 0.0f;
}

// Splits the picture at the value's level, rounded down to whole steps. The rectangles serve as
// both source and target in draw(), so the full picture lies on the view one to one. The modulo
// relies on step being at least 1, which setStep() ensures.
void UBitmapScale::getParts(FTypes::Rect& full, FTypes::Rect& empty, FTypes::Rect& marker) const
{
    full = empty = marker = FTypes::Rect();
    if (!fullBitmap)
        return;
    const int32_t w = fullBitmap->getWidth();
    const int32_t h = fullBitmap->getHeight();
    const float n = getPosition();
    const float m = getSecondPosition();
    if (style & kVertical) {
        const int32_t v = int32_t(float(h) * n);
        // Fills from the bottom: with a height of 90, a step of 10 and a value at 0.5, v is 45 and
        // q is 40, so the full part covers 50 to 90 and the empty part 0 to 50.
        const int32_t q = v - v % step;
        full.set(0, h - q, w, h);
        empty.set(0, 0, w, h - q);
        if (second && m > 0.0f) {
            const int32_t k = int32_t(float(h) * m);
            const int32_t y = h - (k - k % step);
            // In the same picture a second value at 0.75 gives k as 67, rounded to 60, and a
            // marker from 30 to 40. The minimum keeps it inside the picture.
            marker.set(0, y, w, std::min(y + step, h));
        }
    } else {
        const int32_t v = int32_t(float(w) * n);
        const int32_t q = v - v % step;
        full.set(0, 0, q, h);
        // The empty part runs to the view's width, which may lie beyond the full picture.
        empty.set(q, 0, getWidth(), h);
        if (second && m > 0.0f) {
            const int32_t k = int32_t(float(w) * m);
            const int32_t x = k - k % step;
            marker.set(x, 0, std::min(x + step, w), h);
        }
    }
}

bool UBitmapScale::draw(const FTypes::Rect&)
{
    FTypes::Rect full;
    FTypes::Rect empty;
    FTypes::Rect marker;
    getParts(full, empty, marker);
    if (!fullBitmap)
        return true;
    UDrawPort port(this);
    if (!full.isEmpty())
        port.drawBitmapPart(fullBitmap, full, full, 4);
    if (!empty.isEmpty() && emptyBitmap) {
        FTypes::Rect source = empty;
        // Only the source is moved, so the empty picture may start at another place within its
        // bitmap.
        source.offset(offset.x, offset.y);
        port.drawBitmapPart(emptyBitmap, source, empty, 4);
    }
    if (!marker.isEmpty())
        port.drawBitmapPart(fullBitmap, marker, marker, 4);
    return true;
}

bool UBitmapScale::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return true;
    if (isUpdateDeferred())
        return invalidRect(r);
    if ((!fullBitmap || !fullBitmap->hasTransparentColor()) && emptyBitmap)
        return draw(r);
    // Invalidates and then has the window redraw at once, so the meter still follows the value
    // without delay when it cannot be drawn directly.
    invalidRect(r);
    if (UWindow* window = getWindow())
        window->redrawWindow(false);
    return true;
}

void UBitmapScale::update(CmObject* sender, int32_t message)
{
    UControl::update(sender, message);
    if (!second || sender != second)
        return;
    if (message == kChanged) {
        redrawRect(FTypes::Rect(0, 0, getWidth(), getHeight()));
    } else if (message == kDestroyed) {
        // Clearing the pointer keeps the destructor and getSecondPosition() from touching a value
        // that is gone.
        second->removeDependent(this);
        second = nullptr;
    }
}

int32_t UBitmapScale::receiveMessage(FMessage* message)
{
    // The wheel is taken and never moves a meter.
    if (message && message->isName("Wheel"))
        return 1;
    return UControl::receiveMessage(message);
}

bool UBitmapScale::onMouseDown(const FTypes::Point& click)
{
    if (!value->isEnabled() || !(style & kDraggable))
        return true;
    UValue* v = value;
    // The notifications and idle tracking below run other code, so both the value and this view
    // are held until the loop has ended.
    v->incRef();
    incRef();
    v->beginEdit();
    const int64_t range = int64_t(v->getMax()) - v->getMin();
    const bool vertical = style & kVertical;
    // At least 1, because the pointer position is divided by it.
    const int32_t length = std::max(1, vertical ? getHeight() : getWidth());
    const bool reversed = v->getMode() & 4;
    int64_t reference = int64_t(v->getValue()) - v->getMin();
    int64_t present = reference;
    FTypes::Point p = click;
    UWindowServices& services = UWindowServices::get();
    for (;;) {
        int64_t d;
        if (vertical) {
            // The top means the maximum unless reversed. With a length of 100 and a range of 10, y
            // at 63 leaves 37 and gives 3, rounded down.
            const int64_t e = reversed ? p.y + 1 : length - p.y;
            d = e * range / length;
        } else {
            // Doubling, adding one and halving rounds to the nearest: with a length of 100 and a
            // range of 10, x at 37 gives 8.4, cut to 8 and halved to 4.
            const int64_t e = int64_t(double(p.x) / length * 2.0 * double(range) + 1.0) / 2;
            d = reversed ? range - e : e;
        }
        const bool fine = UInputState::getKeyModifiers() & UInputState::kShift;
        // With Shift the pointer's distance from the last value set without Shift counts a tenth:
        // from 50, a pointer at 80 gives 53.
        if (fine)
            d = (d - reference) / 10 + reference;
        const int64_t g = int64_t(v->bound(int32_t(std::clamp<int64_t>(d + v->getMin(), INT32_MIN, INT32_MAX))))
                          - v->getMin();
        if (!fine)
            reference = g;
        // Dependents are notified only when the bounded value really differs. The first pass uses
        // the click itself, so a plain click already moves the meter.
        if (g != present) {
            v->setValueNotify(int32_t(g + v->getMin()));
            present = g;
        }
        if (!services.trackIdle() || !getMouseButtons())
            break;
        getMousePosition(p);
    }
    v->endEdit();
    // This may free the view, so from here on only the local v is used.
    decRef();
    v->decRef();
    return true;
}
