/*
 * Turns a value's normalized 0 to 1 position into a handle rectangle and mouse positions back into
 * values. getHandleRect() and positionToValue() are inverses and must agree on travel, direction
 * and arrow zones. A mouse press picks a mode in clickMode(), then runs drag() or ramp() as a
 * nested tracking loop inside one beginEdit()/endEdit() pair. Drawing follows drawnPosition, the
 * place the handle was last painted, not the value itself: redrawRect() compares the two and
 * repaints only what changed. A drawnPosition of -1 means that no handle is on screen.
 */
#include "framework/gui/controls/uslider.h"

#include "framework/core/fmessage.h"
#include "framework/gui/controls/upopupslider.h"
#include "framework/gui/controls/urepeatticker.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

CM_IMPLEMENT_CLASS(USlider, UControl)
CM_IMPLEMENT_CLASS(UVolumeSlider, USlider)

int16_t gSliderMode = 0;

namespace {

// The wait between the first and second step of a held ramp; kRampInterval separates the later
// ones. The first step has no wait.
constexpr uint32_t kRampDelay = 500;
constexpr uint32_t kRampInterval = 50;
// How often a ramp looks at the clock between tracking passes.
constexpr uint32_t kRampTick = 10;

bool sliderShiftHeld()
{
    return UInputState::getKeyModifiers() & UInputState::kShift;
}

// Right and bottom edges are outside: a handle from 10 to 26 takes x from 10 to 25.
bool sliderRectHas(const FTypes::Rect& r, const FTypes::Point& p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

USlider::USlider(const FTypes::Rect& frame, int32_t style, UValue* v)
    : UControl(frame, nullptr, v)
    , style(style)
{
    initGeometry();
}

USlider::USlider(const FTypes::Rect& frame, int32_t style, int32_t v, int32_t minimum, int32_t maximum)
    : UControl(frame, nullptr, v, minimum, maximum)
    , style(style)
{
    initGeometry();
}

USlider::USlider(const FTypes::Rect& frame, int32_t style, int32_t v, int32_t minimum, int32_t maximum,
                 int32_t defaultValue)
    : UControl(frame, nullptr, v, minimum, maximum, defaultValue)
    , style(style)
{
    initGeometry();
}

USlider::USlider() = default;

// Sets up an existing slider in place; a null value or title leaves the present one alone. Frame
// and style are stored first because initGeometry() computes from both.
void USlider::setupSchemeControl(const FTypes::Rect& f, int32_t s, UValue* v, const char* title)
{
    setFrame(f, false);
    style = s;
    if (v)
        setValue(v);
    if (title)
        setName(title);
    initGeometry();
}

void USlider::initGeometry()
{
    // kPopup wins over the small styles and gets a square handle as long as the slider's shorter
    // side.
    if (style & kPopup)
        thumbSize = std::min(frame.getWidth(), frame.getHeight());
    else if (style & (kVerticalSmall | kVerticalSmallReversed | kHorizontalSmall | kHorizontalSmallReversed))
        thumbSize = 10;
    else
        thumbSize = 16;
    resetBounds();
    drawnPosition = 0.0f;
}

void USlider::resetBounds()
{
    // A border takes 2 pixels on each side, so a 100 by 20 frame leaves content from 2,2 to 98,18.
    const int32_t e = (style & kBorder) ? 2 : 0;
    bounds.set(e, e, frame.getWidth() - e, frame.getHeight() - e);
}

bool USlider::isReversed() const
{
    // The reversed small styles win even over kNoReverse, which only makes the slider ignore the
    // value's own mode bit.
    if (style & (kVerticalSmallReversed | kHorizontalSmallReversed))
        return true;
    return !(style & kNoReverse) && value && (value->getMode() & 4);
}

bool USlider::hasArrows() const
{
    return (style & kRamp) && (style & (kVerticalSmall | kVerticalSmallReversed | kHorizontalSmall));
}

bool USlider::onAttach(UView* parent)
{
    // Starts drawnPosition at what the first draw should show, or at -1 when there is no enabled
    // value and so no handle.
    drawnPosition = value && value->isEnabled() ? value->getNormalized() : -1.0f;
    return UControl::onAttach(parent);
}

void USlider::getHandleRect(FTypes::Rect& out, float x, int32_t* travelOut) const
{
    const bool vertical = isVertical();
    const int32_t length = vertical ? getHeight() : getWidth();
    const int32_t arrows = hasArrows() ? 2 * kArrowZone : 0;
    // Travel is the distance the handle's leading edge can move. A slider 200 wide with a 10 pixel
    // handle and no arrows has 190; at 0.25 the edge is at 47.5, floored to 47, and the handle
    // covers 47 to 57.
    const int32_t travel = length - arrows - thumbSize;
    float s = x * float(travel);
    if (vertical) {
        // Screen y grows downwards, so an unreversed vertical slider has to be turned over to put
        // 0 at the bottom.
        if (!isReversed())
            s = float(travel) - s;
        int32_t top = int32_t(std::floor(s));
        if (arrows)
            top += kArrowZone;
        out.set(0, top, getWidth(), top + thumbSize);
    } else {
        if (isReversed())
            s = float(travel) - s;
        int32_t left = int32_t(std::floor(s));
        if (arrows)
            left += kArrowZone;
        out.set(left, 0, left + thumbSize, getHeight());
    }
    if (travelOut)
        *travelOut = travel;
}

float USlider::positionToValue(const FTypes::Point& p, int32_t travel, bool fine, float base, int32_t grab) const
{
    // The divisor is at least 1 in size, so a slider exactly as long as its handle does not divide
    // by zero.
    const float t = float(travel ? travel : 1);
    // grab is the distance from the start of the travel to the pointer when the handle is at 0.
    // With a travel of 100 and a grab of 8, x = 58 gives 0.5.
    float d = isVertical() ? 1.0f - float(p.y - grab) / t : float(p.x - grab) / t;
    if (isReversed())
        d = 1.0f - d;
    // Fine mode keeps a tenth of the distance from base: with base 0.5, a pointer at 0.7 gives
    // 0.52.
    if (fine)
        d = (d - base) / 10.0f + base;
    return std::clamp(d, 0.0f, 1.0f);
}

int32_t USlider::clickMode(const FTypes::Point& p) const
{
    // The order settles combined styles: kJump beats kTouch, and kTouch beats kRamp. A slider with
    // none of them follows the global gSliderMode.
    if (style & kJump)
        return kModeJump;
    if (style & kTouch)
        return kModeTouch;
    if (style & kRamp) {
        if (!hasArrows())
            return kModeRamp;
        FTypes::Rect inner = getClientRect();
        if (isVertical()) {
            inner.top += kArrowZone;
            inner.bottom -= kArrowZone;
        } else {
            inner.left += kArrowZone;
            inner.right -= kArrowZone;
        }
        // Only the arrow zones ramp.
        return sliderRectHas(inner, p) ? kModeJump : kModeRamp;
    }
    return gSliderMode;
}

bool USlider::onMouseDown(const FTypes::Point& p)
{
    if (!value->isEnabled())
        return true;
    if (resetToDefaultOnClick())
        return true;
    const int32_t mods = UInputState::getKeyModifiers();
    const bool vertical = isVertical();
    if (style & kPopup) {
        // The popup is placed 10 pixels right of a vertical slider's content at half height, or 5
        // below a horizontal one at half width. The point must be global before it is passed on.
        FTypes::Point where = vertical ? FTypes::Point(bounds.right + 10, bounds.top + getHeight() / 2)
                                       : FTypes::Point(bounds.left + getWidth() / 2, bounds.bottom + 5);
        localToGlobal(where);
        UPopupSlider::open(this, where, value, vertical ? 1 : 8);
        return true;
    }
    int32_t travel = 0;
    FTypes::Rect handle;
    getHandleRect(handle, value->getNormalized(), &travel);
    bool onHandle = sliderRectHas(handle, p);
    const bool onHandleAtClick = onHandle;
    // Returning false reports the press as not handled; only the handle itself takes clicks in
    // this style.
    if ((style & kMouseTransparent) && !onHandle)
        return false;
    int32_t mode = clickMode(p);
    const bool option = mods & UInputState::kOption;
    // Touch mode swallows a press beside the handle. Option overrides this, and also ramping
    // below, so the handle goes straight to the pointer.
    if (mode == kModeTouch && !option && !onHandle)
        return true;
    // Pressed on the handle, the pointer keeps its place in it: handle at 40, click at 45, grab 5.
    // Pressed elsewhere, the handle is centred on the pointer, one pixel less when horizontal.
    int32_t grab = thumbSize / 2;
    const int32_t offsAlong = vertical ? p.y - handle.top : p.x - handle.left;
    if (onHandle)
        grab = offsAlong;
    else if (!vertical)
        grab -= 1;
    FTypes::Point offs;
    if (mode == kModeRelative) {
        if (!onHandle) {
            // Relative mode shifts the pointer onto the handle's middle and treats it as gripped.
            // With a 16 pixel handle at 40 and a click at 100 the shift is 52, so tracking starts
            // from 48. Both coordinates get the shift as only the one along the slider is read.
            const int32_t o = offsAlong - thumbSize / 2;
            offs = FTypes::Point(o, o);
            onHandle = true;
        } else {
            mode = kModeTouch;
        }
    }
    // Handle rectangles include the leading arrow zone but positionToValue() does not know of it,
    // so grab takes it up.
    if (hasArrows())
        grab += kArrowZone;
    snapping = false;
    float def = 0.0f;
    // Puts the default on the 0 to 1 scale, for example 0 in -50 to 50 becomes 0.5. An empty range
    // would divide by zero and gets no snapping.
    if (value->getDefaultFloat(def) && getMax() - getMin() > 0) {
        snapTo = (def - float(getMin())) / float(getMax() - getMin());
        snapping = true;
    }
    // Notifications and idle processing run inside the tracking loops, so both objects are held
    // until the end. The local v also makes sure endEdit() goes to the value that got beginEdit(),
    // even if the slider's value changes meanwhile.
    UValue* v = value;
    v->incRef();
    incRef();
    v->beginEdit();
    if (mode == kModeRamp && !option && !onHandle)
        ramp(p, handle, grab);
    else
        drag(p, onHandle, !onHandleAtClick, travel, grab, offs);
    v->endEdit();
    decRef();
    v->decRef();
    return true;
}

void USlider::drag(const FTypes::Point& click, bool onHandle, bool takeClick, int32_t travel, int32_t grab,
                   const FTypes::Point& offs)
{
    const bool vertical = isVertical();
    const float start = value->getNormalized();
    // The last value reached without Shift. It stays fixed while Shift is held, so fine movement
    // is measured from one place and does not creep when the same pointer position is evaluated
    // again.
    float base = start;
    float current = start;
    // A click on the handle grabs it where it is; the handle moves with the pointer's first move.
    bool first = takeClick;
    FTypes::Point pos(click.x - offs.x, click.y - offs.y);
    FTypes::Point last = pos;
    UWindowServices& services = UWindowServices::get();
    for (;;) {
        const bool moved = first || (vertical ? pos.y != last.y : pos.x != last.x);
        // A gripped handle waits for movement along the slider. Otherwise the value is worked out
        // on every pass, so pressing or letting go of Shift counts even with the mouse still.
        if (!onHandle || moved) {
            first = false;
            last = pos;
            const bool fine = sliderShiftHeld();
            float n = positionToValue(pos, travel, fine, base, grab);
            if (snapping) {
                // m is the value one pixel further on. With a travel of 100, a default of 0.333
                // lies between the pixels for 0.33 and 0.34 and could not be hit without this. On
                // a vertical slider m is usually the smaller one, hence both comparisons.
                const float m = positionToValue(FTypes::Point(pos.x + 1, pos.y + 1), travel, fine, base, grab);
                if ((snapTo > n && snapTo < m) || (snapTo > m && snapTo < n))
                    n = snapTo;
            }
            if (!fine)
                base = n;
            // Notifies only on a real change, not on every idle pass.
            if (n != current) {
                value->setNormalizedNotify(n, true);
                current = n;
            }
        }
        // Tested after the work, so even a very short click beside the handle sets the value once.
        if (!services.trackIdle() || !getMouseButtons())
            break;
        getMousePosition(pos);
        pos.x -= offs.x;
        pos.y -= offs.y;
    }
}

void USlider::ramp(const FTypes::Point& click, const FTypes::Rect& handleAtClick, int32_t grab)
{
    const bool vertical = isVertical();
    const bool flip = !(style & kNoReverse) && (value->getMode() & 4);
    // u runs in the direction of the screen; with flip it is turned back when written, so a u of
    // 0.8 is stored as 0.2.
    float u = value->getNormalized();
    if (flip)
        u = 1.0f - u;
    // The direction is fixed at the click. If the pointer later crosses to the other side of the
    // handle, the ramp ends instead of turning round.
    const bool negative = vertical ? click.y > handleAtClick.bottom : click.x < handleAtClick.left;
    FTypes::Rect handle = handleAtClick;
    FTypes::Point pointer = click;
    platform::ui::Backend& ui = platform::ui::backend();
    const uint32_t clickTime = ui.getTicks();
    uint32_t lastStep = clickTime;
    int32_t steps = 0;
    bool reached = false;
    // One step towards the pointer when due; done once the handle's grab point is there.
    auto stepIfDue = [&] {
        const uint32_t now = ui.getTicks();
        if (reached)
            return;
        // The first step comes at once, the second only after more than 500 ms from the click, and
        // later ones more than 50 ms apart, so a short click moves exactly one step.
        if (steps > 0 && (steps == 1 ? now - clickTime <= kRampDelay : now - lastStep <= kRampInterval))
            return;
        // A hundredth of the range a step, or a three-hundredth with Shift, read anew for each
        // step.
        const float size = sliderShiftHeld() ? 1.0f / 300.0f : 0.01f;
        const float step = negative ? -size : size;
        if (vertical)
            reached = step > 0 ? pointer.y > handle.bottom - grab : pointer.y <= handle.bottom - grab;
        else
            reached = step > 0 ? pointer.x < handle.left + grab : pointer.x >= handle.left + grab;
        if (reached)
            return;
        u += step;
        value->setNormalizedNotify(flip ? 1.0f - u : u, true);
        ++steps;
        lastStep = now;
        // Taken from the value rather than from u, so the next test uses the place the value
        // really reached.
        getHandleRect(handle, value->getNormalized(), nullptr);
    };
    // Ticker and loop share stepIfDue() and its lastStep, so together they cannot step faster than
    // the interval. The callback captures locals by reference; declared after them, the ticker is
    // destroyed before them.
    URepeatTicker ticker(kRampTick, [&] {
        if (getMouseButtons()) {
            getMousePosition(pointer);
            stepIfDue();
        }
    });
    UWindowServices& services = UWindowServices::get();
    for (;;) {
        stepIfDue();
        if (reached || !services.trackIdle() || !getMouseButtons())
            break;
        getMousePosition(pointer);
    }
}

bool USlider::onKeyDown(const UKeyCode& key)
{
    // A disabled slider still answers true, so the key counts as handled.
    if (!value->isEnabled())
        return true;
    if (!isFocusable() || key.modifiers)
        return false;
    switch (key.virtualKey) {
    case 7:
        value->resetToDefault();
        return true;
    case 9:
        value->setValueNotify(value->getMin());
        return true;
    case 10:
        value->setValueNotify(value->getMax());
        return true;
    case 11:
    case 14:
        value->decrement();
        return true;
    case 12:
    case 13:
        value->increment();
        return true;
    case 15:
        // Ten of the value's own steps, so the distance follows whatever step size the value uses.
        for (int32_t i = 0; i < 10; ++i)
            value->increment();
        return true;
    case 16:
        for (int32_t i = 0; i < 10; ++i)
            value->decrement();
        return true;
    default:
        return false;
    }
}

int32_t USlider::receiveMessage(FMessage* message)
{
    // A horizontal slider takes axis 2 wheel movement as if it were axis 1. The fresh message
    // carries only the distance and the axis, leaving the sender's message untouched, and it is
    // released once the answer is in hand.
    if (message && message->isName("Wheel") && message->getInt("Axis") == 2 && !isVertical()) {
        auto* wheel = new FMessage("Wheel");
        wheel->setInt("Distance", message->getInt("Distance"));
        wheel->setInt("Axis", 1);
        const int32_t answer = UControl::receiveMessage(wheel);
        wheel->release();
        return answer;
    }
    return UControl::receiveMessage(message);
}

bool USlider::draw(const FTypes::Rect& update)
{
    UDrawPort port(this);
    drawTrack(port, update, false);
    if (value && value->isEnabled()) {
        FTypes::Rect handle;
        // Uses drawnPosition, so what is painted matches what redrawRect() will later compare
        // with. To show a new value, drawnPosition has to be set first.
        getHandleRect(handle, drawnPosition, nullptr);
        drawHandle(port, handle, false);
    }
    return true;
}

bool USlider::drawBackground(const FTypes::Rect&)
{
    if (!(style & kBorder))
        return true;
    UDrawPort port(this);
    // The border lies outside the content area, so painting needs frame coordinates; content
    // coordinates are put back afterwards.
    port.useFrameCoordinates();
    const FTypes::Rect whole(0, 0, frame.getWidth(), frame.getHeight());
    if (UBrush* back = getBackground()) {
        port.setBrush(*back);
        port.fillRect(whole);
    }
    if (UScheme* scheme = getScheme())
        scheme->drawFrame(port, whole, false);
    port.useContentCoordinates();
    return true;
}

void USlider::drawTrack(UDrawPort& port, const FTypes::Rect& r, bool)
{
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    const bool vertical = isVertical();
    UScheme* scheme = getScheme();
    if (style & kPopup) {
        port.useFrameCoordinates();
        port.setPen(UPen(scheme ? scheme->getColor(12) : UColor(12)));
        port.frameRect(FTypes::Rect(0, 0, frame.getWidth(), frame.getHeight()));
        port.useContentCoordinates();
        UColor back;
        UScheme::getColorOrDefault(scheme, "valuebarback", 15, back);
        port.setBrush(UBrush(back));
        port.fillRect(getClientRect());
        return;
    }
    if (style & kVolume) {
        // A triangle rising to the right: at 100 by 20 its corners are 3,17 and 97,17 and 97,1.
        FTypes::Rect v(3, 1, w - 3, h - 3);
        UPolygon wedge;
        wedge.moveTo(FTypes::Point(v.left, v.bottom));
        wedge.addPoint(FTypes::Point(v.right, v.bottom));
        wedge.addPoint(FTypes::Point(v.right, v.top));
        wedge.addPoint(FTypes::Point(v.left, v.bottom));
        port.setBrushColor(5);
        port.fillPolygon(wedge);
        port.setPenColor(4);
        port.moveTo(FTypes::Point(v.left, v.bottom));
        port.lineTo(FTypes::Point(v.right, v.bottom));
        port.lineTo(FTypes::Point(v.right, v.top));
        port.setPenColor(10);
        port.lineTo(FTypes::Point(v.left, v.bottom));
        return;
    }
    if (UBrush* back = getBackground()) {
        port.setBrush(*back);
        port.fillRect(r);
    }
    // The groove is always drawn whole, but clipped to r, so redrawRect() can repaint a narrow
    // strip without touching the rest.
    port.setClipRect(r);
    FTypes::Rect groove(0, 0, w, h);
    const bool arrows = hasArrows();
    if (vertical) {
        // The groove stops half a handle short of each end, where the handle's middle comes to
        // rest. A width of 20 leaves it from 9 to 11.
        groove.inset(w / 2 - 1, thumbSize / 2);
        if (arrows) {
            groove.inset(0, 6);
            groove.bottom -= 1;
        }
    } else {
        groove.inset(thumbSize / 2, h / 2 - 1);
        if (arrows) {
            groove.inset(6, 0);
            groove.right -= 1;
        }
    }
    if (scheme)
        scheme->drawGroove(port, groove, false);
    port.setClipRect(FTypes::Rect(0, 0, w, h));
    if (!arrows)
        return;
    // Without a background brush the lightness stays 255, which selects ink 0; a background below
    // 128 selects ink 1.
    int32_t hue = 0;
    int32_t lightness = 255;
    int32_t saturation = 0;
    if (UBrush* back = getBackground())
        back->getColor().getHLS(hue, lightness, saturation);
    const int32_t ink = lightness < 128 ? 1 : 0;
    port.setPenColor(ink);
    port.setBrushColor(ink);
    UPolygon first;
    UPolygon second;
    if (vertical) {
        // For a width of 20, s is 4: each arrow is 8 wide and 4 high, starting at x = 5. The first
        // points up from y = 2, the second down with its tip at h - 4. The horizontal pair is the
        // same figure turned sideways.
        const int32_t s = w / 5;
        const int32_t left = (w - 2 * s) / 2 - 1;
        first.moveTo(FTypes::Point(s, 0));
        first.addPoint(FTypes::Point(2 * s, s));
        first.addPoint(FTypes::Point(0, s));
        first.addPoint(FTypes::Point(s, 0));
        first.offset(left, 2);
        second.moveTo(FTypes::Point(s, s));
        second.addPoint(FTypes::Point(2 * s, 0));
        second.addPoint(FTypes::Point(0, 0));
        second.addPoint(FTypes::Point(s, s));
        second.offset(left, h - s - 4);
    } else {
        const int32_t s = h / 5;
        const int32_t top = (h - 2 * s) / 2 - 1;
        first.moveTo(FTypes::Point(0, s));
        first.addPoint(FTypes::Point(s, 0));
        first.addPoint(FTypes::Point(s, 2 * s));
        first.addPoint(FTypes::Point(0, s));
        first.offset(3, top);
        second.moveTo(FTypes::Point(0, 0));
        second.addPoint(FTypes::Point(s, s));
        second.addPoint(FTypes::Point(0, 2 * s));
        second.addPoint(FTypes::Point(0, 0));
        second.offset(w - s - 4, top);
    }
    for (UPolygon* arrow : { &first, &second }) {
        port.fillPolygon(*arrow);
        port.framePolygon(*arrow);
    }
}

void USlider::drawHandle(UDrawPort& port, const FTypes::Rect& handle, bool)
{
    UScheme* scheme = getScheme();
    if (style & kPopup) {
        // The bar fills the content from the handle to the bottom, or from the left edge to the
        // handle, and is skipped when the handle leaves no room for it.
        FTypes::Rect bar = getClientRect();
        if (isVertical())
            bar.top = handle.bottom;
        else
            bar.right = handle.left;
        UColor c;
        if (!bar.isEmpty()) {
            UScheme::getColorOrDefault(scheme, "valuebar", 15, c);
            port.setBrush(UBrush(c));
            port.fillRect(bar);
        }
        UScheme::getColorOrDefault(scheme, "valuebarhandle", 15, c);
        port.setBrush(UBrush(c));
        port.fillRect(handle);
        return;
    }
    if (!scheme)
        return;
    port.setBrush(scheme->getBrush(0));
    port.fillRect(handle);
    scheme->drawElement(port, handle, 4, nullptr);
}

// Brings the screen up to date with the value. Volume sliders and deferred updates go through
// invalidation, popup sliders are painted whole, and the others repaint only the strip the handle
// left and the handle itself.
bool USlider::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return true;
    const bool enabled = value && value->isEnabled();
    if (style & kVolume) {
        if (enabled)
            drawnPosition = value->getNormalized();
        invalidRect(r);
        if (!isUpdateDeferred())
            if (UWindow* window = getWindow())
                window->redrawWindow(false);
        return true;
    }
    if (isUpdateDeferred()) {
        // Stored before invalidating because the later draw() places the handle from
        // drawnPosition.
        if (enabled)
            drawnPosition = value->getNormalized();
        invalidRect(r);
        return true;
    }
    if (style & kPopup) {
        drawnPosition = enabled ? value->getNormalized() : drawnPosition;
        return draw(r);
    }
    UDrawPort port(this);
    if (!enabled) {
        // Painting the track alone removes the handle; -1 records that, so the next enabled redraw
        // has nothing old to erase.
        drawnPosition = -1.0f;
        drawTrack(port, r, true);
        return true;
    }
    const float now = value->getNormalized();
    FTypes::Rect fresh;
    getHandleRect(fresh, now, nullptr);
    if (drawnPosition == -1.0f) {
        drawHandle(port, fresh, true);
        drawnPosition = now;
        return true;
    }
    FTypes::Rect old;
    getHandleRect(old, drawnPosition, nullptr);
    // A change too small to move the handle by a pixel paints nothing.
    if (old == fresh)
        return true;
    // Only the strip the new handle leaves uncovered needs the track again.
    if (isVertical()) {
        // Handle from 40 to 56 moving to 45: only 40 to 45 is repainted. Moving the other way, the
        // whole old rectangle is repainted and the new handle covers its part, so the track must
        // come before the handle.
        if (old.top < fresh.top && fresh.top < old.bottom)
            old.bottom = fresh.top;
    } else if (old.left < fresh.left && fresh.left < old.right) {
        old.right = fresh.left;
    }
    drawTrack(port, old, true);
    drawHandle(port, fresh, true);
    drawnPosition = now;
    return true;
}

// kVolume gives the wedge track and redrawing through the window, kJump sends the handle to any
// click, and kHorizontalSmall makes it 10 pixels wide. Without kRamp there are no arrows.
UVolumeSlider::UVolumeSlider(const FTypes::Rect& frame, UValue* v)
    : USlider(frame, kVolume | kJump | kHorizontalSmall | kHorizontal, v)
{
}
