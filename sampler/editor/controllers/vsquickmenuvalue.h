#pragma once
#include "framework/gui/lists/umenuvalue.h"

// A quick control's assignment menu ("select%d"): before the menu shows, the
// page titles its effect-parameter items with the current program's names.
class VsQuickMenuValue : public UMenuValue
{
public:
    using UMenuValue::UMenuValue;
    void prepareMenu() override;
};
