#pragma once
#include "framework/base/fstring.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/lists/utextedit.h"

#include <cstdint>

class UEditTextControl;

// An edit field whose text shows as stars; the value keeps the clear text.
class UPasswordDisplay : public UTextEdit
{
public:
    UPasswordDisplay(const FTypes::Rect& frame, int32_t style, UValue* value, const char* title, int32_t valueWidth);
    UPasswordDisplay(const FTypes::Rect& frame, int32_t style, const char* text, const char* title,
                     int32_t valueWidth);
    UPasswordDisplay();

    // Stars while style bit 0x8000 is set (only during drawing).
    void getText(FTypes::String& out) override;
    void drawText(UDrawPort& port, const FTypes::Rect& r) override;

    CM_DECLARE_CLASS(UPasswordDisplay, UTextEdit)
};
