#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/funknown.h"
#include "framework/gui/windows/uwindowfactory.h"

#include <cstdint>

class FAttributes;
class IWindow;
class UWindow;

// Wraps a component's factory interface; registers like any factory.
class UPlugWindowFactory : public UWindowFactory
{
    CM_DECLARE_IDENTITY(UPlugWindowFactory, UWindowFactory)
public:
    // Holds a reference to the interface.
    explicit UPlugWindowFactory(IPlugWindowFactory* factory);
    UPlugWindowFactory(const UPlugWindowFactory& other);
    ~UPlugWindowFactory() override;
    UPlugWindowFactory* clone() const override { return new UPlugWindowFactory(*this); }

    const char* getFactoryId() override;
    // The window's name equals the id.
    bool isFactoryOf(UWindow* window) override;
    bool includeInLayouts(UWindow* window, CmObject* context) override;
    UWindow* createWindow(CmObject* context) override;
    // Only a window the component manages is stored.
    bool storeWindowState(UWindow* window, FAttributes& state, CmObject* context) override;

    IPlugWindowFactory* getPlugFactory() const { return plugFactory; }

private:
    IPlugWindowFactory* plugFactory = nullptr;
};
