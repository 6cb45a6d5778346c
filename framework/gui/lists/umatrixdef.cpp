/*
 * Measures text in the view's list font and reads or sets the cell area's colours, all through the
 * back pointer to the view.
 */
#include "framework/gui/lists/umatrixdef.h"

#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/views/uscheme.h"

int32_t UMatrixDef::getTextWidth(const char* text, int16_t style)
{
    if (!view || !text)
        return 0;
    // A copy, so that the style set for measuring does not stick to the view's own font.
    UFont font(view->getListFont());
    font.setStyle(style);
    return font.getStringWidth(text);
}

const UColor& UMatrixDef::getColor(int32_t index) const
{
    return view->getClient()->getColor(index);
}

void UMatrixDef::setColor(int32_t index, const UColor& color)
{
    view->getClient()->setColor(index, color);
}

void UMatrixDef::setColor(int32_t index, const char* name)
{
    UColor color;
    if (view && UScheme::getColorOrDefault(UScheme::getApplicationScheme(), name, -1, color))
        view->getClient()->setColor(index, color);
}
