#pragma once
#include "framework/base/upoint.h"
#include "framework/base/urect.h"

#include <cstdint>
#include <functional>
#include <vector>

class UMenu;
class UMenuItem;
class UWindow;

// One shown menu: the menu kind mirrors the attached items of one UMenu, the
// bar kind (made for a null menu) the top-level menus of a menu bar. The model
// drives it by positions (counts of attached items before an item) and
// aspects (UMenuItem::kAspect...). Main thread.
class UPlatformMenu
{
public:
    using Factory = std::function<UPlatformMenu*(UMenu* menu)>;

    virtual ~UPlatformMenu() = default;

    // A new platform menu of the installed factory, the toolkit's without one.
    static UPlatformMenu* create(UMenu* menu);
    // Null puts the toolkit's back.
    static void setFactory(Factory factory);

    virtual bool attachWindow(UWindow* /*window*/) { return true; }
    virtual bool detachWindow(UWindow* /*window*/) { return true; }
    virtual void redraw(UWindow* /*window*/) {}
    virtual void enableScreenUpdates(bool /*state*/) {}
    virtual bool insertItem(UMenuItem* item, int32_t position, UMenu* next) = 0;
    virtual bool removeItem(UMenuItem* item, int32_t position) = 0;
    // The chosen item, or null when cancelled. The point is global.
    virtual UMenuItem* popup(UMenu* menu, const FTypes::Point& where) = 0;
    virtual void markItem(UMenuItem* /*item*/, int32_t /*position*/) {}
    // Bar kind: holds back (true) or frees the application commands.
    virtual bool setModal(bool /*state*/) { return true; }
    virtual bool updateItem(UMenuItem* item, int32_t aspect) = 0;
    virtual int32_t getMenuId() const = 0;
};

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
