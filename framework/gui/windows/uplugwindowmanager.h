#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/funknown.h"
#include "framework/gui/windows/uwindowfactory.h"

#include <cstdint>

class FAttributes;
class IWindow;
class UWindow;

// The plug-in face of the one window manager; instances keep no state.
class UPlugWindowManager : public IWindowManager, public CmObject
{
    CM_DECLARE_CLASS(UPlugWindowManager, CmObject)
public:
    UPlugWindowManager() = default;
    UPlugWindowManager(const UPlugWindowManager&)
        : IWindowManager()
        , CmObject()
    {
    }
    ~UPlugWindowManager() override = default;

    // The host-class registry's maker for IWindowManager's id.
    static FUnknown* create();

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    // The new wrapper keeps the registration's creation reference until removed.
    int32_t addWindowFactory(IPlugWindowFactory* factory) override;
    int32_t removeWindowFactory(IPlugWindowFactory* factory) override;
};
