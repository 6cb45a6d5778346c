#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/base/upoint.h"
#include "framework/gui/draw/ukeycode.h"

#include <cstdint>

class IMenu;
class UBitmap;
class UMenu;
class UMenuBar;
class UPlatformMenu;

// The faces by which components and scripts reach menus and their items.
class IMenuItem : public FUnknown
{
public:
    static constexpr FUID iid { 0xA0D22837, 0xEA2D40E2, 0x87DBDD79, 0x85F89A2A };

    // 1 submenu, 2 separator, 0 any other item.
    virtual int32_t getType() = 0;
    virtual const char* getTitle() const = 0;
    virtual void setTitle(const char* text) = 0;
    virtual IMenu* getParentMenu() = 0;
    // Bit 0 enabled, bit 1 checked.
    virtual int32_t getState() = 0;
    virtual int32_t setState(int32_t bits) = 0;
    virtual int32_t getTag() const = 0;
    virtual void setTag(int32_t tag) = 0;
    virtual int32_t setPlugTarget(FUnknown* target) = 0;
    virtual FUnknown* getPlugTarget() = 0;

protected:
    ~IMenuItem() = default;
};

class IMenu : public FUnknown
{
public:
    static constexpr FUID iid { 0x12EF0904, 0x61EE43BC, 0x81EFD628, 0x3544BCB1 };

    // 0, or 2 for an object that is no menu item; null inserts a separator.
    virtual int32_t insertMenuItem(IMenuItem* item, int32_t index) = 0;
    virtual IMenuItem* addCommand(const char* category, const char* name, int32_t index) = 0;
    virtual int32_t removeItem(IMenuItem* item) = 0;
    virtual int32_t removeAllItems() = 0;
    virtual IMenuItem* findItemFaceByTag(int32_t tag) = 0;
    virtual int32_t countItems() const = 0;
    virtual IMenuItem* getItemFace(int32_t index) = 0;
    virtual int32_t countLeaves() const = 0;
    virtual IMenuItem* getLeafFace(int32_t flatIndex) = 0;
    virtual int32_t getLeafIndexOfFace(IMenuItem* item) = 0;

protected:
    ~IMenu() = default;
};

class IMenu2 : public FUnknown
{
public:
    static constexpr FUID iid { 0xCD7AA5E1, 0x8C7D4341, 0xAA35ED30, 0x19171C07 };

    // 0 when an item was chosen, 1 when cancelled or not shown.
    virtual int32_t popup(int32_t x, int32_t y, int32_t checkIndex, int32_t* outTag, int32_t markTag) = 0;

protected:
    ~IMenu2() = default;
};

// What a plug-in offers as an item's target: after the three FUnknown
// operations, select and can-select with the item's face.
class IPlugMenuTarget : public FUnknown
{
public:
    static constexpr FUID iid { 0x5B0E61C2, 0x3D4A4F17, 0x9C2E7A41, 0x0F6D8B93 };

    virtual int32_t selectItem(IMenuItem* item) = 0;
    // 0 enabled, 3 the item decides, anything else disabled.
    virtual int32_t canSelectItem(IMenuItem* item) = 0;

protected:
    ~IPlugMenuTarget() = default;
};

// One entry of a menu. The title, flags and key are mirrored on the item's
// platform menu while it is attached; the parent (a menu or the menu bar) is
// not counted. Main thread.
class UMenuItem : public CmObject, public IMenuItem
{
    CM_DECLARE_IDENTITY(UMenuItem, CmObject)
public:
    static constexpr const char* kSeparatorTitle = "~-~";
    static constexpr int32_t kMaxTitleLength = 100;
    // The mark tag of popup that marks nothing.
    static constexpr int32_t kNoMarkTag = -99999999;

    enum : int32_t {
        kEnabled = 0x1,
        kChecked = 0x2,
        kHidden = 0x8,
        kFrozen = 0x10,
        kAttached = 0x20,
        kFixedEnabling = 0x40,
        kNeverDisabled = 0x80,
        kNotCondensed = 0x100,
        kNeverHidden = 0x200,
        kNoMnemonics = 0x400,
        kOwnsTarget = 0x800,
    };

    // Aspects pushed to the platform menu.
    enum : int32_t {
        kAspectTitle = 0,
        kAspectEnabled = 1,
        kAspectChecked = 2,
        kAspectMnemonic = 3,
        kAspectKey = 4,
        kAspectHidden = 5,
    };

    UMenuItem(const UMenuItem& other);
    UMenuItem& operator=(const UMenuItem&) = delete;
    UMenuItem* clone() const override = 0;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    // The object behind a face, or null when it is no menu item.
    static UMenuItem* fromFace(FUnknown* face);

    virtual bool isSeparator() const { return false; }
    virtual UMenu* getSubMenu() { return nullptr; }
    virtual void setEnabled(bool state);
    virtual void setChecked(bool /*state*/) {}
    virtual UBitmap* getIcon() const { return icon; }
    // The caller's reference passes to the item only when owned.
    virtual void setTarget(CmObject* /*target*/, bool /*owned*/ = false) {}
    virtual CmObject* getTarget() const { return nullptr; }
    int32_t getTag() const override { return 0; }
    void setTag(int32_t) override {}
    virtual void setKey(const UKeyCode& /*key*/) {}
    // False when the item has no key.
    virtual bool getKey(UKeyCode& /*key*/) const { return false; }
    virtual bool canSelect() = 0;
    virtual bool select() { return false; }
    virtual void attach() = 0;
    virtual void detach() = 0;

    int32_t getType() override;
    const char* getTitle() const override { return title.text(); }
    // Longer titles keep their first 96 characters and "...".
    void setTitle(const char* text) override;
    IMenu* getParentMenu() override;
    int32_t getState() override;
    int32_t setState(int32_t bits) override;
    int32_t setPlugTarget(FUnknown* target) override;
    FUnknown* getPlugTarget() override;

    const char* getName() const { return name.text(); }
    void setName(const char* text) { name.assign(text ? text : ""); }
    int32_t getFlags() const { return flags; }
    // Raw bits; nothing reaches the platform.
    void setFlags(int32_t value) { flags = value; }
    bool isEnabled() const { return flags & kEnabled; }
    bool isChecked() const { return flags & kChecked; }
    bool isHidden() const { return flags & kHidden; }
    bool isAttached() const { return flags & kAttached; }
    uint32_t getCommandId() const { return commandId; }
    char16_t getMnemonic() const { return mnemonic; }
    void setMnemonic(char16_t c);
    void setHidden(bool state);
    // Takes over the caller's reference.
    void setIcon(UBitmap* bitmap);
    int32_t getIndexInParent() const;
    // The parent when it is a menu, else null.
    UMenu* getMenu() const;
    CmObject* getParent() const { return parent; }
    void setParent(CmObject* p) { parent = p; }
    // Unchecks every item of the parent menu, then checks this one.
    void checkExclusive();
    // Prepends "/name" up to "/MainMenu/"; false without a menu or bar above.
    bool getPath(FString& text);
    // The platform menu this item lives in: its parent's.
    UPlatformMenu* findPlatformMenu() const;

protected:
    friend class UMenu;
    friend class UMenuBar;

    UMenuItem(const char* title, int32_t flags, UBitmap* icon);
    ~UMenuItem() override;

    // Tells the platform menu of an attached item.
    void pushAspect(int32_t aspect);

    FString title;
    FString name;
    char16_t mnemonic = 0;
    int32_t flags;
    uint32_t commandId;
    CmObject* parent = nullptr;
    UBitmap* icon = nullptr;
};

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
