#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/gui/draw/ukeycode.h"

#include <cstdint>

class UMenu;

// The top-level menus of the application in their least form: the menus in
// order, the application menu, the update-queued flag and whether the bar is
// on the platform's menus. Main thread.
class UMenuBar : public CmObject
{
    CM_DECLARE_IDENTITY(UMenuBar, CmObject)
public:
    enum : int32_t { kUpdateQueued = 2 };

    UMenuBar();
    UMenuBar(const UMenuBar&) = delete;
    UMenuBar& operator=(const UMenuBar&) = delete;
    UMenuBar* clone() const override { return nullptr; }

    // Takes over the caller's reference.
    void appendMenu(UMenu* menu);
    int32_t countMenus() const { return menus.getCount(); }
    UMenu* getMenu(int32_t index) const;
    UMenu* getApplicationMenu() const { return applicationMenu; }

    void install() { installed = true; }
    void detachPlatformMenu() { installed = false; }
    bool isInstalled() const { return installed; }
    // Refreshes the platform menus; clears the queued flag.
    void update();
    int32_t getUpdates() const { return updates; }
    int32_t getFlags() const { return flags; }
    void setFlags(int32_t value) { flags = value; }
    // Key equivalents come with the full menus; none are matched yet.
    bool handleKey(const UKeyCode& /*key*/) { return false; }

protected:
    ~UMenuBar() override;

private:
    CmArray menus;
    UMenu* applicationMenu;
    int32_t flags = 0;
    int32_t updates = 0;
    bool installed = false;
};
