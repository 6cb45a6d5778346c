#include "framework/gui/lists/usegmentedvaluebox.h"

#include "framework/core/fmessage.h"
#include "framework/gui/controls/upopupslider.h"
#include "framework/gui/controls/uupdownbox.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/uedittextcontrol.h"
#include "framework/gui/lists/uvaluebox.h"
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

CM_IMPLEMENT_CLASS(USegmentedValueBox, UTextDisplay)

USegmentedValueBox::USegmentedValueBox(const FTypes::Rect& r, int32_t s, const char* title, UValue* v)
    : UTextDisplay(r, s, v, title, -1)
{
    brush = scheme()->getBrush(12);
    resetBounds();
    if (getName()[0])
        setValueWidth(std::min(100, getWidth()));
    setFocusable(true);
    if (value)
        value->toString(text);
}

void USegmentedValueBox::update(CmObject* sender, int32_t message)
{
    if (sender == value && message == kChanged)
        value->toString(text);
    UTextDisplay::update(sender, message);
}

bool USegmentedValueBox::draw(const FTypes::Rect&)
{
    UDrawPort port(this);
    port.setBrush(brush);
    port.fillRect(getClientRect());
    return true;
}
