#include "framework/editor/gmanipulator.h"

#include "framework/base/fstring.h"
#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/core/geditmodifiers.h"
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

namespace {

// The modifiers of an action of the "Size Objects" set; 0 without the set.
int64_t sizeObjectsModifiers(const char* action)
{
    GEditModifiers* set = gEditModifierPool.findModifiers("Size Objects");
    return set ? set->getModifiers(action) : 0;
}

bool sizeObjectsActionHeld(const char* action)
{
    int64_t assigned = sizeObjectsModifiers(action);
    return assigned != 0 && assigned == GManipulator::heldModifiers();
}

bool manipulatorUserCancelled()
{
    return gController && gController->userCanceled();
}

} // namespace

// ---- The base ----

GManipulator::GManipulator(GViewer* v, const UPoint& press, GSelection* s)
    : manipulatorFlags(kBracket)
    , viewer(v)
    , selection(s)
    , pressPoint(press)
    , phase(kPhaseStart)
{
    hooks.ownership = CmContainer::kTakesOver;
}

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

bool GManipulator::perform()
{
    return interpreter && interpreter->interpret(this);
}

void GManipulator::addHook(GManipulationHook* hook)
{
    if (!hook)
        return;
    hooks.ownership = CmContainer::kTakesOver;
    hooks.add(hook);
}

void GManipulator::notify(const UPoint& where, int32_t newPhase, bool tellViewer)
{
    phase = newPhase;
    if (tellViewer && viewer)
        viewer->manipulationFeedback(this, where);
    for (int32_t i = 0; i < hooks.getCount(); ++i)
        static_cast<GManipulationHook*>(hooks.at(i))->onManipulation(this, where);
}

void GManipulator::notifyLabels(bool show, const UPoint& where)
{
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
    return v && v->getMouseButtons() != 0 && UWindowServices::get().trackIdle();
}

GNullManipulator::GNullManipulator(bool performed)
{
    interpreter = this;
    manipulatorFlags = performed ? kBracket : 0;
    phase = performed ? 1 : 0;
}

GNullManipulator::GNullManipulator(const GNullManipulator& other)
    : GManipulator(other)
    , GInterpreter(other)
{
    interpreter = this;
}

// ---- Select ----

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
    UPoint point = pressPoint;
    FTypes::Rect visible;
    viewer->getVisibleRect(visible);
    band->draw();
    notify(pressPoint, kPhaseStart, true);
    bool cancelled = false;
    while (trackStep(viewer)) {
        if (manipulatorUserCancelled()) {
            cancelled = true;
            break;
        }
        FTypes::Point mouse;
        viewer->getMousePosition(mouse);
        point = UPoint(mouse.x, mouse.y);
        if (!visible.pointInside(point) && viewer->makePointVisible(point))
            viewer->getVisibleRect(visible);
        band->track(point);
        notify(point, kPhaseStep, true);
    }
    band->hide();
    notify(point, kPhaseEnd, true);
    return !cancelled;
}

bool GSelectManipulator::perform()
{
    if (interpreter && interpreter->interpret(this))
        return true;
    if (!viewer || !band)
        return false;
    FTypes::Rect r;
    band->getRect(r);
    CmArray objects;
    if (!viewer->collectObjectsInRect(r, objects))
        return false;
    GSelection* s = selection ? selection : viewer->getSelection();
    if (!s)
        return false;
    if (heldModifiers() & UInputState::kCommand) {
        UWindow* window = viewer->getWindow();
        const bool wasDeferred = window && window->isUpdateDeferred();
        if (window)
            window->setUpdateDeferred(true);
        viewer->selectionWillChange(s);
        for (int32_t i = 0; i < objects.getCount(); ++i) {
            CmObject* o = objects.at(i);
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
        s->addAll(objects);
        viewer->selectionChanged(s);
    }
    if (objects.getCount() == 1)
        viewer->setFocusObject(objects.at(0), false);
    return true;
}

// ---- Size ----

GSizeManipulator::GSizeManipulator(GViewer* v, const UPoint& press, int32_t o, const FTypes::Rect& objectRect,
                                   const FTypes::Rect& l, CmObject* obj)
    : GManipulator(v, press)
    , options(o)
    , pressCopy(press)
    , oldRect(objectRect)
    , limit(l)
    , commonLimit(l)
    , object(obj)
{
    if (v && v->isCrossHairEnabled())
        addHook(new GCrossHairCursorManipHook);
}

GSizeManipulator::GSizeManipulator(const GSizeManipulator& other)
    : GManipulator(other)
    , options(other.options)
    , offset(other.offset)
    , pressCopy(other.pressCopy)
    , oldRect(other.oldRect)
    , newRect(other.newRect)
    , limit(other.limit)
    , commonLimit(other.commonLimit)
    , object(other.object)
    , additional(other.additional)
{
}

bool GSizeManipulator::isCommonPositionDown()
{
    return sizeObjectsActionHeld("Common Position");
}

bool GSizeManipulator::isSnapEnabled()
{
    if (options & kNoSnapping)
        return false;
    return !sizeObjectsActionHeld("Disable Snapping");
}

int32_t GSizeManipulator::getDeltaX() const
{
    if (options & kLeft)
        return newRect.left - oldRect.left;
    if (options & kRight)
        return newRect.right - oldRect.right;
    return 0;
}

int32_t GSizeManipulator::getDeltaY() const
{
    if (options & kTop)
        return newRect.top - oldRect.top;
    if (options & kBottom)
        return newRect.bottom - oldRect.bottom;
    return 0;
}

int16_t GSizeManipulator::bandOptions() const
{
    int16_t bits = 0;
    if (options & kLeft)
        bits |= URubberBand::kLeft;
    else if (options & kRight)
        bits |= URubberBand::kRight;
    if (options & kTop)
        bits |= URubberBand::kTop;
    else if (options & kBottom)
        bits |= URubberBand::kBottom;
    return bits;
}

bool GSizeManipulator::track()
{
    if (!viewer)
        return false;
    pressCopy = UPoint(pressCopy.x + offset.x, pressCopy.y + offset.y);
    const int16_t mode = bandOptions();
    const bool horizontal = mode & (URubberBand::kLeft | URubberBand::kRight);
    const bool vertical = mode & (URubberBand::kTop | URubberBand::kBottom);
    CmArray list(5, 5);
    list.ownership = CmContainer::kTakesOver;
    std::vector<int32_t> xOffsets;
    auto addBand = [&](const FTypes::Rect& r, int32_t dx) {
        list.add(new URubberBand(viewer, r, pressCopy, mode));
        xOffsets.push_back(dx);
    };
    if (options & kSizeSelection) {
        if (GSelection* s = viewer->getSelection()) {
            if (object)
                addBand(oldRect, 0);
            CmIterator* it = s->newIterator();
            while (!it->isDone()) {
                CmObject* o = it->next();
                FTypes::Rect r;
                if (o == object || !viewer->getObjectRect(o, r))
                    continue;
                int32_t dx = 0;
                if (options & kLeft)
                    dx = r.left - oldRect.left;
                else if (options & kRight)
                    dx = r.right - oldRect.right;
                addBand(r, dx);
            }
            delete it;
        }
    } else
        addBand(oldRect, 0);
    bands = &list;
    if (list.getCount() > 0) {
        FTypes::Rect first;
        static_cast<URubberBand*>(list.at(0))->getRect(first);
        newRect = URect(first);
    }
    FTypes::Rect visible;
    viewer->getVisibleRect(visible);
    for (int32_t i = 0; i < list.getCount(); ++i)
        static_cast<URubberBand*>(list.at(i))->draw();
    UPoint current(pressPoint.x + offset.x, pressPoint.y + offset.y);
    UPoint previous = current;
    notify(current, kPhaseStart, true);
    bool mayScroll = true;
    bool common = false;
    bool cancelled = false;
    auto hideAll = [&] {
        for (int32_t i = 0; i < list.getCount(); ++i)
            static_cast<URubberBand*>(list.at(i))->hide();
    };
    while (trackStep(viewer)) {
        FTypes::Point mouse;
        viewer->getMousePosition(mouse);
        current = UPoint(mouse.x + offset.x, mouse.y + offset.y);
        const bool nowCommon = isCommonPositionDown();
        const bool commonChanged = nowCommon != common;
        common = nowCommon;
        if ((options & kCancellable) && manipulatorUserCancelled()) {
            cancelled = true;
            break;
        }
        if (horizontal && !vertical)
            current.y = pressPoint.y;
        else if (vertical && !horizontal)
            current.x = pressPoint.x;
        // Edges keep their place until the mouse moves: a press on an edge's
        // last pixel and a release there change nothing.
        if (current == previous && !commonChanged)
            continue;
        FTypes::Rect square(current.x - 10, current.y - 10, current.x + 10, current.y + 10);
        if (mayScroll && !visible.rectInside(square)) {
            notifyLabels(false, current);
            hideAll();
            if (viewer->makeRectVisible(square))
                viewer->getVisibleRect(visible);
            else
                mayScroll = false;
            for (int32_t i = 0; i < list.getCount(); ++i)
                static_cast<URubberBand*>(list.at(i))->draw();
            notifyLabels(true, current);
        } else if (visible.rectInside(square))
            mayScroll = true;
        auto takeEdges = [&](const UPoint& p) {
            if (options & kLeft)
                newRect.left = p.x;
            else if (options & kRight)
                newRect.right = p.x;
            if (options & kTop)
                newRect.top = p.y;
            else if (options & kBottom)
                newRect.bottom = p.y;
        };
        if (!(options & kSnappedEdges))
            takeEdges(current);
        if (isSnapEnabled()) {
            UPoint snapped = current;
            viewer->snapPoint(snapped, this);
            current.x = snapped.x;
            if (vertical)
                current.y = snapped.y;
        }
        const URect& bound = common ? commonLimit : limit;
        current.x = std::max(bound.left, std::min(current.x, bound.right));
        if (options & kSnappedEdges)
            takeEdges(current);
        if (current.x == previous.x && current.y == previous.y && !commonChanged)
            continue;
        hideAll();
        notify(current, kPhaseStep, true);
        for (int32_t i = 0; i < list.getCount(); ++i) {
            auto* band = static_cast<URubberBand*>(list.at(i));
            if (i == 0 || common)
                band->track(current);
            else
                band->track(FTypes::Point(current.x + xOffsets[size_t(i)], current.y));
        }
        previous = current;
        mayScroll = true;
    }
    hideAll();
    notify(current, kPhaseEnd, true);
    bands = nullptr;
    return !cancelled;
}

bool GSizeManipulator::perform()
{
    if (interpreter && interpreter->interpret(this))
        return true;
    if (newRect == static_cast<const FTypes::Rect&>(oldRect) || !viewer)
        return true;
    auto* action = new GAction("Edit", "Size");
    action->setObject("NewSize", new URect(newRect), true);
    action->setObject("OldSize", new URect(oldRect), true);
    if (options & kAlternative)
        action->setInt("Alternative", 1);
    if (!isSnapEnabled())
        action->setInt("No Snapping", 1);
    const bool common = isCommonPositionDown();
    if (common)
        action->setInt("Common Position", 1);
    if (object)
        action->setObject("Object", object, false);
    if (additional.getCount() > 0)
        action->setObject("Additional Objects", &additional, false);
    if (options & kSizeSelection)
        action->setInt("SizeSelection", 1);
    const URect& bound = common ? commonLimit : limit;
    if (!bound.isEmpty())
        action->setObject("MaxSize", new URect(bound), true);
    FMessage message("Interpret");
    message.setObject("Action", action, 0);
    viewer->receiveMessage(&message);
    action->removeAttribute("Additional Objects");
    if (object)
        action->removeAttribute("Object");
    action->release();
    return true;
}
