#pragma once
#include "framework/base/fstring.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/lists/utextedit.h"

#include <cstdint>

class URationalValue;

// A minimal box that shows its value's text on its background and edits nothing.
class USegmentedValueBox : public UTextDisplay
{
public:
    USegmentedValueBox(const FTypes::Rect& frame, int32_t style, const char* title, UValue* value);
    USegmentedValueBox() = default;

    void update(CmObject* sender, int32_t message) override;
    bool draw(const FTypes::Rect& update) override;
    void drawText(UDrawPort&, const FTypes::Rect&) override {}
    bool onKeyDown(const UKeyCode&) override { return true; }
    void onBlur() override { invalidate(); }
    bool redrawRect(const FTypes::Rect& r) override { return UView::redrawRect(r); }
    bool onMouseDown(const FTypes::Point& p) override { return UView::onMouseDown(p); }

    const char* getShownText() const { return text.text(); }

    CM_DECLARE_CLASS(USegmentedValueBox, UTextDisplay)

private:
    FString text;
    FString secondText;
    [[maybe_unused]] int32_t reserved = 0;
};
