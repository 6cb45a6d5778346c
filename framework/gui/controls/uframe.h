#pragma once
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

// A decoration: one of the scheme's frame styles (work area, dialog frame,
// titled group frame, separator, tab) or a plain filled, rounded or outlined
// rectangle in its own brush, with its subviews laid out inside a border.
// Two styles draw nothing and only swallow input. Main thread.
class UFrame : public UView
{
public:
    enum : int32_t {
        kWorkArea = 0,
        kDialogFrame = 2,
        kGroupFrame = 3,
        kTopTabInactive = 14,
        kSeparator = 17,
        kSolidRect = -1,
        kSolidRoundRect = -2,
        kFrameRect = -3,
        kInvisible = -4,
        kMouseDownTrue = -5,
        kWheelMoveTrue = -6,
    };

    UFrame() = default;
    // The brush is a copy of the scheme's brush 17.
    UFrame(const FTypes::Rect& frame, int32_t style, const char* name);
    UFrame(const FTypes::Rect& frame, int32_t style, int32_t brushIndex, const char* name);
    UFrame(const UFrame& other) = default;

    // The style of the skin's word standing alone in the text; 0 for none.
    static int32_t styleFromWords(const char* words);

    int32_t getStyle() const { return style; }
    void setBackground(const UBrush& b) { brush = b; }
    const UBrush& getBrush() const { return brush; }
    // Just large enough for a content area of the rect's size.
    void setContentSize(const FTypes::Rect& r, bool redraw);

    int32_t receiveMessage(FMessage* message) override;
    bool drawBackground(const FTypes::Rect& update) override;
    UBrush* getBackground() const override;
    bool onMouseDown(const FTypes::Point& p) override;
    void setName(const char* text) override;
    void resetBounds() override;

    CM_DECLARE_CLASS(UFrame, UView)

private:
    int32_t style = 0;
    UBrush brush;
};
