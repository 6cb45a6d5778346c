/*
 * Gives a text switch the help button's click behaviour through the shared helpers. Construction
 * and setValue make the switch its value's target, update turns a click into a help page, and
 * destruction gives the target up. Unlike the button, it does not fall back on the window's topic.
 */
#include "framework/gui/controls/uhelpswitch.h"

#include "framework/gui/controls/uhelpbuttonshared.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uwindow.h"

CM_IMPLEMENT_CLASS(UHelpSwitch, UTextSwitch)

UHelpSwitch::UHelpSwitch()
{
    // Button mode is set by hand here; the other constructor passes it to the base.
    mode = kButton;
    UTextSwitch::setName(helpbutton::helpControlTitle(nullptr));
    helpbutton::helpControlListen(this, value);
}

UHelpSwitch::UHelpSwitch(const FTypes::Rect& frame, const char* title, const char* text, UBitmap* bitmap)
    : UTextSwitch(frame, bitmap, helpbutton::helpControlTitle(title), kButton)
    , locator(text ? text : "")
{
    helpbutton::helpControlListen(this, value);
}

// No listening here: taking over the shared value would silence the original.
UHelpSwitch::UHelpSwitch(const UHelpSwitch& other)
    : UTextSwitch(other)
    , locator(other.locator)
{
}

UHelpSwitch::~UHelpSwitch()
{
    helpbutton::helpControlForget(this, value);
}

void UHelpSwitch::setValue(UValue* v)
{
    // The old value is released before the base call can replace the pointer.
    helpbutton::helpControlForget(this, value);
    UTextSwitch::setValue(v);
    helpbutton::helpControlListen(this, value);
}

void UHelpSwitch::setLocator(const char* text)
{
    locator = text ? text : "";
    if (UWindow* w = getWindow())
        w->setHelpTopic(locator.text());
}

void UHelpSwitch::update(CmObject* sender, int32_t message)
{
    if (sender != value) {
        UView::update(sender, message);
        return;
    }
    // With an empty locator the click opens nothing.
    if (helpbutton::helpControlClicked(value, sender, message))
        helpbutton::helpControlShow(locator.text());
}

bool UHelpSwitch::onAttach(UView* parent)
{
    if (UWindow* w = getWindow())
        w->setHelpTopic(locator.text());
    return UTextSwitch::onAttach(parent);
}
