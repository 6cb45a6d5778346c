/*
 * Holds what a one-turn spin carries from step to step: the angle, two work bitmaps and whether
 * this run has captured its source.
 */
#pragma once
#include "framework/gui/views/uanimation.h"

#include <cstdint>

class UAnimatedBitmap;
class UDIBitmap;

// Turns the animated bitmap's delegate once around its centre, 0.1 radians a step.
class URotateAnimation : public UAnimation
{
public:
    URotateAnimation(CmObject* view, UAnimatedBitmap* bitmap);
    URotateAnimation(const URotateAnimation& other);
    ~URotateAnimation() override;

    bool draw(UDrawDevice* port, const URect& source, const URect& dest) override;
    bool prepare() override;
    bool step() override;

    float getAngle() const { return angle; }

    CM_DECLARE_IDENTITY(URotateAnimation, UAnimation)
    URotateAnimation* clone() const override { return new URotateAnimation(*this); }

private:
    // Borrowed: its reference count is not touched here, so it must outlive the drawing.
    UAnimatedBitmap* bitmap;
    UDIBitmap* captured = nullptr;
    UDIBitmap* rotated = nullptr;
    float angle = 0;
    // Cleared by prepare(), so that the next run captures the bitmap afresh.
    bool capturedThisRun = false;
};
