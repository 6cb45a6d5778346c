#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"

#include <cstdint>
#include <vector>

class UColor;
class UDrawDevice;
class UPhysicalDrawDevice;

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
// plain bitmap: width x height pixels in unpadded rows, premultiplied
// 0xAARRGGBB words in host order, the canvas's format). Drawn through a device
// with a source rectangle, a destination rectangle and a draw mode: 3 keys out
// white when there is no transparent colour, 5 and 8 give the disabled look
// (8 also keys out the default key colour), 6 the toolkit's own draws; a
// transparent colour is keyed out in every mode. Main thread only.
class UBitmap : public CmObject
{
public:
    enum : int16_t {
        kModeTransparent = 3,
        kModeCopy = 4,
        kModeDisabled = 5,
        kModeInternal = 6,
        kModeDisabledKeyed = 8,
    };

    UBitmap() = default;
    explicit UBitmap(const UPoint& size);
    // Own pixels with the other drawn into them, and its transparent colour.
    UBitmap(const UBitmap& other);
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
    // Draws the source into this bitmap through an offscreen.
    virtual bool copyFromBitmap(UBitmap* source, const URect& sourceRect, const URect& destRect, int16_t mode);
    // Copies nothing; marks the bitmap changed.
    virtual bool copyFromDevice(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode);
    virtual void fill(const UColor& color);
    // A new bitmap of the area, owned by the caller; none when the area is
    // empty or there are no pixels.
    virtual UBitmap* createSection(const URect& area);
    // The device is a physical device; false when nothing could be drawn.
    virtual bool drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode);
    virtual bool markChangedAt(const UPoint& where);
    // The image of the pixels with a reference for the caller; none without pixels.
    virtual UBitmapImage* createImage();

    // Draws the source part scaled into the destination at an opacity of 0 to 255.
    static bool drawImage(UBitmap* bitmap, UPhysicalDrawDevice* device, const URect& sourceRect,
                          const URect& destRect, uint8_t alpha, int16_t mode);
    // drawImage, or a black frame around the destination for a bitmap without content.
    static bool drawImageOrFrame(UBitmap* bitmap, UPhysicalDrawDevice* device, const URect& sourceRect,
                                 const URect& destRect, int16_t mode);
    // The dimmed look; false when no memory could be had for it.
    static bool drawDisabled(UBitmap* bitmap, UPhysicalDrawDevice* device, const URect& sourceRect,
                             const URect& destRect, bool keyDefault);
    // The key colour of mode 8 for bitmaps without one of their own: the
    // colour scheme's transparent colour, magenta until a scheme sets it.
    static void setDefaultKeyColor(const UColor& color);
    static const UColor& getDefaultKeyColor();

    // A rectangle filled with one bitmap: repeated at natural size (tiles
    // wholly outside the clip are skipped), fitted keeping its proportions,
    // or as a frame picture whose margins (widths, not coordinates) stay
    // unscaled while its edges, and with drawTiledMargins its centre, repeat.
    static void drawTiledHorizontally(UDrawDevice* device, UBitmap* bitmap, const URect& area, const URect& clip);
    static void drawTiledVertically(UDrawDevice* device, UBitmap* bitmap, const URect& area, const URect& clip);
    static void drawTiled(UDrawDevice* device, UBitmap* bitmap, const URect& area, const URect& clip);
    static void drawFitted(UDrawDevice* device, UBitmap* bitmap, const URect& area, bool alwaysScale);
    static void drawTiledMargins(UDrawDevice* device, const URect& area, UBitmap* bitmap, const URect& margins);
    static void drawTiledBorder(UDrawDevice* device, const URect& area, UBitmap* bitmap, const URect& margins);

    bool isDirty() const { return dirty; }

    CM_DECLARE_CLASS(UBitmap, CmObject)

protected:
    void markDirty();

    UPoint size;
    UColor* transparentColor = nullptr;
    void* native = nullptr;
    UBitmapImage* image = nullptr;
    bool dirty = true;
};
