#pragma once
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/upen.h"

#include <cstdint>

class UDrawPort;

// Small arrow buttons: two halves that step the value down and up with
// auto-repeat, or one arrow that holds the value at its maximum while
// pressed (optionally pulsing). Drawn with scheme elements and triangles.
// Main thread.
class UUpDownBox : public UControl
{
public:
    enum : int32_t {
        kUpDown = 0x1,
        kLeftRight = 0x2,
        kUp = 0x4,
        kDown = 0x8,
        kLeft = 0x10,
        kRight = 0x20,
        kTransparent = 0x40,
        kRepeat = 0x80,
        kValueBoxLook = 0x100,
    };
    static constexpr uint32_t kFirstRepeat = 200;
    static constexpr uint32_t kRepeatInterval = 50;
    static constexpr uint32_t kPulseDelay = 300;
    // How often a held box looks at the clock between tracking passes.
    static constexpr uint32_t kTickInterval = 10;

    UUpDownBox(const FTypes::Rect& frame, int32_t flags, UValue* value, const char* name);
    UUpDownBox();
    UUpDownBox(const UUpDownBox& other) = default;

    virtual void decrement();
    virtual void increment();

    bool draw(const FTypes::Rect& update) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onMouseDown(const FTypes::Point& p) override;

    int32_t getFlags() const { return flags; }
    void setBrush(const UBrush& b) { brush = b; }
    const UColor& getArrowColor() const { return arrowColor; }
    bool isTwoArrow() const { return flags & (kUpDown | kLeftRight); }
    // The two halves of a two-arrow box.
    void getHalves(FTypes::Rect& first, FTypes::Rect& second) const;

    CM_DECLARE_CLASS(UUpDownBox, UControl)

private:
    void drawArrow(UDrawPort& port, const FTypes::Rect& area, int32_t kind, int32_t size, int32_t dx, int32_t dy);
    void drawPressed(const FTypes::Rect& r);

    UColor arrowColor { 0 };
    UBrush brush { 1 };
    int32_t flags = 0;
};
