/*
 * Extends the standard tooltip with the current value of the control under the mouse. updateText()
 * asks composeText() for the tracked view's text and falls back to the base class when there is
 * none.
 */
#include "sampler/editor/controllers/vstooltipdisplay.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vstopeditor.h"

#include <cstring>

bool VsToolTipDisplay::composeText(UView* view, FTypes::String& text)
{
    if (!view || !view->isKindOf("UControl"))
        return false;
    UValue* value = static_cast<UControl*>(view)->getValue();
    // A plain UValue is left to the standard tooltip, as is a value with empty text below.
    if (!value || value->isTypeOf("UValue"))
        return false;
    FTypes::String valueText;
    value->toString(valueText);
    if (valueText.isEmpty())
        return false;
    FTypes::String tip;
    view->getTooltip(tip, FTypes::Point());
    // A menu value shows its tip alone. Others combine both: "Level" and "50" give "Level [50]".
    if (value->isTypeOf("UMenuValue"))
        text = tip;
    else
        text.printf("%s [%s]", tip.text(), valueText.text());
    return true;
}

void VsToolTipDisplay::updateText(const FTypes::Point& p)
{
    FTypes::String text;
    if (composeText(getTrackedView(), text)) {
        // Without a tip value the composed text is dropped, and the base class is not asked
        // either.
        if (UStringValue* tip = getTipValue())
            tip->fromString(text.text());
        return;
    }
    UToolTipDisplay::updateText(p);
}
