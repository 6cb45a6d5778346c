/*
 * Keeps a bitmap's pixels in memory allocated on first use and draws them to a physical device by
 * way of a cached image. drawTo picks the normal or the disabled look, and both go on to
 * drawImage, which gets the image from createImage and hands its pixels to the canvas. The dirty
 * flag ties this together: a change to the pixels or the transparent colour is followed by
 * markDirty, and createImage then drops the old image and builds another.
 */
#include "framework/gui/draw/ubitmap.h"

#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"
#include "platform/gfx/canvas.h"

#include <climits>
#include <cstdlib>
#include <cstring>

CM_IMPLEMENT_CLASS(UBitmap, CmObject)

namespace {

UColor gBitmapDefaultKey(0xFF00, 0, 0xFF00);

// Takes the high byte of each 16-bit channel: 0xFF00, 0, 0xFF00 becomes 0xFF00FF, the layout of a
// pixel word without its alpha.
uint32_t bitmapKeyRGB(const UColor& color)
{
    UColor::RGBColor rgb;
    color.getRGBColor(rgb);
    return uint32_t(rgb.red >> 8) << 16 | uint32_t(rgb.green >> 8) << 8 | uint32_t(rgb.blue >> 8);
}

} // namespace

// pixels can point into own only because own is declared first in the class and so is built first.
// The alpha byte plays no part in the comparison, and a match loses its colour as well, since a
// premultiplied word has none at alpha 0.
UBitmapImage::UBitmapImage(const uint8_t* source, int32_t width, int32_t height, int32_t stride, uint32_t keyRGB)
    : own(size_t(stride) * size_t(height))
    , pixels(own.data())
    , width(width)
    , height(height)
    , stride(stride)
{
    std::memcpy(own.data(), source, own.size());
    for (int32_t y = 0; y < height; y++) {
        auto* row = reinterpret_cast<uint32_t*>(own.data() + size_t(y) * size_t(stride));
        for (int32_t x = 0; x < width; x++)
            if ((row[x] & 0xFFFFFF) == keyRGB)
                row[x] = 0;
    }
}

UBitmap::UBitmap(const UPoint& size)
{
    this->size.x = size.x;
    this->size.y = size.y;
}

// The source loses its const because asking for its size may allocate its memory.
UBitmap::UBitmap(const UBitmap& other)
    : CmObject(other)
{
    auto& source = const_cast<UBitmap&>(other);
    size.x = source.getWidth();
    size.y = source.getHeight();
    if (allocate()) {
        URect all(0, 0, size.x, size.y);
        UOffscreen offscreen(this);
        offscreen.drawBitmapPart(&source, all, all, kModeCopy);
    }
    markDirty();
    if (other.transparentColor)
        setTransparentColor(*other.transparentColor);
}

// The image is released before the memory, which it may be reading in place.
UBitmap::~UBitmap()
{
    if (image)
        image->release();
    image = nullptr;
    std::free(native);
    native = nullptr;
    delete transparentColor;
    dirty = true;
    changed(1);
}

void UBitmap::setDefaultKeyColor(const UColor& color) { gBitmapDefaultKey = color; }
const UColor& UBitmap::getDefaultKeyColor() { return gBitmapDefaultKey; }

void UBitmap::markDirty()
{
    dirty = true;
    changed(1);
}

void* UBitmap::getNative()
{
    if (!native)
        allocate();
    return native;
}

// The size is asked for first because that allocates missing memory; only then does native tell
// whether there is content.
URect& UBitmap::getRect(URect& out)
{
    int32_t w = getWidth();
    int32_t h = getHeight();
    if (native)
        out.set(0, 0, w, h);
    else
        out.set(0, 0, 0, 0);
    return out;
}

// Even asking for the width can allocate, through the virtual getNative. When no memory can be had
// the answer is 0, whatever size was given.
int32_t UBitmap::getWidth()
{
    if (!native)
        native = getNative();
    return native ? size.x : 0;
}

int32_t UBitmap::getHeight()
{
    if (!native)
        native = getNative();
    return native ? size.y : 0;
}

int32_t UBitmap::getDepth()
{
    if (!native)
        native = getNative();
    return 32;
}

void UBitmap::setTransparentColor(const UColor& color)
{
    if (!transparentColor)
        transparentColor = new UColor(color);
    transparentColor->index = color.index;
    transparentColor->red = color.red;
    transparentColor->green = color.green;
    transparentColor->blue = color.blue;
    markDirty();
}

void UBitmap::markChanged(int32_t /*unused*/) { markDirty(); }

void UBitmap::clearTransparentColor()
{
    delete transparentColor;
    transparentColor = nullptr;
    markDirty();
}

// A 0 x 0 bitmap still gets memory, so that it counts as having content and
// draws nothing rather than the placeholder frame.
bool UBitmap::allocate()
{
    // Keeps width x height x 4 within an int32_t, dividing so that the test itself cannot
    // overflow: at height 30000 the widest allowed is 536870911 / 30000 = 17895.
    if (size.x < 0 || size.y < 0 || (size.y > 0 && size.x > INT32_MAX / 4 / size.y))
        return false;
    // Memory allocated again replaces the old, and the image that read it.
    if (image)
        image->release();
    image = nullptr;
    std::free(native);
    native = std::calloc(size_t(size.x) * size_t(size.y) + 1, 4);
    return native != nullptr;
}

bool UBitmap::copyFromBitmap(UBitmap* source, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    {
        UOffscreen offscreen(this);
        offscreen.drawBitmapPart(source, sourceRect, destRect, mode);
    }
    markDirty();
    return true;
}

bool UBitmap::copyFromDevice(UDrawDevice* /*device*/, const URect& /*sourceRect*/, const URect& /*destRect*/,
                             int16_t /*mode*/)
{
    markDirty();
    return true;
}

void UBitmap::fill(const UColor& color)
{
    {
        UOffscreen offscreen(this);
        offscreen.setBrush(UBrush(color));
        URect all;
        offscreen.fillRect(getRect(all));
    }
    markDirty();
}

UBitmap* UBitmap::createSection(const URect& area)
{
    if (area.isEmpty() || !getNative())
        return nullptr;
    auto* section = new UBitmap(UPoint(area.getWidth(), area.getHeight()));
    if (!section->allocate()) {
        section->release();
        return nullptr;
    }
    section->copyFromBitmap(this, area, URect(0, 0, area.getWidth(), area.getHeight()), 0);
    if (transparentColor)
        section->setTransparentColor(*transparentColor);
    return section;
}

bool UBitmap::markChangedAt(const UPoint& /*where*/)
{
    markDirty();
    return true;
}

// The bitmap keeps one reference to the image and the caller gets another to release. No memory is
// allocated here: while native is null there is no image.
UBitmapImage* UBitmap::createImage()
{
    if (image && !dirty) {
        image->addRef();
        return image;
    }
    if (dirty && image) {
        image->release();
        image = nullptr;
    }
    if (!native || size.x <= 0 || size.y <= 0) {
        dirty = false;
        return nullptr;
    }
    auto* pixels = static_cast<const uint8_t*>(native);
    // The keyed image is a copy, so later changes to the pixels reach it only through the dirty
    // flag and a rebuild.
    if (transparentColor)
        image = new UBitmapImage(pixels, size.x, size.y, size.x * 4, bitmapKeyRGB(*transparentColor));
    else
        image = new UBitmapImage(pixels, size.x, size.y, size.x * 4);
    dirty = false;
    image->addRef();
    return image;
}

bool UBitmap::drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    // A device of another kind becomes null here, and both paths below answer that with false.
    auto* physical = cmCast<UPhysicalDrawDevice>(device);
    if (mode == kModeDisabled || mode == kModeDisabledKeyed)
        return drawDisabled(this, physical, sourceRect, destRect, mode == kModeDisabledKeyed);
    return drawImageOrFrame(this, physical, sourceRect, destRect, mode);
}

bool UBitmap::drawImageOrFrame(UBitmap* bitmap, UPhysicalDrawDevice* device, const URect& sourceRect,
                               const URect& destRect, int16_t mode)
{
    if (!bitmap || !device)
        return false;
    if (!bitmap->getNative()) {
        device->setPenColor(0);
        device->frameRect(destRect);
        return true;
    }
    return drawImage(bitmap, device, sourceRect, destRect, 255, mode);
}

bool UBitmap::drawImage(UBitmap* bitmap, UPhysicalDrawDevice* device, const URect& sourceRect, const URect& destRect,
                        uint8_t alpha, int16_t mode)
{
    if (alpha == 0 || !bitmap || !device || !device->getContext())
        return true;
    platform::gfx::Canvas* canvas = device->getContext();
    // Keying out white must not touch the pixels: only the base class's
    // record of the colour is set and taken away again.
    bool temporaryKey = mode == kModeTransparent && !bitmap->hasTransparentColor();
    // Palette entry 1 is white. Setting it marks the bitmap dirty, which makes createImage build a
    // keyed image; clearing it at the end marks it dirty again, so that the next draw does not
    // reuse that image.
    if (temporaryKey)
        bitmap->UBitmap::setTransparentColor(UColor(1));
    UBitmapImage* img = bitmap->createImage();
    if (img) {
        double a = alpha / 255.0;
        int32_t w = img->getWidth(), h = img->getHeight();
        // For a 32 x 32 bitmap, source (10, 0, 42, 32) and destination (100, 0, 164, 64), sx is 2.
        // The image is placed at 100 - 10 * 2 = 80, 64 wide; the clip hides what lies left of 100,
        // and 144 to 164 stays unpainted.
        double sx = double(destRect.getWidth()) / sourceRect.getWidth();
        double sy = double(destRect.getHeight()) / sourceRect.getHeight();
        canvas->save();
        if (sourceRect.getWidth() == bitmap->getWidth() && sourceRect.getHeight() == bitmap->getHeight()) {
            // The whole image, placed so that the source's corner lands on the
            // destination's, clipped to the destination.
            canvas->clipRect(destRect.left, destRect.top, destRect.getWidth(), destRect.getHeight());
            canvas->drawImage(img->getPixels(), w, h, img->getStride(), 0, 0, w, h,
                              destRect.left - sourceRect.left * sx, destRect.top - sourceRect.top * sy, w * sx,
                              h * sy, a, false);
        } else {
            // Cut to the image, so that the canvas is not asked for pixels outside it.
            URect part(sourceRect);
            if (part.bound(URect(0, 0, w, h)) && !part.isEmpty())
                canvas->drawImage(img->getPixels(), w, h, img->getStride(), part.left, part.top, part.getWidth(),
                                  part.getHeight(), destRect.left, destRect.top, destRect.getWidth(),
                                  destRect.getHeight(), a, false);
        }
        canvas->restore();
        img->release();
    }
    if (temporaryKey)
        bitmap->UBitmap::clearTransparentColor();
    return true;
}

bool UBitmap::drawDisabled(UBitmap* bitmap, UPhysicalDrawDevice* device, const URect& sourceRect,
                           const URect& destRect, bool keyDefault)
{
    if (!bitmap || !device || sourceRect.isEmpty())
        return false;
    // The dimming rewrites pixels, so it works on a copy and leaves the source as it was.
    auto* dim = new UDIBitmap(UPoint(sourceRect.getWidth(), sourceRect.getHeight()), 32);
    if (!dim->getPixels()) {
        dim->release();
        return false;
    }
    URect all(0, 0, sourceRect.getWidth(), sourceRect.getHeight());
    dim->copyFromBitmap(bitmap, sourceRect, all, kModeCopy);
    const UColor* key = bitmap->getTransparentColor();
    if (!key && keyDefault)
        key = &gBitmapDefaultKey;
    uint32_t keyRGB = key ? bitmapKeyRGB(*key) : 0;
    // The depth of the source, which a subclass may report differently; dim itself is made with 32
    // bits.
    bool deep = bitmap->getDepth() == 32;
    for (int32_t y = 0; y < all.bottom; y++) {
        uint32_t* row = dim->row(y);
        for (int32_t x = 0; x < all.right; x++) {
            uint32_t p = row[x];
            // Alpha 0; premultiplied, the colour goes with it.
            if (key && (p & 0xFFFFFF) == keyRGB) {
                row[x] = 0;
                continue;
            }
            uint32_t sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
            // Opaque white without a key sums to 765: grey 765 / 11 = 69, alpha 255 / 3 = 85,
            // giving 0x55454545. With a key the grey is 765 / 33 = 23. A premultiplied grey must
            // not exceed its alpha, and 3/11 of the old alpha stays below the third that is kept.
            uint32_t grey = deep && !key ? sum / 11 : sum / 33;
            uint32_t alpha = deep ? (p >> 24) / 3 : 80;
            row[x] = alpha << 24 | grey << 16 | grey << 8 | grey;
        }
    }
    // The rows were written directly, so the change has to be announced before drawImage asks for
    // an image.
    dim->markChanged(0);
    bool result = drawImage(dim, device, all, destRect, 255, kModeInternal);
    dim->release();
    return result;
}
