/*
 * Turns a mouse press in a viewer into a selection change, a rubber band, a drag or an "Open"
 * action, depending on the object under the press, the keys held and whether the mouse moves
 * before release. createManipulator decides and calls selectObject, toggleSelection, clickObject
 * and startDrag, which act on the viewer's own selection. Clicks and drags are finished before it
 * returns, so those paths hand back a GNullManipulator, while a GSelectManipulator carries on the
 * rubber band. Key assignments live in named sets of gEditModifierPool, which startDrag reads
 * back.
 */
#include "framework/editor/gselecttool.h"

#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/core/geditmodifiers.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gdragmodifiercallback.h"
#include "framework/editor/gmanipulator.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

namespace {

GEditModifiers* toolDragModifiers()
{
    return gEditModifierPool.findModifiers("Drag & Drop");
}

int32_t toolDragModifier(const char* action, int32_t fallback)
{
    // The fallback counts just when the whole set is missing; a set that is present gives its own
    // answer, even 0.
    GEditModifiers* set = toolDragModifiers();
    return set ? int32_t(set->getModifiers(action)) : fallback;
}

// With the button held, waits for the mouse to move: true when it does
// (a drag starts), false when the button is released first. Each step is a
// step of a tracking loop, so scripted input reaches it.
bool toolDetectDrag()
{
    UWindowServices& services = UWindowServices::get();
    FTypes::Point start;
    services.getMousePosition(start);
    // Any difference from the first position is a drag: a move from (40, 40) to (41, 40) is
    // enough.
    while (services.getMouseButtons() && services.trackIdle()) {
        FTypes::Point now;
        services.getMousePosition(now);
        if (now != start)
            return true;
    }
    return false;
}

} // namespace

GSelectTool::GSelectTool(GViewer* v, bool crossHair)
    : GTool(v)
{
    toolFlags = kSelecting | (crossHair ? uint32_t(kCrossHair) : 0u);
}

UBitmap* GSelectTool::getIcon()
{
    return getSkinBitmap("bmArrowIcon");
}

const char* GSelectTool::getTitle()
{
    return translateLiteral("Object Selection");
}

void GSelectTool::onMouseMove(const UPoint&, bool inside)
{
    if (inside || !gController)
        return;
    UCursor* cursor = UCursor::get(0);
    // If this cursor is already set, or there is no view, setCursor is not called and the
    // reference from UCursor::get is given back here.
    if (view && cursor && gController->getCursorObject() != cursor)
        gController->setCursor(cursor, view);
    else if (cursor)
        cursor->decRef();
}

// With exclusive false, an object already selected leaves a group of three as it is; with
// exclusive true the group shrinks to that object.
void GSelectTool::selectObject(CmObject* object, bool exclusive)
{
    GSelection* s = view ? view->getSelection() : nullptr;
    if (!s)
        return;
    const bool selected = s->contains(object);
    if (selected && (!exclusive || s->getCount() <= 1))
        return;
    // The selection's own notifications stay off while it is emptied and refilled, so the viewer
    // is told of one change by the two calls around it.
    s->enableNotify(false);
    if (selected)
        s->remove(object);
    view->selectionWillChange(s);
    s->removeAll();
    s->add(object);
    s->enableNotify(true);
    view->selectionChanged(s);
}

void GSelectTool::toggleSelection(CmObject* object)
{
    GSelection* s = view ? view->getSelection() : nullptr;
    if (!s)
        return;
    if (s->contains(object)) {
        s->enableNotify(false);
        view->selectionWillChange(s);
        s->remove(object);
        s->enableNotify(true);
    } else
        s->add(object);
    view->selectionChanged(s);
}

// The selection is not touched until drag or release is known, so a drag never deselects the
// object it starts on. From an unselected object the drag takes that object alone, from a selected
// one the whole selection.
GManipulator* GSelectTool::clickObject(CmObject* object, bool toggle)
{
    if (toolDetectDrag()) {
        selectObject(object, false);
        startDrag(object);
    } else if (toggle)
        toggleSelection(object);
    else
        selectObject(object, true);
    return new GNullManipulator(true);
}

GManipulator* GSelectTool::createManipulator(GViewer* viewer, const UPoint& where)
{
    if (viewer)
        view = viewer;
    GSelection* s = view ? view->getSelection() : nullptr;
    if (!s)
        return nullptr;
    const int32_t held = UInputState::getKeyModifiers();
    const bool shift = held & UInputState::kShift;
    const bool command = held & UInputState::kCommand;
    const bool option = held & UInputState::kOption;
    CmObject* object = view->findObjectAt(where);
    view->setFocusObject(object, true);
    UWindowServices& services = UWindowServices::get();
    if (!object) {
        // With shift or command held the present selection is kept when the rubber band starts.
        if (!shift && !command) {
            view->selectionWillChange(s);
            s->removeAll();
        }
        return new GSelectManipulator(view, where, s);
    }
    // Shift alone: a drag that begins on an object still opens a rubber band, while a click
    // toggles the object.
    if (shift && !command && !option) {
        if (toolDetectDrag())
            return new GSelectManipulator(view, where, s);
        toggleSelection(object);
        if (services.isDoubleClick()) {
            selectObject(object, true);
            if (gCommandManager)
                gCommandManager->executeCommand("Edit", "Select Equal Vertical");
        }
        return new GNullManipulator(true);
    }
    if (command && !shift && !option)
        return clickObject(object, true);
    if (shift || command || option)
        return clickObject(object, false);
    // Remembered before anything changes, because a press on a member of a group must keep the
    // group until it is known whether a drag follows. With three selected, a drag takes all three,
    // and a plain click leaves one through the last selectObject.
    const bool wasSelected = s->contains(object);
    if (!wasSelected)
        selectObject(object, true);
    if (services.isDoubleClick()) {
        auto* action = new GAction("Edit", "Open");
        // The action names the object just when it is the whole selection; with several selected
        // the receiver gets no "Object".
        if (s->getCount() == 1)
            action->setObject("Object", object, false);
        FMessage message("Interpret");
        message.setObject("Action", action, 0);
        CmObject* receiver = view->getWindow() ? static_cast<CmObject*>(view->getWindow()) : view;
        const int32_t answer = receiver->receiveMessage(&message);
        action->removeAttribute("Object");
        action->release();
        return new GNullManipulator(answer > 0);
    }
    if (toolDetectDrag()) {
        startDrag(object);
        return new GNullManipulator(true);
    }
    if (wasSelected)
        selectObject(object, true);
    return new GNullManipulator(true);
}

void GSelectTool::startDrag(CmObject* /*object*/)
{
    GSelection* s = view ? view->getSelection() : nullptr;
    if (!s)
        return;
    GEditModifiers* set = toolDragModifiers();
    // 11 is binary 1011 and 15 is 1111, so a held constraint key adds bit 4. Any overlap with the
    // assigned keys is enough here.
    int32_t packOptions = 11;
    if (set && (UInputState::getKeyModifiers() & int32_t(set->getModifiers("Constraint Direction"))))
        packOptions = 15;
    auto* pack = new UDragPack(s, view, packOptions);
    if (set)
        pack->setModifierCallback(new GDragModifierCallback(int32_t(set->getModifiers("Copy")),
                                                            int32_t(set->getModifiers("Shared Copy")),
                                                            int32_t(set->getModifiers("Constraint Direction"))));
    FTypes::Rect bounds;
    if (view->getSelectionBounds(s, bounds))
        pack->setDragRect(bounds);
    pack->track();
    pack->release();
}

void GSelectTool::registerDragModifiers(int32_t copy, int32_t sharedCopy, int32_t constraint)
{
    auto* set = new GEditModifiers("Drag & Drop");
    set->setModifiers("Copy", copy);
    set->setModifiers("Shared Copy", sharedCopy);
    set->setModifiers("Constraint Direction", constraint);
    gEditModifierPool.addModifiers(set);
}

void GSelectTool::setSelectModifier(const char* action, int32_t modifiers)
{
    GEditModifiers* set = gEditModifierPool.findModifiers(getModifierSetName());
    if (!set) {
        set = new GEditModifiers(getModifierSetName());
        gEditModifierPool.addModifiers(set);
    }
    set->setModifiers(action, modifiers);
}

bool GSelectTool::isSelectModifierDown(const char* action)
{
    GEditModifiers* set = gEditModifierPool.findModifiers(getModifierSetName());
    if (!set)
        return false;
    // The match is exact: with 2 assigned, held keys of 3 do not count. An assignment of 0 means
    // none; without that test the action would seem held whenever no modifier is down.
    const int64_t assigned = set->getModifiers(action);
    return assigned != 0 && assigned == UInputState::getKeyModifiers();
}

int32_t GSelectTool::getCopyModifiers()
{
    return toolDragModifier("Copy", 2);
}

int32_t GSelectTool::getSharedCopyModifiers()
{
    return toolDragModifier("Shared Copy", 3);
}

int32_t GSelectTool::getConstraintModifiers()
{
    return toolDragModifier("Constraint Direction", 4);
}
