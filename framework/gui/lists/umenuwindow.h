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
// row), a click elsewhere cancels. Main thread.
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
    // Shows the menu with its top-left corner at the point and runs until an
    // item is chosen (answered) or the menu is cancelled (null).
    static UMenuItem* open(UToolkitMenu* menu, const FTypes::Point& topLeft);
    // Only shows it (null for a menu without rows); the caller closes it.
    static UMenuWindow* showAt(UToolkitMenu* menu, const FTypes::Point& topLeft);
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
    const std::vector<Row>& getRows() const { return rows; }
    int32_t getHover() const { return hover; }
    using UView::setHover;
    void setHover(int32_t index);
    // The row at a point of the window's content, or -1.
    int32_t rowAt(const FTypes::Point& p) const;

private:
    UMenuWindow(UToolkitMenu* menu, const FTypes::Rect& frame, std::vector<Row> rows);
    // The next row that can be chosen after the highlight in that direction
    // (1 down, -1 up); -1 when there is none.
    int32_t nextChoosable(int32_t direction) const;
    bool isChoosable(int32_t index) const;

    UToolkitMenu* platformMenu;
    std::vector<Row> rows;
    UView* content = nullptr;
    UMenuItem* chosen = nullptr;
    bool done = false;
    int32_t hover = -1;
    // The menu this one was opened from while it is open, or null.
    UMenuWindow* outerMenu = nullptr;
};
