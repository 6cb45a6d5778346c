#pragma once
#include "framework/base/urect.h"
#include "framework/gui/draw/udelegatedbitmap.h"

#include <cstdint>

class UAnimation;
class UDrawDevice;

// The delegate drawn through an attached animation when the animation draws,
// else as itself. The animation is not held.
class UAnimatedBitmap : public UDelegatedBitmap
{
public:
    explicit UAnimatedBitmap(UBitmap* delegate)
        : UDelegatedBitmap(delegate)
    {
    }
    UAnimatedBitmap(const UAnimatedBitmap& other) = default;

    bool drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode) override;
    UAnimation* getAnimation() const { return animation; }
    void setAnimation(UAnimation* value) { animation = value; }

    CM_DECLARE_CLASS_UNREGISTERED(UAnimatedBitmap, UDelegatedBitmap)

    UAnimation* animation = nullptr;
};
