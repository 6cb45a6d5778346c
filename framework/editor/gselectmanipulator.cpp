/*
 * Lets the user draw a rubber band and applies the objects it encloses to a selection. track
 * follows the mouse and leaves the final rectangle in the band; perform reads it from there, so it
 * belongs after a track that returned true. The band is made at the press point and lives until
 * the manipulator is destroyed.
 */
#include "framework/editor/gselectmanipulator.h"

#include "framework/editor/gmanipulator.h"
#include "framework/editor/gmanipulatorshared.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/urubberband.h"
#include "framework/gui/views/uwindow.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

GSelectManipulator::GSelectManipulator(GViewer* v, const UPoint& press, GSelection* s)
    : GManipulator(v, press, s)
    , band(new URubberBand(v, FTypes::Rect(press.x, press.y, press.x, press.y), press, int16_t(0x8028)))
    , ownsBand(true)
{
}

GSelectManipulator::GSelectManipulator(const GSelectManipulator& other)
    : GManipulator(other)
    , band(other.band)
{
}

GSelectManipulator::~GSelectManipulator()
{
    // A copy has ownsBand false and leaves the shared band alone.
    if (band && ownsBand) {
        band->hide();
        band->release();
    }
    band = nullptr;
}

bool GSelectManipulator::getRect(FTypes::Rect& out) const
{
    if (!band)
        return false;
    band->getRect(out);
    return true;
}

bool GSelectManipulator::track()
{
    if (!band || !viewer)
        return false;
    // Starts at the press point, so the end notice has a valid position even if the loop never
    // runs.
    UPoint point = pressPoint;
    FTypes::Rect visible;
    viewer->getVisibleRect(visible);
    band->draw();
    notify(pressPoint, kPhaseStart, true);
    bool cancelled = false;
    while (trackStep(viewer)) {
        if (manipulator::manipulatorUserCancelled()) {
            cancelled = true;
            break;
        }
        FTypes::Point mouse;
        viewer->getMousePosition(mouse);
        point = UPoint(mouse.x, mouse.y);
        // Outside the visible part the view is scrolled to the pointer, and the cached rectangle
        // is read again only when that succeeded.
        if (!visible.pointInside(point) && viewer->makePointVisible(point))
            viewer->getVisibleRect(visible);
        band->track(point);
        notify(point, kPhaseStep, true);
    }
    // Runs after a cancel too, so a start notice is always followed by an end notice; the return
    // value tells the two endings apart.
    band->hide();
    notify(point, kPhaseEnd, true);
    return !cancelled;
}

bool GSelectManipulator::perform()
{
    // An interpreter that handles the gesture replaces the selecting below.
    if (interpreter && interpreter->interpret(this))
        return true;
    if (!viewer || !band)
        return false;
    FTypes::Rect r;
    band->getRect(r);
    CmArray objects;
    if (!viewer->collectObjectsInRect(r, objects))
        return false;
    // The manipulator's own selection goes before the viewer's.
    GSelection* s = selection ? selection : viewer->getSelection();
    if (!s)
        return false;
    if (heldModifiers() & UInputState::kCommand) {
        UWindow* window = viewer->getWindow();
        // The earlier state is remembered so that a deferral begun by a caller is not ended here;
        // in that case the redraw is left to the caller as well.
        const bool wasDeferred = window && window->isUpdateDeferred();
        if (window)
            window->setUpdateDeferred(true);
        viewer->selectionWillChange(s);
        for (int32_t i = 0; i < objects.getCount(); ++i) {
            CmObject* o = objects.at(i);
            // With A and B selected and a band around B and C, A and C remain.
            if (s->contains(o))
                s->remove(o);
            else
                s->add(o);
        }
        viewer->selectionChanged(s);
        if (window) {
            window->setUpdateDeferred(wasDeferred);
            if (!wasDeferred)
                window->redrawWindow(true);
        }
    } else {
        // Adds to what the selection already holds; nothing is cleared here.
        s->addAll(objects);
        viewer->selectionChanged(s);
    }
    if (objects.getCount() == 1)
        viewer->setFocusObject(objects.at(0), false);
    return true;
}
