#pragma once
#include "framework/gui/controls/ucontrol.h"

#include <cstdint>

class UBitmap;
class UDIBitmap;
class UDrawPort;
class UFilmStrip;

// The user's knob drag: 0 circular, 1 relative circular, 2 linear.
extern int16_t gKnobMode;

// A round control whose indicator angle shows the value: 270 degrees from
// the lower left to the lower right, or a full turn from the bottom. Turned
// around its centre or dragged in a line; Shift is fine, Option switches
// the drag or opens a pop-up slider. Main thread.
class UKnob : public UControl
{
public:
    enum : int32_t { kPopupSlider = 0x200, kAlphaDial = 0x400, kRotateHandle = 0x1000, kShowValue = 0x2000 };
    enum : int16_t { kModeCircular = 0, kModeRelativeCircular = 1, kModeLinear = 2 };

    UKnob(const FTypes::Rect& frame, int32_t style, UValue* value);
    UKnob(const FTypes::Rect& frame, int32_t style, int32_t value, int32_t minimum, int32_t maximum);
    UKnob() = default;
    UKnob(const UKnob& other) = default;

    virtual void eraseIndicator(UDrawPort& port, bool partial);
    virtual void drawBack(UDrawPort& port, bool partial);
    virtual void drawIndicator(UDrawPort& port, const FTypes::Point& p, bool partial);

    void getIndicatorPoint(FTypes::Point& out) const;
    // The value a point gives by its angle around the centre.
    float pointToValue(const FTypes::Point& p) const;
    // The linear drag's value change per pixel.
    static float getDragFactor(bool fine) { return fine ? 1.0f / 350.0f : 0.005f; }

    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool containsPoint(const FTypes::Point& p) const override;

    int32_t getRadius() const { return radius; }
    int16_t getStyle() const { return style; }
    const FTypes::Point& getDrawnIndicator() const { return indicatorPoint; }

    CM_DECLARE_CLASS(UKnob, UControl)

protected:
    int32_t radius = 0;
    FTypes::Point indicatorPoint { -1, -1 };
    int16_t style = 0;
};

// A knob body from a film strip with a handle bitmap moved around the circle,
// optionally turned to the angle and with the value's text.
class UBitmapKnob : public UKnob
{
public:
    // The handle is not referenced: whoever supplies it keeps it alive.
    UBitmapKnob(const FTypes::Rect& frame, int32_t style, UValue* value, UBitmap* handle, UFilmStrip* back,
                const FTypes::Point& offset);
    UBitmapKnob() = default;
    UBitmapKnob(const UBitmapKnob& other);
    ~UBitmapKnob() override;

    void eraseIndicator(UDrawPort& port, bool partial) override;
    void drawBack(UDrawPort& port, bool partial) override;
    void drawIndicator(UDrawPort& port, const FTypes::Point& p, bool partial) override;

    CM_DECLARE_CLASS(UBitmapKnob, UKnob)

private:
    UDIBitmap* rotatedHandle = nullptr;
    UBitmap* handleBitmap = nullptr;
    UFilmStrip* backStrip = nullptr;
    FTypes::Point backOffset;
};

// A knob that shows the frame of a film strip the value picks.
class UAnimatedKnob : public UKnob
{
public:
    UAnimatedKnob(const FTypes::Rect& frame, int32_t style, UValue* value, UFilmStrip* strip);
    UAnimatedKnob() = default;
    UAnimatedKnob(const UAnimatedKnob& other);
    ~UAnimatedKnob() override;

    void eraseIndicator(UDrawPort&, bool) override {}
    void drawBack(UDrawPort&, bool) override {}
    void drawIndicator(UDrawPort& port, const FTypes::Point& p, bool partial) override;

    CM_DECLARE_CLASS(UAnimatedKnob, UKnob)

private:
    UFilmStrip* filmStrip = nullptr;
};
