/*
 * Converts a theme item's float channels to and from 16-bit colours and stores them as the
 * attributes "red", "green" and "blue".
 */
#include "framework/gui/skins/ucolorthemeitem.h"

#include "framework/xml/fattributes.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(UColorThemeItem, CmObject)

namespace {

// Puts an 8-bit level in the high byte, cutting off the fraction: 0.5 gives 127.5, then 127, then
// 0x7F00. Values outside 0 to 1 are clamped.
uint16_t themeChannel16(float c)
{
    if (c < 0)
        return 0;
    if (c > 1)
        return 0xFF00;
    return uint16_t(int32_t(c * 255.0f) * 256);
}

} // namespace

UColorThemeItem::UColorThemeItem(const char* itemName)
    : name(itemName)
{
}

void UColorThemeItem::toColor(UColor& color) const
{
    color.set(themeChannel16(red), themeChannel16(green), themeChannel16(blue));
}

void UColorThemeItem::fromColor(const UColor& color)
{
    red = float(color.red >> 8) / 255.0f;
    green = float(color.green >> 8) / 255.0f;
    blue = float(color.blue >> 8) / 255.0f;
}

bool UColorThemeItem::storeAttributes(FAttributes& list) const
{
    list.setFloat("red", double(red));
    list.setFloat("green", double(green));
    list.setFloat("blue", double(blue));
    return true;
}

bool UColorThemeItem::loadAttributes(FAttributes& list)
{
    // Each channel is assigned only when its attribute was read, so a partial list leaves the
    // others alone.
    double v = 0;
    if (list.getFloat("red", v))
        red = float(v);
    if (list.getFloat("green", v))
        green = float(v);
    if (list.getFloat("blue", v))
        blue = float(v);
    return true;
}
