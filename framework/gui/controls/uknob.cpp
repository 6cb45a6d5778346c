/*
 * Shows a value as a rotary knob and turns mouse drags into value changes. getIndicatorPoint maps
 * the value to a point and pointToValue maps a point back, so the two must agree on angles.
 * onMouseDown runs its own tracking loop until the button is released, while draw paints the back
 * and then the indicator. The bitmap and animated knobs replace those painting steps and keep the
 * angle logic.
 */
#include "framework/gui/controls/uknob.h"

#include "framework/core/fmessage.h"
#include "framework/gui/controls/upopupslider.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <cmath>
#include <numbers>

CM_IMPLEMENT_CLASS(UKnob, UControl)
CM_IMPLEMENT_CLASS(UBitmapKnob, UKnob)
CM_IMPLEMENT_CLASS(UAnimatedKnob, UKnob)

int16_t gKnobMode = 0;

namespace {

constexpr float kKnobPi = std::numbers::pi_v<float>;

// Counter-clockwise from 3 o'clock as a share of the full turn, 0 ... 1.
float knobTurn(int32_t r, const FTypes::Point& p)
{
    // Screen y grows downwards, so it is flipped to make up positive.
    const double dy = double(r - p.y);
    const double dx = double(p.x - r);
    double theta;
    // A level point would divide by zero and is handled apart. Straight up gives 0.25, left 0.5
    // and straight down 0.75; the centre itself counts as left.
    if (dy != 0.0)
        theta = std::numbers::pi / 2 - std::atan(dx / dy);
    else
        theta = dx > 0 ? 0.0 : std::numbers::pi;
    // atan covers only half a turn, so points below the centre need the other half added.
    if (dy < 0)
        theta += std::numbers::pi;
    return float(theta / (2 * std::numbers::pi));
}

} // namespace

// The radius comes from the width alone; a 40 wide knob gets 20.
UKnob::UKnob(const FTypes::Rect& frame, int32_t style, UValue* v)
    : UControl(frame, nullptr, v)
    , radius(frame.getWidth() / 2)
    , style(int16_t(style))
{
}

UKnob::UKnob(const FTypes::Rect& frame, int32_t style, int32_t v, int32_t minimum, int32_t maximum)
    : UControl(frame, nullptr, v, minimum, maximum)
    , radius(frame.getWidth() / 2)
    , style(int16_t(style))
{
}

void UKnob::getIndicatorPoint(FTypes::Point& out) const
{
    const float v = value->getNormalized();
    // The angle runs clockwise from 12 o'clock. A normal knob sweeps 270 degrees from lower left
    // over the top at 0.5 to lower right; an alpha dial makes a full turn starting at the bottom.
    // With radius 20, value 0 lies at 225 degrees, which gives the point 6, 34.
    const float a = (style & kAlphaDial) ? v * 2.0f * kKnobPi + kKnobPi : v * 3.0f * kKnobPi / 2.0f + 5.0f * kKnobPi / 4.0f;
    const float r = float(radius);
    out.x = int32_t(std::sin(a) * r + r + 0.5f);
    out.y = int32_t(r - std::cos(a) * r + 0.5f);
}

float UKnob::pointToValue(const FTypes::Point& p) const
{
    // The inverse of getIndicatorPoint. The top is 0.25, so a normal knob gives 1 - 0.375 * 4 / 3
    // = 0.5, and an alpha dial 1 - 0.5 = 0.5.
    const float c = knobTurn(radius, p);
    if (style & kAlphaDial)
        return 1.0f - (c >= 0.75f ? c - 0.75f : c + 0.25f);
    // The open quarter at the bottom snaps to the nearer end: its right half gives 1, its left
    // half 0.
    if (c > 0.625f && c < 0.875f)
        return c >= 0.75f ? 1.0f : 0.0f;
    return 1.0f - (c >= 0.875f ? c - 0.875f : c + 0.125f) * 4.0f / 3.0f;
}

bool UKnob::containsPoint(const FTypes::Point& p) const
{
    // Only the round face takes clicks.
    const double dx = double(p.x) - getWidth() / 2;
    const double dy = double(p.y) - getHeight() / 2;
    return std::sqrt(dx * dx + dy * dy) <= double(getWidth() / 2);
}

int32_t UKnob::receiveMessage(FMessage* message)
{
    if (message && message->isName("Wheel") && message->getInt("Axis") == 2) {
        // The base control gets a new message with axis 1 and the same distance; the caller's
        // message stays unchanged.
        auto* wheel = new FMessage("Wheel");
        wheel->setInt("Distance", message->getInt("Distance"));
        wheel->setInt("Axis", 1);
        const int32_t answer = UControl::receiveMessage(wheel);
        wheel->release();
        return answer;
    }
    return UControl::receiveMessage(message);
}

bool UKnob::onMouseDown(const FTypes::Point& click)
{
    if (resetToDefaultOnClick())
        return true;
    const int32_t mods = UInputState::getKeyModifiers();
    // Option must be the only modifier to open the slider. Option with Shift goes on to a drag.
    if (((style & kPopupSlider) && UInputState::getEventMouseButtons() == UInputState::kPrimaryButton) || mods == UInputState::kOption) {
        FTypes::Point where(getWidth() + 1, bounds.top + getHeight() / 2);
        localToGlobal(where);
        UPopupSlider::open(this, where, value, 1);
        return true;
    }
    UValue* v = value;
    // Notices and idle processing run during the drag and could drop the last reference to the
    // value or the knob, so both are held until the end.
    v->incRef();
    incRef();
    FTypes::Point last(-1, -1);
    v->beginEdit();
    bool linear = gKnobMode == kModeLinear;
    bool relative = gKnobMode == kModeRelativeCircular;
    bool fine = mods & UInputState::kShift;
    // Option swaps linear and circular dragging. Shift alone swaps the two circular kinds, while
    // in linear mode it only changes the drag factor.
    if (mods & UInputState::kOption)
        linear = !linear;
    else if (fine)
        relative = gKnobMode == kModeCircular;
    // An alpha dial has no ends, so it is turned in a circle even in linear mode.
    linear = linear && !(style & kAlphaDial);
    float e = v->getNormalized();
    FTypes::Point start = click;
    float base = e;
    float factor = getDragFactor(fine);
    float prev = relative ? e : pointToValue(click);
    bool firstPass = true;
    float rho = 0.0f;
    const int32_t r = radius;
    FTypes::Point pos = click;
    UWindowServices& services = UWindowServices::get();
    for (;;) {
        if (!(pos == last)) {
            last = pos;
            float w = e;
            bool set = true;
            if (linear) {
                const bool shift = UInputState::getKeyModifiers() & UInputState::kShift;
                // Pressing or releasing Shift restarts the measurement at the current point and
                // value; otherwise the new factor would apply to the whole distance and make the
                // value jump.
                if (shift != fine) {
                    start = pos;
                    base = e;
                    fine = shift;
                    factor = getDragFactor(fine);
                }
                // Moving up and moving right both raise the value: 10 up and 4 right add 14 times
                // the factor.
                w = float((start.y - pos.y) + (pos.x - start.x)) * factor + base;
            } else {
                if (relative) {
                    if (firstPass) {
                        FTypes::Point ind;
                        getIndicatorPoint(ind);
                        // The first pass only records the angle from the mouse to the indicator,
                        // so grabbing the knob anywhere leaves its value alone.
                        rho = std::atan2(float(r - ind.y), float(ind.x - r)) - std::atan2(float(r - pos.y), float(pos.x - r));
                        last = ind;
                        set = false;
                    } else {
                        const float x = float(pos.x - r);
                        const float y = float(r - pos.y);
                        // Later points are turned by that angle about the centre. With radius 20
                        // and a quarter turn, the mouse at 40, 20 counts as about 20, 0, which is
                        // the middle of the range.
                        const FTypes::Point turned(int32_t(std::cos(rho) * x - std::sin(rho) * y + float(r)),
                                                   int32_t(float(r) - (x * std::sin(rho) + y * std::cos(rho))));
                        w = pointToValue(turned);
                    }
                } else {
                    w = pointToValue(pos);
                }
                // A 270-degree knob does not wrap through its dead zone.
                if (set && !(style & kAlphaDial)) {
                    // A jump of more than half the range means the mouse crossed the gap. Going
                    // from 0.95 to 0.1 pins the value at 1, and since prev stays 0.95 it remains
                    // pinned until the mouse comes back near that side.
                    if (prev - w > 0.5f)
                        w = 1.0f;
                    else if (w - prev > 0.5f)
                        w = 0.0f;
                    else
                        prev = w;
                }
            }
            firstPass = false;
            if (set && w != e) {
                v->setNormalizedNotify(w, true);
                e = w;
            }
        }
        // The position is read only while the drag goes on, so the place of release sets no
        // further value.
        if (!services.trackIdle() || !getMouseButtons())
            break;
        getMousePosition(pos);
    }
    v->endEdit();
    // This may destroy the knob, so the last line uses the local value pointer.
    decRef();
    v->decRef();
    return true;
}

bool UKnob::draw(const FTypes::Rect&)
{
    UDrawPort port(this);
    FTypes::Point p;
    getIndicatorPoint(p);
    drawBack(port, false);
    drawIndicator(port, p, false);
    return true;
}

void UKnob::eraseIndicator(UDrawPort& port, bool)
{
    drawBack(port, true);
}

void UKnob::drawBack(UDrawPort& port, bool)
{
    UPen pen(9);
    pen.width = 3;
    pen.antialias = true;
    port.setPen(pen);
    FTypes::Rect r(0, 0, getWidth(), getHeight());
    r.inset(1);
    port.frameOval(r);
}

void UKnob::drawIndicator(UDrawPort& port, const FTypes::Point& p, bool)
{
    UPen pen(9);
    pen.width = 3;
    pen.antialias = true;
    port.setPen(pen);
    port.moveTo(FTypes::Point(getWidth() / 2, getHeight() / 2));
    port.lineTo(p);
    indicatorPoint = p;
}

bool UKnob::redrawRect(const FTypes::Rect& r)
{
    // A knob always redraws whole through its window.
    if (!isVisible())
        return true;
    invalidRect(r);
    if (!isUpdateDeferred())
        if (UWindow* window = getWindow())
            window->redrawWindow(false);
    return true;
}

UBitmapKnob::UBitmapKnob(const FTypes::Rect& frame, int32_t style, UValue* v, UBitmap* handle, UFilmStrip* back,
                         const FTypes::Point& offset)
    : UKnob(frame, style, v)
    , handleBitmap(handle)
    , backStrip(back)
    , backOffset(offset)
{
    if (backStrip)
        backStrip->incRef();
    if (handleBitmap) {
        // The indicator point is the handle's top left corner here. A 40 wide knob with an 8 wide
        // handle gets 16, so the corner runs from 0 to 32 and the handle ends at 40.
        radius = (frame.getWidth() - handleBitmap->getWidth()) / 2;
        if (style & kRotateHandle)
            rotatedHandle = new UDIBitmap(UPoint(handleBitmap->getWidth(), handleBitmap->getHeight()), 24);
    }
}

UBitmapKnob::UBitmapKnob(const UBitmapKnob& other)
    : UKnob(other)
    , handleBitmap(other.handleBitmap)
    , backStrip(other.backStrip)
    , backOffset(other.backOffset)
{
    if (backStrip)
        backStrip->incRef();
    if (handleBitmap && (style & kRotateHandle))
        rotatedHandle = new UDIBitmap(UPoint(handleBitmap->getWidth(), handleBitmap->getHeight()), 24);
}

UBitmapKnob::~UBitmapKnob()
{
    if (backStrip)
        backStrip->decRef();
    if (rotatedHandle)
        rotatedHandle->decRef();
}

void UBitmapKnob::drawBack(UDrawPort& port, bool partial)
{
    if ((flags & 0x800) && !partial)
        return;
    if (!backStrip)
        return;
    FTypes::Rect dst(0, 0, getWidth(), getHeight());
    FTypes::Rect src = dst;
    // Only the source moves: an offset of 40, 0 shows a 40 wide knob the strip from 40 to 80.
    src.offset(backOffset.x, backOffset.y);
    port.drawBitmapPart(backStrip, src, dst, 4);
}

void UBitmapKnob::eraseIndicator(UDrawPort& port, bool partial)
{
    if ((flags & 0x800) && !partial)
        return;
    // With a remembered point, only the area under the handle is restored, 1 pixel larger on the
    // right and bottom. An x of -1 or a missing handle leads to the whole back.
    if (handleBitmap && indicatorPoint.x != -1 && backStrip) {
        const FTypes::Point& p = indicatorPoint;
        FTypes::Rect r(p.x, p.y, p.x + handleBitmap->getWidth() + 1, p.y + handleBitmap->getHeight() + 1);
        FTypes::Rect src = r;
        src.offset(backOffset.x, backOffset.y);
        port.drawBitmapPart(backStrip, src, r, 4);
        return;
    }
    drawBack(port, partial);
}

void UBitmapKnob::drawIndicator(UDrawPort& port, const FTypes::Point& p, bool partial)
{
    if (!handleBitmap) {
        UKnob::drawIndicator(port, p, partial);
        return;
    }
    auto* dib = dynamic_cast<UDIBitmap*>(handleBitmap);
    if ((style & kRotateHandle) && rotatedHandle && dib) {
        // The span is taken in 64 bits because a full 32-bit range would not fit. A span of 0
        // keeps the starting angle; 50 in 0 to 100 turns the handle by a full circle, so it stands
        // upright.
        const int64_t range = int64_t(value->getMax()) - value->getMin();
        const float a = range ? 3.0f * kKnobPi / 2.0f / float(range) * float(value->getValue() - value->getMin())
                                    + 5.0f * kKnobPi / 4.0f
                              : 5.0f * kKnobPi / 4.0f;
        // Filling wipes the previous angle, and colour 1 then marks whatever the rotated handle
        // leaves uncovered as transparent.
        rotatedHandle->fill(UColor(1));
        rotatedHandle->rotateFrom(dib, a);
        rotatedHandle->setTransparentColor(UColor(1));
        port.drawBitmap(rotatedHandle, p, 3);
    } else {
        port.drawBitmap(handleBitmap, p, 3);
    }
    indicatorPoint = p;
    if (style & kShowValue) {
        FTypes::String text;
        value->toString(text);
        if (UScheme* scheme = getScheme()) {
            UFont font = scheme->getFont(5);
            font.setColor(UColor(1));
            port.setFont(font);
        }
        port.drawStringInRect(text.text(), FTypes::Rect(2, 1, getWidth(), getHeight()), 0, 0);
    }
}

UAnimatedKnob::UAnimatedKnob(const FTypes::Rect& frame, int32_t style, UValue* v, UFilmStrip* strip)
    : UKnob(frame, style, v)
    , filmStrip(strip)
{
    if (filmStrip)
        filmStrip->incRef();
}

UAnimatedKnob::UAnimatedKnob(const UAnimatedKnob& other)
    : UKnob(other)
    , filmStrip(other.filmStrip)
{
    if (filmStrip)
        filmStrip->incRef();
}

UAnimatedKnob::~UAnimatedKnob()
{
    if (filmStrip)
        filmStrip->decRef();
}

void UAnimatedKnob::drawIndicator(UDrawPort& port, const FTypes::Point& p, bool)
{
    // The strip's frame, picked by the normalized value, shows the position; the point is only
    // remembered.
    if (filmStrip)
        UFilmStrip::drawFrameForValue(filmStrip, &port, UPoint(0, 0), value->getNormalized(), 4);
    indicatorPoint = p;
}
