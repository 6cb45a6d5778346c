/*
 * Runs a mouse drag as one blocking loop and reports it to the hooks and the viewer. Each mouse
 * position is offset, snapped, axis-locked, scrolled into view and clamped, in that order, and
 * only a changed point is passed on. In every phase notify precedes directManipulate. A press
 * without movement still yields a start and an end, but no step.
 */
#include "framework/editor/gdirectmanipulator.h"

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

GDirectManipulator::GDirectManipulator(GViewer* v, const UPoint& press, int32_t o, int32_t user)
    : GManipulator(v, press)
    , userValue(user)
    , options(o)
{
}

bool GDirectManipulator::track()
{
    if (!viewer)
        return false;
    const bool lockAtPress = (options & kAxisLock) && (heldModifiers() & UInputState::kCommand);
    UPoint last(pressPoint.x + offset.x, pressPoint.y + offset.y);
    FTypes::Rect visible;
    viewer->getVisibleRect(visible);
    if (options & kSnap)
        viewer->snapPoint(last, this);
    notify(last, kPhaseStart, false);
    viewer->directManipulate(this, last);
    enum { kNone, kAxisX, kAxisY } locked = kNone;
    bool mayScroll = true;
    // Keeps the axis with the larger distance from the press point; a tie keeps y. Pressed at
    // (100,100), a point (130,110) becomes (130,100).
    auto decide = [&](UPoint& p) {
        const int32_t dx = std::abs(pressPoint.x - p.x);
        const int32_t dy = std::abs(pressPoint.y - p.y);
        if (dx > dy) {
            p.y = pressPoint.y;
            locked = kAxisX;
        } else {
            p.x = pressPoint.x;
            locked = kAxisY;
        }
    };
    while (trackStep(viewer)) {
        FTypes::Point mouse;
        viewer->getMousePosition(mouse);
        UPoint p(mouse.x + offset.x, mouse.y + offset.y);
        if (options & kSnap)
            viewer->snapPoint(p, this);
        if (options & kAxisLock) {
            const bool command = heldModifiers() & UInputState::kCommand;
            // With Command held since the press the axis is chosen anew at each step, so it can
            // switch during the drag. Pressed later, Command fixes the axis once until it is
            // released.
            if (lockAtPress)
                decide(p);
            else if (locked != kNone) {
                if (command) {
                    if (locked == kAxisX)
                        p.y = pressPoint.y;
                    else
                        p.x = pressPoint.x;
                } else
                    locked = kNone;
            } else if (command)
                decide(p);
        }
        if ((options & kScroll) && mayScroll && !visible.pointInside(p)) {
            notifyLabels(false, p);
            // Scrolling changes the visible area, so it is read again for the clamping below.
            // After a failed attempt no further one is made until the reported point changes.
            if (viewer->makePointVisible(p))
                viewer->getVisibleRect(visible);
            else
                mayScroll = false;
            notifyLabels(true, p);
        }
        // Without the free option the point stops at the visible edge: with right at 200, x 230
        // becomes 200. This comes after snapping, so a clamped point may lie off the snap
        // position.
        if (!(options & kFreeHorizontal))
            p.x = std::max(visible.left, std::min(p.x, visible.right));
        if (!(options & kFreeVertical))
            p.y = std::max(visible.top, std::min(p.y, visible.bottom));
        if (p.x == last.x && p.y == last.y)
            continue;
        notify(p, kPhaseStep, false);
        viewer->directManipulate(this, p);
        last = p;
        mayScroll = true;
    }
    // The end repeats the last reported point instead of reading the mouse again, so it never
    // brings a position the hooks have not seen.
    notify(last, kPhaseEnd, false);
    viewer->directManipulate(this, last);
    return true;
}
