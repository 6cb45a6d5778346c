#pragma once
#include "framework/gui/values/uintvalue.h"

#include <cstdint>

class IMenu;
class UMenu;
class UMenuItem;

// What an option menu asks of a menu value, after the three FUnknown operations.
class IOptionMenu : public FUnknown
{
public:
    static constexpr FUID iid { 0x26288B25, 0x9C3943DA, 0x9C4CA12D, 0xB682160E };

    virtual void setTagMode(bool state) = 0;
    virtual bool isTagMode() const = 0;
    virtual IMenu* getMenu() = 0;
    virtual void updateRange() = 0;
    virtual void updateMenu() = 0;

protected:
    ~IOptionMenu() = default;
};

// An integer value whose choices are the items of a menu: in index mode the
// flat index of the chosen leaf, in tag mode the chosen item's tag. Holds one
// reference on its menu for its whole life. Main thread.
class UMenuValue : public UIntValue, public IOptionMenu
{
public:
    // The host class that makes a value over a new empty menu, in index mode.
    static constexpr FUID kClassId { 0xEAE9229E, 0x58A740AC, 0xA051C4D7, 0x1B496D5A };

    // Without a menu the value makes an empty one.
    explicit UMenuValue(UMenu* menu = nullptr, bool tagMode = false);
    // Shares the menu.
    UMenuValue(const UMenuValue& other);
    UMenuValue& operator=(const UMenuValue&) = delete;
    ~UMenuValue() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    // Tag mode does not clamp.
    int32_t bound(int32_t value) const override;
    // To the neighbouring choice, separators skipped.
    void decrement() override;
    void increment() override;
    // The choice's title; " - " for none.
    void toString(FTypes::String& text) const override;

    // The item a value stands for in tag mode: the menu's search by tag.
    virtual UMenuItem* findTaggedItem(int32_t tag) const;

    // Hooks of the option menu around its pop-up.
    virtual void prepareMenu() {}
    virtual void menuClosed() {}
    void setTagMode(bool state) override;
    bool isTagMode() const override { return tagMode; }
    IMenu* getMenu() override;
    void updateRange() override;
    void updateMenu() override { prepareMenu(); }

    UMenu* getMenuObject() const { return menu; }

    CM_DECLARE_CLASS(UMenuValue, UIntValue)

protected:
    UMenu* menu;

private:
    void step(int32_t direction);

    bool tagMode;
};

// A menu value whose range follows its menu's change notices.
class VsMenuValue : public UMenuValue
{
public:
    explicit VsMenuValue(UMenu* menu = nullptr, bool tagMode = false);
    VsMenuValue(const VsMenuValue& other);
    ~VsMenuValue() override;

    void update(CmObject* sender, int32_t message) override;

    CM_DECLARE_CLASS(VsMenuValue, UMenuValue)
};
