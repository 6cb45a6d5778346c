#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"

class GManipulator;

// Told every step of a manipulation; the manipulator owns its hooks.
class GManipulationHook : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(GManipulationHook, CmObject)
public:
    GManipulationHook() = default;
    GManipulationHook(const GManipulationHook&) = default;
    virtual void onManipulation(GManipulator* /*manipulator*/, const UPoint& /*where*/) {}
};
