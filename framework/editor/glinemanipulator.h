/*
 * Declares a manipulator whose whole line is the inherited press point plus an endPoint, which
 * starts on the press and is moved by track(). The ordered ends are worked out on request, so no
 * second copy can fall out of step.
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

// A line from the press point to the mouse, committed as "Edit" /
// "LineManipulation" with "Start" (the left end) and "End".
class GLineManipulator : public GManipulator
{
    CM_DECLARE_IDENTITY(GLineManipulator, GManipulator)
public:
    GLineManipulator() = default;
    GLineManipulator(GViewer* viewer, const UPoint& press);
    GLineManipulator(const GLineManipulator& other) = default;
    GLineManipulator* clone() const override { return new GLineManipulator(*this); }

    bool track() override;
    bool perform() override;
    // An override returning true makes track() hold the end's x at the press point's x at every
    // step.
    virtual bool isVerticalOnly() { return false; }

    UPoint getStartPoint() const;
    UPoint getEndPoint() const;

private:
    UPoint endPoint;
    UPoint offset;
    URect limit;
};
