#include "framework/gui/lists/uoptiontoggle.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/lists/upopupselector.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(UOptionToggle, UTextDisplay)

UOptionToggle::UOptionToggle(const FTypes::Rect& r, int32_t s, UValue* v, const char* title, int32_t width)
    : UTextDisplay(r, s, v ? v : static_cast<UValue*>(new UIntValue(0, 1)), title, width)
{
    if (!v)
        value->release();
    sizeToFit(0, 0);
    resetBounds();
}

bool UOptionToggle::onMouseDown(const FTypes::Point&)
{
    if (!value || !value->isEnabled())
        return true;
    const bool bracket = value->hasEditBracket();
    if (bracket)
        value->beginEdit();
    if (value->getValue() >= value->getMax())
        value->setValueNotify(value->getMin());
    else if (value->getMode() == UValue::kModeTwoState)
        value->setValueNotify(value->getMax());
    else
        value->increment();
    if (bracket) {
        redraw();
        UWindowServices& services = UWindowServices::get();
        while ((services.getMouseButtons() & UInputState::kPrimaryButton) && services.trackIdle()) {
        }
        value->endEdit();
    }
    return true;
}
