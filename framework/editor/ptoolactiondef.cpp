#include "framework/editor/ptoolactiondef.h"

#include "framework/core/utranslator.h"
#include "framework/editor/geditmodifierpreferenceshared.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/uvalue.h"

#include <cstdio>

void PToolActionDef::cellText(GEditModifiers* set, int32_t column, int32_t row, FTypes::String& text)
{
    text = "";
    if (!set || row < 0 || row >= set->getActionCount())
        return;
    if (column == 0) {
        text = translateLiteral(set->getActionName(row));
    } else if (column == 1) {
        auto bits = int32_t(set->getModifiersAt(row));
        if (bits)
            editmodifierpreference::editModifierKeysText(bits, text);
        else
            text = translateLiteral("(none)");
    }
}

bool PToolActionDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    if (!modifiers)
        return false;
    FTypes::String text;
    cellText(modifiers, column, row, text);
    if (text.length() > 0)
        port.drawStringInRect(text.text(), rect, 1, 4);
    return true;
}
