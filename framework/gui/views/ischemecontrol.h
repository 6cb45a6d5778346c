#pragma once
#include "framework/base/urect.h"

#include <cstdint>

class UValue;

// A control a scheme makes by kind: made by class name through the class
// registry, then given its place and value here, since the control classes
// live above the views.
class ISchemeControl
{
public:
    virtual ~ISchemeControl() = default;
    virtual void setupSchemeControl(const FTypes::Rect& frame, int32_t style, UValue* value, const char* title) = 0;
    virtual void setSchemeControlValue(UValue* value) = 0;
};
