#pragma once
#include "framework/base/cmobject.h"

class UIEventEntry;

// Event indices, in the order of the switch node's attributes.
enum : int32_t {
    kUIEventMouseOver = 0,
    kUIEventMouseOut = 1,
    kUIEventMouseDown = 2,
    kUIEventMouseUp = 3,
    kUIEventSwitchOn = 4,
    kUIEventSwitchOff = 5,
    kUIEventCount = 6,
};

// One event's behaviour on a view, started and stopped through its entry.
class UIEventHandler : public CmObject
{
    CM_DECLARE_IDENTITY(UIEventHandler, CmObject)
public:
    UIEventHandler() = default;
    UIEventHandler(const UIEventHandler& other) = default;

    virtual void start() {}
    virtual void stop(bool /*immediate*/) {}
    // The entry no longer has a running handler.
    virtual void detach();

    UIEventEntry* getEntry() const { return entry; }
    void setEntry(UIEventEntry* e) { entry = e; }

private:
    UIEventEntry* entry = nullptr;
};
