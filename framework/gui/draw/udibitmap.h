#pragma once
#include "framework/gui/draw/ubitmap.h"

class FPath;
class FStream;
namespace platform::image {
struct Pixels;
}

// The bitmap with pixel memory of its own: premultiplied 0xAARRGGBB words in
// host order, rows top-down, each row padded to a multiple of 64 bytes, so an
// image or a canvas works on the memory in place. The native data is the cached
// image (a UBitmapImage), rebuilt when the bitmap is dirty. Main thread only.
class UDIBitmap : public UBitmap
{
public:
    UDIBitmap();
    explicit UDIBitmap(const UPoint& size, int32_t depth = 32);
    // The loading constructors read through the image file handlers: the
    // handler of the path's type, or of the type the stream's first bytes
    // tell; the fallback handler otherwise. Without pixels (size 1 x 1) when
    // nothing read the image. The stream stays the caller's.
    UDIBitmap(const char* nativePath, int32_t depth);
    UDIBitmap(FPath* path, int32_t depth);
    UDIBitmap(FStream* stream, int32_t depth);
    // Same size, the other's pixels and opacity; not its transparent colour.
    UDIBitmap(const UDIBitmap& other);
    UDIBitmap& operator=(const UDIBitmap&) = delete;
    ~UDIBitmap() override;

    // Largest width or height a reader gives a bitmap.
    static constexpr int32_t kMaxSide = 16384;

    static int32_t getRowBytes(const UDIBitmap* bitmap);

    // The cached image, made on demand; none without pixels (which are then allocated).
    void* getNative() override;
    URect& getRect(URect& out) override;
    int32_t getWidth() override { return size.x; }
    int32_t getHeight() override { return size.y; }
    int32_t getDepth() override { return depth; }
    void setTransparentColor(const UColor& color) override;
    void clearTransparentColor() override;
    bool hasTransparentColor() const override { return UBitmap::hasTransparentColor() || !opaque; }
    // Expects no pixel memory yet.
    bool allocate() override;
    bool copyFromBitmap(UBitmap* source, const URect& sourceRect, const URect& destRect, int16_t mode) override;
    void fill(const UColor& color) override;
    // A new bitmap of the area clipped to this one, owned by the caller; none when empty.
    UBitmap* createSection(const URect& area) override;
    // The cached image with a reference for the caller.
    UBitmapImage* createImage() override;
    // Modes 5 and 8 dim; with an opacity the bitmap is drawn at it in mode 6,
    // whatever mode was asked; otherwise as asked, framed when empty.
    bool drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode) override;

    // Takes the image's size and draws it into new zero-filled pixels; false when
    // the image or the memory is missing.
    bool setFromImage(const UBitmapImage* image);

    // New zero-filled 32-bit pixels of that size in place of any held; false
    // (and no pixels) when the size is empty, too big or the memory missing.
    bool allocatePixels(int32_t width, int32_t height);
    // The decoded image's pixels, which are in this bitmap's layout.
    bool setFromPixels(const platform::image::Pixels& image);

    void* getPalette() const { return nullptr; }
    int32_t getPaletteSize() const { return 0; }
    void premultiply();
    void setAlpha(int32_t value);
    bool setDepth(int32_t depth);
    // The target must have the turned size and pixel memory; rotateFrom turns
    // about both centres by radians and leaves target pixels that map outside.
    void rotateFrom(UDIBitmap* source, float angle);
    void rotate90From(UDIBitmap* source);
    void rotate180From(UDIBitmap* source);
    void rotate270From(UDIBitmap* source);

    uint8_t* getPixels() const { return pixels; }
    int16_t getOpacity() const { return opacity; }
    void setOpacity(int16_t value) { opacity = value; }
    uint32_t getPixel(int32_t x, int32_t y) const { return row(y)[x]; }
    void setPixel(int32_t x, int32_t y, uint32_t word) { row(y)[x] = word; }

    uint32_t* row(int32_t y) const
    {
        return reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(getRowBytes(this)));
    }

    CM_DECLARE_CLASS(UDIBitmap, UBitmap)
    void releaseImage();
    // Stores the key and, on a 32-bit bitmap with an opacity, makes key-coloured
    // pixels transparent and the others opaque; `keepClear` keeps transparent ones so.
    void keyOut(const UColor& color, bool keepClear);
    // Copies whole pixels for a quarter turn; false when either bitmap cannot hold them.
    bool canTurn(const UDIBitmap* source, int32_t targetWidth, int32_t targetHeight) const;

    int16_t opacity = -1;
    uint8_t* pixels = nullptr;
    int32_t depth = 32;
    bool opaque = false;
};
