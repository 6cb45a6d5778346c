#pragma once
#include "framework/base/upoint.h"
#include "framework/gui/controls/ucrosshairmover.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

// A view that shows a cross-hair over its subviews.
class UCrossHairView : public UView, public UCrossHairMover
{
public:
    // No identity of its own: it answers as a plain view, and a clone is a
    // plain view with its view part.
    explicit UCrossHairView(const FTypes::Rect& frame);
    UCrossHairView(const UCrossHairView&) = delete;
    UCrossHairView& operator=(const UCrossHairView&) = delete;

    bool draw(const FTypes::Rect& update) override;
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseEnter(const FTypes::Point& p) override;
    bool onMouseLeave(const FTypes::Point& p) override;
};
