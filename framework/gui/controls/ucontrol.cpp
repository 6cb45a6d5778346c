/*
 * Ties a view to a value object that holds the number, range, enabled state, target and tag. The
 * control registers as a dependent of the value, so a change made anywhere comes back through
 * update, which adjusts the enabled state and focus and redraws. The constructors and setValue put
 * an integer value of 0 to 100 in place of a null, which is why the other methods use the value
 * unchecked. Wheel turns, resets and click notices also work on the value and not on the view.
 */
#include "framework/gui/controls/ucontrol.h"

#include "framework/base/cmstring.h"
#include "framework/core/fcontroller.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/core/geditmodifiers.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/base/upoint.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"

#include <algorithm>
#include <cstdint>

CM_IMPLEMENT_CLASS(UControl, UView)
CM_IMPLEMENT_CLASS_ABSTRACT(UDialogControl, UControl)

namespace {

const FInitializer ucontrolInitializer(&UControl::registerEditModifiers, "UControl");

} // namespace

UControl::UControl(const FTypes::Rect& r, const char* title, int32_t v, int32_t minimum, int32_t maximum)
    : UView(r, title)
    , value(new UIntValue(minimum, maximum))
{
    // The start value is set before the control registers, so a half-built control gets no notice
    // of it.
    value->setValue(v);
    value->addDependent(this);
    UView::setEnabled(value->isEnabled());
}

UControl::UControl(const FTypes::Rect& r, const char* title, UValue* v)
    : UView(r, title)
    , value(v)
{
    // A caller's value needs a reference for the control, while a new one already carries its
    // creator's; the destructor releases one in either case.
    if (value)
        value->incRef();
    else
        value = new UIntValue(0, 100);
    value->addDependent(this);
    UView::setEnabled(value->isEnabled());
}

UControl::UControl(const FTypes::Rect& r, const char* title, int32_t v, int32_t minimum, int32_t maximum,
                   int32_t defaultValue)
    : UView(r, title)
    , value(new UIntDefValue(minimum, maximum, defaultValue))
{
    value->setValue(v);
    value->addDependent(this);
    UView::setEnabled(value->isEnabled());
}

UControl::UControl()
    : value(new UIntValue(0, 100))
{
}

// The copy holds a reference of its own, so the shared value cannot go
// while the copy lives; it does not follow the value's notices.
UControl::UControl(const UControl& other)
    : UView(other)
    , value(other.value)
{
    if (value)
        value->incRef();
}

UControl::~UControl()
{
    if (value) {
        // The value may be shared and outlive the control, so it must forget the control first or
        // it would notify a dead object.
        value->removeDependent(this);
        value->decRef();
    }
}

void UControl::setValue(UValue* v)
{
    // The new reference first, so rebinding to the same value keeps it alive.
    if (v)
        v->incRef();
    else
        v = new UIntValue(0, 100);
    if (value) {
        value->removeDependent(this);
        value->decRef();
    }
    value = v;
    value->addDependent(this);
    // Announces the new value to its dependents, so this control redraws through update; a control
    // not yet attached has nothing to show.
    if (isAttached())
        value->changed(kChanged);
}

// Takes over the caller's reference and doesn't release the old value, which the caller must have
// dealt with.
void UControl::bindNew(UValue* v)
{
    value = v;
    value->addDependent(this);
}

void UControl::setIntValue(int32_t v)
{
    value->setValue(v);
}

int32_t UControl::getIntValue() const
{
    return value->getValue();
}

int32_t UControl::getMin() const
{
    return value->getMin();
}

void UControl::setMin(int32_t minimum)
{
    value->setMin(minimum);
}

int32_t UControl::getMax() const
{
    return value->getMax();
}

void UControl::setMax(int32_t maximum)
{
    value->setMax(maximum);
}

int32_t UControl::bound(int32_t v) const
{
    return value->bound(v);
}

// The state lives in the value, so controls sharing that value are enabled or disabled together.
void UControl::enable(bool state)
{
    value->setEnabled(state);
    setEnabled(state);
}

bool UControl::isEnabled() const
{
    return value->isEnabled();
}

void UControl::setTarget(CmObject* target, int32_t tag)
{
    value->setTarget(target, tag, false);
}

void UControl::setTag(int32_t tag)
{
    value->setTag(tag);
}

int32_t UControl::getTag() const
{
    return value->getTag();
}

void UControl::update(CmObject* sender, int32_t message)
{
    if (!sender || sender != value) {
        UView::update(sender, message);
        return;
    }
    if (message == kChanged) {
        const bool enabled = value->isEnabled();
        setEnabled(enabled);
        // A disabled control must not keep the keyboard focus.
        if (!enabled) {
            UWindow* window = getWindow();
            if (window && window->isFocusView(this))
                window->setFocusView(nullptr);
        }
        redrawRect(FTypes::Rect(0, 0, getWidth(), getHeight()));
    } else if (message == kDestroyed) {
        // A value whose last reference is going is left alone.
        if (value->getRefCount() > 1) {
            value->removeDependent(this);
            value->decRef();
        }
        // The control lives on with a fresh value of 0 to 100, so the pointer stays usable; the
        // old range, target and tag are gone.
        bindNew(new UIntValue(0, 100));
    }
}

int32_t UControl::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Wheel"))
        return 0;
    // Turns on this axis are reported as handled but change nothing.
    if (message->getInt("Axis") == 2)
        return 1;
    if (!value->isEnabled() || value->getMode() == UValue::kModeTwoState)
        return 0;
    value->beginEdit();
    // Any 64-bit count may arrive; beyond 32 bits every turn is a full sweep,
    // and the bound keeps the negation below defined.
    int64_t distance = std::clamp<int64_t>(message->getInt("Distance"), -INT32_MAX, INT32_MAX);
    if (value->getMode() == 4)
        distance = -distance;
    // Small or stepped ranges move one step per message, whatever the distance. The subtraction is
    // done in 64 bits because a range from a large negative minimum would overflow 32.
    if (value->isStepped() || int64_t(value->getMax()) - value->getMin() < 150) {
        if (distance < 0)
            value->decrement();
        else
            value->increment();
    } else {
        // Each unit of distance is 1% of the range, or 0.2% with shift: over 0 to 1000 a distance
        // of 3 moves the value by 30, or by 6.
        const float step = (UInputState::getKeyModifiers() & UInputState::kShift) ? 0.002f : 0.01f;
        float n = value->getNormalized() + step * float(distance);
        n = std::clamp(n, 0.0f, 1.0f);
        value->setNormalized(n);
        value->notifyTarget();
    }
    value->endEdit();
    return 1;
}

bool UControl::onAttach(UView* parent)
{
    return UView::onAttach(parent);
}

// Asks the window's controller object first, or the value's target if there is none. Only an
// answer of exactly 1 counts; otherwise the view's own tooltip is used.
void UControl::getTooltip(FTypes::String& text, const FTypes::Point& where)
{
    CmObject* receiver = nullptr;
    if (UWindow* window = getWindow())
        if (IController* controller = window->getController())
            receiver = controller->getObject();
    if (!receiver)
        receiver = value->getTarget();
    if (receiver) {
        auto* message = new FMessage("GetToolTip");
        auto* result = new CmString;
        auto* point = new UPoint(where);
        message->setObject("control", this, 0);
        message->setObject("result", result, 0);
        message->setObject("where", point, 0);
        const bool answered = receiver->receiveMessage(message) == 1;
        // The text must be copied out before the result object is released below.
        if (answered)
            text.assign(result->text());
        message->decRef();
        result->decRef();
        point->decRef();
        if (answered)
            return;
    }
    text.assign(UView::getTooltip());
}

bool UControl::resetToDefaultOnClick()
{
    int64_t modifiers = kResetModifiersDefault;
    if (GEditModifiers* set = gEditModifierPool.findModifiers(kModifierCategory))
        modifiers = set->getModifiers(kResetAction);
    // Both must match exactly: a second mouse button or one more modifier key makes this an
    // ordinary click.
    if (UInputState::getEventMouseButtons() != UInputState::kPrimaryButton || UInputState::getKeyModifiers() != int32_t(modifiers))
        return false;
    return value->resetToDefault();
}

void UControl::notifyClickListener()
{
    CmObject* target = value->getTarget();
    if (!target)
        return;
    void* obj = nullptr;
    // Targets that don't offer the interface are skipped. A successful query hands over a
    // reference, released after the call.
    if (target->queryInterface(IValueClickListener::iid, &obj) != kResultOk || !obj)
        return;
    auto* listener = static_cast<IValueClickListener*>(obj);
    listener->onValueClick(static_cast<IValue2*>(value), UInputState::getKeyModifiers());
    listener->release();
}

void UControl::focusEnclosingController(UView* view)
{
    IControllerFocus* focus = IControllerFocus::getGlobal();
    if (!view || !focus)
        return;
    // Starts at the parent, not at the view itself, and goes on outwards until an enclosing base
    // view accepts the focus.
    for (UView* v = view->getParent(); v; v = v->getParent())
        if (v->isKindOf("UBaseView") && focus->takeControllerFocus(v))
            return;
}

// Puts the default keys into the shared pool. resetToDefaultOnClick looks them up at each click,
// so a change made there applies from the next click.
bool UControl::registerEditModifiers()
{
    auto* set = new GEditModifiers(kModifierCategory);
    set->setModifiers(kResetAction, kResetModifiersDefault);
    gEditModifierPool.addModifiers(set);
    return true;
}

UDialogControl::UDialogControl(const FTypes::Rect& r, const char* title, UValue* v)
    : UControl(r, title, v)
{
}

UDialogControl::UDialogControl(const FTypes::Rect& r, const char* title, int32_t v, int32_t minimum,
                               int32_t maximum)
    : UControl(r, title, v, minimum, maximum)
{
}

UDialogControl::UDialogControl() = default;

void UDialogControl::enable(bool state)
{
    value->setEnabled(state);
    setEnabled(state);
    // The base class leaves painting to the value's notices; here the whole control is also marked
    // for redrawing.
    invalidate();
}

void UDialogControl::setName(const char* text)
{
    UView::setName(text);
    // Setting the name alone wouldn't show, since the title is drawn from it only at the next
    // paint.
    invalidate();
}
