/*
 * Declares a manipulation hook that overrides only the notification call and draws through the
 * manipulator's viewer.
 */
#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/core/fattributeset.h"
#include "framework/editor/gmanipulator.h"
#include "framework/editor/gstringfeedbackmaniphook.h"
#include "framework/gui/views/utransparentwindow.h"

#include <cstdint>

class FString;
class GManipulator;
class GSelection;
class GViewer;
class UDrawPort;
class URubberBand;
class UView;

// Keeps the cross-hair on the manipulated point (in the outermost viewer).
class GCrossHairCursorManipHook : public GManipulationHook
{
    CM_DECLARE_CLASS_UNREGISTERED(GCrossHairCursorManipHook, GManipulationHook)
public:
    GCrossHairCursorManipHook() = default;
    GCrossHairCursorManipHook(const GCrossHairCursorManipHook&) = default;
    // Expects a non-null manipulator and the point in its viewer's coordinates; does nothing if
    // the manipulator has no viewer.
    void onManipulation(GManipulator* manipulator, const UPoint& where) override;
};
