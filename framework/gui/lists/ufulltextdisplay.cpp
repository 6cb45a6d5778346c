/*
 * Draws the value's text with its unit at full length, on the brush that applyBrush sets up.
 */
#include "framework/gui/lists/ufulltextdisplay.h"

#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"

#include <cstring>
#include <mutex>

CM_IMPLEMENT_CLASS(UFullTextDisplay, UTextDisplay)

void UFullTextDisplay::getFullText(FTypes::String& text)
{
    getText(text);
    // The unit is left out only when a value exists, is disabled and the style hides inactive
    // ones; without a value it stays.
    if ((!value || value->isEnabled() || !(style & kHideInactive)) && unit.length() > 0) {
        text.append(" ");
        text.append(unit);
    }
}

void UFullTextDisplay::drawText(UDrawPort& port, const FTypes::Rect& r)
{
    FTypes::String text;
    getFullText(text);
    applyBrush(port);
    UFont f(*getFont());
    f.removeStyle(0x4);
    port.setFont(f);
    port.drawStringInRect(text, r, justification, (justification & kJustLeft) ? 3 : 1);
}
