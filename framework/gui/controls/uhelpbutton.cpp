/*
 * Opens a help page when the button's value reports a click, and holds the helpers that the help
 * switch uses too. The control registers as its value's target, the value calls update, and update
 * picks a topic and passes it to the window services. Whenever the value is replaced or the
 * control dies, the target has to be released while the old value pointer is still in place.
 */
#include "framework/gui/controls/uhelpbutton.h"

#include "framework/core/utranslator.h"
#include "framework/gui/controls/uhelpbuttonshared.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

CM_IMPLEMENT_CLASS(UHelpButton, UTextButton)

namespace helpbutton {

const char* helpControlTitle(const char* title)
{
    // Only null selects the default; an empty title stays empty.
    return title ? title : translateLiteral(kHelpControlTitle);
}

void helpControlListen(UControl* control, UValue* value)
{
    if (!value)
        return;
    value->setTarget(control, 0, false);
    value->removeDependent(control);
}

void helpControlForget(UControl* control, UValue* value)
{
    // A copy shares the value without being its target, so its end must not cut off the original.
    if (value && value->getTarget() == control)
        value->setTarget(nullptr, 0, false);
}

bool helpControlClicked(UValue* value, CmObject* sender, int32_t message)
{
    // The return to 0 after a click is a change too and must not open the page again.
    return value && sender == value && message == kChanged && value->getValue() != 0;
}

void helpControlShow(const char* topic)
{
    if (topic && *topic)
        UWindowServices::get().showHelpTopic(topic);
}

} // namespace helpbutton

UHelpButton::UHelpButton()
{
    UView::setName(helpbutton::helpControlTitle(nullptr));
    helpbutton::helpControlListen(this, value);
}

UHelpButton::UHelpButton(const FTypes::Rect& frame, int32_t style, const char* title, const char* text)
    : UTextButton(frame, style, nullptr, helpbutton::helpControlTitle(title))
    , locator(text ? text : "")
{
    helpbutton::helpControlListen(this, value);
}

UHelpButton::UHelpButton(const UHelpButton& other)
    : UTextButton(other)
    , locator(other.locator)
{
}

UHelpButton::~UHelpButton()
{
    helpbutton::helpControlForget(this, value);
}

void UHelpButton::setValue(UValue* v)
{
    // This must precede the base call, which may replace the value; listening follows it to reach
    // the new one.
    helpbutton::helpControlForget(this, value);
    UTextButton::setValue(v);
    helpbutton::helpControlListen(this, value);
}

void UHelpButton::setupSchemeControl(const FTypes::Rect& frame, int32_t s, UValue*, const char* title)
{
    UTextButton::setupSchemeControl(frame, s, nullptr, helpbutton::helpControlTitle(title));
}

void UHelpButton::setLocator(const char* text)
{
    locator = text ? text : "";
    if (UWindow* w = getWindow())
        w->setHelpTopic(locator.text());
}

void UHelpButton::update(CmObject* sender, int32_t message)
{
    if (sender != value) {
        // Other senders go straight to UView, passing over the text button's own handling.
        UView::update(sender, message);
        return;
    }
    if (!helpbutton::helpControlClicked(value, sender, message))
        return;
    const char* topic = locator.text();
    // Without a locator of its own the button asks for the window's topic at click time, so later
    // changes to it count.
    if (locator.length() == 0)
        if (UWindow* w = getWindow())
            topic = w->getHelpTopic();
    helpbutton::helpControlShow(topic);
}

bool UHelpButton::onAttach(UView* parent)
{
    // An empty locator leaves the window's topic alone, because update falls back on it.
    if (locator.length() > 0)
        if (UWindow* w = getWindow())
            w->setHelpTopic(locator.text());
    return UTextButton::onAttach(parent);
}
