#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

// A colour: a direct colour (index -1) of three 16-bit channels, 8-bit values
// held in the high byte, or an entry of the platform's colour table.
class UColor : public CmObject
{
public:
    static constexpr int32_t kPaletteSize = 33;

    // Palette entry 0 (black).
    UColor();
    // The system palette entry (0 to 32), as a direct colour.
    explicit UColor(int32_t paletteIndex);
    UColor(uint16_t red, uint16_t green, uint16_t blue)
        : red(red)
        , green(green)
        , blue(blue)
    {
    }
    UColor(const UColor& other) = default;
    UColor& operator=(const UColor& other) = default;

    void set(uint16_t r, uint16_t g, uint16_t b)
    {
        index = -1;
        red = r;
        green = g;
        blue = b;
    }
    void setFromPalette(int32_t paletteIndex);
    // Same index, and for direct colours the same channels.
    bool isEqual(const UColor& other) const;
    using CmObject::isEqual;
    bool operator!=(const UColor& other) const { return !isEqual(other); }

    // The 33 packed 0xRRGGBB entries.
    static const uint32_t* getSystemPalette();

    int16_t index = -1;
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;

    CM_DECLARE_CLASS(UColor, CmObject)
};
