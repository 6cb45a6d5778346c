#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/skins/ucolorselectordialog.h"

#include <cstdint>

class UColorCell;
class UColorCellArray;
class UColorValue;
class UIntValue;
class USlider;
class UValueBox;

// The model through which the user chooses a colour: the caller puts a colour
// in, registers as a dependent and asks it to choose; every colour taken
// arrives as change notice 1. Mode 0 chooses with our colour selector dialog,
// any other mode with the platform's colour dialog.
class UColorSelector : public CmObject
{
public:
    explicit UColorSelector(int32_t mode = 0);
    UColorSelector(const UColor& color, int32_t mode);
    UColorSelector(const UColorSelector& other) = default;

    const UColor& getColor() const { return color; }
    void setColor(const UColor& newColor);
    int32_t getMode() const { return mode; }

    bool choose();
    // True whatever the user did: the dialog writes on OK and Apply.
    bool runDialog();
    // False, unchanged and silent when cancelled.
    bool pickWithSystemPicker();

    CM_DECLARE_CLASS(UColorSelector, CmObject)

    UColor color;
    int32_t mode = 0;
};
