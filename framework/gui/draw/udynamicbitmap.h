#pragma once
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udelegatedbitmap.h"

#include <cstdint>

// The delegate as a nine-slice picture: the frame outside the centre stays
// unscaled at the destination's edges; edges and centre stretch, or with
// flags 1 tile downwards (left, right, centre) and with flags 2 across (top,
// bottom, centre). A destination smaller than the frame cuts the top row at
// the bottom row's start and leaves out the middle row.
class UDynamicBitmap : public UDelegatedBitmap
{
public:
    enum : uint32_t {
        kRepeatVertically = 1,   // "hrepeat" of the skins
        kRepeatHorizontally = 2, // "vrepeat"
    };

    UDynamicBitmap(UBitmap* delegate, uint32_t flags, const URect& centre);
    UDynamicBitmap(const UDynamicBitmap& other) = default;

    bool drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode) override;

    CM_DECLARE_CLASS_UNREGISTERED(UDynamicBitmap, UDelegatedBitmap)

    void drawTiles(UDrawDevice* device, const URect& piece, const URect& visible, const URect& area, bool across,
                   bool down, int16_t mode);

    URect centre;
    [[maybe_unused]] uint32_t flags;
    bool tileVertically;
    bool tileHorizontally;
};
