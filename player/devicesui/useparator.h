#pragma once
#include "framework/gui/views/uview.h"

// A plain separator line between groups of controls; the scheme draws it.
class USeparator : public UView
{
    CM_DECLARE_CLASS(USeparator, UView)
public:
    USeparator() = default;
    explicit USeparator(const FTypes::Rect& frame);
    USeparator(const USeparator& other) = default;

    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    // A resize with redraw repaints the whole line at its new size.
    bool setFrame(const FTypes::Rect& r, bool redraw) override;
};
