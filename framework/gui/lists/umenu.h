#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/gui/draw/ukeycode.h"

#include <cstdint>

class UMenu;

// The faces by which components reach a menu.
class IMenu : public FUnknown
{
public:
    static constexpr FUID iid { 0x12EF0904, 0x61EE43BC, 0x81EFD628, 0x3544BCB1 };

protected:
    ~IMenu() = default;
};

class IMenu2 : public FUnknown
{
public:
    static constexpr FUID iid { 0xCD7AA5E1, 0x8C7D4341, 0xAA35ED30, 0x19171C07 };

protected:
    ~IMenu2() = default;
};

// One entry of a menu: a title, a tag by which its target tells entries
// apart, the target told when it is chosen (not counted), and a second text
// beside the title that the creator may use as it likes. Main thread.
class UMenuItem : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(UMenuItem, CmObject)
public:
    // The title of a separator, also the separator of name lists.
    static constexpr const char* kSeparatorTitle = "~-~";

    enum : int32_t {
        kEnabled = 0x1,
        kChecked = 0x2,
        kHidden = 0x8,
    };

    // Every item starts enabled.
    explicit UMenuItem(const char* title = nullptr, int32_t tag = 0, CmObject* target = nullptr,
                       int32_t flags = 0);
    UMenuItem(const UMenuItem& other) = default;

    // The submenu of the entry; a menu is its own.
    virtual UMenu* getSubMenu() { return nullptr; }

    const char* getTitle() const { return title.text(); }
    // Null gives the empty title.
    void setTitle(const char* text) { title.assign(text ? text : ""); }
    const char* getName() const { return name.text(); }
    void setName(const char* text) { name.assign(text ? text : ""); }
    int32_t getTag() const { return tag; }
    void setTag(int32_t t) { tag = t; }
    CmObject* getTarget() const { return target; }
    void setTarget(CmObject* t) { target = t; }
    int32_t getFlags() const { return flags; }
    void setFlags(int32_t f) { flags = f; }
    bool isEnabled() const { return flags & kEnabled; }
    // The key shown beside the title; all zero for none.
    const UKeyCode& getKeyEquivalent() const { return keyEquivalent; }
    void setKeyEquivalent(const UKeyCode& key) { keyEquivalent = key; }
    // The menu the item was added to (not counted), or null.
    UMenu* getParent() const { return parent; }

protected:
    friend class UMenu;

    FString title;
    FString name;
    int32_t tag;
    CmObject* target;
    int32_t flags;
    UKeyCode keyEquivalent;
    UMenu* parent = nullptr;
};

// A menu: an entry that owns an ordered list of entries, and so a tree of
// submenus. Main thread.
class UMenu : public UMenuItem, public IMenu, public IMenu2
{
    CM_DECLARE_IDENTITY(UMenu, UMenuItem)
public:
    // None, 0 and none make a nameless menu.
    explicit UMenu(const char* title = nullptr, int32_t tag = 0, CmObject* target = nullptr);
    // Holds copies of the items.
    UMenu(const UMenu& other);
    UMenu& operator=(const UMenu&) = delete;
    // Releases every item.
    ~UMenu() override;

    UMenu* clone() const override { return new UMenu(*this); }
    UMenu* getSubMenu() override { return this; }

    // The IMenu and IMenu2 ids answer those faces.
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    // Appends a new item with that title, tag and target and answers it (the
    // menu keeps it). With a submenu, the submenu itself becomes the entry,
    // with the caller's reference and that title (its own title when none
    // is given), tag, target and flags. A null title without a submenu, or the
    // menu itself as its submenu, adds nothing and answers null.
    UMenuItem* addItem(const char* title, int32_t tag, CmObject* target, UMenu* submenu = nullptr,
                       int32_t flags = 0);
    int32_t countItems() const { return items.getCount(); }
    // Null when the index is out of range.
    UMenuItem* getItem(int32_t index) const;
    void removeAll();

private:
    CmArray items;
};
