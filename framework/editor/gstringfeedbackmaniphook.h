/*
 * Declares a manipulation hook that shows provider text as a label and remembers where it drew it.
 */
#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/core/fattributeset.h"
#include "framework/editor/gmanipulator.h"
#include "framework/gui/views/utransparentwindow.h"

#include <cstdint>

class FString;
class GManipulator;
class GSelection;
class GViewer;
class UDrawPort;
class URubberBand;
class UView;

// A label next to the mouse with the provider's text for the point.
class GStringFeedbackManipHook : public GManipulationHook
{
    CM_DECLARE_CLASS_UNREGISTERED(GStringFeedbackManipHook, GManipulationHook)
public:
    GStringFeedbackManipHook(IManipulationTextProvider* provider = nullptr, bool owned = false);
    // Shares the provider without owning it.
    GStringFeedbackManipHook(const GStringFeedbackManipHook& other);
    // A memberwise assignment could leave two owning hooks that delete the same provider.
    GStringFeedbackManipHook& operator=(const GStringFeedbackManipHook&) = delete;
    ~GStringFeedbackManipHook() override;
    void onManipulation(GManipulator* manipulator, const UPoint& where) override;

    // Empty while no label is shown; otherwise in the window coordinates used for drawing.
    const URect& getLabelRect() const { return labelRect; }

private:
    IManipulationTextProvider* provider;
    // Decides whether the destructor deletes the provider.
    bool owned;
    URect labelRect;
};
