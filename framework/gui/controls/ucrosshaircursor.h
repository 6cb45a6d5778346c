#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/core/fcontroller.h"
#include "framework/gui/controls/ccursorwidthvalue.h"
#include "framework/gui/controls/ucrosshairmover.h"
#include "framework/gui/controls/ucrosshairview.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

class UColorValue;
class UValue;

// A vertical and a horizontal line that follow the mouse over a view, each
// over a wider band (the mask) in a second colour. The look comes from five
// program-wide settings; the owner makes the cursor, applies the settings,
// moves, shows and hides it, and draws it after the view. Main thread.
class UCrossHairCursor : public CmObject
{
    CM_DECLARE_IDENTITY(UCrossHairCursor, CmObject)
public:
    enum : int32_t { kVerticalOnly = 0x1 };
    // Invalidation flags: which stripe stays, and whether to redraw at once.
    enum : int32_t {
        kKeepHorizontal = 0x1,
        kKeepVertical = 0x2,
        kNoRedraw = 0x4,
    };

    UCrossHairCursor(UView* view, int32_t style);
    UCrossHairCursor(const UCrossHairCursor&) = delete;
    UCrossHairCursor& operator=(const UCrossHairCursor&) = delete;
    UCrossHairCursor* clone() const override { return nullptr; }

    virtual void applySettings();
    virtual void show();
    virtual void hide();
    virtual void moveTo(const FTypes::Point& p);
    // Update rectangle in the view's coordinates.
    virtual void draw(const FTypes::Rect& update);
    // Empty rectangles for stripes not drawn.
    virtual void getStripeRects(FTypes::Rect& vertical, FTypes::Rect& horizontal) const;
    virtual void invalidate(int32_t flags);

    bool isShown() const { return state & 1; }
    const UPoint& getPosition() const { return position; }
    int32_t getCursorMaskWidth() const { return maskWidth; }
    const UPen& getPen() const { return pen; }
    const UBrush& getBrush() const { return brush; }

    // The program-wide settings.
    static bool isEnabled();
    static void setEnabled(bool state);
    static int32_t getMaskWidth();
    static void setMaskWidth(int32_t width);
    // Packed 0xRRGGBB.
    static uint32_t getMaskColor();
    static void setMaskColor(uint32_t rgb);
    static uint32_t getLineColor();
    static void setLineColor(uint32_t rgb);
    static int32_t getLineStyle();
    static void setLineStyle(int32_t style);
    // The built-in defaults again.
    static void resetSettings();

private:
    UPoint position;
    UView* view = nullptr;
    int32_t state = 0;
    int32_t movingAxes = 0;
    int32_t style = 0;
    UPen pen { 0 };
    UBrush brush;
    int32_t maskWidth = 0;
};
