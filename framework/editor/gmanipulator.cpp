/*
 * Provides what manipulators share: the phase, the hooks told of each step, the overlay and the
 * test that keeps a drag going. A derived track() calls notify() with each new phase and repeats
 * while trackStep() is true. The phase is a member because hooks receive only the manipulator and
 * a point.
 */
#include "framework/editor/gmanipulator.h"

#include "framework/editor/gmanipulatorshared.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace manipulator {

// Without a controller nothing counts as cancelled.
bool manipulatorUserCancelled()
{
    return gController && gController->userCanceled();
}

} // namespace manipulator

GManipulator::GManipulator(GViewer* v, const UPoint& press, GSelection* s)
    : manipulatorFlags(kBracket)
    , viewer(v)
    , selection(s)
    , pressPoint(press)
    , phase(kPhaseStart)
{
    hooks.ownership = CmContainer::kTakesOver;
}

// The copy points to the same viewer, selection and interpreter, but its overlay is built anew
// from the mode alone.
GManipulator::GManipulator(const GManipulator& other)
    : CmObject(other)
    , FAttributeSet(other)
    , interpreter(other.interpreter)
    , manipulatorFlags(other.manipulatorFlags)
    , viewer(other.viewer)
    , selection(other.selection)
    , pressPoint(other.pressPoint)
    , hooks(other.hooks)
    , phase(other.phase)
    , overlay(other.overlay.getMode())
{
}

GManipulator::~GManipulator() = default;

// False means that no interpreter handled the manipulation; a derived class can then commit it
// itself, as GLineManipulator does.
bool GManipulator::perform()
{
    return interpreter && interpreter->interpret(this);
}

void GManipulator::addHook(GManipulationHook* hook)
{
    if (!hook)
        return;
    // The container takes over the hook, so the caller must not release it afterwards.
    hooks.ownership = CmContainer::kTakesOver;
    hooks.add(hook);
}

void GManipulator::notify(const UPoint& where, int32_t newPhase, bool tellViewer)
{
    // Set before anyone is told, since viewer and hooks may ask for the phase. The viewer comes
    // first, then the hooks in the order they were added.
    phase = newPhase;
    if (tellViewer && viewer)
        viewer->manipulationFeedback(this, where);
    for (int32_t i = 0; i < hooks.getCount(); ++i)
        static_cast<GManipulationHook*>(hooks.at(i))->onManipulation(this, where);
}

void GManipulator::notifyLabels(bool show, const UPoint& where)
{
    // The phase is only borrowed to show or end the labels, and is put back so that a running drag
    // does not notice.
    const int32_t previous = phase;
    phase = show ? kPhaseStep : kPhaseEnd;
    for (int32_t i = 0; i < hooks.getCount(); ++i)
        if (hooks.at(i)->isTypeOf("GStringFeedbackManipHook"))
            static_cast<GManipulationHook*>(hooks.at(i))->onManipulation(this, where);
    phase = previous;
}

UDrawPort* GManipulator::getOverlayPort(UView* view)
{
    return overlay.getPort(view ? view : viewer);
}

void GManipulator::eraseOverlay(const FTypes::Rect& r, UView* view)
{
    overlay.eraseRect(r, view ? view : viewer, true);
}

int32_t GManipulator::heldModifiers()
{
    return UInputState::getKeyModifiers();
}

bool GManipulator::trackStep(GViewer* v)
{
    // The tests run from left to right, so trackIdle() is called only while a mouse button is
    // held.
    return v && v->getMouseButtons() != 0 && UWindowServices::get().trackIdle();
}
