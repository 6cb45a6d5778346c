#pragma once
#include "framework/base/cmarray.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/views/umenubarbase.h"

#include <cstdint>
#include <vector>

class UPlatformMenu;
class UWindow;

class IMenuBar : public FUnknown
{
public:
    static constexpr FUID iid { 0xD176AC71, 0x054647A3, 0x85B4951A, 0xC8F95AA8 };

    virtual int32_t countMenus() const = 0;
    virtual IMenu* getMenuFace(int32_t index) = 0;
    virtual IMenu* findMenuByPath(const char* path) = 0;
    // 0 when the object is a menu (added or removed), else 1.
    virtual int32_t addMenu(IMenu* menu) = 0;
    virtual int32_t removeMenu(IMenu* menu) = 0;
    virtual int32_t update() = 0;

protected:
    ~IMenuBar() = default;
};

// The window menu of a menu bar: fixed items, then one entry per window (ten
// at most; the others wait in the overflow list).
class UWindowsMenu : public UMenu
{
    CM_DECLARE_IDENTITY(UWindowsMenu, UMenu)
public:
    static constexpr int32_t kMaxEntries = 10;

    explicit UWindowsMenu(const char* title = nullptr)
        : UMenu(title)
    {
    }
    UWindowsMenu(const UWindowsMenu& other) = default;
    UWindowsMenu* clone() const override { return new UWindowsMenu(*this); }

    std::vector<UWindow*>& getOverflow() { return overflow; }
    int32_t getFixedCount() const { return fixedCount; }
    void setFixedCount(int32_t count) { fixedCount = count; }

private:
    std::vector<UWindow*> overflow;
    int32_t fixedCount = 0;
};

// The top-level menus of the application or of one window, in display order,
// with one reference on each; the first is the application menu. While
// installed it owns a platform menu of the bar kind into which every visible
// menu is inserted, turns the platform's menu commands into selections, lets
// key equivalents reach its items and follows the modal state. Main thread.
class UMenuBar : public UMenuBarBase, public IMenuBar
{
    CM_DECLARE_IDENTITY(UMenuBar, UMenuBarBase)
public:
    // Tags the bar gives a meaning.
    enum : int32_t {
        kTagAbout = 16,
        kTagClose = -997,
        kTagCloseAll = -998,
        kTagMinimizeAll = -1000,
        kTagRestoreAll = -999,
        kTagWindowsBrowser = -996,
        kTagWindowEntry = -995,
        kTagTileHorizontally = -994,
        kTagTileVertically = -993,
        kTagCascade = -992,
    };

    // The application menu holds "About <name>..." with the application as
    // its target, and a separator.
    explicit UMenuBar(CmObject* application = nullptr, const char* applicationName = nullptr);
    UMenuBar* clone() const override { return nullptr; }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }
    int32_t receiveMessage(FMessage* message) override;

    // Takes over the caller's reference; nothing goes ahead of the application menu.
    bool insertMenu(UMenu* menu, UMenu* before);
    bool addMenu(UMenu* menu) { return insertMenu(menu, nullptr); }
    // The bar's reference passes back to the caller.
    bool removeMenu(UMenu* menu);
    void setHelpMenu(UMenu* menu);
    bool createWindowsMenu();

    UMenu* getApplicationMenu() const { return applicationMenu; }
    UWindowsMenu* getWindowsMenu() const { return windowsMenu; }
    UMenu* getHelpMenu() const { return helpMenu; }
    UWindow* getWindow() const { return window; }
    UPlatformMenu* getPlatformMenu() const { return platformMenu; }

    int32_t countMenus() const override { return menus.getCount(); }
    UMenu* getMenu(int32_t index) const;
    IMenu* getMenuFace(int32_t index) override { return getMenu(index); }
    CmIterator* newIterator() const { return menus.newIterator(); }
    UMenu* findMenuByName(const char* text) const;
    IMenu* findMenuByPath(const char* path) override;
    UMenu* findMenuByPlatformId(int32_t id) const;
    int32_t addMenu(IMenu* menu) override;
    int32_t removeMenu(IMenu* menu) override;

    void install(UWindow* window) override;
    void detachPlatformMenu() override;
    // Puts one top-level menu on the platform menu, or takes it off.
    void attachMenu(UMenu* menu, bool state);
    void setModal(bool state) override;
    int32_t update() override;
    bool handleKey(const UKeyCode& key) override;
    // A command of the platform; false when nothing took it.
    bool onMenuCommand(int32_t menuId, uint32_t commandId);
    // Refreshes the menu whose platform menu has that id.
    bool updateMenuForId(int32_t menuId);

    void addWindowEntry(UWindow* window) override;
    void removeWindowEntry(UWindow* window) override;
    void updateWindowEntry(UWindow* window) override;
    bool isWindowEntryFor(CmObject* item, const UWindow* window) const override;

protected:
    ~UMenuBar() override;

private:
    int32_t getAttachedPosition(const UMenu* menu) const;
    UMenuItem* findCommandItem(UMenu* menu, int32_t menuId, uint32_t commandId) const;
    UMenuItem* findWindowEntry(const UWindow* window) const;
    int32_t countWindowEntries() const;
    void entryTitle(const UWindow* window, FString& text) const;
    std::vector<UWindow*> entryWindows() const;

    CmArray menus;
    UMenu* applicationMenu = nullptr;
    UWindowsMenu* windowsMenu = nullptr;
    UMenu* helpMenu = nullptr;
    UWindow* window = nullptr;
    UPlatformMenu* platformMenu = nullptr;
};
