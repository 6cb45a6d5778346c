/*
 * Follows the mouse with a rubber band from the press point and then commits the result. track()
 * loops while trackStep() reports a held button, moving endPoint and notifying the viewer and
 * hooks at start, step and end. perform() reads that same endPoint, so it has to run after
 * track().
 */
#include "framework/editor/glinemanipulator.h"

#include "framework/base/fstring.h"
#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/core/geditmodifiers.h"
#include "framework/editor/gmanipulator.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/urubberband.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

GLineManipulator::GLineManipulator(GViewer* v, const UPoint& press)
    : GManipulator(v, press)
    , endPoint(press)
{
}

// Equal x counts as already ordered, so a vertical line keeps the press point as its start in
// either direction.
UPoint GLineManipulator::getStartPoint() const
{
    return pressPoint.x > endPoint.x ? endPoint : pressPoint;
}

UPoint GLineManipulator::getEndPoint() const
{
    return pressPoint.x > endPoint.x ? pressPoint : endPoint;
}

bool GLineManipulator::track()
{
    if (!viewer)
        return false;
    FTypes::Rect visible;
    viewer->getVisibleRect(visible);
    notify(pressPoint, kPhaseStart, true);
    auto* band = new URubberBand(viewer, FTypes::Rect(endPoint.x, endPoint.y, endPoint.x + 2, endPoint.y + 2),
                                 FTypes::Point(0, 0), int16_t(URubberBand::kLine));
    band->draw();
    do {
        FTypes::Point mouse;
        viewer->getMousePosition(mouse);
        endPoint = UPoint(mouse.x + offset.x, mouse.y + offset.y);
        if (isVerticalOnly())
            endPoint.x = pressPoint.x;
        // The band is hidden while the viewer may scroll, and the visible area is read again
        // because the clamp below must use the new one.
        if (!visible.pointInside(endPoint)) {
            band->hide();
            if (viewer->makePointVisible(endPoint))
                viewer->getVisibleRect(visible);
            band->track(endPoint);
        }
        endPoint.constrain(visible);
        // A limit with neither width nor height means no limit.
        if (limit.getWidth() > 0 || limit.getHeight() > 0)
            endPoint.constrain(limit);
        band->track(endPoint);
        notify(endPoint, kPhaseStep, true);
    } while (trackStep(viewer));
    band->hide();
    band->release();
    notify(endPoint, kPhaseEnd, true);
    return true;
}

bool GLineManipulator::perform()
{
    if (interpreter && interpreter->interpret(this))
        return true;
    FTypes::Point first = pressPoint;
    FTypes::Point second = endPoint;
    // Pressing at (50,10) and ending at (20,40) swaps the points: Start is (20,40) and End
    // (50,10).
    if (second.x < first.x)
        std::swap(first, second);
    // A press without movement counts as handled but sends no action.
    if (first == second || !viewer)
        return true;
    UPoint start(first);
    UPoint end(second);
    auto* action = new GAction("Edit", "LineManipulation");
    action->setObject("Start", &start, false);
    action->setObject("End", &end, false);
    FMessage message("Interpret");
    message.setObject("Action", action, 0);
    viewer->receiveMessage(&message);
    // The action was given the addresses of two locals, so both are taken out before this function
    // returns.
    action->removeAttribute("Start");
    action->removeAttribute("End");
    action->release();
    return true;
}
