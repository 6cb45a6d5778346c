#pragma once
#include "framework/base/upoint.h"

class UView;
class UWindow;

// What the skin's UI event runtime, above the shell, hears of the shell:
// clicks and moves in a window (points in the window's coordinates) and the
// end of every view. Installed by the runtime when it first holds handlers.
// Main thread.
class IUIEventHook
{
public:
    virtual ~IUIEventHook() = default;
    virtual void onMouseDown(UWindow* window, const FTypes::Point& where) = 0;
    virtual void onMouseUp(UWindow* window, const FTypes::Point& where) = 0;
    virtual void onMouseMove(UWindow* window, const FTypes::Point& where) = 0;
    // The view is being destroyed: its bindings go.
    virtual void forgetView(UView* view) = 0;

    static IUIEventHook* get() { return installed; }
    // Not owned; null removes.
    static void set(IUIEventHook* hook) { installed = hook; }

private:
    static inline IUIEventHook* installed = nullptr;
};
