#pragma once
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/views/iwindow.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindowshape.h"

#include <cstdint>
#include <memory>
#include <vector>

class Canvas;
class FMessage;
class IController;
class UBrush;
class UMenuBarBase;
class UScreen;

// Defers the window's drawing for its lifetime; when updates were not
// deferred before, the window is drawn once at the end.
class UDeferredUpdate
{
public:
    explicit UDeferredUpdate(UWindow* window);
    // The view's window; nothing when it has none.
    explicit UDeferredUpdate(UView* view);
    ~UDeferredUpdate();
    UDeferredUpdate(const UDeferredUpdate&) = delete;
    UDeferredUpdate& operator=(const UDeferredUpdate&) = delete;

private:
    UWindow* window = nullptr;
    bool wasDeferred = true;
};
