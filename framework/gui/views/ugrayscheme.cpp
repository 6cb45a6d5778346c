/*
 * Fills the scheme's colours from the shared table, then puts the theme's highlight over the
 * selection colour.
 */
#include "framework/gui/views/ugrayscheme.h"

#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uschemeshared.h"
#include "framework/gui/views/uwindow.h"
#include "platform/theme/theme.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(UGrayScheme, UScheme)

bool UGrayScheme::loadSystemColors()
{
    for (int32_t i = 0; i < kColorCount; i++)
        setColor(i, UColor(schemecolors::kSchemeColors[i].palette, 0));
    // Comes after the table so that the theme's colour wins; if the call fails, the table's stays.
    uint32_t highlight = 0;
    if (platform::theme::getHighlightColor(highlight))
        setColor(schemecolors::kSchemeSelect, UColor::fromRGB(highlight));
    return true;
}
