#include "framework/gui/draw/ucolor.h"

CM_IMPLEMENT_CLASS(UColor, CmObject)

namespace {

// The built-in system palette as packed 0xRRGGBB values.
constexpr uint32_t kSystemPalette[UColor::kPaletteSize] = {
    0x000000, 0xFFFFFF, 0xEBEBEB, 0xEBEBEB, 0xDEDEDE, 0xC8C8C8, 0xB4B4B4, 0xA0A0A0, 0x8C8C8C,
    0x787878, 0x6E6E6E, 0x505050, 0xFF0000, 0xFF7D7D, 0x5A0000, 0x00FF00, 0x8CFF8C, 0x005A00,
    0x0000FF, 0x99C1FF, 0x00005A, 0xFF00FF, 0xFFA3FF, 0x700070, 0xFFFF00, 0xFFFFC8, 0x646400,
    0xFFA500, 0xFFD564, 0x9F6700, 0xFFCC66, 0x323232, 0x464646,
};

} // namespace

UColor::UColor()
{
    setFromPalette(0);
}

UColor::UColor(int32_t paletteIndex)
{
    setFromPalette(paletteIndex);
}

void UColor::setFromPalette(int32_t paletteIndex)
{
    // An index outside the table gives black rather than reading past it.
    uint32_t rgb = paletteIndex >= 0 && paletteIndex < kPaletteSize ? kSystemPalette[paletteIndex] : 0;
    index = -1;
    red = uint16_t(((rgb >> 16) & 0xFF) << 8);
    green = uint16_t(((rgb >> 8) & 0xFF) << 8);
    blue = uint16_t((rgb & 0xFF) << 8);
}

bool UColor::isEqual(const UColor& other) const
{
    if (index != other.index)
        return false;
    return index >= 0 || (red == other.red && green == other.green && blue == other.blue);
}

const uint32_t* UColor::getSystemPalette()
{
    return kSystemPalette;
}
