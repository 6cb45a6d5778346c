#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/base/upoint.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/imenu.h"
#include "framework/gui/lists/umenuitem.h"

#include <cstdint>

class IMenu;
class UBitmap;
class UMenu;
class UMenuBar;
class UPlatformMenu;

// A menu: an entry that owns an ordered list of entries (one reference
// each), and so a tree of submenus. While attached it has a platform menu
// that mirrors its attached items. Main thread.
class UMenu : public UMenuItem, public IMenu, public IMenu2
{
    CM_DECLARE_IDENTITY(UMenu, UMenuItem)
public:
    explicit UMenu(const char* title = nullptr, int32_t flags = 0, UBitmap* icon = nullptr);
    // One plain command item per text of the null-terminated list.
    UMenu(const char* title, const char* const* texts);
    // Holds copies of the items; the copy is detached.
    UMenu(const UMenu& other);
    // Detaches, then releases every item.
    ~UMenu() override;

    UMenu* clone() const override { return new UMenu(*this); }
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    UMenu* getSubMenu() override { return this; }
    // Refreshes the items' enabled states and answers the menu's.
    bool canSelect() override;
    void attach() override;
    void detach() override;

    // Building. Negative indices append; the menu takes the caller's reference.
    UMenuItem* insertMenuItem(UMenuItem* item, int32_t index);
    UMenuItem* appendMenuItem(UMenuItem* item) { return insertMenuItem(item, -1); }
    // A new command item (borrowed); null and nothing inserted for a null title.
    UMenuItem* insertItem(int32_t index, const char* title, int32_t tag = 0, CmObject* target = nullptr,
                          UBitmap* icon = nullptr, int32_t flags = 0);
    UMenuItem* addItem(const char* title, int32_t tag = 0, CmObject* target = nullptr, UBitmap* icon = nullptr,
                       int32_t flags = 0)
    {
        return insertItem(-1, title, tag, target, icon, flags);
    }
    // An item bound to the command manager's command, made when missing.
    UMenuItem* insertCommand(const char* category, const char* name, const char* title, int32_t index,
                             int32_t tag = 0, UBitmap* icon = nullptr);
    void removeMenuItem(UMenuItem* item);
    void removeAll();

    // Reading.
    int32_t countItems() const override { return items.getCount(); }
    UMenuItem* getItem(int32_t index) const;
    int32_t getItemIndex(const UMenuItem* item) const;
    // Own items win over deeper ones; separators never answer.
    UMenuItem* findItemByTag(int32_t tag) const;
    UMenuItem* findItemByName(const char* text) const;
    UMenuItem* findItemByTitle(const char* text) const;
    UMenuItem* findItemByCommandId(uint32_t id) const;
    int32_t countLeaves() const override;
    UMenuItem* getLeaf(int32_t flatIndex) const;
    int32_t getLeafIndex(const UMenuItem* item) const;
    int32_t countVisibleLeaves() const;
    int32_t countAllItems() const;
    UMenu* findMenuByPlatformId(int32_t id);
    CmArray& getItems() { return items; }
    bool isAttached() const { return platformMenu != nullptr; }
    int32_t getPlatformMenuId() const;
    UPlatformMenu* getPlatformMenu() const { return platformMenu; }

    // Puts an item of this attached menu on its platform menu, or takes it off.
    void attachItem(UMenuItem* item, bool state);
    // The number of attached items before the item.
    int32_t getAttachedPosition(const UMenuItem* item) const;
    // Depth first; true when an item took the key.
    bool handleKey(const UKeyCode& key);
    // Hides surplus separators and submenus without visible leaves.
    void condense();
    void pushEnabledStates();
    // The chosen item's flat index, or -1 when cancelled or not shown. With an
    // out item the chosen item is handed back instead of selected.
    int32_t popup(const FTypes::Point& where, int32_t checkIndex = -1, int32_t* outTag = nullptr,
                  int32_t markTag = kNoMarkTag, UMenuItem** outItem = nullptr);

    // IMenu and IMenu2.
    int32_t insertMenuItem(IMenuItem* item, int32_t index) override;
    IMenuItem* addCommand(const char* category, const char* name, int32_t index) override;
    int32_t removeItem(IMenuItem* item) override;
    int32_t removeAllItems() override;
    IMenuItem* findItemFaceByTag(int32_t tag) override { return findItemByTag(tag); }
    IMenuItem* getItemFace(int32_t index) override { return getItem(index); }
    IMenuItem* getLeafFace(int32_t flatIndex) override { return getLeaf(flatIndex); }
    int32_t getLeafIndexOfFace(IMenuItem* item) override;
    int32_t popup(int32_t x, int32_t y, int32_t checkIndex, int32_t* outTag, int32_t markTag) override;

private:
    CmArray items;
    UPlatformMenu* platformMenu = nullptr;
};

// Gives each item a distinct access letter from its title.
void assignMnemonics(CmArray& items);

// The classes made on this one, for the callers of this header.
#include "framework/gui/lists/ucommandmenuitem.h"
#include "framework/gui/lists/upluginmenutarget.h"
