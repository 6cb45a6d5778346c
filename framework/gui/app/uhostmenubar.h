#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/funknown.h"
#include "framework/gui/app/uhostservices.h"

#include <cstdint>

class UMenu;

// The menu-bar service: needs an application of the editor framework
// ("GApplication") with a menu bar; otherwise it declines with 4.
class UHostMenuBar : public CmObject, public IHostMenuBar
{
public:
    UHostMenuBar() = default;
    UHostMenuBar(const UHostMenuBar& other);

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }

    int32_t addMenuItem(uint64_t tag, const char* menuTitle, int32_t itemFlags, int32_t separator,
                        const char* category, const char* name) override;
    int32_t removeMenuItems(uint64_t tag) override;

    // The insertion index of the p-th separator of the menu; -1 to append.
    static int32_t separatorIndex(UMenu* menu, int32_t position);

    CM_DECLARE_CLASS(UHostMenuBar, CmObject)
};
