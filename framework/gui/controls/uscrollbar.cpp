/*
 * Runs a scroll bar over a value: describe() gathers the value's range and the bar's state into
 * the theme's structure, which drawing, hit testing and thumb geometry all use. A mouse press
 * picks a part. The thumb is then dragged by mouse moves, while an arrow or track part steps at
 * once and starts a timer, whose messages come back through receiveMessage() to onRepeat().
 * endPress() closes both kinds of press, and the window is told when scrolling begins and ends.
 */
#include "framework/gui/controls/uscrollbar.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/views/uscrollvalue.h"
#include "framework/gui/views/uwindow.h"
#include "platform/theme/theme.h"

#include <algorithm>

FClassRegistry::FClassWrapper UScrollBar::classInfo;

namespace {

// Registers the class while statics are initialised; the comma expression only serves to give the
// constant a value.
[[maybe_unused]] const bool gScrollBarRegistered
    = (FClassRegistry::registerClass(&UScrollBar::classInfo, "UScrollBar", &UDialogControl::classInfo,
                                     []() -> CmObject* { return new UScrollBar; }, sizeof(UScrollBar), 0),
       true);

// Extras of a value that is no scroll value.
constexpr int32_t kScrollBarPlainViewSize = 1;
constexpr int32_t kScrollBarPlainLineStep = 1;
constexpr int32_t kScrollBarPlainPageStep = 5;
// From this range on the wheel moves by fractions of the range.
constexpr int32_t kScrollBarWheelRange = 150;
// The id of the bar's repeat timer.
constexpr int32_t kScrollBarRepeatTimer = 1;

int32_t scrollBarThemeWidth()
{
    // 15 remains the width if getMetric() writes nothing.
    int32_t width = 15;
    platform::theme::getMetric(platform::theme::kMetricScrollBarWidth, width);
    return width;
}

} // namespace

UScrollBar::UScrollBar()
    : UDialogControl(FTypes::Rect(0, 0, 15, 15), "scrollbar", nullptr)
{
    auto* v = new UScrollValue;
    setValue(v);
    // setValue() holds its own reference, so the creator's is dropped.
    v->decRef();
}

UScrollBar::UScrollBar(const FTypes::Rect& frame, int16_t orientation, UValue* v)
    : UDialogControl(frame, "scrollbar", v)
    , orientation(orientation)
{
    if (!v) {
        auto* own = new UScrollValue;
        setValue(own);
        own->decRef();
    }
    forceThickness();
}

UScrollBar::~UScrollBar()
{
    stopRepeat();
}

void UScrollBar::setupSchemeControl(const FTypes::Rect& r, int32_t style, UValue* v, const char*)
{
    // Any style other than kVertical gives a horizontal bar. Orientation and frame must be set
    // before forceThickness(), which works from both.
    orientation = int16_t(style == kVertical ? kVertical : kHorizontal);
    if (v)
        setValue(v);
    setFrame(r, false);
    forceThickness();
}

void UScrollBar::forceThickness()
{
    // Only the right or bottom edge moves, so corner and length stay: a vertical bar at left 100
    // with a metric of 15 ends at 115.
    FTypes::Rect r = frame;
    int32_t s = getScheme()->getMetric(6);
    if (orientation == kVertical)
        r.right = FTypes::coordinateSum(r.left, s);
    else
        r.bottom = FTypes::coordinateSum(r.top, s);
    setFrame(r, false);
}

platform::theme::ScrollBar UScrollBar::describe() const
{
    platform::theme::ScrollBar bar;
    bar.vertical = orientation == kVertical;
    bar.minimum = value->getMin();
    bar.maximum = value->getMax();
    bar.value = value->getValue();
    bar.viewSize = getViewSize();
    // The bar shows as enabled only if both the view and its value are.
    bar.enabled = isEnabled() && value->isEnabled();
    bar.pressed = pressed;
    bar.small = isSmall();
    return bar;
}

bool UScrollBar::isSmall() const
{
    // Measures across the bar: a vertical bar 11 wide is small when the theme's width is 15.
    return (orientation == kVertical ? frame.getWidth() : frame.getHeight()) < scrollBarThemeWidth();
}

int32_t UScrollBar::getViewSize() const
{
    // The cast tells scroll values from others, which get the plain constants; line and page steps
    // work the same way.
    auto* v = cmCast<UScrollValue>(value);
    return v ? v->getViewSize() : kScrollBarPlainViewSize;
}

int32_t UScrollBar::getLineStep() const
{
    auto* v = cmCast<UScrollValue>(value);
    return v ? v->getLineStep() : kScrollBarPlainLineStep;
}

int32_t UScrollBar::getPageStep() const
{
    auto* v = cmCast<UScrollValue>(value);
    return v ? v->getPageStep() : kScrollBarPlainPageStep;
}

int32_t UScrollBar::receiveMessage(FMessage* message)
{
    // Testing repeatTimer first keeps a message without a timer object from matching while nothing
    // repeats.
    if (message && message->isName("Timer") && repeatTimer && message->getObject("Timer") == repeatTimer) {
        onRepeat();
        return 1;
    }
    if (!message || !message->isName("Wheel"))
        return UControl::receiveMessage(message);
    // Wheel movement along the other axis is answered with 1 but moves nothing, as it is for a
    // disabled or two-state value.
    int64_t axis = message->getInt("Axis");
    if ((orientation == kVertical && axis == 2) || (orientation == kHorizontal && axis == 1))
        return 1;
    if (!value->isEnabled() || value->getMode() == UValue::kModeTwoState)
        return 1;
    int64_t d = message->getInt("Distance");
    if (value->getMode() == 4)
        d = -d;
    // The two reversals cancel out: a vertical bar whose value is in mode 4 keeps the sign of the
    // distance.
    if (orientation == kVertical)
        d = -d;
    // The difference is taken in 64 bits because a full 32-bit range would overflow. A range of
    // 0..1000 moves by about 30 for a distance of 3; a range below 150 moves by one step, however
    // large the distance.
    if (int64_t(value->getMax()) - value->getMin() >= kScrollBarWheelRange) {
        value->setNormalized(std::clamp(value->getNormalized() + float(d) * 0.01f, 0.0f, 1.0f));
        // Sends the position just set through the notifying call, so that listeners hear of it.
        value->setValueNotify(value->getValue());
    } else if (d < 0) {
        value->decrement();
    } else {
        value->increment();
    }
    return 1;
}

bool UScrollBar::draw(const FTypes::Rect&)
{
    UDrawPort port(this);
    UPhysicalDrawDevice* device = port.getDevice();
    if (!device || !device->applyClip() || !device->getContext())
        return true;
    platform::theme::ScrollBar bar = describe();
    FTypes::Rect r = getClientRect();
    // The theme draws straight into the device context, so the rectangle is first mapped through
    // the port's transform.
    port.getTransform().map(r);
    platform::theme::drawScrollBar(*device->getContext(), bar, r.left, r.top, r.getWidth(), r.getHeight());
    return true;
}

void UScrollBar::sendToWindow(const char* name)
{
    // A bar outside a window sends nothing.
    if (UWindow* window = getWindow()) {
        FMessage message(name);
        window->receiveMessage(&message);
    }
}

void UScrollBar::stepBy(int32_t part)
{
    int32_t v = value->getValue();
    switch (part) {
    case platform::theme::kPartUpArrow:
        value->setValueNotify(v - getLineStep());
        break;
    case platform::theme::kPartDownArrow:
        value->setValueNotify(v + getLineStep());
        break;
    case platform::theme::kPartPageUp:
        value->setValueNotify(v - getPageStep());
        break;
    case platform::theme::kPartPageDown:
        value->setValueNotify(v + getPageStep());
        break;
    // The thumb has no step of its own; it moves the value only by dragging.
    default:
        break;
    }
}

bool UScrollBar::onMouseDown(const FTypes::Point& p)
{
    // A timer left from an earlier press must go first, or its pointer would be overwritten below.
    stopRepeat();
    platform::theme::ScrollBar bar = describe();
    // The hit test works on a bar with no part pressed.
    bar.pressed = platform::theme::kPartNone;
    int32_t part = platform::theme::hitScrollBar(bar, getWidth(), getHeight(), p.x, p.y);
    if (part == platform::theme::kPartNone)
        return true;
    // Sent before the value changes; endPress() sends the matching "ScrollDone".
    sendToWindow(orientation == kVertical ? "VerticalScroll" : "HorizontalScroll");
    pressed = part;
    if (part == platform::theme::kPartThumb) {
        int32_t start = 0, size = 0;
        int32_t length = bar.vertical ? getHeight() : getWidth();
        int32_t thickness = bar.vertical ? getWidth() : getHeight();
        platform::theme::getScrollThumb(bar, length, thickness, start, size);
        // Remembers where the thumb was gripped: with the thumb at 40 and the mouse at 47 the
        // offset is 7, so a move to 60 puts the thumb at 53.
        grabOffset = (bar.vertical ? p.y : p.x) - start;
    } else {
        stepBy(part);
        // Held, the part steps on: first after a pause, then every interval.
        repeatTicks = 0;
        repeatTimer = new UTimer(this, kScrollBarRepeatTimer, kRepeatInterval);
    }
    redraw();
    return true;
}

void UScrollBar::onRepeat()
{
    // The thumb follows the mouse and never repeats.
    if (!pressed || pressed == platform::theme::kPartThumb) {
        stopRepeat();
        return;
    }
    // A release outside the bar reaches only the button state.
    if (!getMouseButtons()) {
        endPress();
        return;
    }
    repeatTicks++;
    // With 50 ms ticks and a 300 ms delay, the first five ticks only count and the sixth steps;
    // after that each tick may step.
    if (repeatTicks * kRepeatInterval < kRepeatDelay)
        return;
    // Only while the mouse stays over the pressed part: a page click stops
    // when the thumb reaches the mouse.
    FTypes::Point m;
    getMousePosition(m);
    // Described anew on each tick, because the last step may have moved the thumb.
    platform::theme::ScrollBar bar = describe();
    if (platform::theme::hitScrollBar(bar, getWidth(), getHeight(), m.x, m.y) == pressed)
        stepBy(pressed);
}

void UScrollBar::stopRepeat()
{
    if (!repeatTimer)
        return;
    UTimer* timer = repeatTimer;
    // Cleared before the timer is destroyed, so the member never points to a dead timer. With no
    // timer running the call does nothing, so it can be made at any time.
    repeatTimer = nullptr;
    destroyTimer(timer);
}

void UScrollBar::endPress()
{
    stopRepeat();
    // A second call ends here, so "ScrollDone" is sent once for a press.
    if (!pressed)
        return;
    pressed = 0;
    redraw();
    sendToWindow("ScrollDone");
}

bool UScrollBar::onDetach(UView* parent)
{
    stopRepeat();
    // The press is dropped without "ScrollDone" or a redraw. The base call goes straight to UView,
    // matching onAttach().
    pressed = 0;
    return UView::onDetach(parent);
}

bool UScrollBar::onMouseMove(const FTypes::Point& p)
{
    if (pressed != platform::theme::kPartThumb)
        return false;
    // The release may have happened outside the bar; the drag then ends on the first move without
    // a button.
    if (!getMouseButtons()) {
        onMouseUp(p);
        return true;
    }
    platform::theme::ScrollBar bar = describe();
    int32_t length = bar.vertical ? getHeight() : getWidth();
    int32_t thickness = bar.vertical ? getWidth() : getHeight();
    // The position wanted for the thumb's start, not the mouse's own position.
    int32_t at = (bar.vertical ? p.y : p.x) - grabOffset;
    value->setValueNotify(platform::theme::scrollValueAt(bar, length, thickness, at));
    return true;
}

bool UScrollBar::onMouseUp(const FTypes::Point&)
{
    // Without a press begun on this bar the release is not taken.
    if (!pressed)
        return false;
    endPress();
    return true;
}
