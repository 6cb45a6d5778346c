#include "framework/gui/lists/utextedit.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/uedittextcontrol.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UTextEdit, UTextDisplay)

UTextEdit::UTextEdit(const FTypes::Rect& r, int32_t s, UValue* v, const char* title, int32_t width)
    : UTextDisplay(r, s, v, title, width)
{
    setupField();
}

UTextEdit::UTextEdit(const FTypes::Rect& r, int32_t s, const char* t, const char* title, int32_t width)
    : UTextDisplay(r, s, nullptr, title, width)
{
    value->fromStringSilently(t ? t : "", false);
    setupField();
}

UTextEdit::UTextEdit() = default;

UTextEdit::UTextEdit(const UTextEdit& other)
    : UTextDisplay(other)
    , cell(other.cell)
{
    cell.init(this, value);
}

UTextEdit::~UTextEdit()
{
    cell.endEditing();
}

void UTextEdit::setupField()
{
    setFocusable(!(style & kDoubleClick));
    cell.init(this, value);
    cell.setFlag(UTextEditCell::kImmediate, (style & kImmediate) != 0);
    if (!(style & kSizeDisplay))
        sizeToFit(0, 0);
}

int32_t UTextEdit::receiveMessage(FMessage* message)
{
    if (message && message->isName("Wheel"))
        return UControl::receiveMessage(message);
    if (message && message->isName("SyncValue")) {
        if (cell.isEditing() && value)
            value->fromString(cell.getControl()->getText());
        return 1;
    }
    if (cell.receiveMessage(message) == 1)
        return 1;
    return UControl::receiveMessage(message);
}

bool UTextEdit::draw(const FTypes::Rect& update)
{
    if (!cell.isEditing())
        return UTextDisplay::draw(update);
    if (style & kNoDraw)
        return true;
    UDrawPort port(this);
    applyBrush(port);
    port.fillRect(getClientRect());
    cell.getControl()->draw(port);
    return true;
}

bool UTextEdit::redrawRect(const FTypes::Rect& r)
{
    if (cell.isEditing()) {
        // A plain redraw keeps what is being typed; only a new value text replaces it.
        cell.refresh(false);
        return cell.invalidateControl();
    }
    cell.refresh();
    return UTextDisplay::redrawRect(r);
}

bool UTextEdit::onMouseDown(const FTypes::Point&)
{
    if ((style & kDoubleClick) && !UWindowServices::get().isDoubleClick())
        return false;
    if (hasFocus() || cell.isEditing())
        return false;
    if (style & kDoubleClick) {
        // A double click edits a field that Tab never stops in.
        setFocusable(true);
        UWindowServices::get().setFocus(this);
        setFocusable(false);
        return true;
    }
    UWindowServices::get().setFocus(this);
    return true;
}

bool UTextEdit::onMouseEnter(const FTypes::Point& p)
{
    cell.onMouseEnter(p);
    return UTextDisplay::onMouseEnter(p);
}

bool UTextEdit::onMouseLeave(const FTypes::Point& p)
{
    if (cell.isEditing())
        cell.getControl()->onPointerLeave();
    return UTextDisplay::onMouseLeave(p);
}

bool UTextEdit::onKeyDown(const UKeyCode& key)
{
    if (cell.onKeyDown(key))
        return true;
    UEditTextControl* control = cell.getControl();
    if (!control)
        return false;
    const int32_t before = FTypes::String(control->getText()).length();
    (void)before;
    if (!control->handleKey(key))
        return false;
    cell.liveUpdate();
    invalidate();
    return true;
}

bool UTextEdit::onKeyUp(const UKeyCode& key)
{
    return cell.onKeyUp(key);
}

void UTextEdit::onFocus()
{
    cell.setFlag(UTextEditCell::kNoNavigation, (style & kNoNavigation) != 0);
    cell.setFlag(UTextEditCell::kAlwaysNotify, (style & kAlwaysNotify) != 0);
    cell.setFlag(UTextEditCell::kCloseWindow, (style & kCloseWindow) != 0);
    cell.beginEditing(*getFont(), getCurrentBrush(), justification);
}

void UTextEdit::onBlur()
{
    cell.endEditing();
}

bool UTextEdit::syncNativeFrames()
{
    cell.endEditing();
    return UTextDisplay::syncNativeFrames();
}

bool UTextEdit::onDetach(UView* p)
{
    cell.endEditing();
    return UTextDisplay::onDetach(p);
}

bool UTextEdit::onAttach(UView* p)
{
    cell.refresh();
    return UTextDisplay::onAttach(p);
}

void UTextEdit::setValue(UValue* v)
{
    cell.setValue(v);
    UTextDisplay::setValue(v);
    cell.setValue(value);
}

void UTextEdit::setStyle(int32_t bits)
{
    style = bits;
    setFocusable(!(style & kDoubleClick));
}

void UTextEdit::getText(FTypes::String& out)
{
    out = "";
    if (value && !value->isEnabled() && (style & kHideInactive))
        return;
    cell.getText(out);
}

void UTextEdit::setText(const char* t)
{
    cell.setText(t);
}
