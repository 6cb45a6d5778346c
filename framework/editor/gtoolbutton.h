#pragma once
#include "framework/gui/controls/uswitch.h"
#include "framework/gui/views/upopupwindow.h"

#include <cstdint>

class GEditController;
class GTool;

// One tool as an icon switch: a click selects the tool, and a click on the
// selected button of a tool with options pops up a menu of them. Holds one
// reference to its tool.
class GToolButton : public UIconSwitch
{
public:
    GToolButton() = default;
    // Takes over one reference to the tool that the creator added.
    GToolButton(const FTypes::Rect& frame, UBitmap* buttonBitmap, GTool* tool, int32_t style, const char* name);
    GToolButton(const GToolButton& other);
    GToolButton& operator=(const GToolButton&) = delete;
    ~GToolButton() override;

    void update(CmObject* sender, int32_t message) override;
    bool onMouseDown(const FTypes::Point& where) override;

    GTool* getTool() const { return tool; }
    // One state of the four-state strip; 30 x 30 without a bitmap.
    static FTypes::Rect getFrameForBitmap(UBitmap* bitmap);

    CM_DECLARE_CLASS(GToolButton, UIconSwitch)

private:
    GTool* tool = nullptr;
};
