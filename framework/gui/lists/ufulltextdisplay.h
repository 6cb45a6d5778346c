#pragma once
#include "framework/gui/lists/utextdisplay.h"

#include <cstdint>

class UDrawPort;

// The text display of a scroll display: always its whole text, never
// shortened, with the inset of its justification.
class UFullTextDisplay : public UTextDisplay
{
public:
    using UTextDisplay::UTextDisplay;
    UFullTextDisplay() = default;
    UFullTextDisplay(const UFullTextDisplay& other) = default;

    void drawText(UDrawPort& port, const FTypes::Rect& r) override;
    // The text drawn: the value's text and the unit.
    void getFullText(FTypes::String& out);

    CM_DECLARE_CLASS(UFullTextDisplay, UTextDisplay)
};
