/*
 * Draws a push button with the platform theme and turns a click released inside, or the Return
 * key, into a notified value change. The button kind, title size and look are worked out afresh
 * from the current bounds and state on each draw, so a resize has no cached layout to update. The
 * pulse timer depends on isDefault and attachment together: onAttach and setDefaultButton start
 * it, while onDetach, setDefaultButton(false) and the destructor stop it. Its messages come back
 * through receiveMessage, which redraws the button so that draw can pass on a newer pulse time.
 */
#include "framework/gui/controls/utextbutton.h"

#include "framework/core/fmessage.h"
#include "framework/gui/controls/uswitch.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/theme/theme.h"
#include "platform/ui/ui.h"

CM_IMPLEMENT_CLASS(UTextButton, UDialogControl)

namespace {

constexpr uint8_t kTextButtonReturnKey = 4;
constexpr int32_t kTextButtonTitleSize = 13;

// Read once for every button.
struct UTextButtonMetrics
{
    // These heights stay in force if getMetric leaves its argument unwritten.
    int32_t pushHeight = 20;
    int32_t smallHeight = 17;
    UTextButtonMetrics()
    {
        platform::theme::getMetric(platform::theme::kMetricPushButtonHeight, pushHeight);
        platform::theme::getMetric(platform::theme::kMetricSmallPushButtonHeight, smallHeight);
    }
};

const UTextButtonMetrics& textButtonMetrics()
{
    // Built on the first call rather than at program start, so the theme is not asked before a
    // button needs it.
    static const UTextButtonMetrics metrics;
    return metrics;
}

double textButtonNow()
{
    // Ticks are divided by 1000, so 2500 ticks give 2.5. startTime and the pulse time in draw
    // share this unit.
    return double(platform::ui::backend().getTicks()) / 1000.0;
}

} // namespace

UTextButton::UTextButton()
{
    setFocusable(true);
}

UTextButton::UTextButton(const FTypes::Rect& r, int32_t s, UValue* v, const char* title)
    : UDialogControl(r, title, v)
    , style(s)
{
    setFocusable(true);
    textButtonMetrics();
    // An empty rectangle asks for the scheme's size: metric 2 is the width and metric 1 the
    // height, placed at 0, 0.
    if (r.isEmpty()) {
        UScheme* scheme = getScheme();
        setFrame(FTypes::Rect(0, 0, scheme->getMetric(2), scheme->getMetric(1)), false);
    }
}

// Shares the value; the copy has no timer of its own until attached.
UTextButton::UTextButton(const UTextButton& other)
    : UDialogControl(other)
    , isDefault(other.isDefault)
    , style(other.style)
    , active(other.active)
    , startTime(other.startTime)
{
}

UTextButton::~UTextButton()
{
    // The timer was created with this button as its receiver, so it must go first.
    stopTimer();
}

void UTextButton::stopTimer()
{
    if (!timer)
        return;
    // The member is cleared before the timer is destroyed, so a nested call finds no timer and
    // cannot destroy it twice.
    UTimer* t = timer;
    timer = nullptr;
    destroyTimer(t);
}

void UTextButton::setupSchemeControl(const FTypes::Rect& r, int32_t s, UValue* v, const char* title)
{
    style = s;
    setValue(v);
    // Calls UView directly, which bypasses the redraw in this class's setName.
    UView::setName(title);
    if (r.isEmpty()) {
        UScheme* scheme = getScheme();
        setFrame(FTypes::Rect(0, 0, scheme->getMetric(2), scheme->getMetric(1)), false);
    } else {
        setFrame(r, false);
    }
}

int32_t UTextButton::getButtonKind() const
{
    // Takes off the 3 units that draw leaves free on each side. With heights of 20 and 17, a
    // button 26 high has 20 left and is a push button, 25 leaves 19 and is small, 22 leaves 16 and
    // is mini. draw applies the same thresholds to its mapped rectangle, so change both together.
    const int32_t inner = getHeight() - 6;
    const UTextButtonMetrics& m = textButtonMetrics();
    if (inner >= m.pushHeight)
        return platform::theme::kButtonPush;
    if (inner >= m.smallHeight)
        return platform::theme::kButtonSmallPush;
    return platform::theme::kButtonMiniPush;
}

// Starts at 13, drops to 11 below the scheme's button height, and is then capped at the height
// less 2. A button 12 high in a scheme whose height is 20 goes from 13 to 11 to 10.
int32_t UTextButton::getTitleSize() const
{
    int32_t size = kTextButtonTitleSize;
    const int32_t h = getBounds().getHeight();
    if (h < getScheme()->getMetric(1))
        size -= 2;
    if (h - 2 < size)
        size = h - 2;
    return size;
}

bool UTextButton::draw(const FTypes::Rect&)
{
    FTypes::Rect inner = getBounds();
    inner.inset(3);
    UDrawPort port(this);
    UPhysicalDrawDevice* device = port.getDevice();
    // The theme draws into the native context and not through the port, so the port's clip has to
    // be applied and the rectangle mapped by hand. The title below goes through the port and keeps
    // view coordinates.
    if (device && device->applyClip() && device->getContext()) {
        FTypes::Rect drawn = inner;
        port.getTransform().map(drawn);
        platform::theme::Button b;
        const bool pressed = isHilited();
        // Disabled or inactive wins over pressed.
        if (!isEnabled() || !active)
            b.state = platform::theme::kButtonInactive;
        else
            b.state = pressed ? platform::theme::kButtonPressed : platform::theme::kButtonActive;
        const UTextButtonMetrics& m = textButtonMetrics();
        const int32_t h = drawn.getHeight();
        b.kind = h >= m.pushHeight    ? platform::theme::kButtonPush
                 : h >= m.smallHeight ? platform::theme::kButtonSmallPush
                                      : platform::theme::kButtonMiniPush;
        b.on = true;
        // The default adornment is dropped during a press, though the pulse time is still passed
        // on.
        if (isDefault && !pressed)
            b.adornment |= platform::theme::kAdornmentDefault;
        if (hasFocus())
            b.adornment |= platform::theme::kAdornmentFocus;
        if (isDefault)
            b.pulseTime = textButtonNow() - startTime;
        platform::theme::drawButton(*device->getContext(), b, drawn.left, drawn.top, drawn.getWidth(),
                                    drawn.getHeight());
    }
    UFont font(getScheme()->getFont(0));
    font.setSize(getTitleSize());
    uint32_t rgb = 0;
    // Tests the same condition as the inactive look above, so title and button change together.
    platform::theme::getTextColor(isEnabled() && active ? 12 : 13, rgb);
    font.setColor(UColor::fromRGB(rgb));
    port.setFont(font);
    FTypes::Rect text = inner;
    text.offset(0, 1);
    port.drawStringInRect(getName(), text, 0, 0);
    return true;
}

bool UTextButton::onMouseDown(const FTypes::Point&)
{
    // Without a value the click is reported as unhandled; with a disabled one it is swallowed
    // without effect.
    if (!value)
        return false;
    if (!value->isEnabled())
        return true;
    // The notification can run code that drops the last other reference, so the button holds
    // itself until tracking is over.
    incRef();
    const FTypes::Rect whole(0, 0, getWidth(), getHeight());
    setFlag(kHilited, true);
    redrawRect(whole);
    // Starts true so that a mouse button released before the first pass still counts as a click.
    bool inside = true;
    UWindowServices& services = UWindowServices::get();
    while (getMouseButtons()) {
        FTypes::Point p;
        getMousePosition(p);
        inside = containsPoint(p);
        // Redraws only when the pointer crosses the edge, not on every pass.
        if (inside != isHilited()) {
            setFlag(kHilited, inside);
            redrawRect(whole);
        }
        if (!services.trackIdle())
            break;
    }
    // The highlight goes off before the value is set, so the button already looks released while
    // the target reacts.
    setFlag(kHilited, false);
    redrawRect(whole);
    if (inside)
        value->setValueNotify(getMax());
    decRef();
    return true;
}

bool UTextButton::onKeyDown(const UKeyCode& key)
{
    if (key.virtualKey != kTextButtonReturnKey || !value)
        return false;
    value->setValueNotify(value->getMax());
    return true;
}

int32_t UTextButton::receiveMessage(FMessage* message)
{
    // A timer message redraws only a default button. Wheel messages are answered with 0 here and
    // never reach UControl.
    if (message && message->isName("Timer")) {
        if (!isDefault)
            return 0;
        redrawRect(getBounds());
        return 1;
    }
    if (message && message->isName("Wheel"))
        return 0;
    return UControl::receiveMessage(message);
}

bool UTextButton::activate(bool state)
{
    active = state;
    invalidate();
    return UView::activate(state);
}

// Beyond marking the area, this redraws the window at once unless updates are deferred, so a press
// shows while onMouseDown is still looping.
bool UTextButton::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return true;
    invalidRect(r);
    if (!isUpdateDeferred())
        if (UWindow* window = getWindow())
            window->redrawWindow(false);
    return true;
}

void UTextButton::redrawInWindow()
{
    invalidRect(getClientRect());
    if (UWindow* window = getWindow())
        window->redrawWindow(false);
}

void UTextButton::onFocus()
{
    redrawInWindow();
}

void UTextButton::onBlur()
{
    redrawInWindow();
}

void UTextButton::setName(const char* text)
{
    UDialogControl::setName(text);
    redrawRect(getBounds());
}

bool UTextButton::setFrame(const FTypes::Rect& r, bool redraw)
{
    // The focus ring and the default glow reach beyond the frame.
    if (r != getFrame() && isVisible() && parent) {
        // Runs before UView::setFrame, while getFrame still gives the old place. The negative
        // inset grows the area: 10, 10, 90, 36 becomes 7, 7, 93, 39.
        FTypes::Rect old = getFrame();
        old.inset(-3);
        parent->invalidRect(old);
    }
    return UView::setFrame(r, redraw);
}

void UTextButton::sizeToFit(int32_t, int32_t)
{
    if (!getName()[0])
        return;
    // Only ever widens. A title 72 wide needs 100, so a frame of 90 grows and one of 120 is left
    // alone.
    const int32_t need = getScheme()->getFont(0).getStringWidth(getName()) + 28;
    if (frame.getWidth() >= need)
        return;
    applyFittedFrame(this, widenByAttachment(frame, need, getAttachment()));
}

bool UTextButton::onAttach(UView* p)
{
    // The pulse restarts from zero on each attach. Any earlier timer is stopped first, so
    // attaching twice cannot leave two running.
    startTime = textButtonNow();
    attached = true;
    stopTimer();
    if (isDefault)
        timer = new UTimer(this, 0, kPulseInterval);
    return UView::onAttach(p);
}

bool UTextButton::onDetach(UView* p)
{
    attached = false;
    stopTimer();
    return UView::onDetach(p);
}

void UTextButton::setDefaultButton(bool state)
{
    // While detached only the flag is kept, and onAttach makes the timer later. The test for an
    // existing timer keeps a repeated true from creating a second one.
    isDefault = state;
    if (!state)
        stopTimer();
    else if (attached && !timer)
        timer = new UTimer(this, 0, kPulseInterval);
}
