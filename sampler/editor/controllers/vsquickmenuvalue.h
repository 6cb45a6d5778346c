#pragma once
#include "framework/gui/lists/umenuvalue.h"

// A quick control's assignment menu ("select%d"): before the menu shows, the
// page titles its effect-parameter items with the current program's names.
// Its tags are parameter ids, so a group's own row, which answers tag 0,
// never stands for parameter 0 ("Volume").
class VsQuickMenuValue : public UMenuValue
{
public:
    using UMenuValue::UMenuValue;
    void prepareMenu() override;
    // The first choice (a leaf, no separator) with the tag.
    UMenuItem* findTaggedItem(int32_t tag) const override;
};
