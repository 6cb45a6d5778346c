#pragma once
#include "framework/gui/lists/uoptionmenu.h"

#include <cstdint>

// An option menu that shows a preset list with sub-lists as a hierarchical
// pop-up; a double click on a modifiable preset renames it.
class UPresetOptionMenu : public UOptionMenu
{
    CM_DECLARE_IDENTITY(UPresetOptionMenu, UOptionMenu)
public:
    UPresetOptionMenu() = default;
    UPresetOptionMenu(const FTypes::Rect& frame, int32_t style, UValue* value);
    UPresetOptionMenu(const UPresetOptionMenu& other) = default;
    UPresetOptionMenu* clone() const override { return new UPresetOptionMenu(*this); }

    bool onMouseDown(const FTypes::Point& p) override;
};
