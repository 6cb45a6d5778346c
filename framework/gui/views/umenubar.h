#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/gui/draw/ukeycode.h"

#include <cstdint>

class UWindow;

// The top-level menus in their least form: the menus in order, the
// application menu, the update-queued flag, whether the bar is on the
// platform's menus, and the window items that windows keep in it. Menus are
// held as objects (the menus of the lists layer) with one reference each.
// Main thread.
class UMenuBar : public CmObject
{
    CM_DECLARE_IDENTITY(UMenuBar, CmObject)
public:
    enum : int32_t { kUpdateQueued = 2 };

    UMenuBar() = default;
    UMenuBar(const UMenuBar&) = delete;
    UMenuBar& operator=(const UMenuBar&) = delete;
    UMenuBar* clone() const override { return nullptr; }

    // Takes over the caller's reference.
    void appendMenu(CmObject* menu);
    int32_t countMenus() const { return menus.getCount(); }
    CmObject* getMenu(int32_t index) const;
    // Takes over the caller's reference and lets the old menu go.
    void setApplicationMenu(CmObject* menu);
    CmObject* getApplicationMenu() const { return applicationMenu; }

    void install() { installed = true; }
    virtual void detachPlatformMenu() { installed = false; }
    bool isInstalled() const { return installed; }
    // Refreshes the platform menus; clears the queued flag.
    void update();
    int32_t getUpdates() const { return updates; }
    int32_t getFlags() const { return flags; }
    void setFlags(int32_t value) { flags = value; }
    // Key equivalents come with the full menus; none are matched yet.
    bool handleKey(const UKeyCode& /*key*/) { return false; }
    // While a modal loop runs the menus are held back.
    void setModal(bool state) { modal = state; }
    bool isModal() const { return modal; }

    // A window took the bar; the window menu lists windows.
    virtual void attachWindow(UWindow* /*window*/) {}
    virtual void addWindowItem(UWindow* /*window*/) {}
    virtual void removeWindowItem(UWindow* /*window*/) {}
    virtual void updateWindowItem(UWindow* /*window*/) {}

protected:
    ~UMenuBar() override;

private:
    CmArray menus;
    CmObject* applicationMenu = nullptr;
    int32_t flags = 0;
    int32_t updates = 0;
    bool installed = false;
    bool modal = false;
};
