#pragma once
#include "framework/gui/controls/uslider.h"
#include "framework/gui/draw/ucolor.h"

#include <cstdint>

class UFilmStrip;

// A slider whose track and handle come from film strips: the background at
// an offset, stretched, tiled between end caps, or as a two-state picture lit
// up to the handle; an optional light strip and the value's text on the
// handle. Geometry and handling are the slider's. Main thread.
class UBitmapSlider : public USlider
{
public:
    static constexpr int32_t kLightStripLinear = 0x8000;
    static constexpr int32_t kLightStripLinearMax = 0x10000;
    static constexpr int32_t kLightStripBilinear = 0x20000;
    static constexpr int32_t kScale = 0x40000;
    static constexpr int32_t kTiled = 0x80000;
    static constexpr int32_t kSegments = 0x100000;
    static constexpr int32_t kShowValue = 0x200000;
    static constexpr int32_t kSplit = 0x400000;
    static constexpr int32_t kSplitCentered = 0x800000;
    static constexpr int32_t kSplitReversed = 0x1000000;

    UBitmapSlider(const FTypes::Rect& frame, int32_t style, UValue* value, UFilmStrip* handle, UFilmStrip* back,
                  const FTypes::Point& offset);
    UBitmapSlider(const FTypes::Rect& frame, int32_t style, int32_t value, int32_t minimum, int32_t maximum,
                  UFilmStrip* handle, UFilmStrip* back, const FTypes::Point& offset);
    UBitmapSlider() = default;
    UBitmapSlider(const UBitmapSlider& other);
    ~UBitmapSlider() override;

    void setStripColor(const UColor& color) { stripColor = color; }
    const UColor& getStripColor() const { return stripColor; }
    FTypes::Rect getLightStripRect(const FTypes::Rect& handle) const;

    void drawTrack(UDrawPort& port, const FTypes::Rect& r, bool partial) override;
    void drawHandle(UDrawPort& port, const FTypes::Rect& handle, bool partial) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;

    CM_DECLARE_CLASS(UBitmapSlider, USlider)

private:
    void initBitmaps();
    void drawPart(UDrawPort& port, const FTypes::Rect& source, const FTypes::Rect& dest);

    UFilmStrip* backStrip = nullptr;
    FTypes::Point backOffset;
    UFilmStrip* handleStrip = nullptr;
    UColor stripColor;
};

// A slider that shows its value by the frame of a ribbon strip that runs
// through its frames a number of times over the range, with a handle on top.
class URibbonSlider : public USlider
{
public:
    URibbonSlider(const FTypes::Rect& frame, int32_t style, UValue* value, UFilmStrip* back, int32_t repeatCount,
                  UFilmStrip* handle);
    URibbonSlider() = default;
    URibbonSlider(const URibbonSlider& other);
    ~URibbonSlider() override;

    // The ribbon frame shown at a normalized position.
    int32_t getFrameFor(float position) const;

    void drawTrack(UDrawPort& port, const FTypes::Rect& r, bool partial) override;
    void drawHandle(UDrawPort& port, const FTypes::Rect& handle, bool partial) override;

    CM_DECLARE_CLASS(URibbonSlider, USlider)

private:
    float ribbonPosition(float position) const;

    UFilmStrip* backStrip = nullptr;
    UFilmStrip* handleStrip = nullptr;
    int32_t repeatCount = 0;
};
