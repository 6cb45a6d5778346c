/*
 * Lays out a regular grid of equal cells, draws it as a view and lets the user pick a cell from it
 * in a pop-up. A mouse press on the control runs a loop that turns the mouse position into a cell,
 * highlights it and ends when the buttons change. The last cell's index then becomes the control's
 * value.
 */
#include "framework/gui/lists/usubrects.h"

#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/upopupwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

CM_IMPLEMENT_CLASS_ABSTRACT(USubRectView, UView)
CM_IMPLEMENT_CLASS(UPopupWindowControl, UOptionMenu)
CM_IMPLEMENT_CLASS_ABSTRACT(UOptionPopup, UOptionMenu)

USubRects::USubRects(int16_t pl, int16_t n, int16_t w, int16_t h, int16_t o)
    : perLine(pl)
    , count(n)
    , cellWidth(w)
    , cellHeight(h)
    , order(o)
{
}

// The order decides what runs first: with 3 per line and cells of 20 by 10, cell 5 starts at (40,
// 10) in row order and at (20, 20) in column order.
URect USubRects::getCellRect(int32_t index) const
{
    const int16_t i = int16_t(index);
    const int32_t line = perLine > 0 ? perLine : 1;
    URect r;
    if (order == kColumnOrder) {
        r.left = (i / line) * cellWidth;
        r.top = (i % line) * cellHeight;
    } else {
        r.left = (i % line) * cellWidth;
        r.top = (i / line) * cellHeight;
    }
    r.right = r.left + cellWidth;
    r.bottom = r.top + cellHeight;
    return r;
}

URect USubRects::getBounds() const
{
    URect all(0, 0, 0, 0);
    for (int32_t i = 0; i < count; ++i) {
        const URect r = getCellRect(i);
        all = URect(std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                    std::max(all.bottom, r.bottom));
    }
    return all;
}

int32_t USubRects::findCell(const FTypes::Point& p) const
{
    for (int32_t i = 0; i < count; ++i) {
        const URect r = getCellRect(i);
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return i;
    }
    return -1;
}

USubRectView::USubRectView(int16_t pl, int16_t n, int16_t w, int16_t h, int16_t o)
    : UView(URect(0, 0, 0, 0))
    , USubRects(pl, n, w, h, o)
{
    // The subclass part does not exist yet while this runs, so an overridden getCellRect is not
    // used and such a subclass must set its own size.
    frame = USubRects::getBounds();
    bounds = URect(0, 0, frame.getWidth(), frame.getHeight());
}

bool USubRectView::draw(const FTypes::Rect&)
{
    for (int32_t i = 0; i < count; ++i)
        drawCell(i, false);
    return true;
}

UPopupWindowControl::UPopupWindowControl(const FTypes::Rect& r, const char* title, USubRectView* c, UValue* v)
    : UOptionMenu(r, kSizeDisplay, v, title, 0)
    , cells(c)
{
    if (cells) {
        cells->incRef();
        // The range matches the cell indexes, so a picked index can be set as the value unchanged.
        value->setMin(0);
        value->setMax(cells->getCount() - 1);
    }
}

UPopupWindowControl::UPopupWindowControl(const UPopupWindowControl& other)
    : UOptionMenu(other)
    , cells(other.cells)
{
    // Copies share one cell view, and each needs its own reference for the destructor to give
    // back.
    if (cells)
        cells->incRef();
}

UPopupWindowControl::~UPopupWindowControl()
{
    if (cells)
        cells->decRef();
}

bool UPopupWindowControl::drawBackground(const FTypes::Rect& update)
{
    return UOptionMenu::drawBackground(update);
}

int32_t UPopupWindowControl::trackCell(USubRectView* view, const FTypes::Point& p, int32_t current)
{
    const int32_t found = view->findCell(p);
    if (found >= 0) {
        // Staying in the same cell redraws nothing.
        if (found != current) {
            if (current >= 0)
                view->drawCell(current, false);
            view->drawCell(found, true);
        }
        return found;
    }
    if (current >= 0)
        view->drawCell(current, false);
    return -1;
}

int32_t UPopupWindowControl::runCellPopup(USubRectView* view, const FTypes::Point& where)
{
    if (!view)
        return -1;
    UWindowServices& services = UWindowServices::get();
    URect r(where.x, where.y, where.x + view->getWidth(), where.y + view->getHeight());
    const FTypes::Rect screen = services.getDesktopBounds();
    if (r.getWidth() <= screen.getWidth() && r.getHeight() <= screen.getHeight()) {
        // The pop-up is shifted just far enough to fit: on a screen 800 wide, 750 to 850 becomes
        // 700 to 800. One larger than the screen is not moved.
        const int32_t dx = std::max(screen.left - r.left, std::min(0, screen.right - r.right));
        const int32_t dy = std::max(screen.top - r.top, std::min(0, screen.bottom - r.bottom));
        r = URect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
    }
    auto* window = new UPopupWindow(r, 0, nullptr);
    window->setBackground(UBrush(1));
    // This reference keeps the caller's view alive while the window uses it; it is given back
    // after the view has been removed.
    view->incRef();
    window->addView(view);
    window->show();
    const int32_t buttons = services.getMouseButtons();
    int32_t current = -1;
    // Any change of the buttons ends the loop, so releasing the pressed one picks the cell and
    // pressing another does too.
    while (services.getMouseButtons() == buttons && services.trackIdle()) {
        FTypes::Point p;
        services.getMousePosition(p);
        view->globalToLocal(p);
        current = trackCell(view, p, current);
    }
    window->hide();
    window->removeView(view);
    view->decRef();
    window->close();
    window->release();
    return current;
}

bool UPopupWindowControl::onMouseDown(const FTypes::Point&)
{
    FTypes::Point where(0, 18);
    localToGlobal(where);
    const int32_t cell = runCellPopup(cells, where);
    // Ending outside the grid gives -1, and the value stays as it was.
    if (cell >= 0 && value)
        value->setValueNotify(cell);
    return true;
}

UOptionPopup::UOptionPopup(const FTypes::Rect& r, int32_t s, UValue* v, const char* title, int32_t width)
    : UOptionMenu(r, s, v, title, width)
{
}

bool UOptionPopup::onMouseDown(const FTypes::Point&)
{
    if (value && value->isEnabled())
        return openPopup();
    return true;
}
