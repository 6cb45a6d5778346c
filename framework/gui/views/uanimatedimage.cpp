/*
 * Ties a film-strip animation to an image view. A strip given to the constructor gets an
 * animation, which then draws the background in place of UImage. Showing, hiding, attaching and
 * detaching start or stop the run, and the value switches it through update(). The view holds
 * references to both the animation and the value, but listens to the value just while attached.
 */
#include "framework/gui/views/uanimatedimage.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/files/fpath.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/draw/uresource.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uanimation.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/ufilmstripanimation.h"

#include <algorithm>

UAnimatedImage::UAnimatedImage(const FTypes::Rect& frameRect, UBitmap* bitmap, int32_t flags, UValue* value,
                               int32_t animationFlags)
    : UImage(frameRect, bitmap)
    , flags(flags)
{
    if (auto* strip = cmCast<UFilmStrip>(bitmap)) {
        animation = new UFilmStripAnimation(this, strip);
        // Replaces the low four bits and keeps the rest: flags of 0x0130 with animationFlags of
        // 0x25 would become 0x0135.
        animation->setFlags(uint16_t((animation->getFlags() & ~UAnimation::kRepeatMask) | (animationFlags & 0xF)));
    }
    setValue(value);
}

UAnimatedImage::UAnimatedImage(const UAnimatedImage& other)
    : UImage(other)
    , flags(other.flags)
{
    if (other.animation) {
        animation = static_cast<UAnimation*>(other.animation->clone());
        // A copied animation keeps the view of its source, so without this its redraws and
        // messages would go to the other image.
        animation->setView(this);
    }
    setValue(other.value);
}

UAnimatedImage::~UAnimatedImage()
{
    if (animation) {
        animation->stop();
        animation->release();
    }
    if (value) {
        value->removeDependent(this);
        value->release();
    }
}

void UAnimatedImage::setAnimation(UAnimation* next)
{
    // The new reference is taken before the old one is released, so setting the same animation
    // again cannot free it in between.
    if (next)
        next->incRef();
    if (animation) {
        animation->stop();
        animation->release();
    }
    animation = next;
}

void UAnimatedImage::setValue(UValue* next)
{
    if (next)
        next->incRef();
    if (value) {
        value->removeDependent(this);
        value->release();
    }
    value = next;
    // A view that is not attached yet, as in the constructors, registers later in onAttach().
    if (value && isAttached())
        value->addDependent(this);
}

void UAnimatedImage::startAnimation()
{
    if (animation)
        animation->start();
}

void UAnimatedImage::stopAnimation()
{
    invalidate();
    if (animation)
        animation->stop();
}

void UAnimatedImage::update(CmObject* sender, int32_t message)
{
    if (!value || sender != value) {
        UImage::update(sender, message);
        return;
    }
    // The value acts as a switch whatever the message says: 0 stops, anything else starts, even
    // with auto-start off.
    if (value->getValue() != 0)
        startAnimation();
    else
        stopAnimation();
}

int32_t UAnimatedImage::receiveMessage(FMessage* message)
{
    if (message && message->isName("AnimationDone")) {
        if (listener)
            listener->receiveMessage(message);
        // Consumed here even when there is no listener.
        return 1;
    }
    return UImage::receiveMessage(message);
}

bool UAnimatedImage::drawBackground(const FTypes::Rect& update)
{
    if (!animation)
        return UImage::drawBackground(update);
    UDrawPort port(this);
    port.useFrameCoordinates();
    animation->draw(&port, URect(update), URect(getFrameExtent()));
    // The result of the animation's draw is not looked at, so UImage does not step in with the
    // still bitmap.
    return true;
}

bool UAnimatedImage::show()
{
    if (flags & 1)
        startAnimation();
    return UImage::show();
}

bool UAnimatedImage::hide()
{
    stopAnimation();
    return UImage::hide();
}

bool UAnimatedImage::onAttach(UView* parent)
{
    bool result = UImage::onAttach(parent);
    // A hidden view is left alone here; show() starts it later.
    if (animation && (flags & 1) && isVisible())
        startAnimation();
    if (value)
        value->addDependent(this);
    return result;
}

bool UAnimatedImage::onDetach(UView* parent)
{
    if (animation)
        animation->stop();
    if (value)
        value->removeDependent(this);
    return UImage::onDetach(parent);
}
