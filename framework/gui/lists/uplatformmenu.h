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

// The classes made on this one, for the callers of this header.
#include "framework/gui/lists/utoolkitmenu.h"
