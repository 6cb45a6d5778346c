/*
 * Tracks which hover pad is active and mirrors that in the pads' values. Mouse events activate a
 * pad at once, after a timer or while a modifier is held, and all of them go through setActivePad.
 * The active pad and the text field that holds it are shared by all pads and carry a reference
 * each. Leaving normally deactivates the pad, but with a text field in use that waits until update
 * hears from the field.
 */
#include "framework/gui/controls/uhoverpad.h"

#include "framework/core/fmessage.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/views/uwindowservices.h"

// Registered under its own name with CmObject above it, as archives know it.
CM_IMPLEMENT_CLASS(UHoverPad, CmObject)

namespace {

UHoverPad* gActiveHoverPad = nullptr;
// A text field typed into over the active pad keeps it active until the field changes or goes.
UView* gHoverPadTextEdit = nullptr;

bool hoverPadModifierHeld()
{
    return UInputState::getKeyModifiers() != 0;
}

} // namespace

UHoverPad::UHoverPad() = default;

UHoverPad::UHoverPad(const FTypes::Rect& frame, UValue* value, int32_t flags)
    : UControl(frame, nullptr, value)
    , padFlags(flags)
{
}

UHoverPad::UHoverPad(const UHoverPad& other)
    : UControl(other)
    , padFlags(other.padFlags)
{
    // A pending timer belongs to the pad that started it.
}

UHoverPad::~UHoverPad()
{
    setActivePad(nullptr);
    stopTimer();
    if (gHoverPadTextEdit) {
        gHoverPadTextEdit->removeDependent(this);
    }
}

UHoverPad* UHoverPad::getActivePad()
{
    return gActiveHoverPad;
}

void UHoverPad::setActivePad(UHoverPad* pad)
{
    // Setting the same pad again sends no second notice.
    if (gActiveHoverPad == pad)
        return;
    if (UHoverPad* old = gActiveHoverPad) {
        // The global is cleared before the notice, so code reacting to the value finds no active
        // pad. The reference is released last because the old pad is still used until then.
        gActiveHoverPad = nullptr;
        if (old->value)
            old->value->setValueNotify(0);
        old->release();
    }
    if (pad) {
        gActiveHoverPad = pad;
        pad->addRef();
        if (pad->value)
            pad->value->setValueNotify(1);
    }
}

void UHoverPad::stopTimer()
{
    if (!timer)
        return;
    UTimer* t = timer;
    // The member is cleared first so that it never points to a destroyed timer.
    timer = nullptr;
    destroyTimer(t);
}

bool UHoverPad::onMouseEnter(const FTypes::Point&)
{
    // Without the modifier nothing starts, but onMouseMove can still activate the pad once the key
    // is down.
    if ((padFlags & kModified) && !hoverPadModifierHeld())
        return true;
    if (padFlags & kHesitate) {
        // Entering again restarts the wait instead of leaving two timers pending.
        stopTimer();
        timer = new UTimer(this, 1, kHesitation);
    } else {
        setActivePad(this);
    }
    return true;
}

bool UHoverPad::onMouseMove(const FTypes::Point&)
{
    // During text input, modifier keys belong to typing and leave the active pad as it is.
    if (!(padFlags & kModified) || UWindowServices::get().getTextInputView())
        return true;
    setActivePad(hoverPadModifierHeld() ? this : nullptr);
    return true;
}

bool UHoverPad::onMouseDown(const FTypes::Point& p)
{
    if (padFlags & kModified)
        setActivePad(hoverPadModifierHeld() ? this : nullptr);
    UView::onMouseDown(p);
    return true;
}

bool UHoverPad::onMouseLeave(const FTypes::Point&)
{
    UView* input = UWindowServices::get().getTextInputView();
    if (input && input->isKindOf("UTextEdit")) {
        // Leaving again with the same field must not add a second reference or dependency.
        if (gHoverPadTextEdit != input) {
            if (gHoverPadTextEdit) {
                gHoverPadTextEdit->removeDependent(this);
                gHoverPadTextEdit->release();
            }
            gHoverPadTextEdit = input;
            input->addRef();
            // As a dependent the pad gets the field's messages in update, which ends the hold.
            input->addDependent(this);
        }
        return true;
    }
    setActivePad(nullptr);
    stopTimer();
    return true;
}

void UHoverPad::update(CmObject* sender, int32_t message)
{
    if (sender && sender == gHoverPadTextEdit) {
        UView* edit = gHoverPadTextEdit;
        // The pointer is cleared before the reference is given up, and the local copy serves for
        // the rest.
        gHoverPadTextEdit = nullptr;
        edit->removeDependent(this);
        edit->release();
        setActivePad(nullptr);
    }
    UControl::update(sender, message);
}

int32_t UHoverPad::receiveMessage(FMessage* message)
{
    if (message && message->isName("Wheel"))
        return 0;
    if (message && message->isName("Timer")) {
        FTypes::Point p;
        // The mouse may have moved away while the timer ran, so its position is checked again.
        getMousePosition(p);
        if (containsPoint(p))
            setActivePad(this);
        auto* fired = dynamic_cast<UTimer*>(message->getObject("Timer"));
        // Clearing the member keeps stopTimer below from destroying the fired timer a second time;
        // a different pending timer is still stopped there.
        if (fired == timer)
            timer = nullptr;
        if (fired)
            destroyTimer(fired);
        stopTimer();
        return 1;
    }
    return UControl::receiveMessage(message);
}

bool UHoverPad::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return false;
    if (isUpdateDeferred()) {
        invalidRect(r);
        return true;
    }
    return draw(r);
}
