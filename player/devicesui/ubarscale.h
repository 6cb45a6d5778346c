#pragma once
#include "framework/gui/controls/ucontrol.h"

#include <cstdint>

class UDrawPort;

// Shows a value as a bar, from the start or (centred) from the middle, with
// an optional 2-pixel marker for a second "hold" value. The painting belongs
// to the draw function, told which part goes into which rectangle.
class UBarScale : public UControl
{
    CM_DECLARE_CLASS(UBarScale, UControl)
public:
    enum : int32_t {
        kVertical = 2,
        kCentred = 4,
    };
    enum : int32_t {
        kPartEmpty = 0,
        kPartFilled = 1,
        kPartBackground = 2,
    };
    using DrawFunction = int32_t (*)(int32_t part, UBarScale* control, UDrawPort* port, const FTypes::Rect& r);

    UBarScale();
    UBarScale(const FTypes::Rect& frame, int32_t style, DrawFunction drawFunction, UValue* value,
              UValue* holdValue = nullptr);
    // Shares the hold value without following it.
    UBarScale(const UBarScale& other);
    ~UBarScale() override;

    void setHoldValue(UValue* value);
    UValue* getHoldValue() const { return holdValue; }
    int32_t getStyle() const { return style; }

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool offersValue() const override { return false; }

    virtual float getNormalizedValue() const;
    virtual float getHoldNormalizedValue() const;

    // The parts and rectangles a draw paints, in order, without a port: what
    // draw hands the draw function.
    using PartSink = void (*)(int32_t part, const FTypes::Rect& r, void* context);
    void layoutParts(PartSink sink, void* context) const;

private:
    UValue* holdValue = nullptr;
    int32_t style = 0;
    DrawFunction drawFunction = nullptr;
};
