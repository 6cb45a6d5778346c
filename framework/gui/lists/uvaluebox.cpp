/*
 * Edits a number through a text display with an in-place edit cell, up and down arrows, a value
 * bar and a pop-up slider. onMouseDownInFrame() deals with the arrows and the bar, while
 * onMouseDown() picks a gesture from the style, the modifier keys, the button and the mouse mode.
 * The tracking loops run while a button is held and turn time or movement into step() calls inside
 * beginGesture() and endGesture(). bounds is the text area: resetBounds() cuts the arrow column
 * and the bar's margins from it, and drawing and hit tests measure from its right and bottom
 * edges.
 */
#include "framework/gui/lists/uvaluebox.h"

#include "framework/gui/controls/upopupslider.h"
#include "framework/gui/controls/uupdownbox.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/uedittextcontrol.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CM_IMPLEMENT_CLASS(UValueBox, UTextDisplay)

namespace {

// Virtual key values that onKeyDown() turns into steps of 1 and of 10.
enum : uint8_t {
    kBoxUp = 12,
    kBoxDown = 14,
    kBoxPageUp = 15,
    kBoxPageDown = 16,
};

int64_t valueBoxNow()
{
    return int64_t(platform::ui::backend().getTicks());
}

ULiteral valueBoxModeTextInput("Text Input on Left-Click");
ULiteral valueBoxModeClickSteps("Increment/Decrement on Left/Right-Click");
ULiteral valueBoxModeDragSteps("Increment/Decrement on Left-Click and Drag");
ULiteral valueBoxModeTitle("Value Box/Time Control Mode");
ULiteral valueBoxModeEditing("Editing");
ULiteral valueBoxModeControls("Controls");

// Works in both directions: without apply the current mouse mode is loaded into the preference's
// value, with apply the value becomes the mode. Both share their numbers, so the choices in
// registerPreference() must keep the order of the modes.
void valueBoxModeCallback(UValue* value, bool apply)
{
    if (!value || value->getTag() != UValueBox::kPreferenceTag)
        return;
    if (!apply)
        value->setValue(UValueBox::getMouseMode());
    else if (value->getValue() != UValueBox::getMouseMode())
        UValueBox::setMouseMode(value->getValue());
}

} // namespace

bool UValueBox::registerPreference()
{
    if (!preferenceRegistrar)
        return false;
    const char* const choices[] = { translateLiteral(valueBoxModeTextInput), translateLiteral(valueBoxModeClickSteps),
                                    translateLiteral(valueBoxModeDragSteps), nullptr };
    const char* const path[] = { translateLiteral(valueBoxModeEditing), translateLiteral(valueBoxModeControls),
                                 nullptr };
    PreferenceRequest request;
    request.tag = kPreferenceTag;
    request.title = translateLiteral(valueBoxModeTitle);
    // Points to a local array that ends with this function, so the registrar has to use or copy it
    // during the call.
    request.path = path;
    request.value = new UStringListValue(choices);
    request.callback = &valueBoxModeCallback;
    request.group = kPreferenceGroup;
    request.key = kPreferenceKey;
    return preferenceRegistrar(request);
}

bool UValueBoxArrowRepeat::tick(int64_t now, bool onArrow)
{
    if (!onArrow || now < due)
        return false;
    // The deadline uses the present interval before it is shortened. Starting from 300 the waits
    // are 300, 299 and 298, then 50 from there on, because 297 is no longer above the limit. Off
    // the arrow nothing changes, so coming back after the deadline steps at once.
    due = now + interval;
    interval = interval - 1 > 297 ? interval - 1 : 50;
    return true;
}

int32_t UValueBoxDragStepper::feed(int32_t upward)
{
    if (upward == 0)
        return 0;
    if (!started) {
        // The first movement counts as one step whatever its size.
        started = true;
        return upward > 0 ? 1 : -1;
    }
    // Three units make a step and the remainder is carried over: 2 gives no step, another 2 makes
    // 4, which gives one step and leaves 1. Division rounds toward zero, so -4 likewise gives -1
    // and leaves -1, and both directions feel the same.
    accumulated += upward;
    const int32_t steps = accumulated / 3;
    accumulated -= steps * 3;
    return steps;
}

UValueBox::UValueBox(const FTypes::Rect& r, int32_t s, UValue* v, const char* title, int32_t width)
    : UTextDisplay(r, s, v ? v : static_cast<UValue*>(new UIntValue(0, 100)), title, width)
{
    // Gives back the reference that came with new, leaving the one the base class holds.
    if (!v)
        value->release();
    init();
}

UValueBox::UValueBox(const FTypes::Rect& r, int32_t s, int32_t current, int32_t minimum, int32_t maximum,
                     const char* title, int32_t width)
    : UTextDisplay(r, s, new UIntValue(minimum, maximum), title, width)
{
    value->release();
    value->setValue(current);
    init();
}

UValueBox::UValueBox() = default;

UValueBox::UValueBox(const UValueBox& other)
    : UTextDisplay(other)
    , cell(other.cell)
{
    // Binds the copied cell to this view and its value instead of the other box's.
    cell.init(this, value);
}

UValueBox::~UValueBox()
{
    // An edit still running would go on working with a view that is being destroyed.
    cell.endEditing();
}

int32_t UValueBox::parseStyleWords(const char* text)
{
    static constexpr struct
    {
        const char* word;
        int32_t bit;
    } words[] = {
        { "no-updown", kNoUpDown },
        { "popup-slider", kPopupSlider },
        { "popup-verti-slider", kPopupVertiSlider },
        { "no-slider", kNoSlider },
        { "horiz-valuebar", kHorizValueBar },
        { "bilinear", kBilinear },
        { "close-on-return-escape", kCloseOnReturnEscape },
        { "close-after-change", kCloseAfterChange },
    };
    // The base's words come first and the ones here add their bits, so one string can mix both
    // sets.
    int32_t bits = UTextDisplay::parseStyleWords(text);
    if (!text)
        return bits;
    for (const auto& w : words)
        if (hasStyleWord(text, w.word))
            bits |= w.bit;
    return bits;
}

void UValueBox::init()
{
    if (getName()[0] && !(style & kSizeDisplay))
        sizeToFit(0, 0);
    // sizeToFit() may have changed the frame, so the text area is worked out again before the cell
    // is bound.
    resetBounds();
    cell.init(this, value);
    cell.setFlag(UTextEditCell::kCloseWindow, (style & kCloseOnReturnEscape) != 0);
    setFocusable(true);
    // onMouseDown() gives the secondary button a use of its own, so those clicks have to arrive.
    setFlag(kSecondaryClicks, true);
}

void UValueBox::resetBounds()
{
    UTextDisplay::resetBounds();
    // The arrow column is 13 wide, or 7 in the LED look. drawArrows() and drawBackground() add the
    // same widths back to bounds.right, so these numbers must change together.
    if (!(style & kNoUpDown))
        bounds.right -= (style & kLed) ? 7 : 13;
    if (style & kHorizValueBar) {
        bounds.top += 2;
        bounds.bottom -= 4;
    }
}

void UValueBox::sizeToFit(int32_t, int32_t)
{
    if (!getName()[0])
        return;
    resetBounds();
    // bounds has already lost the arrow column, so that is added back along with the title and,
    // outside the LED look, a border on both sides: a text area of 60, a title of 40 and a border
    // of 2 make 60 + 40 + 4 + 4 + 13 = 121.
    int32_t w = bounds.getWidth() + getTitleWidth() + 4;
    w += (style & kLed) ? 7 : 2 * scheme()->getMetric(5) + 13;
    const int32_t h = frame.getHeight() + ((style & kHorizValueBar) ? 7 : 0);
    if (w == frame.getWidth() && !(style & kHorizValueBar))
        return;
    URect r(frame.left, frame.top, frame.left + w, frame.top + h);
    if (parent)
        parent->setSubviewFrame(this, r, isVisible());
    else
        setFrame(r, false);
}

// Turns the step round for values of mode 4. The mouse loops and the wheel pass through here; the
// arrow and page keys call step() directly.
int32_t UValueBox::direction(int32_t n) const
{
    return value && value->getMode() == 4 ? -n : n;
}

void UValueBox::step(UValueBox* box, int32_t n)
{
    UValue* v = box ? box->getValue() : nullptr;
    if (!v || n == 0)
        return;
    // A wide, unstepped range moves by a share of itself, 1 percent a step or 0.05 percent with
    // kOption4: on a linear value from 0 to 1000 one step is 10. Ranges up to 149 go unit by unit
    // below. The difference is taken in 64 bits because the full int32 range would overflow.
    if (!v->isStepped() && int64_t(v->getMax()) - v->getMin() > 149) {
        const bool fine = (v->getFlags() & UValue::kOption4) != 0;
        const float d = float(n) * (fine ? 0.0005f : 0.01f);
        v->setNormalized(std::clamp(v->getNormalized() + d, 0.0f, 1.0f));
        v->notifyTarget();
        return;
    }
    for (int32_t i = 0; i < std::abs(n); ++i) {
        if (n > 0)
            v->increment();
        else
            v->decrement();
    }
}

// Opens the edit that endGesture() closes, so the two must be called in pairs.
void UValueBox::beginGesture()
{
    if (value && value->hasEditBracket())
        value->beginEdit();
}

void UValueBox::endGesture()
{
    if (value && value->hasEditBracket())
        value->endEdit();
    // The close is posted because callers still use the view after this: onKeyDown() refreshes the
    // cell and runArrowLoop() goes on looping.
    if (style & kCloseAfterChange)
        if (UWindow* window = getWindow())
            window->postClose();
}

int32_t UValueBox::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Wheel"))
        return UTextDisplay::receiveMessage(message);
    // These cases take the message without acting on it.
    if (message->getInt("Axis") == 2 || !value || !value->isEnabled())
        return 1;
    value->beginEdit();
    // Only the sign of the distance counts, so a fast turn reported as 5 moves one step like a 1.
    // As endGesture() is not involved, kCloseAfterChange doesn't close the window on a wheel turn.
    step(this, direction(message->getInt("Distance") > 0 ? 1 : -1));
    value->setEditing(false);
    return 1;
}

bool UValueBox::onKeyDown(const UKeyCode& key)
{
    int32_t n = 0;
    if (key.modifiers == UKeyCode::kCommand && (key.character == '+' || key.character == '-')) {
        beginGesture();
        if (key.character == '+')
            value->increment();
        else
            value->decrement();
        endGesture();
        return true;
    }
    if (key.modifiers == 0) {
        switch (key.virtualKey) {
        case kBoxUp:
            n = 1;
            break;
        case kBoxDown:
            n = -1;
            break;
        case kBoxPageUp:
            n = 10;
            break;
        case kBoxPageDown:
            n = -10;
            break;
        default:
            break;
        }
    }
    // Handled ahead of the cell, so with a value set the arrow and page keys step it even while
    // its text is being edited.
    if (n != 0 && value) {
        beginGesture();
        step(this, n);
        endGesture();
        // The step changed the value behind a possibly open edit, whose text has to follow.
        cell.refresh();
        return true;
    }
    if (cell.onKeyDown(key))
        return true;
    // Keys the cell leaves alone go to the edit control, if there is one; the cell is then told,
    // so that it can follow the typed text.
    if (UEditTextControl* control = cell.getControl(); control && control->handleKey(key)) {
        cell.liveUpdate();
        invalidate();
        return true;
    }
    return false;
}

bool UValueBox::onKeyUp(const UKeyCode& key)
{
    return cell.onKeyUp(key);
}

// Focus starts text editing through onFocus(), so it is accepted just where a plain click would
// start typing too. The setFocusable(true) in init() is not enough by itself.
bool UValueBox::isFocusable() const
{
    if (!UView::isFocusable() || mouseMode != kModeTextInput || (style & (kPopupSlider | kPopupVertiSlider)))
        return false;
    return true;
}

void UValueBox::onFocus()
{
    // Copied at each focus, so a changed style counts from the next edit on.
    cell.setFlag(UTextEditCell::kNoNavigation, (style & kNoNavigation) != 0);
    cell.beginEditing(*getFont(), getCurrentBrush(), justification);
}

void UValueBox::onBlur()
{
    cell.endEditing();
}

bool UValueBox::draw(const FTypes::Rect& update)
{
    if (!cell.isEditing())
        return UTextDisplay::draw(update);
    // During an edit the control draws the text, so the base's own text must not be drawn beneath
    // it.
    UDrawPort port(this);
    applyBrush(port);
    port.fillRect(getClientRect());
    cell.getControl()->draw(port);
    return true;
}

bool UValueBox::redrawRect(const FTypes::Rect& r)
{
    if (cell.isEditing()) {
        cell.refresh(false);
        return cell.invalidateControl();
    }
    return UTextDisplay::redrawRect(r);
}

void UValueBox::setValue(UValue* v)
{
    UTextDisplay::setValue(v);
    // Passes the member rather than v, so the cell gets the value the base has actually settled
    // on.
    cell.setValue(value);
}

void UValueBox::update(CmObject* sender, int32_t message)
{
    // The bar's strip lies below bounds, outside the text area, so it is drawn here directly when
    // the value changes.
    if (sender == value && message == kChanged && isVisible() && (style & kHorizValueBar) && isAttached()) {
        UDrawPort port(this);
        drawValueBar(port);
    }
    UTextDisplay::update(sender, message);
}

// Returns 0 off the arrows, 1 for the upper half and 2 for the lower, for a point in frame
// coordinates. With a frame 21 high the split is at 10: y 0 to 9 is up, 10 to 20 is down.
int32_t UValueBox::arrowHalfAt(const FTypes::Point& p) const
{
    if (style & kNoUpDown)
        return 0;
    const int32_t left = bounds.right;
    const int32_t right = left + 10 + 3;
    const int32_t h = frame.getHeight();
    if (p.x < left || p.x >= right || p.y < 0 || p.y >= h)
        return 0;
    return p.y < h / 2 ? 1 : 2;
}

void UValueBox::runArrowLoop(const FTypes::Point& start)
{
    UWindowServices& services = UWindowServices::get();
    UValueBoxArrowRepeat repeat(valueBoxNow());
    int32_t shown = 0;
    FTypes::Point p = start;
    for (;;) {
        const int32_t half = arrowHalfAt(p);
        // Redraws when the pointer changes halves or leaves the column, not on every pass.
        if (half != shown && !(style & kLed)) {
            shown = half;
            invalidateFrame();
        }
        if (repeat.tick(valueBoxNow(), half != 0)) {
            // Unlike the other loops, this one brackets each step as a gesture of its own.
            beginGesture();
            step(this, direction(half == 1 ? 1 : -1));
            endGesture();
        }
        // Tested after the step, so the body runs once even when the button is already up again.
        if (!services.trackIdle() || !(services.getMouseButtons() & UInputState::kAnyButton))
            break;
        FTypes::Point global;
        services.getMousePosition(global);
        // arrowHalfAt() expects frame coordinates, while the mouse position comes in global ones.
        globalToFrame(global);
        p = global;
    }
    if (!(style & kLed))
        invalidateFrame();
}

bool UValueBox::onMouseDownInFrame(const FTypes::Point& p)
{
    if (!value || !value->isEnabled())
        return true;
    if (resetToDefaultOnClick())
        return false;
    if (arrowHalfAt(p) != 0) {
        runArrowLoop(p);
        return true;
    }
    if (style & kHorizValueBar) {
        const int32_t top = bounds.bottom;
        const int32_t width = bounds.getWidth() - 2;
        // Left edge of the handle, which is 3 wide: with bounds 103 wide, width is 101 and a
        // normalized value of 0.5 puts it at 1 + 49 = 50, so x from 50 to 52 hits it.
        const int32_t handle = 1 + int32_t(std::lround(value->getNormalized() * float(width - 3)));
        const bool onBar = p.y >= top && p.y < top + 7 && p.x >= 1 && p.x < 1 + width;
        const bool onHandle = onBar && p.x >= handle && p.x < handle + 3;
        // In slider mode 1 the press must hit the handle; in the other modes the whole strip will
        // do.
        if ((sliderMode == 1 && onHandle) || (sliderMode != 1 && onBar)) {
            openPopupSlider(true);
            return true;
        }
    }
    return false;
}

void UValueBox::openPopupSlider(bool horizontal)
{
    // The horizontal slider is centred under the text area, the vertical one on the middle of its
    // height, over the arrow column.
    FTypes::Point where = horizontal ? FTypes::Point(bounds.left + bounds.getWidth() / 2, bounds.bottom + 5)
                                     : FTypes::Point(bounds.right + 10, bounds.top + bounds.getHeight() / 2);
    localToGlobal(where);
    // An installed opener takes the place of the built-in slider.
    if (sliderOpener)
        sliderOpener(value, where, horizontal ? kSliderHorizontal : kSliderVertical);
    else
        UPopupSlider::open(this, where, value, horizontal ? 0 : UPopupSlider::kVerticalStyle);
}

void UValueBox::startTextInput()
{
    // The cell is given an empty point, so the place of the actual click plays no part in starting
    // the edit.
    cell.onMouseDown(FTypes::Point());
}

void UValueBox::runMiddleDragLoop(const FTypes::Point& start)
{
    UWindowServices& services = UWindowServices::get();
    beginGesture();
    FTypes::Point origin = start;
    localToGlobal(origin);
    int32_t last = 1;
    while (services.trackIdle() && (services.getMouseButtons() & UInputState::kAnyButton)) {
        FTypes::Point p;
        services.getMousePosition(p);
        // The side of the starting point sets the direction and the distance has no effect. Above
        // it steps up, below it down, and level with it the last direction goes on, which is up at
        // first.
        int32_t d = p.y < origin.y ? 1 : p.y > origin.y ? -1 : last;
        // Stored before Shift doubles it; otherwise a pointer level with the start would double
        // the step again on each pass.
        last = d;
        if (UInputState::getKeyModifiers() & UInputState::kShift)
            d *= 2;
        step(this, direction(d));
    }
    endGesture();
}

void UValueBox::runClickStepLoop(int32_t buttons)
{
    UWindowServices& services = UWindowServices::get();
    beginGesture();
    const int32_t d = direction((buttons & UInputState::kSecondaryButton) ? 1 : -1);
    int32_t count = 0;
    // The first step comes before any test of the button, so even the shortest click counts.
    do {
        step(this, d);
        ++count;
        // The repeat speeds up: the second step follows after 300 ticks, the third after another
        // 100 and the rest at intervals of 30.
        const int64_t pause = count == 1 ? 300 : count == 2 ? 100 : 30;
        const int64_t until = valueBoxNow() + pause;
        while (valueBoxNow() < until && (services.getMouseButtons() & UInputState::kAnyButton))
            if (!services.trackIdle())
                break;
    } while ((services.getMouseButtons() & UInputState::kAnyButton) && services.trackIdle());
    endGesture();
}

void UValueBox::runDragLoop(const FTypes::Point& start)
{
    UWindowServices& services = UWindowServices::get();
    beginGesture();
    UValueBoxDragStepper stepper;
    FTypes::Point last = start;
    localToGlobal(last);
    while (services.trackIdle() && (services.getMouseButtons() & UInputState::kAnyButton)) {
        FTypes::Point p;
        services.getMousePosition(p);
        // Screen y grows downward, so the subtraction makes an upward drag positive. last moves
        // along on each pass because the stepper itself keeps the unused remainder.
        const int32_t n = stepper.feed(last.y - p.y);
        last = p;
        if (n != 0)
            step(this, direction(n));
    }
    endGesture();
}

bool UValueBox::onMouseDown(const FTypes::Point& p)
{
    if (!value || !value->isEnabled())
        return true;
    if (resetToDefaultOnClick())
        return true;
    const int32_t buttons = UInputState::getEventMouseButtons();
    // primary means that button alone, while the other two are also true in a combination.
    const bool primary = buttons == UInputState::kPrimaryButton, secondary = (buttons & UInputState::kSecondaryButton) != 0,
               middle = (buttons & UInputState::kMiddleButton) != 0;
    // The lowest six pixels of the text area count as part of the bar. In slider mode 1 such a
    // press is left unhandled, as that mode wants the handle itself.
    if ((style & kHorizValueBar) && primary && p.y >= bounds.bottom - 6) {
        if (sliderMode == 1)
            return false;
        openPopupSlider(true);
        return true;
    }
    // Option has to be the only modifier held.
    if (UInputState::getKeyModifiers() == UInputState::kOption && !(style & kNoSlider)) {
        openPopupSlider(false);
        return true;
    }
    // Checked ahead of the mouse mode, so the middle drag works in all of them.
    if (middle) {
        runMiddleDragLoop(p);
        return true;
    }
    if (mouseMode == kModeTextInput) {
        // With a pop-up style the primary button opens the slider, so typing moves to the
        // secondary one. When both styles are set, the horizontal slider wins.
        if (style & (kPopupSlider | kPopupVertiSlider)) {
            if (secondary)
                startTextInput();
            else
                openPopupSlider((style & kPopupSlider) != 0);
            return true;
        }
        if (secondary)
            return false;
        startTextInput();
        return true;
    }
    if (mouseMode == kModeDragSteps && secondary) {
        startTextInput();
        return true;
    }
    // Reached in the stepping modes only, as text input has returned by now. The second click of a
    // pair asks for the focus instead of stepping again.
    if (UWindowServices::get().isDoubleClick()) {
        if (!hasFocus()) {
            setFocusable(true);
            UWindowServices::get().setFocus(this);
        }
        return true;
    }
    if (mouseMode == kModeClickSteps) {
        runClickStepLoop(buttons);
        return true;
    }
    if (mouseMode == kModeDragSteps && primary) {
        runDragLoop(p);
        return true;
    }
    startTextInput();
    return true;
}

// pressed uses the numbers of arrowHalfAt(): 0 for none, 1 for the upper arrow, 2 for the lower.
void UValueBox::drawArrows(UDrawPort& port, int32_t pressed)
{
    const bool led = style & kLed;
    URect column(bounds.right + (led ? 0 : 3), bounds.top, bounds.right + (led ? 7 : 13), bounds.bottom);
    // Stretches the column so that it lines up with the border drawn outside bounds.
    if ((style & kBorder) && !led) {
        const int32_t g = scheme()->getMetric(5) - 1;
        column.top -= g;
        column.bottom += g;
    }
    const int32_t mid = column.top + column.getHeight() / 2;
    UScheme* s = scheme();
    if (led) {
        if (!(style & kTransparent)) {
            applyBrush(port);
            port.fillRect(column);
        }
        port.setPen(UPen(getLedGadgetColor()));
    } else {
        port.setBrush(s->getBrush(0));
        port.fillRect(column);
        s->drawElement(port, URect(column.left, column.top, column.right, mid), pressed == 1 ? 10 : 9, nullptr);
        s->drawElement(port, URect(column.left, mid, column.right, column.bottom), pressed == 2 ? 10 : 9, nullptr);
        if (value && value->isEnabled())
            port.setPen(UPen(0));
        else
            port.setPen(s->getPen(21));
    }
    const int32_t cx = column.left + column.getWidth() / 2;
    const int32_t upBase = column.top + (mid - column.top) / 2;
    const int32_t downBase = mid + (column.bottom - mid) / 2 - 1;
    // Three shrinking lines make an arrow head: with cx = 20 they span 18 to 22, 19 to 21 and then
    // 20 alone. The upper arrow stacks them upward from its base, the lower one downward.
    for (int32_t row = 0; row < 3; ++row) {
        const int32_t half = 2 - row;
        port.moveTo(FTypes::Point(cx - half, upBase - row));
        port.lineTo(FTypes::Point(cx + half, upBase - row));
        port.moveTo(FTypes::Point(cx - half, downBase + row));
        port.lineTo(FTypes::Point(cx + half, downBase + row));
    }
}

void UValueBox::drawValueBar(UDrawPort& port)
{
    if (!(style & kHorizValueBar) || !value)
        return;
    UScheme* s = scheme();
    if (!(style & kTransparent)) {
        applyBrush(port);
        // Covers the margins of 2 and 4 that resetBounds() took from the text area as well.
        port.fillRect(URect(bounds.left, bounds.top - 2, bounds.right, bounds.bottom + 4));
    }
    URect strip(bounds.left, bounds.bottom, bounds.right, bounds.bottom + 7);
    if (style & kBorder) {
        const int32_t g = s->getMetric(5) - 1;
        strip = URect(strip.left - g, strip.top - g, strip.right + g - 1, strip.bottom + g);
    }
    UColor c;
    UScheme::getColorOrDefault(s, "valuebarback", 15, c);
    port.setBrush(UBrush(c));
    port.fillRect(URect(strip.left + 1, strip.top + 1, strip.right - 1, strip.bottom - 4));
    const int32_t width = strip.getWidth();
    // The 3 is the handle's width, which keeps it inside the strip at the top of the range: in a
    // strip 103 wide a value of 1.0 puts it at 100, ending at 103.
    const int32_t handle = strip.left + int32_t(std::lround(value->getNormalized() * float(width - 3)));
    UScheme::getColorOrDefault(s, "valuebarhandle", 15, c);
    port.setBrush(UBrush(c));
    port.fillRect(URect(handle, strip.top, handle + 3, strip.bottom - 3));
    UScheme::getColorOrDefault(s, "valuebar", 15, c);
    port.setBrush(UBrush(c));
    if (style & kBilinear) {
        // The bar grows from the middle toward the handle. In a strip 103 wide starting at 0 the
        // middle is 50: a value of 0.75 fills 50 to 75, and 0.25 fills from the handle's right
        // edge at 28 to 50.
        const int32_t middle = strip.left + (width - 3) / 2;
        port.fillRect(URect(std::min(middle, handle + 3), strip.top + 1, std::max(middle, handle), strip.bottom - 4));
    } else {
        port.fillRect(URect(strip.left, strip.top + 1, handle, strip.bottom - 4));
    }
}

bool UValueBox::drawBackground(const FTypes::Rect&)
{
    const bool arrows = !(style & kNoUpDown);
    const bool led = style & kLed;
    // r grows with the parts around the text, and the order decides what the border encloses: the
    // bar and the LED arrows are added before it, the plain arrow column after it. The title is
    // then placed against the final rectangle.
    URect r = bounds;
    if (arrows || (style & kBorder) || (style & kHorizValueBar)) {
        UDrawPort port(this);
        port.useContentCoordinates();
        if (style & kHorizValueBar)
            r.bottom += 7;
        if (led && arrows) {
            r.right += 7;
            drawArrows(port, 0);
        }
        if (style & kBorder) {
            if (led) {
                port.setPen(UPen(font.getColor()));
                port.frameRect(r);
            } else {
                const int32_t b = scheme()->getMetric(5);
                r = URect(r.left - b, r.top - b, r.right + b, r.bottom + b);
                scheme()->drawElement(port, r, (value && value->isEnabled()) ? 7 : 8, nullptr);
            }
        }
        if (!led && arrows)
            drawArrows(port, 0);
        if (style & kHorizValueBar)
            drawValueBar(port);
        if (arrows && !led)
            r.right += 13;
    }
    // With this view's port closed: the title lies outside what it may draw.
    if (getName()[0])
        drawTitle(r);
    return true;
}
