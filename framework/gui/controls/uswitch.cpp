/*
 * Implements clickable switches whose state lives in a value object and whose click mode decides
 * how a press changes it. Mouse and key presses go through USwitchBase, which writes the value;
 * the value's change notice comes back through update() and may run a bound command. The drawing
 * classes turn the value and the pressed and hover flags into a bitmap frame, a bevel or a text. A
 * mouse press is tracked in a loop inside onMouseDown(), while a key press shows as a pulse that a
 * timer message ends. An edit bracket opened on either path is closed on that same path.
 */
#include "framework/gui/controls/uswitch.h"

#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <string>

CM_IMPLEMENT_CLASS(USwitchBase, UControl)
CM_IMPLEMENT_CLASS(USwitch, USwitchBase)
CM_IMPLEMENT_CLASS(UIconSwitch, USwitch)
CM_IMPLEMENT_CLASS(UBlinkSwitch, USwitch)
CM_IMPLEMENT_CLASS(UTextSwitch, USwitch)
CM_IMPLEMENT_CLASS(UStateTextSwitch, USwitch)
CM_IMPLEMENT_CLASS(UCustomSwitch, USwitch)
CM_IMPLEMENT_CLASS(UTransparentButton, USwitchBase)

namespace {

// Timer ids of a switch.
constexpr int32_t kSwitchRepeatTimer = 1;
constexpr int32_t kSwitchPulseTimer = 2;
// Virtual key codes.
constexpr uint8_t kSwitchReturnKey = 4;
// Bitmap draw modes.
constexpr int32_t kSwitchDrawPlain = 4;
constexpr int32_t kSwitchDrawGrey = 5;
constexpr int32_t kSwitchDrawKeyed = 3;
constexpr int32_t kSwitchDrawKeyedGrey = 8;
// The view flag of a blinking switch.
constexpr uint32_t kSwitchBlinkFlag = 0x10000;
constexpr uint32_t kSwitchBlinkPeriod = 500;

// One word of a skin's style text. Click modes exclude one another, so such a word replaces the
// mode found so far, while the other words add their bits.
struct USwitchWord
{
    const char* word;
    int32_t bits;
    bool clickMode;
};

constexpr USwitchWord kSwitchWords[] = {
    { "push", USwitchBase::kPush, true },
    { "onoff", USwitchBase::kOnOff, true },
    { "on", USwitchBase::kOn, true },
    { "off", USwitchBase::kOff, true },
    { "button", USwitchBase::kButton, true },
    { "menu", USwitchBase::kMenu, true },
    { "commandmenu", USwitchBase::kCommandMenu, true },
    { "repeat", USwitchBase::kRepeat, true },
    { "multiple", USwitchBase::kMultiple, true },
    { "notify", USwitchBase::kNotify, true },
    { "immediate", USwitchBase::kImmediate, false },
    { "rollover", USwitchBase::kRollover, false },
    { "nodraw", USwitchBase::kNoDraw, false },
    { "modifiedclick", USwitchBase::kModifiedClick, false },
    { "clickthrough", USwitchBase::kClickThrough, false },
    { "edit", USwitchBase::kClickThrough, false },
    { "shaped", USwitchBase::kShaped, false },
    { "scheme", USwitchBase::kSchemeFirst, false },
    { "action", USwitchBase::kAction, false },
    { "toggle", USwitchBase::kToggle, false },
};

// Any other character separates words, so "onoff,rollover" and "onoff rollover" read alike. The
// hyphen and underscore belong to a word.
bool switchWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

uint32_t switchTicks()
{
    return platform::ui::backend().getTicks();
}

} // namespace

// Gives the frame the needed width without moving the edge it is attached to. Attached to both
// sides or neither, it grows about its middle: a frame from 10 to 50 that needs 61 grows by 21 and
// becomes 0 to 61.
FTypes::Rect widenByAttachment(const FTypes::Rect& frame, int32_t need, int32_t attachment)
{
    FTypes::Rect r = frame;
    const int32_t side = attachment & (UView::kAttachLeft | UView::kAttachRight);
    if (side == UView::kAttachLeft) {
        r.right = r.left + need;
    } else if (side == UView::kAttachRight) {
        r.left = r.right - need;
    } else {
        const int32_t grow = need - frame.getWidth();
        r.left -= grow / 2;
        r.right = r.left + need;
    }
    return r;
}

// With a parent the change goes through it, passing on the current visibility; a view without one
// sets its frame itself.
void applyFittedFrame(UView* view, const FTypes::Rect& r)
{
    if (UView* parent = view->getParent())
        parent->setSubviewFrame(view, r, view->isVisible());
    else
        view->setFrame(r, false);
}

// Reads the words from left to right, so the last click mode wins: "push immediate onoff" gives
// kOnOff with kImmediate. Unknown words are ignored and case matters. A null text gives 0.
int32_t USwitchBase::modeFromWords(const char* words)
{
    if (!words)
        return 0;
    int32_t m = 0;
    const std::string text(words);
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && !switchWordChar(text[at]))
            ++at;
        size_t end = at;
        while (end < text.size() && switchWordChar(text[end]))
            ++end;
        const std::string word = text.substr(at, end - at);
        for (const USwitchWord& entry : kSwitchWords)
            if (word == entry.word)
                m = entry.clickMode ? (m & ~int32_t(kModeMask)) | entry.bits : m | entry.bits;
        at = end;
    }
    return m;
}

USwitchBase::USwitchBase() = default;

USwitchBase::USwitchBase(const FTypes::Rect& frame, UBitmap* b, int32_t m)
    : USwitchBase(frame, nullptr, b, m)
{
}

USwitchBase::USwitchBase(const FTypes::Rect& frame, UValue* v, UBitmap* b, int32_t m)
    : UControl(frame, nullptr, v ? v : nullptr)
    , mode(m)
    , bitmap(b)
{
    if (!v) {
        // The control's own value is a plain two-state one.
        auto* own = new UValue;
        setValue(own);
        // Drops the creation reference, leaving the control's own hold to keep the value alive.
        own->decRef();
    }
    if (bitmap)
        bitmap->incRef();
}

// Bitmap and command are shared and counted once more. A running repeat or pulse belongs to the
// original, so timers and pulse state are not taken over.
USwitchBase::USwitchBase(const USwitchBase& other)
    : UControl(other)
    , mode(other.mode)
    , bitmap(other.bitmap)
    , command(other.command)
{
    if (bitmap)
        bitmap->incRef();
    if (command)
        command->incRef();
}

USwitchBase::~USwitchBase()
{
    stopTimer(repeatTimer);
    stopTimer(pulseTimer);
    if (bitmap)
        bitmap->decRef();
    if (command)
        command->decRef();
}

// The member is cleared before the timer is destroyed, so code that runs during the destruction
// already finds no timer.
void USwitchBase::stopTimer(UTimer*& timer)
{
    if (!timer)
        return;
    UTimer* t = timer;
    timer = nullptr;
    destroyTimer(t);
}

void USwitchBase::setBitmap(UBitmap* b)
{
    // The new bitmap is counted before the old one is released; setting the same bitmap again
    // could otherwise free it.
    if (b)
        b->incRef();
    if (bitmap)
        bitmap->decRef();
    bitmap = b;
    invalidate();
}

void USwitchBase::setCommand(const char* category, const char* name)
{
    if (command) {
        // An existing command is changed in place, so a copied switch that shares the object sees
        // the new names too.
        command->setCategory(category);
        command->setName(name);
    } else {
        command = new GAction(category, name);
    }
}

// Gives the frame within one state's group: 0 normal, 1 pressed, 2 hovered. Pressed goes before
// hovered, and hovered before a value that is on.
int32_t USwitchBase::getStateFrame() const
{
    const int32_t m = getClickMode();
    const int32_t v = value->getValue();
    const int32_t minimum = value->getMin();
    bool on = false;
    // Only these modes show their value as a pressed look here. On/off switches show theirs by the
    // choice of group in getFrameIndex().
    if (m == kPush && (mode & kToggle))
        on = v != minimum;
    else if (m == kOff || m == kMenu)
        on = minimum < v;
    if (flags & kHilited)
        return 1;
    if ((mode & kRollover) && (flags & kHover))
        return 2;
    return on ? 1 : 0;
}

// A disabled switch counts as off whatever its value.
bool USwitchBase::isOn() const
{
    if (!value->isEnabled())
        return false;
    const int32_t m = getClickMode();
    if (m == kOnOff || m == kOn)
        return value->getValue() != value->getMin();
    // This mode compares with 0 and not with the minimum.
    if (m == kMultiple)
        return value->getValue() != 0;
    return false;
}

// Asks the value's target to handle the press and passes on its answer. Without a target, or with
// the value disabled, nothing is sent and the result is false.
bool USwitchBase::sendSwitchMouseDown()
{
    CmObject* target = value->getTarget();
    if (!target || !value->isEnabled())
        return false;
    FMessage message("Switch Mouse Down");
    message.setInt("Tag", value->getTag());
    message.setObject("Control", this, 0);
    return target->receiveMessage(&message) != 0;
}

// Needs a command, the kAction bit and a change notice together; a command set without that bit
// stays idle.
void USwitchBase::runCommandFor(int32_t message)
{
    if (command && (mode & kAction) && message == kChanged)
        interpretAction(command);
}

void USwitchBase::update(CmObject* sender, int32_t message)
{
    if (sender == value)
        runCommandFor(message);
    UControl::update(sender, message);
}

void USwitchBase::fireScriptEvent(int32_t event)
{
    if (ISwitchServices* services = ISwitchServices::get())
        services->fireEvent(this, event, event == kEventSwitchOn ? "onSwitchon" : "onSwitchoff");
}

// Runs the whole press before it returns. Modes that act on release first follow the pointer and
// give up if it ends outside; the others act at once. The result tells whether the click was used:
// a disabled switch still swallows it, while kClickThrough passes it on after acting.
bool USwitchBase::onMouseDown(const FTypes::Point&)
{
    if (!value->isEnabled())
        return true;
    // Without a modifier key the click is refused before anything changes.
    if ((mode & kModifiedClick) && UInputState::getKeyModifiers() == 0)
        return false;
    // The value may go while its target handles a notice.
    UValue* v = value;
    v->incRef();
    // The switch itself may also be released by a handler, so it holds on to itself until the last
    // member has been read.
    incRef();
    const bool bracket = v->hasEditBracket();
    // A value with an edit bracket acts on the press, so that the edit can span the time the
    // button is held.
    const bool immediate = (mode & (int32_t(kImmediate) | kClickThrough)) || bracket;
    const int32_t m = getClickMode();
    UWindowServices& services = UWindowServices::get();
    bool tracked = false;
    bool released = false;
    // The modes excluded here have their own handling below: menus open on the press, and kRepeat
    // and kNotify act while the button is down.
    if (!immediate && m != kOff && m != kMenu && m != kCommandMenu && m != kRepeat && m != kNotify) {
        setPressed(true);
        redrawWhole();
        bool inside = true;
        uint32_t drawn = flags;
        while (getMouseButtons()) {
            FTypes::Point p;
            getMousePosition(p);
            inside = containsPoint(p);
            setPressed(inside);
            // The loop turns constantly while the button is held, so it redraws only when the
            // pointer crosses the edge and the flags change.
            if (flags != drawn) {
                redrawWhole();
                drawn = flags;
            }
            tracked = true;
            if (!services.trackIdle())
                break;
        }
        setPressed(false);
        if (!inside) {
            redrawWhole();
            // Let go outside: the press is cancelled and the value stays as it was.
            released = true;
        }
    }
    if (!released) {
        const int32_t maximum = v->getMax();
        const int32_t minimum = v->getMin();
        switch (m) {
        case kOnOff:
            notifyClickListener();
            if (bracket)
                v->beginEdit();
            // Anything but the minimum counts as on. In a range of 0 to 10, a value of 4 goes to 0
            // and the next click goes to 10.
            if (v->getValue() == minimum) {
                fireScriptEvent(kEventSwitchOn);
                v->setValueNotify(maximum);
            } else {
                fireScriptEvent(kEventSwitchOff);
                v->setValueNotify(minimum);
            }
            // The edit stays open until the button is let go.
            if (bracket) {
                redrawWhole();
                while (getMouseButtons() && services.trackIdle()) {
                }
                v->endEdit();
            }
            break;
        case kOn:
            notifyClickListener();
            fireScriptEvent(kEventSwitchOn);
            v->setValueNotify(maximum);
            setPressed(false);
            redrawWhole();
            break;
        case kOff:
            notifyClickListener();
            fireScriptEvent(kEventSwitchOff);
            v->setValueNotify(minimum);
            redrawWhole();
            break;
        case kMenu:
        case kCommandMenu: {
            setPressed(true);
            redrawWhole();
            notifyClickListener();
            // The menu opens at the lower left corner of the switch, in global coordinates.
            FTypes::Point where(0, getHeight());
            localToGlobal(where);
            if (ISwitchServices* switchServices = ISwitchServices::get())
                switchServices->popupValueMenu(v, where, m == kMenu);
            redrawWhole();
            // A command menu keeps no choice: the value returns to 0 once the menu is done.
            if (m == kCommandMenu)
                v->setValue(0);
            setPressed(false);
            redrawWhole();
            break;
        }
        // The value is left alone here; the target gets the message and the switch looks pressed
        // until the button is up.
        case kNotify:
            setPressed(true);
            redrawWhole();
            notifyClickListener();
            sendSwitchMouseDown();
            while (getMouseButtons() && services.trackIdle()) {
            }
            setPressed(false);
            redrawWhole();
            break;
        default: {
            setPressed(true);
            redrawWhole();
            notifyClickListener();
            if (bracket)
                v->beginEdit();
            bool stepped = false;
            // Two-state values and kRepeat jump to the maximum and fall back afterwards; wider
            // ranges advance and wrap from maximum to minimum. The difference is taken in 64 bits
            // because a full 32-bit range would overflow.
            if (m == kRepeat || int64_t(maximum) - minimum <= 1) {
                v->setValueNotify(maximum);
            } else {
                if (v->getValue() == maximum)
                    v->setValueNotify(minimum);
                else
                    v->increment();
                stepped = true;
            }
            // If the press was already followed to its release above, there is nothing left to
            // wait for.
            if (!tracked) {
                if (m == kRepeat) {
                    repeatStart = switchTicks();
                    repeatDelay = kRepeatDelay;
                    stopTimer(repeatTimer);
                    // The timer message and the loop below both call repeatIfDue(); its clock
                    // check keeps them from firing twice for one interval.
                    repeatTimer = new UTimer(this, kSwitchRepeatTimer, kRepeatInterval);
                }
                while (getMouseButtons()) {
                    if (m == kRepeat)
                        repeatIfDue();
                    if (!services.trackIdle())
                        break;
                }
                stopTimer(repeatTimer);
            }
            // A stepped value keeps its new state. Otherwise it returns to the minimum, which
            // kButton does through setValue() and the other modes through setValueNotify().
            if (!stepped) {
                if (m == kButton)
                    v->setValue(minimum);
                else
                    v->setValueNotify(minimum);
            }
            if (bracket)
                v->endEdit();
            setPressed(false);
            redrawWhole();
            break;
        }
        }
    }
    v->decRef();
    // Read before decRef(), which may delete this switch.
    const bool taken = !(mode & kClickThrough);
    decRef();
    return taken;
}

void USwitchBase::repeatIfDue()
{
    const uint32_t now = switchTicks();
    // The unsigned difference survives a wrap of the tick counter: a start of 4294967290 and a now
    // of 10 give 16.
    if (int64_t(now - repeatStart) < repeatDelay)
        return;
    repeatStart = now;
    // The first wait lasts the full delay, and later ones are cut to the repeat interval.
    repeatDelay = std::min(repeatDelay, kRepeatInterval);
    value->setValueNotify(value->getMax());
}

int32_t USwitchBase::receiveMessage(FMessage* message)
{
    if (message && message->isName("Timer")) {
        CmObject* timer = message->getObject("Timer");
        if (timer && timer == repeatTimer) {
            // A timer message that arrives after the button is up changes nothing but still counts
            // as handled.
            if (getMouseButtons())
                repeatIfDue();
            return 1;
        }
        if (timer && timer == pulseTimer) {
            // The timer goes first. endPulse() may notify others, and if that detaches the switch,
            // onDetach() must not find a pulse to end a second time.
            stopTimer(pulseTimer);
            endPulse();
            return 1;
        }
    }
    return UControl::receiveMessage(message);
}

bool USwitchBase::onMouseEnter(const FTypes::Point&)
{
    if (!(mode & kRollover))
        return false;
    // Without kRollover the hover flag is never set here, so getStateFrame() has no hover look to
    // show.
    setHover(true);
    return true;
}

bool USwitchBase::onMouseLeave(const FTypes::Point&)
{
    if (mode & kRollover)
        setHover(false);
    return true;
}

bool USwitchBase::onKeyDown(const UKeyCode& key)
{
    if (key.virtualKey != kSwitchReturnKey || !value)
        return false;
    // The key is swallowed while the switch is disabled or an earlier pulse still runs, so pulses
    // do not overlap.
    if (!isEnabled() || pulseTimer)
        return true;
    const bool bracket = value->hasEditBracket();
    const int32_t m = getClickMode();
    const int32_t maximum = value->getMax();
    const int32_t minimum = value->getMin();
    switch (m) {
    case kOnOff:
        notifyClickListener();
        if (bracket)
            value->beginEdit();
        value->setValueNotify(value->getValue() == minimum ? maximum : minimum);
        if (bracket) {
            redrawWhole();
            value->endEdit();
        }
        break;
    case kPush:
    case kOn:
    case kButton:
    case kRepeat:
    case kNotify:
        // The press shows for the pulse's length on the clock; its end
        // comes from the timer.
        setPressed(true);
        redrawWhole();
        // The mode is kept for endPulse(), since it could change before the timer fires. The two
        // flags beside it record whether the value stepped and whether an edit is open.
        pulseMode = m;
        pulseStepped = false;
        pulseBracket = false;
        if (m == kNotify) {
            sendSwitchMouseDown();
        } else {
            pulseBracket = bracket;
            if (bracket)
                value->beginEdit();
            // The same rule as for the mouse: a range wider than two states steps and keeps its
            // result.
            if ((m == kPush || m == kButton) && int64_t(maximum) - minimum > 1) {
                if (value->getValue() == maximum)
                    value->setValueNotify(minimum);
                else
                    value->increment();
                pulseStepped = true;
            } else {
                value->setValueNotify(maximum);
            }
        }
        // From here the edit bracket and the pressed look stay open until endPulse() closes them.
        pulseTimer = new UTimer(this, kSwitchPulseTimer, kPulseTime);
        break;
    // The other modes do nothing on the key, yet it still counts as handled.
    default:
        break;
    }
    return true;
}

// Undoes what the key press began: the value returns to the minimum unless it was stepped, then
// the edit closes, so that the return is still part of it. A kNotify pulse touched no value and
// only loses its pressed look.
void USwitchBase::endPulse()
{
    if (pulseMode != kNotify) {
        if (!pulseStepped) {
            if (pulseMode == kButton)
                value->setValue(value->getMin());
            else
                value->setValueNotify(value->getMin());
        }
        if (pulseBracket)
            value->endEdit();
    }
    setPressed(false);
    redrawWhole();
}

bool USwitchBase::onDetach(UView* p)
{
    stopTimer(repeatTimer);
    // No timer message can be relied on after detaching, so a running pulse ends now; otherwise
    // the value would stay at its maximum with the edit open.
    if (pulseTimer) {
        stopTimer(pulseTimer);
        endPulse();
    }
    return UControl::onDetach(p);
}

void USwitchBase::drawFocusFrame(bool on)
{
    if (!isEnabled())
        return;
    if (!on) {
        // Removes the frame by painting over it. Drawing classes add it again while hasFocus()
        // holds, so the focus must be gone by now.
        draw(getClientRect());
        return;
    }
    UDrawPort port(this);
    // Leaves three pixels free on each side: a width of 40 gives 3 to 36.
    FTypes::Rect r(3, 3, getWidth() - 4, getHeight() - 4);
    // Moves along with faces that shift by one pixel when pressed.
    if ((flags & kHilited) || value->getValue() != 0)
        r.offset(1, 1);
    UPen pen(0);
    pen.style = UPen::kStyleFocus;
    port.setPen(pen);
    port.moveTo(FTypes::Point(r.left, r.top));
    port.lineTo(FTypes::Point(r.right, r.top));
    port.lineTo(FTypes::Point(r.right, r.bottom));
    port.lineTo(FTypes::Point(r.left, r.bottom));
    port.lineTo(FTypes::Point(r.left, r.top));
}

USwitch::USwitch(const FTypes::Rect& frame, UBitmap* b, int32_t m)
    : USwitchBase(frame, b, m)
{
    sizeToBitmap();
}

USwitch::USwitch(const FTypes::Rect& frame, UValue* v, UBitmap* b, int32_t m)
    : USwitchBase(frame, v, b, m)
{
    sizeToBitmap();
}

// The bitmap stacks its frames vertically, in groups of two looks, or three with kRollover. The
// modes listed below have two groups, and kMultiple takes the value's maximum as its number of
// groups. An on/off rollover bitmap 120 high therefore has frames of 120 / (2 * 3) = 20.
int32_t USwitch::getFrameHeight() const
{
    if (!bitmap)
        return getHeight();
    const int32_t fps = (mode & kRollover) ? 3 : 2;
    const int32_t m = getClickMode();
    int32_t groups = 1;
    if (m == kOnOff || m == kOn || m == kMenu || m == kCommandMenu)
        groups = 2;
    else if (m == kMultiple)
        groups = std::max(value->getMax(), 1);
    return bitmap->getHeight() / (groups * fps);
}

int32_t USwitch::getFrameIndex() const
{
    const int32_t state = getStateFrame();
    const int32_t m = getClickMode();
    // A disabled switch uses the first group, and kPush has no other.
    if (!value->isEnabled() || m == kPush)
        return state;
    const int32_t fps = (mode & kRollover) ? 3 : 2;
    int32_t d = 0;
    if (m == kOnOff || m == kOn)
        d = value->getValue() != value->getMin() ? 1 : 0;
    else if (m == kMultiple)
        d = value->getValue();
    // With kRollover, a hovered switch that is on gives 2 + 1 * 3 = 5, the last of its six frames.
    return state + d * fps;
}

void USwitch::sizeToBitmap()
{
    if (bitmap) {
        // The bitmap fixes the size and the given frame only its top left corner. The value must
        // be in place by now, because kMultiple derives the frame height from its maximum.
        frame.right = frame.left + bitmap->getWidth();
        frame.bottom = frame.top + getFrameHeight();
        resetBounds();
        return;
    }
    // Without a bitmap, only an empty frame gets the scheme's default size.
    if (frame.isEmpty()) {
        UScheme* scheme = getScheme();
        setFrame(FTypes::Rect(0, 0, scheme->getMetric(2), scheme->getMetric(1)), true);
    }
}

void USwitch::drawStrip(UDrawPort& port, bool greyWhenDisabled)
{
    if (!bitmap)
        return;
    const int32_t fh = getFrameHeight();
    const int32_t index = getFrameIndex();
    FTypes::Rect source(0, index * fh, getWidth(), index * fh + getHeight());
    FTypes::Rect dest(0, 0, getWidth(), getHeight());
    // UIconSwitch passes false here: its background keeps its colours and only the icon turns
    // grey.
    const bool grey = greyWhenDisabled && !value->isEnabled();
    port.drawBitmapPart(bitmap, source, dest, int16_t(grey ? kSwitchDrawGrey : kSwitchDrawPlain));
}

bool USwitch::draw(const FTypes::Rect&)
{
    {
        // The inner block closes this port before drawFocusFrame() opens its own on the same view.
        UDrawPort port(this);
        drawStrip(port, true);
    }
    if (value->isEnabled() && hasFocus())
        drawFocusFrame(true);
    return true;
}

bool USwitch::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return false;
    if (isUpdateDeferred()) {
        invalidRect(r);
        return true;
    }
    // Only an enabled, opaque switch may paint straight over its old look. The rest go through the
    // window, so that what lies behind them is painted first.
    if ((!bitmap || !bitmap->hasTransparentColor()) && value->isEnabled()) {
        FTypes::Rect copy = r;
        draw(copy);
        return true;
    }
    invalidRect(r);
    if (UWindow* window = getWindow())
        window->redrawWindow(false);
    return true;
}

int32_t USwitch::receiveMessage(FMessage* message)
{
    // A switch is not changed by the wheel.
    if (message && message->isName("Wheel"))
        return 0;
    return USwitchBase::receiveMessage(message);
}

bool USwitch::onMouseDown(const FTypes::Point& where)
{
    if (bitmap && (mode & kShaped) && bitmap->hasTransparentColor() && bitmap->isKindOf("UDIBitmap")) {
        auto* dib = static_cast<UDIBitmap*>(bitmap);
        // Looks up the pixel in the frame now shown: frame 2 with height 20 and y 5 means row 45.
        // A zero in the top byte, the alpha, refuses the click; points outside the bitmap are
        // treated as ordinary clicks.
        const int32_t row = getFrameIndex() * getFrameHeight() + where.y;
        if (where.x >= 0 && where.x < dib->getWidth() && row >= 0 && row < dib->getHeight()
            && (dib->getPixel(where.x, row) >> 24) == 0)
            return false;
    }
    return USwitchBase::onMouseDown(where);
}

UIconSwitch::UIconSwitch(const FTypes::Rect& frame, UBitmap* b, UBitmap* i, int32_t m, UValue* v)
    : USwitch(frame, v, b, m)
    , icon(CmRef<UBitmap>::retain(i))
{
}

UIconSwitch::UIconSwitch(const FTypes::Rect& frame, UBitmap* b, UBitmap* i, int32_t m)
    : UIconSwitch(frame, b, i, m, nullptr)
{
}

UIconSwitch::UIconSwitch(const UIconSwitch& other)
    : USwitch(other)
    , iconOffset(other.iconOffset)
    , icon(other.icon)
{
}

UIconSwitch::~UIconSwitch() = default;

void UIconSwitch::setIcon(UBitmap* newIcon)
{
    icon = CmRef<UBitmap>::retain(newIcon);
    // Paints at once instead of invalidating, which needs a view that is attached and visible.
    if (isAttached() && isVisible())
        draw(getClientRect());
}

bool UIconSwitch::draw(const FTypes::Rect&)
{
    UDrawPort port(this);
    drawStrip(port, false);
    if (icon) {
        FTypes::Rect r(0, 0, icon->getWidth(), icon->getHeight());
        r.centerIn(FTypes::Rect(0, 0, getWidth(), getHeight()));
        // The offset is applied after centring, so an offset of zero leaves the icon in the
        // middle.
        r.offset(iconOffset);
        port.drawBitmap(icon.get(), FTypes::Point(r.left, r.top),
                        value->isEnabled() ? kSwitchDrawKeyed : kSwitchDrawKeyedGrey);
    }
    return true;
}

UBlinkSwitch::UBlinkSwitch(const FTypes::Rect& frame, UBitmap* b, UValue* v, UValue* blink)
    : USwitch(frame, v, b, kOnOff | kImmediate)
    , blinkValue(blink)
{
    if (blinkValue) {
        // Registered so that update() hears its changes; the destructor removes the entry again.
        blinkValue->addDependent(this);
        followValues();
    }
}

// A copy watches the same blink value but does not blink until told.
UBlinkSwitch::UBlinkSwitch(const UBlinkSwitch& other)
    : USwitch(other)
    , blinkValue(other.blinkValue)
{
    // The flag came over with the base copy, but this object has not asked for idle calls.
    flags &= ~kSwitchBlinkFlag;
    if (blinkValue)
        blinkValue->addDependent(this);
}

UBlinkSwitch::~UBlinkSwitch()
{
    if (blinking)
        setIdleEnabled(false);
    if (blinkValue)
        blinkValue->removeDependent(this);
}

void UBlinkSwitch::stopBlinking()
{
    // Clears the member, the view flag and the idle request together; followValues() sets the same
    // three together.
    blinking = false;
    flags &= ~kSwitchBlinkFlag;
    setIdleEnabled(false);
}

void UBlinkSwitch::followValues()
{
    if (!blinkValue)
        return;
    // Blinks while the switch is on and the blink value rests at its minimum. A change of either
    // value can start or stop it.
    const bool should = value->getValue() != value->getMin() && blinkValue->getValue() == blinkValue->getMin();
    if (should && !blinking) {
        blinking = true;
        flags |= kSwitchBlinkFlag;
        setIdleEnabled(true);
    } else if (!should && blinking) {
        stopBlinking();
        // The blink may have stopped in its lit half, so the pressed look is taken back.
        setPressed(false);
        redrawWhole();
    }
}

void UBlinkSwitch::update(CmObject* sender, int32_t message)
{
    // Comes first, so that the pointer to a dying blink value is gone before later code or the
    // destructor can use it.
    if (sender && sender == blinkValue && message == kDestroyed) {
        if (blinking)
            stopBlinking();
        blinkValue->removeDependent(this);
        blinkValue = nullptr;
        return;
    }
    if (blinkValue && message == kChanged && (sender == blinkValue || sender == value))
        followValues();
    if (sender == blinkValue) {
        // Its notices run the command as the value's do.
        runCommandFor(message);
        return;
    }
    USwitchBase::update(sender, message);
}

void UBlinkSwitch::onIdle(int64_t)
{
    if (!blinking)
        return;
    // Unlit for the first half of each 500 ticks and lit for the second: tick 1100 has phase 100
    // and is unlit, 1300 has phase 300 and is lit. Since the phase comes from the common clock,
    // all blinking switches flash together.
    const bool lit = switchTicks() % kSwitchBlinkPeriod > kSwitchBlinkPeriod / 2;
    // Idle calls come far more often than the look changes, so only a flip is redrawn.
    if (lit != isPressed()) {
        setPressed(lit);
        redrawWhole();
    }
}

void UTextSwitch::initText()
{
    // The font is set before the name, because setName() may lead to a redraw.
    font = getScheme()->getFont(1);
    setName(textValue ? textValue->getString().text() : "");
}

// A text value passed in gains a reference, while one made here is adopted with the reference it
// was created with. Either way textValue is set before initText() reads it.
UTextSwitch::UTextSwitch(const FTypes::Rect& frame, UBitmap* b, int32_t m, UValue* v, UStringValue* text)
    : USwitch(frame, v, b, m)
    , textValue(text ? CmRef<UStringValue>::retain(text) : CmRef<UStringValue>::adopt(new UStringValue("")))
{
    initText();
}

UTextSwitch::UTextSwitch(const FTypes::Rect& frame, UBitmap* b, const char* text, int32_t m, UValue* v)
    : USwitch(frame, v, b, m)
    , textValue(CmRef<UStringValue>::adopt(new UStringValue(text)))
{
    initText();
}

UTextSwitch::UTextSwitch(const FTypes::Rect& frame, UBitmap* b, const char* text, int32_t m)
    : UTextSwitch(frame, b, text, m, nullptr)
{
    if (m & 0x3)
        font.setColor(getScheme()->getColor(20));
}

// The copy shares the text value and does not duplicate it.
UTextSwitch::UTextSwitch(const UTextSwitch& other)
    : USwitch(other)
    , font(other.font)
    , textOffset(other.textOffset)
    , textValue(other.textValue)
    , textFlags(other.textFlags)
{
}

UTextSwitch::~UTextSwitch() = default;

int32_t UTextSwitch::receiveMessage(FMessage* message)
{
    if (message && message->isName("Wheel"))
        return 0;
    return USwitchBase::receiveMessage(message);
}

bool UTextSwitch::draw(const FTypes::Rect& update)
{
    const int32_t m = getClickMode();
    const bool pressed = isPressed();
    const bool atMax = value->getValue() == value->getMax();
    // On/off modes show while pressed the state that the release will bring: at the maximum and
    // pressed looks unlit. Other modes look lit in either case.
    const bool lit = (m == kOnOff || m == kOn) ? (atMax != pressed) : (atMax || pressed);
    UScheme* scheme = getScheme();
    const UColor black(0);
    UColor textColor = black;
    if (bitmap) {
        USwitch::draw(update);
    } else {
        UDrawPort port(this);
        FTypes::Rect client = getClientRect();
        if (mode & kRollover) {
            // A rollover face stays bare, with nothing but its text, until it is hovered or lit.
            if ((flags & kHover) || lit) {
                UColor face = scheme->getColor(0);
                if (UScheme* app = UScheme::getApplicationScheme())
                    app->findColor("rolloverButton", face);
                port.setBrush(UBrush(face));
                port.fillRect(client);
                FTypes::Rect bevel = client;
                bevel.right -= 1;
                bevel.bottom -= 1;
                if (lit)
                    scheme->drawBevelPressed(port, bevel);
                else
                    scheme->drawBevel(port, bevel);
            } else {
                textColor = scheme->getColor(20);
            }
            // Black stands for "no colour chosen", so the scheme's colour stays unless the font
            // has another one.
            if (font.getColor() != black)
                textColor = font.getColor();
        } else if (!(mode & kNoDraw)) {
            int32_t element = lit ? 5 : 4;
            if (m == kOnOff)
                element = lit ? 6 : 4;
            else if (m == kOff)
                element = 4;
            scheme->drawElement(port, getBounds(), element, nullptr);
        }
    }
    // With a bitmap, USwitch::draw() has already drawn the focus frame.
    if (!bitmap && !(mode & (kRollover | kNoDraw)) && hasFocus())
        drawFocusFrame(true);
    if (value->isEnabled() || !(mode & kNoTextWhenDisabled)) {
        UDrawPort port(this);
        FTypes::Rect r(0, 0, getWidth(), getHeight());
        r.offset(textOffset);
        if (mode & kRollover)
            r.left += 3;
        // The text sinks with the pressed face by one pixel.
        if ((m == kPush || m == kButton) && lit)
            r.offset(1, 1);
        UColor color = textColor;
        // The disabled colour overrides one chosen for the font.
        if (!value->isEnabled())
            color = scheme->getColor(21);
        else if (font.getColor() != black)
            color = font.getColor();
        // Works on a copy, so the colour picked for this drawing does not become the font's own
        // and get read as chosen next time.
        UFont f(font);
        f.setColor(color);
        f.setVariant(0);
        port.setFont(f);
        if (textOffset.x != 0)
            textFlags |= 1;
        if (textOffset.y != 0)
            textFlags |= 0x10;
        port.drawStringInRect(getName(), r, textFlags, 0);
    }
    return true;
}

bool UTextSwitch::redrawRect(const FTypes::Rect& r)
{
    // A rollover switch may have no face at all, so the window has to repaint what is behind it or
    // old text would remain.
    if (!(mode & kRollover))
        return USwitch::redrawRect(r);
    if (!isVisible())
        return false;
    invalidRect(r);
    if (!isUpdateDeferred())
        if (UWindow* window = getWindow())
            window->redrawWindow(false);
    return true;
}

void UTextSwitch::setName(const char* text)
{
    FTypes::String current(getName());
    // An unchanged text ends here without a redraw; null compares as the empty text.
    if (current.compare(text ? text : "", 0) == 0)
        return;
    USwitch::setName(text);
    redrawRect(getBounds());
}

// Only ever widens, and only a switch with a text and no bitmap. A text of 60 needs 85: a frame
// 100 wide stays, while one of 70 grows by 15 on the side its attachment leaves free.
void UTextSwitch::sizeToFit(int32_t, int32_t)
{
    if (bitmap || !getName()[0])
        return;
    const int32_t need = font.getStringWidth(getName()) + 25;
    if (frame.getWidth() >= need)
        return;
    applyFittedFrame(this, widenByAttachment(frame, need, getAttachment()));
}

void UStateTextSwitch::initTexts(const char* normal, const char* active)
{
    activeFont = getScheme()->getFont(6);
    activeFont.setColor(UColor(0));
    activeFont.setVariant(0);
    normalFont = activeFont;
    normalText.assign(normal ? normal : "");
    activeText.assign(active ? active : "");
    // Taken from the frame as it is now, in the switch's own coordinates. It must follow the base
    // constructor, which may have fitted the frame to the bitmap.
    textRect = URect(0, 0, frame.getWidth(), frame.getHeight());
}

UStateTextSwitch::UStateTextSwitch(const FTypes::Rect& frame, UBitmap* b, const char* normal, const char* active,
                                   UValue* v, int32_t m)
    : USwitch(frame, v, b, m)
{
    initTexts(normal, active);
}

UStateTextSwitch::UStateTextSwitch(const FTypes::Rect& frame, UBitmap* b, const char* normal, const char* active,
                                   int32_t m)
    : UStateTextSwitch(frame, b, normal, active, nullptr, m)
{
}

// Picks the text for the current look, or null for none. A disabled switch shows no text.
const char* UStateTextSwitch::getShownText() const
{
    if (!value->isEnabled())
        return nullptr;
    // The whole mode word counts: any option bit shows no text.
    if (mode == kPush || mode == kButton)
        return getStateFrame() != 0 ? activeText.text() : normalText.text();
    if (mode == kOnOff || mode == kOn) {
        const int32_t index = getFrameIndex();
        // With two looks per group, frames 0 and 1 are off and 2 and 3 are on, the odd ones
        // pressed. Frames 1 and 2 are therefore "turning on" and "on", so the text already shows
        // what the release will bring.
        return index == 1 || index == 2 ? activeText.text() : normalText.text();
    }
    return nullptr;
}

bool UStateTextSwitch::draw(const FTypes::Rect& update)
{
    USwitch::draw(update);
    const char* text = getShownText();
    if (!text)
        return true;
    // Compares addresses and not contents: getShownText() returns one of the two members' own
    // buffers.
    const bool active = text == activeText.text();
    UDrawPort port(this);
    port.setFont(active ? activeFont : normalFont);
    port.drawStringInRect(text, textRect, 0, 0);
    return true;
}

UCustomSwitch::UCustomSwitch(const FTypes::Rect& frame, UValue* v, DrawFunction function, int32_t m, UBitmap* b)
    : USwitch(frame, v, b, m)
    , drawFunction(function)
{
}

UCustomSwitch::UCustomSwitch(const FTypes::Rect& frame, DrawFunction function, int32_t m, UBitmap* b)
    : UCustomSwitch(frame, nullptr, function, m, b)
{
}

bool UCustomSwitch::draw(const FTypes::Rect& update)
{
    if (bitmap)
        USwitch::draw(update);
    if (drawFunction) {
        UDrawPort port(this);
        FTypes::Rect client = getClientRect();
        // Runs after the bitmap and so draws on top of it. The flag is true only for frame 1; a
        // merely hovered switch passes false.
        drawFunction(&port, &client, getStateFrame() == 1, value);
    }
    return true;
}

// Keeps the frame as given and treats the bitmap as a single icon, where USwitch would fit itself
// to a strip of frames.
UTransparentButton::UTransparentButton(const FTypes::Rect& frame, UBitmap* b, int32_t m)
    : USwitchBase(frame, b, m)
{
}

UTransparentButton::UTransparentButton(const FTypes::Rect& frame, const char* title, int32_t m)
    : USwitchBase(frame, nullptr, m)
{
    setName(title);
}

UTransparentButton::UTransparentButton(const FTypes::Rect& frame, UValue* v, UBitmap* icon, int32_t m,
                                       const char* title)
    : USwitchBase(frame, v, icon, m)
{
    if (title)
        setName(title);
}

bool UTransparentButton::draw(const FTypes::Rect&)
{
    const bool rollover = mode & kRollover;
    const bool noDraw = mode & kNoDraw;
    // kNoDraw alone hides everything, title and icon included. Together with kRollover it hides
    // the button only until it is hovered or on.
    if (noDraw && !rollover)
        return true;
    const int32_t s = getStateFrame();
    const bool on = value->getValue() > value->getMin() || s == 1;
    // In kMultiple mode a value above the minimum does not make the button hot. Such a button gets
    // a pressed bevel but, with kRollover, no filled face until it is hovered or pressed.
    const bool hot = s > 0 || (on && getClickMode() != kMultiple);
    if (noDraw && !hot && !on)
        return true;
    const bool hasTitle = getName()[0] != 0;
    UScheme* scheme = getScheme();
    UDrawPort port(this);
    FTypes::Rect rect = getClientRect();
    FTypes::Rect inner = rect;
    // The bevel's lines run on the right and bottom edges themselves, so they are pulled in by one
    // pixel to stay inside the view.
    inner.right -= 1;
    inner.bottom -= 1;
    if (!noDraw || hasTitle) {
        bool fill = true;
        UColor face(5);
        if (rollover) {
            fill = hot;
            if (UScheme* app = UScheme::getApplicationScheme())
                app->findColor("rolloverButton", face);
        } else {
            // Without kRollover the face is filled every time, in the scheme's own brush colour.
            face = scheme->getBrush(0).color;
        }
        if (fill) {
            port.setBrush(UBrush(face));
            port.fillRect(rect);
        }
    }
    if (!rollover || hot || on) {
        if (on)
            scheme->drawBevelPressed(port, inner);
        else
            scheme->drawBevel(port, inner);
    }
    int32_t textLeft = 0;
    if (bitmap) {
        FTypes::Rect r(0, 0, bitmap->getWidth(), bitmap->getHeight());
        // With a title the icon moves to the left edge and the text starts after it: an icon 16
        // wide covers 3 to 19 and the text begins at 22. Without one it sits in the middle.
        if (hasTitle) {
            r.centerVertically(rect);
            r.offset(3, 0);
            textLeft = r.right + 3;
        } else {
            r.centerIn(rect);
        }
        // The icon sinks with a pressed face, except on a rollover button that draws its face
        // normally.
        if (on && (!rollover || noDraw))
            r.offset(1, 1);
        port.drawBitmap(bitmap, FTypes::Point(r.left, r.top),
                        value->isEnabled() ? kSwitchDrawKeyed : kSwitchDrawKeyedGrey);
    }
    if (hasTitle) {
        UFont f(scheme->getFont(2));
        f.setVariant(0);
        f.setColor(scheme->getColor(value->isEnabled() ? 20 : 21));
        port.setFont(f);
        port.drawStringInRect(getName(), FTypes::Rect(textLeft, 0, getWidth() - textLeft, getHeight()),
                              bitmap ? 1 : 0, 0);
    }
    if (hasFocus())
        drawFocusFrame(true);
    return true;
}

bool UTransparentButton::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return false;
    // The button may leave its background bare, so it is never painted directly here; the window
    // redraws it along with what lies behind. While updates are deferred, marking the area is
    // enough.
    invalidRect(r);
    if (!isUpdateDeferred())
        if (UWindow* window = getWindow())
            window->redrawWindow(false);
    return true;
}
