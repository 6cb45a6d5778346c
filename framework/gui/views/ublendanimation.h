#pragma once
#include "framework/gui/views/uanimation.h"

#include <cstdint>

class UAnimatedBitmap;
class UDIBitmap;

// Fades the animated bitmap's delegate out and in, in steps of 8.
class UBlendAnimation : public UAnimation
{
public:
    UBlendAnimation(CmObject* view, UAnimatedBitmap* bitmap);

    bool draw(UDrawDevice* port, const URect& source, const URect& dest) override;
    bool prepare() override;
    bool step() override;

    int32_t getAlpha() const { return alpha; }
    void setHoldTime(int32_t ms) { hold = ms; }

    CM_DECLARE_IDENTITY(UBlendAnimation, UAnimation)
    UBlendAnimation* clone() const override { return new UBlendAnimation(*this); }

private:
    UAnimatedBitmap* bitmap;
    int32_t alpha = 255;
    int32_t target = 255;
    int32_t hold = 0;
    uint32_t deadline = 0;
    int32_t state = 0; // 0 fading out, 1 holding out, 2 fading in, 3 holding in
};
