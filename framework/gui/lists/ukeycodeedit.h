#pragma once
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/utextdisplay.h"

#include <cstdint>

// The field in which the user presses the key combination to assign: every
// key but the reserved ones becomes its key and shows as text. Main thread.
class UKeyCodeEdit : public UTextDisplay
{
public:
    UKeyCodeEdit(const FTypes::Rect& frame, int32_t style);
    UKeyCodeEdit() = default;

    bool onKeyDown(const UKeyCode& key) override;
    void onFocus() override { swapColors(); }
    void onBlur() override { swapColors(); }
    // Font colour and brush colour change places: inverted while focused.
    void swapColors();

    const UKeyCode& getKey() const { return key; }
    void setKey(const UKeyCode& k) { key = k; }

    CM_DECLARE_CLASS(UKeyCodeEdit, UTextDisplay)

private:
    UKeyCode key;
};
