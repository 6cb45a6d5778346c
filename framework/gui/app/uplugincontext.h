#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/funknown.h"
#include "framework/gui/app/ucomparer.h"
#include "framework/gui/app/uhostmenubar.h"

#include <cstdint>

class UMenu;

// The host context: the application's services and the host classes. One
// static instance, not counted.
class UPluginContext : public UHostApplication, public FHostClasses
{
public:
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return 1; }
    int32_t release() override { return 1; }

    static UPluginContext& get();

private:
    UPluginContext() = default;
    ~UPluginContext() = default;
};
