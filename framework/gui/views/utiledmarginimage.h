#pragma once
#include "framework/gui/views/uimage.h"

#include <cstdint>

// A frame picture whose margins stay unscaled; the margin image repeats its
// centre too, the border image leaves it to what lies below.
class UTiledMarginImage : public UImage
{
public:
    UTiledMarginImage(const FTypes::Rect& frame, UBitmap* bitmap, int32_t type, const URect& margins);
    UTiledMarginImage(const FTypes::Rect& frame, UBitmap* bitmap, int32_t type, int32_t margin);
    UTiledMarginImage(const UTiledMarginImage& other) = default;

    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    void resetBounds() override;

    const URect& getMargins() const { return margins; }

    CM_DECLARE_CLASS_UNREGISTERED(UTiledMarginImage, UImage)

protected:
    URect margins;
    int32_t type;
};
