#pragma once
#include "framework/base/upoint.h"
#include "framework/gui/lists/utextdisplay.h"

#include <cstdint>

class UDrawDevice;
class UMenu;
class UMenuValue;

// Steps its value to the next choice on every click, wrapping round.
class UOptionToggle : public UTextDisplay
{
public:
    // A null value becomes a new two-state value the toggle alone holds.
    UOptionToggle(const FTypes::Rect& frame, int32_t style, UValue* value, const char* title, int32_t valueWidth);
    UOptionToggle() = default;
    UOptionToggle(const UOptionToggle& other) = default;

    bool onMouseDown(const FTypes::Point& p) override;
    bool isValueEditor() const override { return true; }
    bool offersValue() const override { return true; }

    CM_DECLARE_CLASS(UOptionToggle, UTextDisplay)
};
