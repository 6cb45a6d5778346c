#pragma once
#include "framework/base/upoint.h"

class FString;
class UView;

// The text a string-feedback label shows for a point.
class IManipulationTextProvider
{
public:
    virtual ~IManipulationTextProvider() = default;
    virtual bool getText(UView* view, const UPoint& where, FString& text) = 0;
};
