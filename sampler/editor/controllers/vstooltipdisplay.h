#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/app/utooltips.h"

class BriselEditor;
class UView;
class UWindow;

// The editor's tooltip display ("tipDisplay"): a control's tooltip gets its
// value's text appended, "%s [%s]".
class VsToolTipDisplay : public UToolTipDisplay
{
    CM_DECLARE_IDENTITY(VsToolTipDisplay, UToolTipDisplay)
public:
    VsToolTipDisplay() = default;
    VsToolTipDisplay* clone() const override { return new VsToolTipDisplay(*this); }

    void updateText(const FTypes::Point& p) override;
    // The window it shows tooltips in; null forgets it.
    void setWindow(UWindow* w) { window = w; }
    UWindow* getWindow() const { return window; }
    // The text for a view, as updateText shows it.
    static bool composeText(UView* view, FTypes::String& text);

private:
    UWindow* window = nullptr;
};
