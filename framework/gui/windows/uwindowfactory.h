#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/funknown.h"

#include <cstdint>

class FAttributes;
class IWindow;
class UWindow;

// One kind of window the window manager can make again: it knows its own
// windows by an id text, stores a window's state into an attribute list and
// makes (or finds) the window to restore such a state. A factory registers
// itself with the window manager when made; the manager's list holds one
// reference until the factory is removed. Main thread.
class UWindowFactory : public CmObject
{
    CM_DECLARE_IDENTITY(UWindowFactory, CmObject)
public:
    UWindowFactory();
    // A copy is not registered.
    UWindowFactory(const UWindowFactory& other);
    UWindowFactory* clone() const override = 0;

    virtual const char* getFactoryId() = 0;
    virtual bool isFactoryOf(UWindow* window) = 0;
    // Whether the window takes part when a layout is applied.
    virtual bool includeInLayouts(UWindow* window, CmObject* context) = 0;
    virtual UWindow* createWindow(CmObject* /*context*/) { return nullptr; }
    // Makes the window, lets it read the state without drawing, marks it as
    // restored by a layout and shows it.
    virtual UWindow* restoreWindow(FAttributes& state, CmObject* context);
    virtual bool storeWindowState(UWindow* window, FAttributes& state, CmObject* context);
};

// A component's window factory: the component's own code, reached through
// the window manager's plug-in face.
class IPlugWindowFactory : public FUnknown
{
public:
    // Owned by the component.
    virtual const char* getFactoryId() = 0;
    // 0: the window (its IWindow face, null for none) takes part in layouts.
    virtual int32_t isManaged(IWindow* window, FUnknown* context) = 0;
    // A window's FUnknown, or null.
    virtual FUnknown* createWindow(FUnknown* context) = 0;

    static constexpr FUID iid { 0x6A1E0C57, 0x3B8F4D02, 0x9E25C7A1, 0x4F6D8B30 };

protected:
    ~IPlugWindowFactory() = default;
};

// How components not built into the application reach the window manager.
class IWindowManager : public FUnknown
{
public:
    // 0.
    virtual int32_t addWindowFactory(IPlugWindowFactory* factory) = 0;
    // 0 removed, 1 not found.
    virtual int32_t removeWindowFactory(IPlugWindowFactory* factory) = 0;

    static constexpr FUID iid { 0x23F569F3, 0x6EBE44D6, 0x9C0364CE, 0x6908C3E8 };

protected:
    ~IWindowManager() = default;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/windows/uplugwindowfactory.h"
#include "framework/gui/windows/uplugwindowmanager.h"
