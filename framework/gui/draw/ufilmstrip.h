#pragma once
#include "framework/gui/draw/ubitmap.h"

#include <cstdint>

// A row or column of equal frames in one source bitmap. As a bitmap the strip
// shows the frame it was made with and answers that frame's size; drawFrame
// and drawFrameForValue draw any frame straight from the source. Frame
// indices are not range-tested. Main thread only.
class UFilmStrip : public UBitmap
{
public:
    enum : int32_t {
        kVertical = 0,   // frames stacked top to bottom
        kHorizontal = 1, // frames side by side
    };

    UFilmStrip(UBitmap* source, int32_t frameCount, int32_t orientation, int32_t interval, int32_t currentFrame);
    UFilmStrip(const UFilmStrip& other);
    ~UFilmStrip() override;

    UBitmap* getSource() const { return source; }
    int32_t getFrameCount() const { return frameCount; }
    int32_t getOrientation() const { return orientation; }
    int32_t getInterval() const { return interval; }
    int32_t getCurrentFrame() const { return currentFrame; }

    // Frame `index` in source pixels.
    URect& getFrameRect(URect& out, int32_t index);

    static void drawFrame(UFilmStrip* strip, UDrawDevice* device, const UPoint& position, int32_t index,
                          int16_t mode);
    // The value is clamped to 0 ... 1; the nearest of the evenly spaced frames.
    static void drawFrameForValue(UFilmStrip* strip, UDrawDevice* device, const UPoint& position, float value,
                                  int16_t mode);
    static int32_t frameForValue(int32_t frameCount, float value);

    void* getNative() override;
    URect& getRect(URect& out) override;
    int32_t getWidth() override;
    int32_t getHeight() override;
    int32_t getDepth() override;
    void setTransparentColor(const UColor& color) override;
    void clearTransparentColor() override;
    bool hasTransparentColor() const override;
    UColor* getTransparentColor() const override;
    bool allocate() override { return true; }
    bool copyFromBitmap(UBitmap* bitmap, const URect& sourceRect, const URect& destRect, int16_t mode) override;
    bool copyFromDevice(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode) override;
    UBitmap* createSection(const URect& area) override;
    bool drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode) override;
    bool markChangedAt(const UPoint&) override { return false; }

    CM_DECLARE_CLASS_UNREGISTERED(UFilmStrip, UBitmap)

    int32_t frameWidth();
    int32_t frameHeight();
    URect toSource(const URect& r) const;

    UBitmap* source;
    int32_t frameCount;
    int32_t orientation;
    int32_t currentFrame = 0;
    int32_t interval;
    UPoint frameOffset; // the current frame's top-left corner in the source
};
