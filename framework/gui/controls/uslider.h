#pragma once
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/views/uscheme.h"

#include <cstdint>

class UDrawPort;

// The user's click mode for sliders without a mode bit of their own:
// 0 Jump, 1 Touch, 2 Ramp, 3 Relative.
extern int16_t gSliderMode;

// A horizontal or vertical track with a handle at the value's normalized
// position. Clicks jump, touch, ramp or drag relatively; keys, the wheel and
// (in the "popup" look) a pop-up slider edit the value too. Main thread.
class USlider : public UControl, public ISchemeControl
{
public:
    enum : int32_t {
        kVertical = 0x1,
        kVerticalSmall = 0x2,
        kVerticalSmallReversed = 0x4,
        kHorizontal = 0x8,
        kHorizontalSmall = 0x10,
        kHorizontalSmallReversed = 0x20,
        kNoReverse = 0x40,
        kJump = 0x80,
        kTouch = 0x100,
        kRamp = 0x200,
        kBorder = 0x400,
        kPopup = 0x800,
        kVolume = 0x1000,
        kMouseTransparent = 0x2000,
    };
    enum : int32_t { kModeJump = 0, kModeTouch = 1, kModeRamp = 2, kModeRelative = 3 };
    // Length of each arrow end zone of the small ramp sliders.
    static constexpr int32_t kArrowZone = 12;

    USlider(const FTypes::Rect& frame, int32_t style, UValue* value);
    USlider(const FTypes::Rect& frame, int32_t style, int32_t value, int32_t minimum, int32_t maximum);
    USlider(const FTypes::Rect& frame, int32_t style, int32_t value, int32_t minimum, int32_t maximum,
            int32_t defaultValue);
    USlider();
    USlider(const USlider& other) = default;

    virtual int32_t getThumbSize() const { return thumbSize; }
    // Nothing is redrawn or laid out.
    virtual void setThumbSize(int32_t size) { thumbSize = size; }
    virtual void drawTrack(UDrawPort& port, const FTypes::Rect& r, bool partial);
    virtual void drawHandle(UDrawPort& port, const FTypes::Rect& handle, bool partial);
    // The handle for a normalized position; the travel when asked.
    virtual void getHandleRect(FTypes::Rect& out, float position, int32_t* travel) const;

    // The normalized value for a pointer position, clamped to 0 ... 1.
    float positionToValue(const FTypes::Point& p, int32_t travel, bool fine, float fineBase, int32_t grab) const;

    int32_t getStyle() const { return style; }
    float getDrawnPosition() const { return drawnPosition; }
    bool isVertical() const { return style & (kVertical | kVerticalSmall | kVerticalSmallReversed); }
    bool isReversed() const;
    bool hasArrows() const;

    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onKeyDown(const UKeyCode& key) override;
    void drawFocusFrame(bool) override {}
    void resetBounds() override;
    bool onAttach(UView* parent) override;

    void setupSchemeControl(const FTypes::Rect& frame, int32_t style, UValue* value, const char* title) override;
    void setSchemeControlValue(UValue* v) override { setValue(v); }

    CM_DECLARE_CLASS(USlider, UControl)

protected:
    void initGeometry();
    int32_t clickMode(const FTypes::Point& p) const;
    void drag(const FTypes::Point& click, bool onHandle, bool takeClick, int32_t travel, int32_t grab,
              const FTypes::Point& offs);
    void ramp(const FTypes::Point& click, const FTypes::Rect& handle, int32_t grab);

    int32_t style = 0;
    int32_t thumbSize = 16;
    float drawnPosition = -1.0f;
    bool snapping = false;
    float snapTo = 0.0f;
};

// A slider in the volume-wedge look.
class UVolumeSlider : public USlider
{
public:
    UVolumeSlider(const FTypes::Rect& frame, UValue* value);
    UVolumeSlider() = default;
    UVolumeSlider(const UVolumeSlider& other) = default;

    CM_DECLARE_CLASS(UVolumeSlider, USlider)
};
