#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/description/uieventhandler.h"

class UAnimatedBitmap;
class UAnimation;

// Runs an animation of a switch's animated bitmap.
class UAnimationExecutor : public UIEventHandler
{
    CM_DECLARE_CLASS_UNREGISTERED(UAnimationExecutor, UIEventHandler)
public:
    // Takes over the animation's reference and adds one to the bitmap.
    UAnimationExecutor(UAnimation* animation, UAnimatedBitmap* bitmap);
    UAnimationExecutor(const UAnimationExecutor& other);
    UAnimationExecutor& operator=(const UAnimationExecutor&) = delete;
    ~UAnimationExecutor() override;

    void start() override;
    void stop(bool immediate) override;
    // The animation finished.
    void update(CmObject* sender, int32_t message) override;
    UAnimation* getAnimation() const { return animation; }

private:
    UAnimation* animation;
    UAnimatedBitmap* bitmap;
};
