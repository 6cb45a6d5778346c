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

// Wraps a plug-in's menu target so that an item can hold it as its target.
class UPluginMenuTarget : public CmObject
{
    CM_DECLARE_IDENTITY(UPluginMenuTarget, CmObject)
public:
    explicit UPluginMenuTarget(IPlugMenuTarget* target);
    UPluginMenuTarget(const UPluginMenuTarget&) = delete;
    UPluginMenuTarget& operator=(const UPluginMenuTarget&) = delete;
    UPluginMenuTarget* clone() const override { return nullptr; }

    int32_t receiveMessage(FMessage* message) override;
    IPlugMenuTarget* getInterface() const { return target; }

protected:
    ~UPluginMenuTarget() override;

private:
    IPlugMenuTarget* target;
};
