#pragma once
#include "framework/gui/views/upopupwindow.h"

#include <functional>
#include <vector>

class UMenu;
class UMenuItem;
class UToolkitMenu;

// The pop-up window of one open menu: its attached, visible items drawn with
// the scheme's menu-item element, one row each. It holds the pointer and the
// keys while open; a click on an item chooses it (a submenu opens beside its
// row), a click elsewhere cancels. A menu taller than the room below its top
// on the screen is cut at the screen's edge and scrolls: an arrow marks each
// edge beyond which rows lie, and the rows move while the pointer rests on
// it, with the wheel and with the highlight moved by the keys. Main thread.
class UMenuWindow : public UPopupWindow
{
    CM_DECLARE_IDENTITY(UMenuWindow, UPopupWindow)
public:
    struct Row
    {
        UMenuItem* item;
        FTypes::Rect rect;
    };

    // One step of the menu's own loop instead of a main-loop step (scripts);
    // false ends the loop and cancels the menu. Null takes the main loop again.
    using StepRunner = std::function<bool()>;
    static void setStepRunner(StepRunner runner);

    // The rows of the platform menu's shown entries and the size they take.
    static std::vector<Row> layout(UToolkitMenu* menu, FTypes::Point& size);
    // Shows the menu with its top-left corner at the point, held within the
    // screen's rectangle when one is given, and runs until an item is chosen
    // (answered) or the menu is cancelled (null).
    static UMenuItem* open(UToolkitMenu* menu, const FTypes::Point& topLeft,
                           const FTypes::Rect& screen = FTypes::Rect());
    // Only shows it (null for a menu without rows); the caller closes it.
    static UMenuWindow* showAt(UToolkitMenu* menu, const FTypes::Point& topLeft,
                               const FTypes::Rect& screen = FTypes::Rect());
    // The innermost open menu, or null.
    static UMenuWindow* getOpen();
    // How many menus have opened so far; tells a new menu from the one before.
    static uint32_t getOpenCount();

    // Chooses the item by a path of titles or names from this menu down
    // ("Save", or "File/Save" with the menu's own title first); false when no
    // enabled item answers.
    bool pick(const char* path);
    // Taken as it is: the menu was placed on its screen already.
    void setPosition(const FTypes::Point& p) override;
    void choose(UMenuItem* item);
    void cancel();
    // Every key is the menu's own: Up and Down move the highlight, Return
    // chooses the highlighted item (opens its submenu), Escape cancels this
    // menu and the menus it was opened from; the others do nothing.
    bool onKeyDown(const UKeyCode& key) override;
    UMenu* getMenu() const;
    // The rows as laid out, the first at the top (unscrolled).
    const std::vector<Row>& getRows() const { return rows; }
    // Where a row shows in the window now (scrolled); empty for no row.
    FTypes::Rect getShownRect(int32_t index) const;
    int32_t getHover() const { return hover; }
    using UView::setHover;
    void setHover(int32_t index);
    // The row at a point of the window's content, or -1 (also over an arrow).
    int32_t rowAt(const FTypes::Point& p) const;

    // How far the rows are scrolled up, in pixels, and how far they can be.
    int32_t getScroll() const { return scroll; }
    int32_t getMaxScroll() const;
    // Scrolls to the offset, kept within 0 and the most; true when it moved.
    bool scrollTo(int32_t offset);
    // Whether rows lie beyond the top (or bottom) edge, marked by an arrow there.
    bool hasArrow(bool bottom) const;
    // The arrow's band at the top (or bottom) edge; empty without an arrow.
    FTypes::Rect getArrowRect(bool bottom) const;
    // Scrolls so that the row shows whole between the arrows.
    void showRow(int32_t index);

private:
    UMenuWindow(UToolkitMenu* menu, const FTypes::Rect& frame, std::vector<Row> rows, int32_t contentHeight);
    // The next row that can be chosen after the highlight in that direction
    // (1 down, -1 up); -1 when there is none.
    int32_t nextChoosable(int32_t direction) const;
    bool isChoosable(int32_t index) const;

    UToolkitMenu* platformMenu;
    std::vector<Row> rows;
    // The rows' whole height with the frame, shown or not.
    int32_t contentHeight = 0;
    int32_t scroll = 0;
    UView* content = nullptr;
    UMenuItem* chosen = nullptr;
    bool done = false;
    int32_t hover = -1;
    // The menu this one was opened from while it is open, or null.
    UMenuWindow* outerMenu = nullptr;
};
