#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/base/upoint.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenu.h"

#include <cstdint>

class IMenu;
class UBitmap;
class UMenu;
class UMenuBar;
class UPlatformMenu;

// An entry that tells its target when it is chosen and asks it whether it can
// be. The target is counted only with kOwnsTarget.
class UCommandMenuItem : public UMenuItem
{
    CM_DECLARE_CLASS_UNREGISTERED(UCommandMenuItem, UMenuItem)
public:
    explicit UCommandMenuItem(const char* title = nullptr, int32_t tag = 0, CmObject* target = nullptr,
                              UBitmap* icon = nullptr, int32_t flags = 0);
    UCommandMenuItem(const UCommandMenuItem& other);

    bool isSeparator() const override;
    void setChecked(bool state) override;
    void setTarget(CmObject* target, bool owned = false) override;
    CmObject* getTarget() const override { return target; }
    int32_t getTag() const override { return tag; }
    void setTag(int32_t t) override { tag = t; }
    void setKey(const UKeyCode& key) override;
    bool getKey(UKeyCode& out) const override;
    // With kFixedEnabling the enabled bit; else the target's answer to
    // "MenuCanSelect": 1 yes, 100 the enabled bit, anything else no.
    bool canSelect() override;
    // Sends "MenuSelect" to the target, enabled or not.
    bool select() override;
    void attach() override {}
    void detach() override {}

protected:
    ~UCommandMenuItem() override;

private:
    CmObject* target = nullptr;
    int32_t tag;
    UKeyCode key;
};
