#include "framework/gui/draw/ubitmap.h"

#include "framework/gui/draw/ucolor.h"

#include <cstdlib>
#include <cstring>

CM_IMPLEMENT_CLASS_ABSTRACT(UBitmap, CmObject)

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

UBitmap::~UBitmap()
{
    std::free(native);
    native = nullptr;
    delete transparentColor;
    dirty = true;
    changed(1);
}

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

bool UBitmap::allocate()
{
    if (size.x <= 0 || size.y <= 0)
        return false;
    native = std::calloc(size_t(size.x) * size_t(size.y), 4);
    return native != nullptr;
}

// Drawing a bitmap into another needs an offscreen over this one, which comes
// with the draw devices.
bool UBitmap::copyFromBitmap(UBitmap* /*source*/, const URect& /*sourceRect*/, const URect& /*destRect*/,
                             int16_t /*mode*/)
{
    return false;
}

void UBitmap::fill(const UColor& color)
{
    auto* p = static_cast<uint8_t*>(getNative());
    if (p) {
        // Opaque pixels: alpha, red, green, blue bytes.
        size_t count = size_t(size.x) * size_t(size.y);
        for (size_t i = 0; i < count; i++, p += 4) {
            p[0] = 0xFF;
            p[1] = uint8_t(color.red >> 8);
            p[2] = uint8_t(color.green >> 8);
            p[3] = uint8_t(color.blue >> 8);
        }
    }
    markDirty();
}

UBitmap* UBitmap::createSection(const URect& /*area*/) { return nullptr; }

bool UBitmap::markChangedAt(const UPoint& /*where*/)
{
    markDirty();
    return true;
}
