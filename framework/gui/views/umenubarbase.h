#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/draw/ukeycode.h"

#include <cstdint>

class UWindow;

// What windows and the window services know of a menu bar; the menu bar
// itself lives with the menus. A window installs the bar it is given for
// itself and detaches the one it drops, and tells its bar of the child
// windows it gains, loses or retitles. Main thread.
class UMenuBarBase : public CmObject
{
    CM_DECLARE_IDENTITY(UMenuBarBase, CmObject)
public:
    enum : int32_t {
        kInstalled = 0x1,
        kUpdateQueued = 0x2,
        kModal = 0x4,
    };

    UMenuBarBase() = default;
    UMenuBarBase(const UMenuBarBase&) = delete;
    UMenuBarBase& operator=(const UMenuBarBase&) = delete;

    // Null for the application-wide bar.
    virtual void install(UWindow* window) = 0;
    virtual void detachPlatformMenu() = 0;
    // Condenses the menus; clears the queued flag.
    using CmObject::update;
    virtual int32_t update() = 0;
    // True when an item took the key.
    virtual bool handleKey(const UKeyCode& key) = 0;
    // While a modal loop runs the menus are held back.
    virtual void setModal(bool state) = 0;
    virtual void addWindowEntry(UWindow* window) = 0;
    virtual void removeWindowEntry(UWindow* window) = 0;
    virtual void updateWindowEntry(UWindow* window) = 0;
    // Whether the item is the window menu's entry of that window.
    virtual bool isWindowEntryFor(CmObject* item, const UWindow* window) const = 0;

    int32_t getFlags() const { return flags; }
    void setFlags(int32_t value) { flags = value; }
    bool isInstalled() const { return flags & kInstalled; }
    bool isModal() const { return flags & kModal; }

protected:
    int32_t flags = 0;
};
