#include "framework/gui/views/uimage.h"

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

// ---- UImage ----

UImage::UImage()
    : UView(FTypes::Rect(0, 0, 0, 0))
{
}

UImage::UImage(const FTypes::Rect& frameRect, UBitmap* bitmap)
    : UView(frameRect)
{
    if (!bitmap)
        return;
    bitmap->incRef();
    FTypes::Rect r = frameRect;
    if (r.getWidth() <= 0)
        r.right = r.left + bitmap->getWidth();
    if (r.getHeight() <= 0)
        r.bottom = r.top + bitmap->getHeight();
    frame = URect(r);
    resetBounds();
    frames.push_back(bitmap);
    current = bitmap;
}

UImage::UImage(const FTypes::Rect& frameRect, int32_t firstResource, int16_t count, const FPath* module)
    : UView(frameRect)
{
    for (int32_t i = 0; i < count; i++)
        frames.push_back(new UBitmapResource(firstResource + i, module));
    current = frames.empty() ? nullptr : frames.front();
}

UImage::UImage(const UImage& other)
    : UView(other)
    , current(other.current)
    , frames(other.frames)
    , listener(other.listener)
    , drawMode(other.drawMode)
{
    for (UBitmap* b : frames)
        b->incRef();
}

UImage::~UImage()
{
    for (UBitmap* b : frames)
        b->release();
}

bool UImage::addFrame(UBitmap* bitmap)
{
    if (!bitmap)
        return false;
    bitmap->incRef();
    frames.push_back(bitmap);
    if (!current) {
        current = frames.front();
        invalidate();
    }
    return true;
}

bool UImage::addFrameResource(int32_t number, const FPath* module)
{
    auto* bitmap = new UBitmapResource(number, module);
    addFrame(bitmap);
    bitmap->release();
    return true;
}

bool UImage::selectFrame(int16_t index)
{
    UBitmap* chosen = index >= 0 && size_t(index) < frames.size() ? frames[size_t(index)] : nullptr;
    if (chosen != current) {
        current = chosen;
        invalidate();
    }
    return true;
}

bool UImage::setBitmap(UBitmap* bitmap)
{
    if (current) {
        frames.erase(std::find(frames.begin(), frames.end(), current));
        current->release();
        current = nullptr;
    }
    if (bitmap) {
        bitmap->incRef();
        frames.push_back(bitmap);
        current = bitmap;
    }
    invalidate();
    return true;
}

bool UImage::drawBackground(const FTypes::Rect& update)
{
    if (!current)
        return false;
    UDrawPort port(this);
    port.useFrameCoordinates();
    FTypes::Rect r(0, 0, current->getWidth(), current->getHeight());
    if (r.bound(update) && !r.isEmpty())
        port.drawBitmapPart(current, r, r, drawMode);
    return true;
}

void UImage::notify(const char* name, const FTypes::Point& p)
{
    if (!listener)
        return;
    FMessage message(name);
    message.setObject("Where", new UPoint(p.x, p.y), 1);
    message.setObject("View", this, 0);
    listener->receiveMessage(&message);
}

bool UImage::onMouseDown(const FTypes::Point& p)
{
    notify("MouseDown", p);
    return UView::onMouseDown(p);
}

bool UImage::onMouseUp(const FTypes::Point& p)
{
    notify("MouseUp", p);
    return UView::onMouseUp(p);
}

bool UImage::onMouseMove(const FTypes::Point& p)
{
    notify("MouseMove", p);
    return UView::onMouseMove(p);
}

// ---- UScaledImage ----

UScaledImage::UScaledImage(const FTypes::Rect& frameRect, UBitmap* bitmap, int32_t flags)
    : UImage(frameRect, bitmap)
    , flags(flags)
{
}

bool UScaledImage::drawBackground(const FTypes::Rect&)
{
    if (!current)
        return false;
    UDrawPort port(this);
    port.useFrameCoordinates();
    URect view(getFrameExtent());
    if (flags & kFit) {
        UBitmap::drawFitted(&port, current, view, false);
    } else {
        URect whole;
        current->getRect(whole);
        port.drawBitmapPart(current, whole, view, drawMode);
    }
    return true;
}

bool UScaledImage::onParentResized(const FTypes::Rect& oldBounds)
{
    invalidate();
    return UImage::onParentResized(oldBounds);
}

// ---- URepeatedImage ----

URepeatedImage::URepeatedImage(const FTypes::Rect& frameRect, UBitmap* bitmap, int32_t flags)
    : UImage(frameRect, bitmap)
    , flags(flags)
{
}

bool URepeatedImage::drawBackground(const FTypes::Rect& update)
{
    if (!current)
        return false;
    UDrawPort port(this);
    port.useFrameCoordinates();
    URect view(getFrameExtent()), clip(update);
    if ((flags & 2) && !(flags & 4))
        UBitmap::drawTiledHorizontally(&port, current, view, clip);
    else if (flags & 2)
        UBitmap::drawTiled(&port, current, view, clip);
    else
        UBitmap::drawTiledVertically(&port, current, view, clip);
    return true;
}

// ---- UTiledMarginImage, UTiledBorderImage ----

UTiledMarginImage::UTiledMarginImage(const FTypes::Rect& frameRect, UBitmap* bitmap, int32_t type,
                                     const URect& margins)
    : UImage(frameRect, bitmap)
    , margins(margins)
    , type(type)
{
}

UTiledMarginImage::UTiledMarginImage(const FTypes::Rect& frameRect, UBitmap* bitmap, int32_t type, int32_t margin)
    : UTiledMarginImage(frameRect, bitmap, type, URect(margin, margin, margin, margin))
{
}

void UTiledMarginImage::resetBounds()
{
    UImage::resetBounds();
    invalidate();
}

bool UTiledMarginImage::drawBackground(const FTypes::Rect&)
{
    if (!current)
        return false;
    UDrawPort port(this);
    port.useFrameCoordinates();
    UBitmap::drawTiledMargins(&port, URect(getFrameExtent()), current, margins);
    return true;
}

bool UTiledBorderImage::drawBackground(const FTypes::Rect&)
{
    if (!current)
        return false;
    UDrawPort port(this);
    port.useFrameCoordinates();
    UBitmap::drawTiledBorder(&port, URect(getFrameExtent()), current, margins);
    return true;
}

// ---- UAnimatedImage ----

UAnimatedImage::UAnimatedImage(const FTypes::Rect& frameRect, UBitmap* bitmap, int32_t flags, UValue* value,
                               int32_t animationFlags)
    : UImage(frameRect, bitmap)
    , flags(flags)
{
    if (auto* strip = cmCast<UFilmStrip>(bitmap)) {
        animation = new UFilmStripAnimation(this, strip);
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

// ---- UScaledBitmap ----

UScaledBitmap::UScaledBitmap(UBitmap* source, const UPoint& size)
    : source(source)
{
    if (source)
        source->incRef();
    setSize(size);
}

UScaledBitmap::~UScaledBitmap()
{
    if (scaled)
        scaled->release();
    if (source)
        source->release();
}

void UScaledBitmap::setSize(const UPoint& value)
{
    size = value;
    if (scaled && scaled->getWidth() == size.x && scaled->getHeight() == size.y)
        return;
    if (scaled)
        scaled->release();
    scaled = nullptr;
    if (!source)
        return;
    if (source->getWidth() == size.x && source->getHeight() == size.y) {
        scaled = source;
        scaled->incRef();
        return;
    }
    auto* copy = new UDIBitmap(size, 24);
    URect from, to;
    source->getRect(from);
    copy->getRect(to);
    copy->copyFromBitmap(source, from, to, 0);
    scaled = copy;
}

void UScaledBitmap::setSource(UBitmap* bitmap)
{
    if (scaled)
        scaled->release();
    scaled = nullptr;
    if (bitmap != source) {
        if (bitmap)
            bitmap->incRef();
        if (source)
            source->release();
        source = bitmap;
    }
    setSize(size);
}

// ---- UCustomImage ----

UCustomImage::UCustomImage(const FTypes::Rect& frameRect, UBitmap* bitmap, int32_t flags, const char* key)
    : UImage(frameRect, bitmap)
    , defaultsKey(key ? key : "")
    , flags(flags)
    , scaled(new UScaledBitmap(bitmap, UPoint(bitmap ? bitmap->getWidth() : 0, bitmap ? bitmap->getHeight() : 0)))
{
}

UCustomImage::UCustomImage(const UCustomImage& other)
    : UImage(other)
    , defaultsKey(other.defaultsKey)
    , flags(other.flags)
    , customPath(other.customPath)
    , scaled(new UScaledBitmap(other.scaled->getSource(), other.scaled->getSize()))
{
    if (customPath)
        customPath->incRef();
}

UCustomImage::~UCustomImage()
{
    scaled->release();
    if (customPath)
        customPath->release();
}

bool UCustomImage::setCustomImage(FPath* path)
{
    auto* loaded = new UDIBitmap(path, 24);
    bool ok = loaded->getPixels() != nullptr;
    if (ok) {
        scaled->setSource(loaded);
        if (path)
            path->incRef();
        if (customPath)
            customPath->release();
        customPath = path;
        invalidate();
    }
    loaded->release();
    return ok;
}

void UCustomImage::resetToSkin()
{
    if (!defaultsKey.isEmpty() && gDefaultPool)
        gDefaultPool->setObject(defaultsKey.text(), "Path", static_cast<CmObject*>(nullptr), 0);
    if (customPath)
        customPath->release();
    customPath = nullptr;
    if (scaled->getSource() != current) {
        scaled->setSource(current);
        invalidate();
    }
}

bool UCustomImage::drawBackground(const FTypes::Rect& update)
{
    UDrawPort port(this);
    port.useFrameCoordinates();
    UBitmap* picture;
    FTypes::Rect r;
    if (flags & 1) {
        r = getFrameExtent();
        scaled->setSize(UPoint(r.getWidth(), r.getHeight()));
        picture = scaled->getScaled();
    } else {
        picture = scaled->getSource();
        r.set(0, 0, picture ? picture->getWidth() : 0, picture ? picture->getHeight() : 0);
    }
    if (picture && r.bound(update) && !r.isEmpty())
        port.drawBitmapPart(picture, r, r, drawMode);
    return true;
}

// ---- The factory ----

UImage* createImageView(const FTypes::Rect& frame, UBitmap* bitmap, int32_t type)
{
    switch (type & 0xFF) {
    case 1:
        return new UScaledImage(frame, bitmap, type & ~0xFF);
    case 2:
    case 4:
    case 6:
        return new URepeatedImage(frame, bitmap, type);
    case 8:
        return new UAnimatedImage(frame, bitmap, 1, nullptr, 17);
    case 16:
    case 17:
        return bitmap ? new UCustomImage(frame, bitmap, type, nullptr) : nullptr;
    case 32:
        return new UTiledMarginImage(frame, bitmap, type, URect(18, 18, 18, 18));
    case 64:
        return new UTiledBorderImage(frame, bitmap, type, URect(18, 18, 18, 18));
    default:
        return new UImage(frame, bitmap);
    }
}
