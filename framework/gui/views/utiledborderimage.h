#pragma once
#include "framework/gui/views/utiledmarginimage.h"

#include <cstdint>

// The tiled margins without the centre, which is left to what lies below.
class UTiledBorderImage : public UTiledMarginImage
{
public:
    using UTiledMarginImage::UTiledMarginImage;
    UTiledBorderImage(const UTiledBorderImage& other) = default;

    bool drawBackground(const FTypes::Rect& updateInFrame) override;

    CM_DECLARE_CLASS_UNREGISTERED(UTiledBorderImage, UImage)
};
