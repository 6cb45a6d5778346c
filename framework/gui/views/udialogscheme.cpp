/*
 * Changes two indices on the way to the parent scheme: 17 becomes 18 for colours, brushes and
 * pens, so the three stay in step, and 1 becomes 10 for fonts; others pass unchanged.
 */
#include "framework/gui/views/udialogscheme.h"

#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/views/uwindow.h"
#include "platform/theme/theme.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(UDialogScheme, UDelegatingScheme)

const UColor& UDialogScheme::getColor(int32_t index) const
{
    return getParent()->getColor(index == 17 ? 18 : index);
}

UBrush& UDialogScheme::getBrush(int32_t index)
{
    return getParent()->getBrush(index == 17 ? 18 : index);
}

UPen& UDialogScheme::getPen(int32_t index)
{
    return getParent()->getPen(index == 17 ? 18 : index);
}

UFont& UDialogScheme::getFont(int32_t index)
{
    return getParent()->getFont(index == 1 ? 10 : index);
}
