#pragma once
#include "framework/core/funknown.h"

#include <cstdint>

class IWindow;

// Told once when a window closes; not counted by the window.
class IWindowListener
{
public:
    virtual void onWindowClosed(IWindow* window) = 0;

protected:
    ~IWindowListener() = default;
};

// The face through which plug-in code and the window manager act on a window.
class IWindow : public FUnknown
{
public:
    // The desktop adopts the window.
    virtual void makeTopLevel() = 0;
    // Makes the window a child of the window behind the interface; nothing for other objects.
    virtual void setParentWindow(FUnknown* parent) = 0;
    virtual bool showWindow(bool state) = 0;
    // 0 normal, 1 minimized, 2 maximized.
    virtual int32_t setWindowState(int32_t state) = 0;
    virtual bool activateWindow() = 0;
    // Never null.
    virtual const char* getWindowTitle() = 0;
    virtual void setWindowTitle(const char* title) = 0;
    // True when the window closed.
    virtual bool closeWindow() = 0;
    virtual void redraw(bool flag) = 0;
    virtual void addWindowListener(IWindowListener* listener) = 0;
    // Removes the first entry of the listener.
    virtual void removeWindowListener(IWindowListener* listener) = 0;
    // The controller's value of that name as its interface, with a reference; or null.
    virtual FUnknown* findValue(const char* name) = 0;

    static constexpr FUID iid { 0x3E11547F, 0x8AA4404F, 0xBBCAF854, 0xD6E2D081 };

protected:
    ~IWindow() = default;
};
