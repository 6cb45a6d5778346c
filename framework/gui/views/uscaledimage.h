#pragma once
#include "framework/gui/views/uimage.h"

#include <cstdint>

// Stretched to the view, or with flags 0x100 fitted: proportions kept, only made smaller.
class UScaledImage : public UImage
{
public:
    enum : int32_t { kFit = 0x100 };

    UScaledImage(const FTypes::Rect& frame, UBitmap* bitmap, int32_t flags);
    UScaledImage(const UScaledImage& other) = default;

    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;

    int32_t getFlags() const { return flags; }

    CM_DECLARE_CLASS_UNREGISTERED(UScaledImage, UImage)

protected:
    int32_t flags;
};
