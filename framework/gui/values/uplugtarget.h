#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ivalue.h"

#include <cstdint>

class GCommand;

// The target a value gets when a plug-in attaches its controller: passes
// every notified change to the controller with the value's tag and turns the
// value's "BeginEdit" and "EndEdit" into the controller's edit calls. Holds no
// reference on the controller, which the component keeps alive.
class UPlugTarget : public CmObject
{
public:
    explicit UPlugTarget(IPlugController* controller = nullptr)
        : controller(controller)
    {
    }
    UPlugTarget(const UPlugTarget& other) = default;

    // A value sender: valueChanged with its face and tag.
    void update(CmObject* sender, int32_t message) override;
    // "BeginEdit" and "EndEdit" (answered true in every case); else false.
    int32_t receiveMessage(FMessage* message) override;

    IPlugController* getController() const { return controller; }

    CM_DECLARE_CLASS_UNREGISTERED(UPlugTarget, CmObject)

private:
    IPlugController* controller;
};
