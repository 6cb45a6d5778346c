#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/app/ubaseview.h"

#include <functional>

// Ends an attention request: the alert code makes the request when an alert
// comes up while the program is in the background and starts a one-second
// timer aimed at the one static object, whose "Timer" message takes the
// request back and destroys the timer.
class StopNotification : public CmObject
{
public:
    StopNotification() = default;
    StopNotification(const StopNotification&)
        : CmObject()
    {
    }

    // "Timer": the request is taken back and the timer of the message's
    // "Timer" attribute destroyed; 1. Anything else: 0.
    int32_t receiveMessage(FMessage* message) override;

    // What takes a pending attention request back (the windowing layer's).
    static void setRequestRemover(std::function<void()> remover);
    static StopNotification& get();

    CM_DECLARE_CLASS(StopNotification, CmObject)
};

// Shows (or hides) the wait cursor while it lives and puts back what was
// there; off the main thread it does nothing.
class UWaitCursorScope
{
public:
    explicit UWaitCursorScope(bool wanted);
    ~UWaitCursorScope();
    UWaitCursorScope(const UWaitCursorScope&) = delete;
    UWaitCursorScope& operator=(const UWaitCursorScope&) = delete;

private:
    bool remembered = false;
    bool wanted;
};

// The controller of a customisable view's floating window: its window is the
// desktop's window whose controller is the owner (the floating item
// controller that made it, not counted).
class UFloatingWindowController : public UWindowController
{
public:
    UFloatingWindowController() = default;
    explicit UFloatingWindowController(IController* owner) { setOwner(owner); }
    UFloatingWindowController(const UFloatingWindowController& other) = default;
    UFloatingWindowController* clone() const override { return new UFloatingWindowController(*this); }

    CM_DECLARE_IDENTITY(UFloatingWindowController, UWindowController)
};
