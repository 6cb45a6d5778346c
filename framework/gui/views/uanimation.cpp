#include "framework/gui/views/uanimation.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"

#include <cstring>

// ---- UAnimation ----

UAnimation::UAnimation(CmObject* view, int32_t interval)
    : interval(interval)
    , view(view)
{
}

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

// ---- UFilmStripAnimation ----

UFilmStripAnimation::UFilmStripAnimation()
    : UAnimation(nullptr, 1000)
{
}

UFilmStripAnimation::UFilmStripAnimation(CmObject* view, UFilmStrip* strip)
    : UAnimation(view, strip ? strip->getInterval() : 1000)
    , strip(strip)
    , frame(strip ? strip->getCurrentFrame() : 0)
{
    if (strip)
        strip->incRef();
}

UFilmStripAnimation::UFilmStripAnimation(const UFilmStripAnimation& other)
    : UAnimation(other)
    , strip(other.strip)
    , frame(other.frame)
    , running(other.running)
{
    if (strip)
        strip->incRef();
}

UFilmStripAnimation::~UFilmStripAnimation()
{
    if (strip)
        strip->release();
}

bool UFilmStripAnimation::prepare()
{
    int32_t n = strip ? strip->getFrameCount() : 1;
    if (direction() == kBackwards) {
        running = 32;
        frame = n - 1;
    } else {
        running = 16;
        frame = 0;
    }
    return true;
}

bool UFilmStripAnimation::step()
{
    if ((flags & kStopAtOnce) && stopRequested())
        return false;
    int32_t n = strip ? strip->getFrameCount() : 1;
    bool wrapped = false;
    if (running == 16 && frame >= n) {
        if (direction() == kBackAndForth) {
            running = 32;
            frame = n - 2;
        } else {
            frame = 0;
            wrapped = true;
        }
    } else if (running == 32 && frame < 0) {
        if (direction() == kBackAndForth) {
            running = 16;
            frame = 0;
        } else {
            frame = n - 1;
        }
        wrapped = true;
    }
    if (wrapped && (repeatBits() == 0 || stopRequested()))
        return false;
    refresh(view, true);
    frame += running == 16 ? 1 : -1;
    return true;
}

bool UFilmStripAnimation::draw(UDrawDevice* port, const URect&, const URect& dest)
{
    int32_t n = strip ? strip->getFrameCount() : 0;
    if (frame < 0 || frame >= n)
        return false;
    if ((flags & kDrawNothing) || stopRequested())
        return true;
    URect r;
    strip->getRect(r);
    r.centerIn(dest);
    UFilmStrip::drawFrame(strip, port, UPoint(r.left, r.top), frame, (flags & kFrameMode100) ? 0x100 : UBitmap::kModeCopy);
    return true;
}

// ---- UBlendAnimation ----

UBlendAnimation::UBlendAnimation(CmObject* view, UAnimatedBitmap* bitmap)
    : UAnimation(view, 20)
    , bitmap(bitmap)
{
}

bool UBlendAnimation::prepare()
{
    int32_t start = 255;
    if (auto* dib = bitmap ? cmCast<UDIBitmap>(bitmap->getDelegate()) : nullptr)
        start = dib->getOpacity() == -1 ? 255 : dib->getOpacity();
    alpha = target = start;
    state = start <= 254 ? 2 : 0;
    return true;
}

bool UBlendAnimation::step()
{
    if ((flags & kStopAtOnce) && stopRequested())
        return false;
    uint32_t now = platform::ui::backend().getTicks();
    bool ends = false;
    switch (state) {
    case 0:
        alpha -= 8;
        if (alpha <= 0) {
            alpha = 0;
            if (hold) {
                deadline = now + uint32_t(hold);
                state = 1;
            } else {
                state = 2;
            }
            if (direction() != kBackAndForth && (repeatBits() == 0 || stopRequested()))
                return false;
        }
        break;
    case 1:
    case 3:
        if (int32_t(now - deadline) >= 0)
            state = state == 3 ? 0 : 2;
        if (repeatBits() == 0 || stopRequested())
            return false;
        break;
    default:
        alpha += 8;
        if (alpha > 254) {
            alpha = 255;
            if (hold) {
                deadline = now + uint32_t(hold);
                state = 3;
            } else {
                state = 0;
            }
        }
        if (stopRequested() && alpha >= target - 8 && alpha <= target + 8) {
            alpha = target;
            ends = true;
        }
        break;
    }
    refresh(view, false);
    return !ends;
}

bool UBlendAnimation::draw(UDrawDevice* port, const URect& source, const URect& dest)
{
    if (!port || !bitmap)
        return false;
    port->drawBitmapAlpha(bitmap->getDelegate(), source, dest, uint8_t(alpha), UBitmap::kModeInternal);
    return true;
}

// ---- URotateAnimation ----

URotateAnimation::URotateAnimation(CmObject* view, UAnimatedBitmap* bitmap)
    : UAnimation(view, 10)
    , bitmap(bitmap)
{
}

URotateAnimation::URotateAnimation(const URotateAnimation& other)
    : UAnimation(other)
    , bitmap(other.bitmap)
    , captured(other.captured)
    , rotated(other.rotated)
    , angle(other.angle)
    , capturedThisRun(other.capturedThisRun)
{
    if (captured)
        captured->incRef();
    if (rotated)
        rotated->incRef();
}

URotateAnimation::~URotateAnimation()
{
    if (captured)
        captured->release();
    if (rotated)
        rotated->release();
}

bool URotateAnimation::prepare()
{
    angle = 0;
    capturedThisRun = false;
    return true;
}

bool URotateAnimation::step()
{
    float before = angle;
    angle += 0.1f;
    if (double(before) < 6.283185307179586) {
        refresh(view, true);
        return true;
    }
    return false;
}

bool URotateAnimation::draw(UDrawDevice* port, const URect& source, const URect& dest)
{
    if (!port || !bitmap || source.isEmpty())
        return false;
    if (!captured) {
        captured = new UDIBitmap(UPoint(source.getWidth(), source.getHeight()), 32);
        rotated = new UDIBitmap(UPoint(source.getWidth(), source.getHeight()), 32);
    }
    URect whole;
    captured->getRect(whole);
    if (!capturedThisRun) {
        captured->copyFromBitmap(bitmap->getDelegate(), source, whole, UBitmap::kModeCopy);
        capturedThisRun = true;
    }
    if (rotated->getPixels())
        std::memset(rotated->getPixels(), 0, size_t(UDIBitmap::getRowBytes(rotated)) * size_t(rotated->getHeight()));
    rotated->rotateFrom(captured, angle);
    rotated->markChanged(0);
    port->drawBitmapPart(rotated, whole, dest, UBitmap::kModeCopy);
    return true;
}

// ---- UAnimatedBitmap ----

bool UAnimatedBitmap::drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    if (animation && animation->draw(device, sourceRect, destRect))
        return true;
    return delegate->drawTo(device, sourceRect, destRect, mode);
}
