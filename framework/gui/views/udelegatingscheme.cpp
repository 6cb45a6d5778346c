/*
 * Passes scheme calls on to another scheme, held as a counted reference from construction to
 * destruction. The methods hand their arguments over as they came and return the parent's answer;
 * nothing is cached, so the next call sees the parent as it is then. A null parent is accepted by
 * the constructors and the destructor, but a forwarding call needs a real one.
 */
#include "framework/gui/views/udelegatingscheme.h"

#include "framework/core/ulanguage.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "platform/theme/theme.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(UDelegatingScheme, UScheme)

UDelegatingScheme::UDelegatingScheme(UScheme* parent)
    : parent(parent)
{
    if (parent)
        parent->addRef();
}

UDelegatingScheme::UDelegatingScheme(const UDelegatingScheme& other)
    : UScheme(other)
    , parent(other.parent)
{
    // Copy and original share one parent; each holds its own reference, which its destructor gives
    // back.
    if (parent)
        parent->addRef();
}

UDelegatingScheme::~UDelegatingScheme()
{
    if (parent)
        parent->release();
}

// The parent builds the control, and the arguments do not tell it which scheme forwarded the call.
// The view it returns is handed on with its reference count untouched.
UView* UDelegatingScheme::createControl(int32_t kind, const FTypes::Rect& frame, int32_t style, UValue* value,
                                        const char* title)
{
    return parent->createControl(kind, frame, style, value, title);
}

bool UDelegatingScheme::drawElement(UDrawPort& port, const FTypes::Rect& r, int32_t kind, const char* title)
{
    return parent->drawElement(port, r, kind, title);
}

// The parent's drawing code runs on the parent object. A getColor or getFont call it makes on
// itself is therefore answered there and not by a class derived from this one: the change of index
// 17 to 18 in UDialogScheme has no effect inside a forwarded drawing.
void UDelegatingScheme::drawFieldFrame(UDrawPort& port, const FTypes::Rect& r, bool flag)
{
    parent->drawFieldFrame(port, r, flag);
}
void UDelegatingScheme::drawGroupBox(UDrawPort& port, const FTypes::Rect& r, const char* title)
{
    parent->drawGroupBox(port, r, title);
}
void UDelegatingScheme::drawGroupBoxInset(UDrawPort& port, const FTypes::Rect& r, const char* title)
{
    parent->drawGroupBoxInset(port, r, title);
}
void UDelegatingScheme::drawButtonFace(UDrawPort& port, const FTypes::Rect& r)
{
    parent->drawButtonFace(port, r);
}
void UDelegatingScheme::drawButtonFacePressed(UDrawPort& port, const FTypes::Rect& r)
{
    parent->drawButtonFacePressed(port, r);
}
void UDelegatingScheme::drawTextFieldFrame(UDrawPort& port, const FTypes::Rect& r)
{
    parent->drawTextFieldFrame(port, r);
}
void UDelegatingScheme::drawInactiveFieldFrame(UDrawPort& port, const FTypes::Rect& r)
{
    parent->drawInactiveFieldFrame(port, r);
}
void UDelegatingScheme::drawBevel(UDrawPort& port, const FTypes::Rect& r)
{
    parent->drawBevel(port, r);
}
void UDelegatingScheme::drawBevelPressed(UDrawPort& port, const FTypes::Rect& r)
{
    parent->drawBevelPressed(port, r);
}
void UDelegatingScheme::drawTabPane(UDrawPort& port, const FTypes::Rect& r, bool top)
{
    parent->drawTabPane(port, r, top);
}
void UDelegatingScheme::drawTopTab(UDrawPort& port, const FTypes::Rect& r, bool front, int32_t reserved)
{
    parent->drawTopTab(port, r, front, reserved);
}
void UDelegatingScheme::drawBottomTab(UDrawPort& port, const FTypes::Rect& r, bool front, int32_t reserved)
{
    parent->drawBottomTab(port, r, front, reserved);
}
void UDelegatingScheme::drawSeparator(UDrawPort& port, const FTypes::Rect& r)
{
    parent->drawSeparator(port, r);
}
void UDelegatingScheme::drawSeparatorBar(UDrawPort& port, const FTypes::Rect& r, bool vertical)
{
    parent->drawSeparatorBar(port, r, vertical);
}
void UDelegatingScheme::drawValueBar(UDrawPort& port, const FTypes::Rect& r, float fraction, const char* text)
{
    parent->drawValueBar(port, r, fraction, text);
}
// Unlike in drawValueBar, the brush and font come from the caller and go on by reference, with no
// lookup here.
void UDelegatingScheme::drawBar(UDrawPort& port, const FTypes::Rect& r, float fraction, const char* text,
                                const UBrush& barBrush, const UFont& font)
{
    parent->drawBar(port, r, fraction, text, barBrush, font);
}
void UDelegatingScheme::drawRaisedFrame(UDrawPort& port, const FTypes::Rect& r)
{
    parent->drawRaisedFrame(port, r);
}
void UDelegatingScheme::drawSortMarker(UDrawPort& port, const FTypes::Point& origin, bool down)
{
    parent->drawSortMarker(port, origin, down);
}
void UDelegatingScheme::drawHeaderCell(UDrawPort& port, const FTypes::Rect& r, int32_t state)
{
    parent->drawHeaderCell(port, r, state);
}
void UDelegatingScheme::drawHeaderText(UDrawPort& port, const FTypes::Rect& r, const char* text)
{
    parent->drawHeaderText(port, r, text);
}
void UDelegatingScheme::drawSortIndicator(UDrawPort& port, const FTypes::Rect& r, bool descending)
{
    parent->drawSortIndicator(port, r, descending);
}
// The parent writes the size. Measuring and drawing have to go to the same scheme, or an item
// could be laid out for one font and drawn with another.
void UDelegatingScheme::measureMenuItem(const MenuItemInfo& item, FTypes::Point& size)
{
    parent->measureMenuItem(item, size);
}
void UDelegatingScheme::drawMenuItem(const MenuItemInfo& item, UDrawPort& port, const FTypes::Rect& r,
                                     int32_t state)
{
    parent->drawMenuItem(item, port, r, state);
}
