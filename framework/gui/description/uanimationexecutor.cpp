/*
 * Runs an animation on behalf of a bitmap and gives it up at the end. Starting hands the animation
 * to the bitmap; the finish notice or destruction takes it back.
 */
#include "framework/gui/description/uanimationexecutor.h"

#include "framework/gui/views/uanimatedbitmap.h"
#include "framework/gui/views/uanimation.h"

UAnimationExecutor::UAnimationExecutor(UAnimation* a, UAnimatedBitmap* b)
    : animation(a)
    , bitmap(b)
{
    if (bitmap)
        bitmap->addRef();
    if (animation)
        animation->addDependent(this);
}

UAnimationExecutor::UAnimationExecutor(const UAnimationExecutor& other)
    : UIEventHandler(other)
    , animation(other.animation)
    , bitmap(other.bitmap)
{
    if (bitmap)
        bitmap->addRef();
    if (animation) {
        // The destructor releases one reference per executor, so a copy must add its own; the
        // other constructor is handed one by its caller.
        animation->addRef();
        animation->addDependent(this);
    }
}

UAnimationExecutor::~UAnimationExecutor()
{
    if (animation) {
        // Unhooking comes before stop(), so a message sent by stopping cannot reach update()
        // during destruction.
        animation->removeDependent(this);
        animation->stop();
        // The bitmap may have been given another animation since, which must stay.
        if (bitmap && bitmap->getAnimation() == animation)
            bitmap->setAnimation(nullptr);
        animation->release();
    }
    if (bitmap)
        bitmap->release();
}

void UAnimationExecutor::start()
{
    if (!animation)
        return;
    animation->start();
    if (bitmap)
        bitmap->setAnimation(animation);
}

void UAnimationExecutor::stop(bool immediate)
{
    if (!animation)
        return;
    if (immediate)
        animation->stop();
    else
        animation->requestStop();
}

void UAnimationExecutor::update(CmObject* sender, int32_t)
{
    if (!animation || sender != animation)
        return;
    if (bitmap && bitmap->getAnimation() == animation)
        bitmap->setAnimation(nullptr);
    UAnimation::refresh(animation->getView(), false);
    detach();
}
