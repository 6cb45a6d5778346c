#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/description/uieventhandler.h"

class UIEventEntry;
class UView;

// The handlers of one view.
class UIEventEntry : public CmObject
{
    CM_DECLARE_IDENTITY(UIEventEntry, CmObject)
public:
    explicit UIEventEntry(UView* view = nullptr)
        : view(view)
    {
    }
    UIEventEntry(const UIEventEntry&) = delete;
    UIEventEntry& operator=(const UIEventEntry&) = delete;
    ~UIEventEntry() override;
    CmObject* clone() const override { return nullptr; }

    UIEventHandler* getHandler(int32_t index) const;
    // Takes over the reference; releases the one it replaces.
    void setHandler(int32_t index, UIEventHandler* handler);
    UIEventHandler* getActive() const { return active; }
    void setActive(UIEventHandler* handler) { active = handler; }
    UView* getView() const { return view; }

    // Starts the handler, stopping another running one at once; without a
    // handler asks the running one to stop.
    void activate(UIEventHandler* handler);

private:
    UIEventHandler* handlers[kUIEventCount] = {};
    UIEventHandler* active = nullptr;
    UView* view;
};
