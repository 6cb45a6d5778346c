#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/app/ubaseview.h"

#include <functional>

class UTimer;

// Ends an attention request: an alert that comes up while the program is in
// the background asks for the user's attention through the one static object,
// which starts a one-second timer; its "Timer" message takes the request back
// and destroys the timer.
class StopNotification : public CmObject
{
public:
    StopNotification() = default;
    StopNotification(const StopNotification&)
        : CmObject()
    {
    }

    // Asks for attention over the window (a request still pending is taken
    // back first) and starts the timer.
    void start(uint64_t window);
    // Takes the request back and ends the timer.
    void stop();

    // "Timer": the request is taken back and the timer of the message's
    // "Timer" attribute destroyed; 1. Anything else: 0.
    int32_t receiveMessage(FMessage* message) override;

    // What takes a pending attention request back instead of the windowing
    // layer (tests); null puts the windowing layer back.
    static void setRequestRemover(std::function<void()> remover);
    static StopNotification& get();

private:
    void takeBack();

    uint64_t window = 0;
    UTimer* timer = nullptr;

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
