/*
 * Runs the tracking loop that resizes objects by their edges and then reports the result as one
 * "Edit" / "Size" action. track builds a rubber band for the object, and for the other selected
 * ones if asked, then for each mouse step scrolls, snaps, limits and redraws, keeping the result
 * in newRect. perform comes after it and compares newRect with oldRect to decide whether there is
 * anything to send. The edge bits in options steer both the bands and the deltas, and the modifier
 * keys are read live, in the loop and again in perform.
 */
#include "framework/editor/gsizemanipulator.h"

#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/core/geditmodifiers.h"
#include "framework/editor/gmanipulator.h"
#include "framework/editor/gmanipulatorshared.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/views/urubberband.h"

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
    // Extra keys break the match, and an action without assigned keys is never held.
    int64_t assigned = sizeObjectsModifiers(action);
    return assigned != 0 && assigned == GManipulator::heldModifiers();
}

} // namespace

// Both limits start out equal; setCommonLimit can replace the second one before tracking.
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

// bands is left out and stays null in the copy, because it points into a running track call of the
// other manipulator.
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
    // The option wins over the keys: with kNoSnapping set, no modifier can turn snapping on.
    if (options & kNoSnapping)
        return false;
    return !sizeObjectsActionHeld("Disable Snapping");
}

// Measures the moved edge, left before right if both bits are set. With the right edge going from
// 200 to 230 the result is 30; with neither bit it is 0.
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
    // The list owns the bands, so they are deleted when track returns.
    list.ownership = CmContainer::kTakesOver;
    // Runs parallel to the list: entry i belongs to band i, so both must grow together in addBand.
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
                // The pressed object already has its band at index 0, and objects without a
                // rectangle in this viewer get none.
                if (o == object || !viewer->getObjectRect(o, r))
                    continue;
                // Distance of this object's edge from the pressed object's edge. With right edges
                // at 260 and 200 it is 60, so a mouse at 220 puts this band's edge at 280.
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
        // newRect starts from the first band, so the edges that are not dragged already hold their
        // values.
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
        // Pressing or releasing the key must redraw the bands even if the mouse rests, hence the
        // extra condition in both early exits below.
        const bool commonChanged = nowCommon != common;
        common = nowCommon;
        if ((options & kCancellable) && manipulator::manipulatorUserCancelled()) {
            cancelled = true;
            break;
        }
        // A drag of a single axis keeps the other coordinate at the press.
        if (horizontal && !vertical)
            current.y = pressPoint.y;
        else if (vertical && !horizontal)
            current.x = pressPoint.x;
        // Edges keep their place until the mouse moves: a press on an edge's
        // last pixel and a release there change nothing.
        if (current == previous && !commonChanged)
            continue;
        // A margin of 10 around the point makes the view scroll before the mouse reaches its
        // border.
        FTypes::Rect square(current.x - 10, current.y - 10, current.x + 10, current.y + 10);
        if (mayScroll && !visible.rectInside(square)) {
            // Labels and bands are taken off before the view scrolls and put back afterwards, so
            // that no remains are left at the old place.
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
        // Without kSnappedEdges the edges take the raw mouse point, before snapping and limiting.
        // If 203 snaps to 200, newRect.right becomes 203, or 200 with the option, while the band
        // is drawn at 200 in both cases.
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
        // Limits x alone: with a bound of 0 to 800, a point at 830 becomes 800.
        current.x = std::max(bound.left, std::min(current.x, bound.right));
        if (options & kSnappedEdges)
            takeEdges(current);
        // Second check, now after snapping: if 203 and 204 both snap to 200, the second step needs
        // no redraw.
        if (current.x == previous.x && current.y == previous.y && !commonChanged)
            continue;
        hideAll();
        notify(current, kPhaseStep, true);
        for (int32_t i = 0; i < list.getCount(); ++i) {
            auto* band = static_cast<URubberBand*>(list.at(i));
            // In common mode all bands go to the same x; otherwise each keeps its distance from
            // the first.
            if (i == 0 || common)
                band->track(current);
            else
                band->track(FTypes::Point(current.x + xOffsets[size_t(i)], current.y));
        }
        previous = current;
        mayScroll = true;
    }
    hideAll();
    // The end phase is sent after a cancel too, so hooks can remove what they drew. bands is still
    // set during this call.
    notify(current, kPhaseEnd, true);
    bands = nullptr;
    return !cancelled;
}

bool GSizeManipulator::perform()
{
    // An interpreter that handles the manipulator replaces the action entirely.
    if (interpreter && interpreter->interpret(this))
        return true;
    // An unchanged rectangle counts as success but sends nothing.
    if (newRect == static_cast<const FTypes::Rect&>(oldRect) || !viewer)
        return true;
    auto* action = new GAction("Edit", "Size");
    action->setObject("NewSize", new URect(newRect), true);
    action->setObject("OldSize", new URect(oldRect), true);
    if (options & kAlternative)
        action->setInt("Alternative", 1);
    if (!isSnapEnabled())
        action->setInt("No Snapping", 1);
    // Reads the keys as they are now, and the same answer picks the limit sent as "MaxSize".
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
    // additional is a member of this manipulator, not a separate object, so the action must let go
    // of it before it is released.
    action->removeAttribute("Additional Objects");
    if (object)
        action->removeAttribute("Object");
    action->release();
    return true;
}
