#include "framework/gui/lists/utexteditcell.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/uedittextcontrol.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UTextEditCell, CmObject)

namespace {

enum : uint8_t {
    kCellTab = 2,
    kCellReturn = 4,
    kCellEscape = 6,
    kCellUp = 12,
    kCellDown = 14,
    kCellPageUp = 15,
    kCellPageDown = 16,
    kCellEnter = 19,
    kCellDelete = 22,
};

// Keeps an object alive while a handler may drop the last other reference.
struct TextEditHold
{
    explicit TextEditHold(CmObject* o)
        : object(o)
    {
        object->incRef();
    }
    ~TextEditHold() { object->decRef(); }
    CmObject* object;
};

} // namespace

UTextEditCell::UTextEditCell(const UTextEditCell& other)
    : CmObject(other)
    , owner(other.owner)
    , value(other.value)
    , brush(other.brush)
    , flags(other.flags & ~kEnding)
    , text(other.text)
    , maxLength(other.maxLength)
{
}

UTextEditCell::~UTextEditCell()
{
    delete control;
}

void UTextEditCell::init(UTextDisplay* o, UValue* v)
{
    owner = o;
    value = v;
    readValue();
}

void UTextEditCell::setValue(UValue* v)
{
    value = v;
    readValue();
}

void UTextEditCell::readValue()
{
    text = "";
    if (value)
        value->toString(text);
}

void UTextEditCell::getText(FTypes::String& out) const
{
    out = control ? control->getText() : text.text();
}

void UTextEditCell::setText(const char* t)
{
    if (control) {
        control->setText(t);
        return;
    }
    text = t ? t : "";
    if (!value || !value->isEnabled())
        return;
    const bool bracket = value->hasEditBracket();
    if (bracket)
        value->beginEdit();
    value->fromString(text);
    if (bracket)
        value->endEdit();
    readValue();
}

bool UTextEditCell::refresh(bool always)
{
    const FString before(text);
    readValue();
    if (!control)
        return false;
    if (always || text.compare(before) != 0)
        control->setText(text);
    return true;
}

int32_t UTextEditCell::getTextMargin() const
{
    const int32_t style = owner ? owner->getStyle() : 0;
    if ((style & UTextDisplay::kTransparent) && !(style & UTextDisplay::kBorder))
        return 0;
    return (owner && (owner->getJustification() & UTextDisplay::kJustLeft)) ? 3 : 1;
}

void UTextEditCell::beginEditing(const UFont& font, const UBrush& b, int32_t justification)
{
    brush = b;
    if (brush.color.isEqual(font.getColor())) {
        UColor inverse = brush.color;
        inverse.invert();
        brush.color = inverse;
    }
    if (!value || !value->isEnabled() || (flags & kEnding) || !owner)
        return;
    if (!owner->getWindow() || control)
        return;
    readValue();
    URect r(owner->getClientRect());
    r.top += 1;
    r.left += 1;
    r.right -= 1;
    r.bottom -= 3;
    if (r.getHeight() < font.getSize() + 2) {
        r.top = 0;
        r.bottom = r.top + font.getSize() + 2;
    }
    // One field edits at a time: another one still editing ends first.
    if (UEditTextControl* other = UEditTextControl::getCurrent())
        if (auto* otherOwner = cmCast<UTextDisplay>(other->getOwner()))
            if (otherOwner != owner)
                otherOwner->onBlur();
    control = new UEditTextControl(owner, r, (flags & kPassword) != 0);
    control->setText(text);
    control->setFont(font);
    control->setBrush(brush);
    control->setJustification(justification);
    UWindowServices::get().setTextInputView(owner);
    control->selectAll();
    owner->invalidate();
}

void UTextEditCell::endEditing()
{
    if (!control)
        return;
    flags |= kEnding;
    FString typed(control->getText());
    delete control;
    control = nullptr;
    if (UWindow* window = owner->getWindow(); window && (window->getStyle() & 0x80000))
        window->invalidate();
    else
        owner->invalidate();
    UWindowServices::get().setCursor(owner, -1);
    if (UWindowServices::get().getTextInputView() == owner)
        UWindowServices::get().setTextInputView(nullptr);
    if (value && value->isEnabled()) {
        if (typed.compare(text) != 0) {
            setText(typed);
        } else if (value->getTarget() && endedByReturn
                   && ((flags & kAlwaysNotify) || UInputState::getKeyModifiers() != 0)) {
            value->notifyTarget();
        }
    }
    owner->changed(1);
    flags &= ~kEnding;
}

void UTextEditCell::liveUpdate()
{
    if ((flags & kImmediate) && control && value)
        value->fromString(control->getText());
}

void UTextEditCell::leaveFocus()
{
    if ((flags & kNoNavigation) || !owner)
        return;
    UWindow* window = owner->getWindow();
    if (!window)
        return;
    UWindowServices& services = UWindowServices::get();
    if (window->isKindOf("UModalDialog") || window->isKindOf("UDialog")) {
        TextEditHold hold(owner);
        owner->setFocusable(false);
        UView* next = window->findNextFocusable(owner);
        if (!next)
            next = window->findFirstFocusable();
        if (next)
            services.setFocus(next);
        owner->setFocusable(true);
        return;
    }
    for (UView* v = owner->getParent(); v; v = v->getParent())
        if (v->canTakeFocus() && v != window) {
            services.setFocus(v);
            return;
        }
    services.killFocus();
    window->setFocusView(nullptr);
}

bool UTextEditCell::onKeyDown(const UKeyCode& key)
{
    switch (key.virtualKey) {
    case kCellTab:
    case kCellPageUp:
    case kCellPageDown:
        // The controller's navigation takes these once the field has passed them on.
        return false;
    case kCellReturn:
    case kCellEnter: {
        if (!owner)
            return true;
        TextEditHold hold(owner);
        endedByReturn = true;
        owner->onBlur();
        endedByReturn = false;
        leaveFocus();
        if (UWindow* window = owner->getWindow()) {
            if (window->isKindOf("UModalDialog") && (window->getStyle() & UWindow::kReturnToDialog))
                window->onKeyDown(key);
            else if (flags & kCloseWindow)
                window->postClose();
        }
        return true;
    }
    case kCellEscape: {
        if (!value || !owner)
            return true;
        TextEditHold hold(owner);
        UValue* v = value;
        TextEditHold holdValue(v);
        v->enableNotify(false);
        v->setEnabled(false);
        owner->onBlur();
        leaveFocus();
        v->setEnabled(true);
        v->enableNotify(true);
        if (flags & kCloseWindow)
            if (UWindow* window = owner->getWindow())
                window->postClose();
        return true;
    }
    case kCellUp:
    case kCellDown:
        if (value && (value->getMode() == UValue::kModeRange || value->getMode() == UValue::kModeList)) {
            if (key.virtualKey == kCellUp)
                value->increment();
            else
                value->decrement();
            refresh();
            return true;
        }
        return owner && owner->getParent() ? owner->getParent()->onKeyDown(key) : false;
    default:
        break;
    }
    if (!control)
        return false;
    if (key.modifiers & (UKeyCode::kOption | UKeyCode::kCommand | UKeyCode::kControl))
        return false;
    if ((key.virtualKey >= 1 && key.virtualKey <= UKeyCode::kKeyNameCount) || maxLength < 0)
        return false;
    // Characters beyond the limit are swallowed.
    return FTypes::String(control->getText()).length() >= maxLength;
}

bool UTextEditCell::onKeyUp(const UKeyCode& key)
{
    if (key.virtualKey == kCellDelete)
        liveUpdate();
    return true;
}

int32_t UTextEditCell::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    if (message->isName("Idle"))
        return 1;
    if (message->isName("MLTE Set Focus")) {
        if (auto* view = cmCast<UView>(message->getObject("Parent")))
            view->onFocus();
        return 1;
    }
    if (!control)
        return 0;
    if (message->isName("MenuCanSelect")) {
        const int64_t tag = message->getInt("Tag");
        return tag >= 8 && tag <= 15 ? 1 : 0;
    }
    if (message->isName("MenuSelect"))
        return 1;
    return 0;
}

bool UTextEditCell::invalidateControl()
{
    if (!control)
        return false;
    owner->invalidate();
    return true;
}

bool UTextEditCell::onMouseDown(const FTypes::Point&)
{
    if (!owner || owner->hasFocus() || control)
        return false;
    UWindowServices::get().setFocus(owner);
    return true;
}

bool UTextEditCell::onMouseEnter(const FTypes::Point&)
{
    if (control)
        control->onPointerEnter();
    return false;
}
