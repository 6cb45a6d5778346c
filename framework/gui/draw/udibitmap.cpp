/*
 * Keeps a bitmap's pixels in zero-filled memory of its own and draws them through a cached image
 * built on demand over that memory. Pixels come from a file reader, a decoded image, another
 * bitmap or direct writes. The cached image is rebuilt only when the bitmap is marked dirty, so
 * code that changes pixels directly has to mark it before the next draw. The opacity steers both
 * drawing and keying: outside 0 to 255 it counts as unset.
 */
#include "framework/gui/draw/udibitmap.h"

#include "framework/files/fnpath.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ugraphicfilehandler.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "platform/gfx/canvas.h"
#include "platform/image/png.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

CM_IMPLEMENT_CLASS(UDIBitmap, UBitmap)

namespace {

// Keeps the high byte of each channel and leaves the top byte zero: red 0xFF00, green 0x8000, blue
// 0 give 0xFF8000. Callers mask off a pixel's alpha before comparing.
uint32_t dibColorKey(const UColor& color)
{
    return uint32_t(color.red >> 8) << 16 | uint32_t(color.green >> 8) << 8 | uint32_t(color.blue >> 8);
}

} // namespace

UDIBitmap::UDIBitmap()
    : UBitmap(UPoint(1, 1))
{
}

// A depth below 32 only sets the opaque flag; the memory is 32-bit in any case.
UDIBitmap::UDIBitmap(const UPoint& size, int32_t depth)
    : UBitmap(size)
    , opacity(255)
    , opaque(depth < 32)
{
    allocate();
}

UDIBitmap::UDIBitmap(const char* nativePath, int32_t depth)
    : UBitmap(UPoint(1, 1))
    , opaque(depth < 32)
{
    // With a null or empty path nothing is read, and the bitmap stays 1 x 1 without pixels.
    if (nativePath && *nativePath) {
        FNPath path(nativePath, FPath::kFile);
        readBitmapFromPath(this, &path);
    }
}

UDIBitmap::UDIBitmap(FPath* path, int32_t depth)
    : UBitmap(UPoint(1, 1))
    , opaque(depth < 32)
{
    readBitmapFromPath(this, path);
}

UDIBitmap::UDIBitmap(FStream* stream, int32_t depth)
    : UBitmap(UPoint(1, 1))
    , opaque(depth < 32)
{
    readBitmapFromStream(this, stream);
}

bool UDIBitmap::allocatePixels(int32_t width, int32_t height)
{
    std::free(pixels);
    pixels = nullptr;
    releaseImage();
    markDirty();
    // The old pixels and image are already gone here, so a refused size leaves the bitmap empty,
    // with its former width and height.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    size.x = width;
    size.y = height;
    return allocate();
}

bool UDIBitmap::setFromPixels(const platform::image::Pixels& image)
{
    // The stride must equal this bitmap's row length, padding included, because the pixels are
    // copied as one block. On failure the size goes back to 1 x 1, as after a load that read
    // nothing.
    if (!allocatePixels(image.width, image.height) || image.stride != getRowBytes(this)
        || image.bytes.size() < size_t(image.stride) * size_t(image.height)) {
        std::free(pixels);
        pixels = nullptr;
        size.x = size.y = 1;
        return false;
    }
    std::memcpy(pixels, image.bytes.data(), size_t(getRowBytes(this)) * size_t(size.y));
    markDirty();
    return true;
}

UDIBitmap::UDIBitmap(const UDIBitmap& other)
    : UBitmap(UPoint(other.size.x, other.size.y))
    , opacity(255)
{
    if (allocate()) {
        // Equal rectangles from the left edge select the direct row copy in copyFromBitmap. If the
        // other bitmap has no pixels, the copy stays zero-filled.
        URect all(0, 0, size.x, size.y);
        copyFromBitmap(const_cast<UDIBitmap*>(&other), all, all, 4);
        opacity = other.opacity;
    }
}

UDIBitmap::~UDIBitmap()
{
    std::free(pixels);
    pixels = nullptr;
    releaseImage();
}

// Rounds a row up to whole 64-byte blocks: at 32 bits, 16 pixels take 64 bytes and 17 pixels (68
// bytes) take 128. The sum is done in 64 bits, so it cannot overflow before the rounding.
int32_t UDIBitmap::getRowBytes(const UDIBitmap* bitmap)
{
    int64_t w = bitmap->size.x;
    int64_t bytes;
    if (bitmap->depth == 1)
        bytes = w / 8;
    else if (bitmap->depth == 4)
        bytes = (w + 1) / 2;
    else
        bytes = int64_t(bitmap->depth / 8) * w;
    return int32_t((bytes + 63) / 64 * 64);
}

void UDIBitmap::releaseImage()
{
    if (native)
        static_cast<UBitmapImage*>(native)->decRef();
    native = nullptr;
}

bool UDIBitmap::allocate()
{
    depth = 32;
    // The width limit keeps the padded row length within int32_t: four bytes per pixel plus at
    // most 63 bytes of padding.
    if (size.x <= 0 || size.y <= 0 || size.x > (INT32_MAX - 63) / 4)
        return false;
    // Zeroed memory means every pixel starts fully transparent.
    pixels = static_cast<uint8_t*>(std::calloc(size_t(size.y), size_t(getRowBytes(this))));
    return pixels != nullptr;
}

bool UDIBitmap::setDepth(int32_t value)
{
    depth = value;
    if (size.x <= 0 || size.y <= 0 || value <= 0 || value > 32 || size.x > (INT32_MAX - 63) / 4)
        return false;
    pixels = static_cast<uint8_t*>(std::calloc(size_t(size.y), size_t(getRowBytes(this))));
    return pixels != nullptr;
}

void* UDIBitmap::getNative()
{
    // The image was built for the earlier pixels or key colour, so a dirty bitmap drops it and
    // builds another below.
    if (dirty && native)
        releaseImage();
    if (native)
        return native;
    // The first call without pixels allocates them but still returns null; if that worked, the
    // next call gives an image.
    if (!pixels) {
        allocate();
        return nullptr;
    }
    UBitmapImage* image;
    if (transparentColor)
        image = new UBitmapImage(pixels, size.x, size.y, getRowBytes(this), dibColorKey(*transparentColor));
    else
        image = new UBitmapImage(pixels, size.x, size.y, getRowBytes(this));
    native = image;
    dirty = false;
    return native;
}

UBitmapImage* UDIBitmap::createImage()
{
    auto* image = static_cast<UBitmapImage*>(getNative());
    // The cache keeps its own reference, so the caller's release does not take the image away from
    // this bitmap.
    if (image)
        image->incRef();
    return image;
}

bool UDIBitmap::drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    auto* physical = cmCast<UPhysicalDrawDevice>(device);
    if (mode == kModeDisabled || mode == kModeDisabledKeyed)
        return drawDisabled(this, physical, sourceRect, destRect, mode == kModeDisabledKeyed);
    // A bitmap made by size starts at opacity 255 and so comes this way; one still at -1 is drawn
    // in the mode asked for.
    if (opacity >= 0 && opacity <= 255)
        return drawImage(this, physical, sourceRect, destRect, uint8_t(opacity), kModeInternal);
    return drawImageOrFrame(this, physical, sourceRect, destRect, mode);
}

URect& UDIBitmap::getRect(URect& out)
{
    out.set(0, 0, size.x, size.y);
    return out;
}

// Scales the colour channels by alpha over 256: at alpha 128 a channel of 200 becomes 100. Alpha
// 255 is skipped, since 255 * 255 >> 8 would darken white to 254. It must run once per set of
// straight pixels; a second run darkens partly transparent ones again.
void UDIBitmap::premultiply()
{
    if (pixels && depth == 32) {
        for (int32_t y = 0; y < size.y; y++) {
            uint32_t* r = row(y);
            for (int32_t x = 0; x < size.x; x++) {
                uint32_t p = r[x];
                uint32_t a = p >> 24;
                if (a == 0)
                    r[x] = 0;
                else if (a != 255)
                    r[x] = a << 24 | (((p >> 16) & 0xFF) * a >> 8) << 16 | (((p >> 8) & 0xFF) * a >> 8) << 8
                           | ((p & 0xFF) * a >> 8);
            }
        }
    }
    markDirty();
}

void UDIBitmap::setAlpha(int32_t value)
{
    if (pixels && depth == 32) {
        // Only the low byte counts: -1 gives 255 and 256 gives 0. The colour bits are not rescaled
        // to the new alpha.
        uint32_t a = uint32_t(value & 0xFF) << 24;
        for (int32_t y = 0; y < size.y; y++) {
            uint32_t* r = row(y);
            for (int32_t x = 0; x < size.x; x++)
                r[x] = (r[x] & 0xFFFFFF) | a;
        }
    }
    markDirty();
}

void UDIBitmap::setTransparentColor(const UColor& color)
{
    keyOut(color, false);
}

void UDIBitmap::keyOut(const UColor& color, bool keepClear)
{
    UBitmap::setTransparentColor(color);
    // Without a usable opacity or pixels the key is only stored, and getNative hands it to the
    // image.
    if (depth != 32 || opacity < 0 || opacity > 255 || !pixels)
        return;
    uint32_t key = dibColorKey(color);
    for (int32_t y = 0; y < size.y; y++) {
        uint32_t* r = row(y);
        for (int32_t x = 0; x < size.x; x++) {
            // The comparison ignores alpha, so a pixel of the key colour is cleared whatever its
            // alpha was.
            bool clear = (r[x] & 0xFFFFFF) == key || (keepClear && r[x] >> 24 == 0);
            r[x] = (r[x] & 0xFFFFFF) | (clear ? 0u : 0xFF000000u);
        }
    }
    // Turns the cleared pixels into zero words and marks the bitmap dirty. The others have alpha
    // 255 by now and keep their colour.
    premultiply();
}

void UDIBitmap::clearTransparentColor()
{
    UBitmap::clearTransparentColor();
    if (depth != 32 || !pixels)
        return;
    // Pixels that keyOut cleared were zeroed, so they come back as opaque black, not in the key
    // colour.
    for (int32_t y = 0; y < size.y; y++) {
        uint32_t* r = row(y);
        for (int32_t x = 0; x < size.x; x++)
            r[x] |= 0xFF000000u;
    }
}

void UDIBitmap::fill(const UColor& color)
{
    if (depth != 32) {
        UBitmap::fill(color);
        return;
    }
    if (pixels) {
        uint32_t word = 0xFF000000u | dibColorKey(color);
        for (int32_t y = 0; y < size.y; y++) {
            uint32_t* r = row(y);
            for (int32_t x = 0; x < size.x; x++)
                r[x] = word;
        }
    }
    markDirty();
}

bool UDIBitmap::copyFromBitmap(UBitmap* source, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    // The direct copy below moves whole rows without scaling or shifting, so it needs equal
    // rectangles starting at column 0. The base class handles all other cases.
    if (!source || !source->isKindOf("UDIBitmap") || sourceRect != destRect || sourceRect.left != 0)
        return UBitmap::copyFromBitmap(source, sourceRect, destRect, mode);
    auto* other = static_cast<UDIBitmap*>(source);
    if (!pixels || !other->pixels)
        return true;
    // Bitmaps of different widths may differ in row length; the shorter one keeps the copy inside
    // both. Widths 16 and 17 give rows of 64 and 128 bytes, so 64 are copied.
    size_t bytes = size_t(std::min(getRowBytes(this), getRowBytes(other)));
    int32_t top = std::max(sourceRect.top, 0);
    // Rows are limited to those both bitmaps have. Where either has no pixels, the method has
    // already returned true with nothing copied.
    int32_t bottom = std::min({sourceRect.bottom, size.y, other->size.y});
    for (int32_t y = top; y < bottom; y++)
        std::memmove(row(y), other->row(y), bytes);
    return true;
}

UBitmap* UDIBitmap::createSection(const URect& area)
{
    URect clipped(area);
    clipped.bound(URect(0, 0, size.x, size.y));
    if (clipped.isEmpty() || !pixels)
        return nullptr;
    auto* section = new UDIBitmap(UPoint(clipped.getWidth(), clipped.getHeight()), 32);
    if (!section->pixels) {
        section->decRef();
        return nullptr;
    }
    // The opacity must be set before keyOut below, which leaves the pixels alone when it is
    // outside 0 to 255.
    section->opacity = opacity;
    for (int32_t i = 0; i < clipped.getHeight(); i++)
        std::memcpy(section->row(i), row(clipped.top + i) + clipped.left, size_t(clipped.getWidth()) * 4);
    // Pixels this bitmap already keyed out are all zero, no longer of the key
    // colour; re-keying them as opaque would turn them black in the section.
    if (transparentColor)
        section->keyOut(*transparentColor, true);
    return section;
}

bool UDIBitmap::setFromImage(const UBitmapImage* image)
{
    // The image may be this bitmap's own, reading its pixels: draw into new
    // memory first and let go of the old afterwards.
    if (image)
        const_cast<UBitmapImage*>(image)->incRef();
    uint8_t* old = pixels;
    pixels = nullptr;
    void* oldImage = native;
    // With the cache empty, the next getNative builds an image over the new memory.
    native = nullptr;
    bool ok = false;
    // When the image is missing, the old pixels are still released below and the size stays as it
    // was.
    if (image && image->getPixels()) {
        size.x = image->getWidth();
        size.y = image->getHeight();
        if (allocate()) {
            auto canvas = platform::gfx::Canvas::create(pixels, size.x, size.y, getRowBytes(this));
            if (canvas) {
                double w = size.x, h = size.y;
                // Source and target rectangles are the same size, so the image is drawn unscaled
                // over the zeroed pixels.
                canvas->drawImage(image->getPixels(), size.x, size.y, image->getStride(), 0, 0, w, h, 0, 0, w, h, 1,
                                  false);
                ok = true;
            }
        }
    }
    std::free(old);
    if (oldImage)
        static_cast<UBitmapImage*>(oldImage)->decRef();
    if (image)
        const_cast<UBitmapImage*>(image)->decRef();
    return ok;
}

bool UDIBitmap::canTurn(const UDIBitmap* source, int32_t targetWidth, int32_t targetHeight) const
{
    return source && source->pixels && pixels && depth == 32 && source->depth == 32 && size.x >= targetWidth
           && size.y >= targetHeight;
}

// Turns clockwise: source pixel (x, y) goes to (h - 1 - y, x). In a 3 x 2 source the top left
// pixel lands at (1, 0), the top right of the 2 x 3 target. The source must be another bitmap,
// since pixels are written while others are still to be read; this holds for all the turns.
void UDIBitmap::rotate90From(UDIBitmap* source)
{
    if (!source)
        return;
    int32_t w = int16_t(source->size.x), h = int16_t(source->size.y);
    if (w <= 0 || h <= 0 || !canTurn(source, h, w))
        return;
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            row(x)[h - 1 - y] = source->row(y)[x];
}

// Turns anticlockwise: source pixel (x, y) goes to (y, w - 1 - x). In a 3 x 2 source the top left
// pixel lands at (0, 2), the bottom left of the target.
void UDIBitmap::rotate270From(UDIBitmap* source)
{
    if (!source)
        return;
    int32_t w = int16_t(source->size.x), h = int16_t(source->size.y);
    if (w <= 0 || h <= 0 || !canTurn(source, h, w))
        return;
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            row(w - 1 - x)[y] = source->row(y)[x];
}

void UDIBitmap::rotate180From(UDIBitmap* source)
{
    if (!source)
        return;
    int32_t w = int16_t(source->size.x), h = int16_t(source->size.y);
    if (w <= 0 || h <= 0 || !canTurn(source, w, h))
        return;
    // Both axes are mirrored, so in a 3 x 2 bitmap (0, 0) goes to (2, 1).
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            row(h - 1 - y)[w - 1 - x] = source->row(y)[x];
}

// Works backwards, finding for each target pixel the source pixel it shows, so the turned picture
// has no holes. A positive angle turns clockwise: at a quarter turn the pixel right of the
// target's centre reads the one above the source's centre.
void UDIBitmap::rotateFrom(UDIBitmap* source, float angle)
{
    if (!source || !source->pixels || !pixels || depth != 32 || source->depth != 32)
        return;
    float c = std::cos(angle), s = std::sin(angle);
    int32_t dw2 = size.x / 2, dh2 = size.y / 2;
    int32_t sw2 = source->size.x / 2, sh2 = source->size.y / 2;
    for (int32_t y = 0; y < size.y; y++) {
        for (int32_t x = 0; x < size.x; x++) {
            float dx = float(x - dw2), dy = float(y - dh2);
            // Adding 0.5 before the cut to an integer picks the nearest pixel: 4.7 becomes 5.2 and
            // reads column 5.
            float fx = c * dx + s * dy + float(sw2) + 0.5f;
            float fy = c * dy - s * dx + float(sh2) + 0.5f;
            // Out-of-range values would make the conversion undefined.
            if (!(fx > -1.0f && fx < float(source->size.x)) || !(fy > -1.0f && fy < float(source->size.y)))
                continue;
            int32_t sx = int32_t(fx), sy = int32_t(fy);
            if (sx >= 0 && sx < source->size.x && sy >= 0 && sy < source->size.y)
                row(y)[x] = source->row(sy)[sx];
        }
    }
}
