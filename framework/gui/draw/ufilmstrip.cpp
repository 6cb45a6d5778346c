#include "framework/gui/draw/ufilmstrip.h"

#include "framework/gui/draw/udrawdevice.h"

UFilmStrip::UFilmStrip(UBitmap* source, int32_t frameCount, int32_t orientation, int32_t interval,
                       int32_t currentFrame)
    : source(source)
    , frameCount(frameCount < 1 ? 1 : frameCount)
    , orientation(orientation)
    , currentFrame(currentFrame)
    , interval(interval)
{
    if (source)
        source->incRef();
    int32_t w = source ? source->getWidth() : 0, h = source ? source->getHeight() : 0;
    frameOffset = orientation != kVertical ? UPoint(currentFrame * (w / this->frameCount), 0)
                                           : UPoint(0, currentFrame * (h / this->frameCount));
}

UFilmStrip::UFilmStrip(const UFilmStrip& other)
    : UBitmap(other)
    , source(other.source)
    , frameCount(other.frameCount)
    , orientation(other.orientation)
    , currentFrame(other.currentFrame)
    , interval(other.interval)
    , frameOffset(other.frameOffset)
{
    if (source)
        source->incRef();
}

UFilmStrip::~UFilmStrip()
{
    if (source)
        source->release();
}

int32_t UFilmStrip::frameWidth()
{
    int32_t w = source ? source->getWidth() : 0;
    return orientation == kHorizontal ? w / frameCount : w;
}

int32_t UFilmStrip::frameHeight()
{
    int32_t h = source ? source->getHeight() : 0;
    return orientation == kHorizontal ? h : h / frameCount;
}

URect& UFilmStrip::getFrameRect(URect& out, int32_t index)
{
    int32_t fw = frameWidth(), fh = frameHeight();
    if (orientation == kHorizontal)
        out.set(index * fw, 0, (index + 1) * fw, fh);
    else
        out.set(0, index * fh, fw, (index + 1) * fh);
    return out;
}

int32_t UFilmStrip::frameForValue(int32_t frameCount, float value)
{
    if (value < 0)
        value = 0;
    if (value > 1)
        value = 1;
    return int32_t(value * float(frameCount - 1) + 0.5f);
}

void UFilmStrip::drawFrame(UFilmStrip* strip, UDrawDevice* device, const UPoint& position, int32_t index,
                           int16_t mode)
{
    if (!strip || !device || !strip->source)
        return;
    URect frame;
    strip->getFrameRect(frame, index);
    FTypes::Rect dest(position.x, position.y, position.x + frame.getWidth(), position.y + frame.getHeight());
    device->drawBitmapPart(strip->source, frame, dest, mode);
}

void UFilmStrip::drawFrameForValue(UFilmStrip* strip, UDrawDevice* device, const UPoint& position, float value,
                                   int16_t mode)
{
    if (strip)
        drawFrame(strip, device, position, frameForValue(strip->frameCount, value), mode);
}

URect UFilmStrip::toSource(const URect& r) const
{
    URect mapped(r);
    mapped.offset(frameOffset.x, frameOffset.y);
    return mapped;
}

void* UFilmStrip::getNative()
{
    return source ? source->getNative() : nullptr;
}

URect& UFilmStrip::getRect(URect& out)
{
    out.set(0, 0, frameWidth(), frameHeight());
    return out;
}

int32_t UFilmStrip::getWidth()
{
    return frameWidth();
}

int32_t UFilmStrip::getHeight()
{
    return frameHeight();
}

int32_t UFilmStrip::getDepth()
{
    return source ? source->getDepth() : 32;
}

void UFilmStrip::setTransparentColor(const UColor& color)
{
    if (source)
        source->setTransparentColor(color);
}

void UFilmStrip::clearTransparentColor()
{
    if (source)
        source->clearTransparentColor();
}

bool UFilmStrip::hasTransparentColor() const
{
    return source && source->hasTransparentColor();
}

UColor* UFilmStrip::getTransparentColor() const
{
    return source ? source->getTransparentColor() : nullptr;
}

bool UFilmStrip::copyFromBitmap(UBitmap* bitmap, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    return source && source->copyFromBitmap(bitmap, sourceRect, toSource(destRect), mode);
}

bool UFilmStrip::copyFromDevice(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    return source && source->copyFromDevice(device, sourceRect, toSource(destRect), mode);
}

UBitmap* UFilmStrip::createSection(const URect& area)
{
    return source ? source->createSection(toSource(area)) : nullptr;
}

bool UFilmStrip::drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    return source && source->drawTo(device, toSource(sourceRect), destRect, mode);
}
