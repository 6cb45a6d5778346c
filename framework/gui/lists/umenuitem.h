#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/imenu.h"

#include <cstdint>

class IMenu;
class UBitmap;
class UMenu;
class UMenuBar;
class UPlatformMenu;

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
