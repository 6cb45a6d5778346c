#include "framework/gui/controls/uhelpbutton.h"

#include "framework/core/utranslator.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

CM_IMPLEMENT_CLASS(UHelpButton, UTextButton)
CM_IMPLEMENT_CLASS(UHelpSwitch, UTextSwitch)

namespace {

constexpr const char* kHelpControlTitle = "Help";

const char* helpControlTitle(const char* title)
{
    return title ? title : translateLiteral(kHelpControlTitle);
}

// The control hears its value as the target of user edits only: as a
// dependent as well it would hear each click twice, and every other change.
void helpControlListen(UControl* control, UValue* value)
{
    if (!value)
        return;
    value->setTarget(control, 0, false);
    value->removeDependent(control);
}

// A value shared with a copy must not keep a dead target.
void helpControlForget(UControl* control, UValue* value)
{
    if (value && value->getTarget() == control)
        value->setTarget(nullptr, 0, false);
}

bool helpControlClicked(UValue* value, CmObject* sender, int32_t message)
{
    return value && sender == value && message == kChanged && value->getValue() != 0;
}

void helpControlShow(const char* topic)
{
    if (topic && *topic)
        UWindowServices::get().showHelpTopic(topic);
}

} // namespace

// ---- UHelpButton ----

UHelpButton::UHelpButton()
{
    UView::setName(helpControlTitle(nullptr));
    helpControlListen(this, value);
}

UHelpButton::UHelpButton(const FTypes::Rect& frame, int32_t style, const char* title, const char* text)
    : UTextButton(frame, style, nullptr, helpControlTitle(title))
    , locator(text ? text : "")
{
    helpControlListen(this, value);
}

UHelpButton::UHelpButton(const UHelpButton& other)
    : UTextButton(other)
    , locator(other.locator)
{
}

UHelpButton::~UHelpButton()
{
    helpControlForget(this, value);
}

void UHelpButton::setValue(UValue* v)
{
    helpControlForget(this, value);
    UTextButton::setValue(v);
    helpControlListen(this, value);
}

void UHelpButton::setupSchemeControl(const FTypes::Rect& frame, int32_t s, UValue*, const char* title)
{
    UTextButton::setupSchemeControl(frame, s, nullptr, helpControlTitle(title));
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
        UView::update(sender, message);
        return;
    }
    if (!helpControlClicked(value, sender, message))
        return;
    const char* topic = locator.text();
    if (locator.length() == 0)
        if (UWindow* w = getWindow())
            topic = w->getHelpTopic();
    helpControlShow(topic);
}

bool UHelpButton::onAttach(UView* parent)
{
    if (locator.length() > 0)
        if (UWindow* w = getWindow())
            w->setHelpTopic(locator.text());
    return UTextButton::onAttach(parent);
}

// ---- UHelpSwitch ----

UHelpSwitch::UHelpSwitch()
{
    mode = kButton;
    UTextSwitch::setName(helpControlTitle(nullptr));
    helpControlListen(this, value);
}

UHelpSwitch::UHelpSwitch(const FTypes::Rect& frame, const char* title, const char* text, UBitmap* bitmap)
    : UTextSwitch(frame, bitmap, helpControlTitle(title), kButton)
    , locator(text ? text : "")
{
    helpControlListen(this, value);
}

UHelpSwitch::UHelpSwitch(const UHelpSwitch& other)
    : UTextSwitch(other)
    , locator(other.locator)
{
}

UHelpSwitch::~UHelpSwitch()
{
    helpControlForget(this, value);
}

void UHelpSwitch::setValue(UValue* v)
{
    helpControlForget(this, value);
    UTextSwitch::setValue(v);
    helpControlListen(this, value);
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
    if (helpControlClicked(value, sender, message))
        helpControlShow(locator.text());
}

bool UHelpSwitch::onAttach(UView* parent)
{
    if (UWindow* w = getWindow())
        w->setHelpTopic(locator.text());
    return UTextSwitch::onAttach(parent);
}
