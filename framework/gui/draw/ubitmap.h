#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/draw/upoint.h"
#include "framework/gui/draw/urect.h"

#include <cstdint>
#include <vector>

class UColor;

// A platform image made from a bitmap's pixels: premultiplied 0xAARRGGBB words
// in host order, rows `stride` bytes apart, which the canvas draws from. It reads
// the bitmap's memory in place unless it had to key out a colour, in which case
// it holds its own copy. Reference counted; the maker holds one reference.
class UBitmapImage : public CmObject
{
public:
    UBitmapImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride)
        : pixels(pixels)
        , width(width)
        , height(height)
        , stride(stride)
    {
    }
    // A copy of the pixels in which every pixel whose red, green and blue bytes
    // equal the key is all zero.
    UBitmapImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, uint32_t keyRGB);

    const uint8_t* getPixels() const { return pixels; }
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    int32_t getStride() const { return stride; }

    CM_DECLARE_IDENTITY(UBitmapImage, CmObject)

private:
    std::vector<uint8_t> own;
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
};

// The toolkit's bitmap: a rectangle of 32-bit pixels with an optional
// transparent colour and native data whose meaning belongs to the kind (for a
// plain bitmap: width x height unpadded pixels). Main thread only.
class UBitmap : public CmObject
{
public:
    UBitmap() = default;
    explicit UBitmap(const UPoint& size);
    UBitmap(const UBitmap&) = delete;
    UBitmap& operator=(const UBitmap&) = delete;
    ~UBitmap() override;

    virtual bool isValid() const { return true; }
    virtual void* getNative();
    virtual URect& getRect(URect& out);
    virtual int32_t getWidth();
    virtual int32_t getHeight();
    virtual int32_t getDepth();
    virtual void setTransparentColor(const UColor& color);
    virtual void markChanged(int32_t unused);
    virtual void clearTransparentColor();
    virtual bool hasTransparentColor() const { return transparentColor != nullptr; }
    virtual UColor* getTransparentColor() const { return transparentColor; }
    virtual bool allocate();
    virtual bool copyFromBitmap(UBitmap* source, const URect& sourceRect, const URect& destRect, int16_t mode);
    virtual void fill(const UColor& color);
    virtual UBitmap* createSection(const URect& area);
    virtual bool markChangedAt(const UPoint& where);

    bool isDirty() const { return dirty; }

    CM_DECLARE_CLASS_ABSTRACT(UBitmap, CmObject)

protected:
    void markDirty();

    UPoint size;
    UColor* transparentColor = nullptr;
    void* native = nullptr;
    bool dirty = true;
};
