#pragma once
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/gui/lists/uplatformmenu.h"

#include <cstdint>
#include <functional>
#include <vector>

class UMenu;
class UMenuItem;
class UWindow;

// The platform menu that the toolkit draws itself: menus open in pop-up
// windows, the bar is a strip of the main window. Menu ids come from a pool
// that starts at 10 and grows by 256.
class UToolkitMenu : public UPlatformMenu
{
public:
    explicit UToolkitMenu(UMenu* menu);
    UToolkitMenu(const UToolkitMenu&) = delete;
    UToolkitMenu& operator=(const UToolkitMenu&) = delete;
    ~UToolkitMenu() override;

    bool attachWindow(UWindow* window) override;
    bool detachWindow(UWindow* window) override;
    void redraw(UWindow* window) override;
    bool insertItem(UMenuItem* item, int32_t position, UMenu* next) override;
    bool removeItem(UMenuItem* item, int32_t position) override;
    UMenuItem* popup(UMenu* menu, const FTypes::Point& where) override;
    bool setModal(bool state) override;
    bool updateItem(UMenuItem* item, int32_t aspect) override;
    int32_t getMenuId() const override { return menuId; }

    bool isBar() const { return !menu; }
    UMenu* getMenu() const { return menu; }
    // The shown entries in order: items of the menu kind, menus of the bar kind.
    const std::vector<UMenuItem*>& getEntries() const { return entries; }
    bool isModal() const { return modal; }
    UWindow* getWindow() const { return window; }

    // Where a menu of that height opens for a point on that screen: the point
    // clamped so that the menu keeps 6 pixels above the screen's bottom.
    static FTypes::Point placePopup(const FTypes::Point& where, int32_t height, const FTypes::Rect& screen);

private:
    UMenu* menu;
    int32_t menuId = 0;
    UWindow* window = nullptr;
    bool modal = false;
    std::vector<UMenuItem*> entries;
};
