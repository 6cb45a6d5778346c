/*
 * Drives an animation from a timer. start() calls prepare() and creates the timer, whose messages
 * arrive in receiveMessage(), which calls step() until it returns false. A run that ends this way
 * tells the view and then calls changed(), while stop() just removes the timer. A non-null timer
 * means the animation is running, so code that destroys it also clears the pointer.
 */
#include "framework/gui/views/uanimation.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/views/uanimatedbitmap.h"
#include "framework/gui/views/ublendanimation.h"
#include "framework/gui/views/urotateanimation.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"

#include <cstring>

UAnimation::UAnimation(CmObject* view, int32_t interval)
    : interval(interval)
    , view(view)
{
}

// The copy starts idle: the flags are taken over but the timer is not, so start() has to be called
// on it.
UAnimation::UAnimation(const UAnimation& other)
    : CmObject(other)
    , interval(other.interval)
    , view(other.view)
    , flags(other.flags)
{
}

UAnimation::~UAnimation()
{
    flags |= kStopRequested;
    if (timer)
        destroyTimer(timer);
    timer = nullptr;
}

UAnimation* UAnimation::create(const char* name, CmObject* view, UBitmap* bitmap)
{
    auto* animated = cmCast<UAnimatedBitmap>(bitmap);
    if (!animated || !name)
        return nullptr;
    if (std::strcmp(name, "blend") == 0) {
        auto* blend = new UBlendAnimation(view, animated);
        blend->setFlags(kBackAndForth);
        return blend;
    }
    if (std::strcmp(name, "rotate") == 0)
        return new URotateAnimation(view, animated);
    return nullptr;
}

void UAnimation::start()
{
    // On a running animation this cancels a pending requestStop() and does nothing more, as
    // prepare() is called only when there is no timer. An interval of 0 or less becomes 1.
    flags &= uint16_t(~kStopRequested);
    if (!timer && prepare())
        timer = new UTimer(this, 0, uint32_t(interval > 0 ? interval : 1));
}

void UAnimation::stop()
{
    flags |= kStopRequested;
    if (timer)
        destroyTimer(timer);
    timer = nullptr;
}

void UAnimation::refresh(CmObject* target, bool atOnce)
{
    auto* v = cmCast<UView>(target);
    if (!v)
        return;
    v->invalidate();
    if (atOnce)
        if (UWindow* window = v->getWindow())
            window->redrawWindow(true);
}

int32_t UAnimation::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Timer") || !timer || message->getObject("Timer") != timer)
        return CmObject::receiveMessage(message);
    if (step())
        return 1;
    // The timer goes before the view is told, so a handler of the message sees isRunning() false
    // and can call start() for a new run.
    destroyTimer(timer);
    timer = nullptr;
    if (view) {
        FMessage done("AnimationDone");
        done.setObject("Animation", this, 0);
        view->receiveMessage(&done);
    }
    changed(kChanged);
    return 1;
}
