#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/core/fcontroller.h"
#include "framework/gui/controls/ccursorwidthvalue.h"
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

// Forwards mouse moves to a cursor it holds a reference to.
class UCrossHairMover
{
public:
    explicit UCrossHairMover(UCrossHairCursor* cursor = nullptr)
        : cursor(cursor)
    {
    }
    UCrossHairMover(const UCrossHairMover&) = delete;
    UCrossHairMover& operator=(const UCrossHairMover&) = delete;
    virtual ~UCrossHairMover();

    // Draws the cursor; true.
    virtual bool draw(const FTypes::Rect& update);
    virtual void mouseMoved(const FTypes::Point& p);
    virtual void mouseEntered(const FTypes::Point& p);
    virtual void mouseLeft();
    // Maps a view point to a cursor point; unchanged here.
    virtual FTypes::Point transformPoint(const FTypes::Point& p) { return p; }

    UCrossHairCursor* getCrossHair() const { return cursor; }

protected:
    UCrossHairCursor* cursor = nullptr;
};

// A view that shows a cross-hair over its subviews.
class UCrossHairView : public UView, public UCrossHairMover
{
public:
    // No identity of its own: it answers as a plain view, and a clone is a
    // plain view with its view part.
    explicit UCrossHairView(const FTypes::Rect& frame);
    UCrossHairView(const UCrossHairView&) = delete;
    UCrossHairView& operator=(const UCrossHairView&) = delete;

    bool draw(const FTypes::Rect& update) override;
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseEnter(const FTypes::Point& p) override;
    bool onMouseLeave(const FTypes::Point& p) override;
};
