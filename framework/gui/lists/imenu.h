#pragma once
#include "framework/core/funknown.h"

#include <cstdint>

class IMenu;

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
