/*
 * Plays one turn of a bitmap by redrawing a captured copy at a growing angle. prepare() rewinds
 * the run, step() advances the angle and refreshes the view, and draw() captures the source once a
 * run, then rotates that capture into a second bitmap and puts it on the port.
 */
#include "framework/gui/views/urotateanimation.h"

#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/views/uanimatedbitmap.h"
#include "platform/ui/ui.h"

#include <cstring>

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
    // The copy shares both work bitmaps and takes its own reference to each, which its destructor
    // gives back.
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
    // Tests the angle before the increment: the 63rd step starts near 6.2 and still refreshes, at
    // about 6.3; the 64th ends the run.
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
    // Each angle is rotated from the untouched capture, not from the previous result, so
    // resampling losses do not add up.
    rotated->rotateFrom(captured, angle);
    rotated->markChanged(0);
    port->drawBitmapPart(rotated, whole, dest, UBitmap::kModeCopy);
    return true;
}
