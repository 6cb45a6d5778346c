#pragma once
#include "framework/base/urect.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

// The geometry of a regular grid of equal cells, row or column order.
class USubRects
{
public:
    enum : int16_t { kColumnOrder = 1 };

    USubRects(int16_t perLine, int16_t count, int16_t cellWidth, int16_t cellHeight, int16_t order);
    virtual ~USubRects() = default;

    virtual URect getCellRect(int32_t index) const;
    virtual URect getBounds() const;
    // The first cell holding the point (right and bottom edges outside); -1 for none.
    int32_t findCell(const FTypes::Point& p) const;

    int16_t getCount() const { return count; }
    int16_t getPerLine() const { return perLine; }

protected:
    int16_t perLine;
    int16_t count;
    int16_t cellWidth;
    int16_t cellHeight;
    int16_t order;
};

// A view that is such a grid and draws each cell through drawCell.
class USubRectView : public UView, public USubRects
{
public:
    USubRectView(int16_t perLine, int16_t count, int16_t cellWidth, int16_t cellHeight, int16_t order);

    bool draw(const FTypes::Rect& update) override;
    virtual void drawCell(int32_t index, bool highlighted) = 0;

    CM_DECLARE_CLASS_ABSTRACT(USubRectView, UView)

public:
    USubRectView* clone() const override = 0;
};

// An option menu whose click shows a grid of cells under it; the cell under
// the mouse when the button changes goes into the value.
class UPopupWindowControl : public UOptionMenu
{
public:
    // Takes a reference on the cell view; the value's range becomes its cells.
    UPopupWindowControl(const FTypes::Rect& frame, const char* title, USubRectView* cells, UValue* value);
    UPopupWindowControl() = default;
    UPopupWindowControl(const UPopupWindowControl& other);
    ~UPopupWindowControl() override;

    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    bool redrawRect(const FTypes::Rect& r) override { return UView::redrawRect(r); }
    bool onMouseDown(const FTypes::Point& p) override;

    // Shows the cells at the global point and tracks the mouse while its
    // buttons stay as they are; the cell last under it, or -1.
    static int32_t runCellPopup(USubRectView* cells, const FTypes::Point& where);
    // One tracking step: the cell under the point (cell coordinates) becomes
    // the highlighted one; answers the new current cell.
    static int32_t trackCell(USubRectView* cells, const FTypes::Point& p, int32_t current);

    USubRectView* getCellView() const { return cells; }

    CM_DECLARE_CLASS(UPopupWindowControl, UOptionMenu)

private:
    USubRectView* cells = nullptr;
};

// An option menu whose click opens a pop-up a subclass supplies.
class UOptionPopup : public UOptionMenu
{
public:
    UOptionPopup(const FTypes::Rect& frame, int32_t style, UValue* value, const char* title, int32_t valueWidth);

    bool redrawRect(const FTypes::Rect& r) override { return UTextDisplay::redrawRect(r); }
    bool onMouseDown(const FTypes::Point& p) override;
    virtual bool openPopup() = 0;

    CM_DECLARE_CLASS_ABSTRACT(UOptionPopup, UOptionMenu)

public:
    UOptionPopup* clone() const override = 0;
};
