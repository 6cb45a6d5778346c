#pragma once
#include "framework/gui/views/uimage.h"

#include <cstdint>

// Repeated: flags 2 side by side, 2 and 4 in both directions, without 2 downwards.
class URepeatedImage : public UImage
{
public:
    URepeatedImage(const FTypes::Rect& frame, UBitmap* bitmap, int32_t flags);
    URepeatedImage(const URepeatedImage& other) = default;

    bool drawBackground(const FTypes::Rect& updateInFrame) override;

    int32_t getFlags() const { return flags; }

    CM_DECLARE_CLASS_UNREGISTERED(URepeatedImage, UImage)

protected:
    int32_t flags;
};
