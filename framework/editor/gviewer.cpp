/*
 * Implements a view on a model that passes mouse input to a tool, keeps a selection and takes part
 * in drag and drop. A mouse press gets a manipulator from a nested viewer or from the tool, tracks
 * it and then has its result performed. A drop of the viewer's own drag becomes an Edit action
 * that is sent to receiveMessage, where a subclass carries it out. Tool and controller can come
 * from an enclosing viewer, and the controller passes cross hair changes on. The viewer holds
 * references to its model, tool and selection, owns its cross hair, and keeps only a plain pointer
 * to the controller.
 */
#include "framework/editor/gviewer.h"

#include "framework/base/cmarray.h"
#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gselecttool.h"
#include "framework/gui/app/uclipboard.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/uconverter.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/controls/ucrosshaircursor.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

GViewer::GViewer() = default;

GViewer::GViewer(const FTypes::Rect& frame, GModel* m)
    : UView(frame)
{
    setModel(m);
}

// The copy shares model, tool and selection and takes its own reference to each, matching the
// decRef calls in the destructor. The cross hair is left out, since the destructor deletes it and
// a shared one would be deleted twice.
GViewer::GViewer(const GViewer& other)
    : UView(other)
    , model(other.model)
    , tool(other.tool)
    , selection(other.selection)
    , controller(other.controller)
    , viewerFlags(other.viewerFlags)
{
    if (model) {
        model->incRef();
        model->addDependent(this);
    }
    if (tool)
        tool->incRef();
    if (selection)
        selection->incRef();
}

GViewer::~GViewer()
{
    if (selection) {
        selection->enableNotify(false);
        // A selection that lives on (in a drag package) names no viewer that has gone.
        if (selection->getViewer() == this)
            selection->setViewer(nullptr);
        selection->decRef();
        selection = nullptr;
    }
    if (tool) {
        // The tool may live on in other hands, so it must not keep a pointer to this viewer.
        tool->setView(nullptr);
        tool->decRef();
        tool = nullptr;
    }
    delete crossHair;
    crossHair = nullptr;
    if (model) {
        // Has to come before decRef, which may give up the last reference to the model.
        model->removeDependent(this);
        model->decRef();
        model = nullptr;
    }
}

void GViewer::update(CmObject* sender, int32_t message)
{
    UView::update(sender, message);
}

void GViewer::setModel(GModel* m)
{
    // Without this test, setting the same model again could release its last reference before a
    // new one is taken.
    if (m == model)
        return;
    if (model) {
        model->removeDependent(this);
        model->decRef();
    }
    model = m;
    if (model) {
        model->incRef();
        model->addDependent(this);
    }
}

// Passes the controller down to direct subviews that are viewers, and through them further down. A
// viewer that sits inside a plain view is not reached.
void GViewer::setController(GEditUnitController* unit)
{
    controller = unit;
    if (const auto* subs = getSubviews())
        for (UView* v : *subs)
            if (auto* viewer = cmCast<GViewer>(v))
                viewer->setController(unit);
}

GEditController* GViewer::getEditController()
{
    return controller ? controller->getEditController() : nullptr;
}

// Takes over the caller's reference: there is no incRef here, but the old selection is released.
// After null, getSelection creates a new one at the next call.
void GViewer::setSelection(GSelection* s)
{
    if (s == selection)
        return;
    if (selection)
        selection->decRef();
    selection = s;
}

GSelection* GViewer::getSelection()
{
    if (!selection)
        selection = createSelection();
    return selection;
}

GSelection* GViewer::createSelection()
{
    return new GSelectionList(this);
}

// Begins at the parent, so a viewer is never reported as enclosing itself.
GViewer* GViewer::findEnclosingViewer(const UView* view)
{
    for (UView* v = view ? view->getParent() : nullptr; v; v = v->getParent())
        if (auto* viewer = cmCast<GViewer>(v))
            return viewer;
    return nullptr;
}

// A viewer without a tool of its own uses the one of the nearest enclosing viewer, which asks
// further out in the same way.
GTool* GViewer::getTool() const
{
    if (tool)
        return tool;
    GViewer* outer = findEnclosingViewer(this);
    return outer ? outer->getTool() : nullptr;
}

void GViewer::setTool(GTool* newTool)
{
    bool replace = false;
    // The selection goes when its kind shares no bit with the kinds the new tool works on. A
    // selection of kind 1 is replaced for a tool with kinds 2 and kept for one with kinds 3. A
    // tool that names no kinds, or the kKeepsSelection flag, leaves it alone.
    if (selection && newTool && newTool->getSelectionKinds() != 0 && !(viewerFlags & kKeepsSelection)
        && !(selection->getKind() & newTool->getSelectionKinds())) {
        replace = true;
        selection->willBeReplaced();
        selectionWillChange(selection);
        selection->removeAll();
    }
    if (tool) {
        if (tool->toolFlags & GTool::kCrossHair)
            hideCrossHair(false);
        tool->setView(nullptr);
        tool->decRef();
    }
    tool = newTool;
    if (replace) {
        selection->decRef();
        selection = nullptr;
    }
    if (tool) {
        setFocusable(true);
        tool->incRef();
        tool->setView(this);
    }
    // Created last, when the new tool is already in place, so that an override of createSelection
    // can choose by the tool.
    if (replace)
        selection = createSelection();
}

// Passes the request to the viewer at the point with the smallest depth, which does the same for
// viewers nested in it. This version ends in null where no further viewer lies at the point, so a
// subclass must override it to supply a manipulator of its own. On null, onMouseDown turns to the
// tool.
GManipulator* GViewer::createManipulator(GTool* t, const UPoint& where)
{
    if (getSubviewCount() == 0)
        return nullptr;
    CmArray views;
    collectViewsAt(where, &views, true);
    GViewer* best = nullptr;
    int32_t bestDepth = 0;
    for (int32_t i = 0; i < views.getCount(); ++i) {
        auto* v = cmCast<GViewer>(views.at(i));
        if (!v || v == this)
            continue;
        int32_t depth = v->getDepth();
        // With depths 5 and 3 the viewer at 3 is taken, and the deeper one gets its turn in the
        // recursion. Of equal depths the first one found stays.
        if (!best || depth < bestDepth) {
            best = v;
            bestDepth = depth;
        }
    }
    if (!best)
        return nullptr;
    // The point is in this viewer's coordinates and goes through window coordinates into those of
    // the nested viewer.
    FTypes::Point p = where;
    localToWindow(p);
    best->windowToLocal(p);
    return best->createManipulator(t, UPoint(p.x, p.y));
}

bool GViewer::onMouseDown(const FTypes::Point& p)
{
    GTool* t = getTool();
    if (!t)
        return false;
    GEditController* edit = getEditController();
    const UPoint where(p.x, p.y);
    GManipulator* manipulator = createManipulator(t, where);
    if (!manipulator)
        manipulator = t->createManipulator(this, where);
    if (!manipulator)
        return false;
    // Decided once before tracking, so that switching on and off stay paired even if the flags
    // change during track().
    const bool bracket = edit && (manipulator->manipulatorFlags & GManipulator::kBracket);
    if (bracket)
        edit->setTracking(true);
    const bool tracked = manipulator->track();
    if (bracket)
        edit->setTracking(false);
    // Fetched before the decRef below, after which the manipulator may be gone. It can be a nested
    // viewer, which then performs the result and gets the closing message.
    GViewer* target = manipulator->getViewer();
    if (!target)
        target = this;
    // A manipulator whose tracking ends without a result still counts as a handled click.
    bool result = true;
    if (tracked) {
        // An interpreter decides alone. Otherwise the target viewer is asked first, and the tool
        // only if the viewer declines.
        if (manipulator->interpreter)
            result = manipulator->interpreter->interpret(manipulator);
        else if (!(result = target->performManipulation(manipulator)))
            result = t->performManipulation(manipulator);
    }
    manipulator->decRef();
    FMessage finished("ManipulatorFinished");
    target->receiveMessage(&finished);
    return result;
}

bool GViewer::onMouseEnter(const FTypes::Point& p)
{
    GTool* t = getTool();
    if (!t)
        return true;
    // Remembered so that onKeyDown and onKeyUp can tell a real change of a modifier from a repeat.
    t->modifiersAtEntry = UInputState::getKeyModifiers();
    if (UCursor* cursor = t->getCursor(UPoint(p.x, p.y))) {
        if (gController)
            gController->setCursor(cursor, this);
        else
            cursor->decRef();
    }
    if ((t->toolFlags & GTool::kCrossHair) && isCrossHairEnabled())
        showCrossHair(UPoint(p.x, p.y), nullptr, false, false);
    else if (crossHair)
        hideCrossHair(false);
    return true;
}

bool GViewer::onMouseMove(const FTypes::Point& p)
{
    if (GTool* t = getTool()) {
        t->onMouseMove(UPoint(p.x, p.y), true);
        if (t->toolFlags & GTool::kCrossHair)
            moveCrossHair(UPoint(p.x, p.y), nullptr, false);
    }
    return false;
}

bool GViewer::onMouseLeave(const FTypes::Point& p)
{
    if (GTool* t = getTool()) {
        t->modifiersAtEntry = 0;
        t->onMouseMove(UPoint(p.x, p.y), false);
        hideCrossHair(false);
    }
    return true;
}

namespace {

// The tool's modifier bit of a modifier key alone, 0 for other keys.
int32_t gViewerModifierBit(const UKeyCode& key)
{
    if (key.character != 0)
        return 0;
    switch (key.virtualKey) {
    case 54:
        return UInputState::kShift;
    case 55:
        return UInputState::kCommand;
    case 56:
        return UInputState::kOption;
    default:
        return 0;
    }
}

} // namespace

// A modifier can change what the tool shows while the mouse rests, so pressing one replays a mouse
// move at the current position. Only the viewer's own tool counts here, not one found through
// getTool.
bool GViewer::onKeyDown(const UKeyCode& key)
{
    if (int32_t bit = gViewerModifierBit(key); bit && tool) {
        FTypes::Point global;
        UWindowServices::get().getMousePosition(global);
        // Another window may cover this one at the mouse position, and then the key is not meant
        // for this tool. Without a desktop object the test is skipped.
        if (!gDesktop || gDesktop->findWindowAt(global) == getWindow()) {
            FTypes::Point p = global;
            globalToLocal(p);
            const bool was = tool->modifiersAtEntry & bit;
            // Set before the replayed move, so that the tool already sees the new state. The old
            // value keeps key repeats from sending further moves.
            tool->modifiersAtEntry |= bit;
            FTypes::Rect visible;
            if (!was && getVisibleRect(visible) && visible.pointInside(p))
                onMouseMove(p);
        }
    }
    return UView::onKeyDown(key);
}

bool GViewer::onKeyUp(const UKeyCode& key)
{
    // Clears the bit wherever the mouse is. A move is replayed only if the bit was set, so a key
    // that onKeyDown ignored over another window has no effect here.
    if (int32_t bit = gViewerModifierBit(key); bit && tool) {
        const bool was = tool->modifiersAtEntry & bit;
        tool->modifiersAtEntry &= ~bit;
        FTypes::Point p;
        getMousePosition(p);
        FTypes::Rect visible;
        if (was && getVisibleRect(visible) && visible.pointInside(p))
            onMouseMove(p);
    }
    return UView::onKeyUp(key);
}

void GViewer::onFocus()
{
    if (controller) {
        controller->activate();
        controller->bringViewerToFront(this);
    }
    UView::onFocus();
}

bool GViewer::onAttach(UView* parent)
{
    // A nested viewer shares its enclosing viewer's unit; edit frames hand
    // out units of their own once they exist.
    if (!controller && parent) {
        // The nearest enclosing viewer decides, and the search ends there even if that viewer has
        // no controller.
        for (UView* v = parent; v; v = v->getParent())
            if (auto* outer = cmCast<GViewer>(v)) {
                controller = outer->getController();
                break;
            }
    }
    return UView::onAttach(parent);
}

bool GViewer::onDetach(UView* parent)
{
    if (controller)
        controller->removeViewer(this);
    return UView::onDetach(parent);
}

// A nested viewer shows no cross hair of its own and still reports success. verticalOnly matters
// only when the cross hair is created; one that exists keeps its form.
bool GViewer::showCrossHair(const UPoint& where, CmObject* context, bool verticalOnly, bool noPropagate)
{
    if (findEnclosingViewer(this))
        return true;
    if (!crossHair) {
        crossHair = new UCrossHairCursor(this, verticalOnly ? 1 : 0);
        crossHair->applySettings();
    }
    // Moved without passing it on, because showCrossHairs below already gives the controller the
    // position.
    moveCrossHair(where, context, true);
    crossHair->show();
    if (!noPropagate && controller)
        controller->showCrossHairs(where, context, this);
    return true;
}

void GViewer::moveCrossHair(const UPoint& where, CmObject* context, bool noPropagate)
{
    if (!crossHair)
        return;
    UPoint p = where;
    adjustCrossHairPoint(p, context);
    crossHair->moveTo(p);
    // The controller gets the point as it came in, not the adjusted one, so that the adjustment
    // made here stays with this viewer.
    if (!noPropagate && controller)
        controller->moveCrossHairs(where, context, this);
}

// The cross hair is deleted and not just hidden, so the next showCrossHair builds a new one and
// applies the settings again. The controller is told even if this viewer had none.
void GViewer::hideCrossHair(bool noPropagate)
{
    if (crossHair) {
        crossHair->hide();
        delete crossHair;
        crossHair = nullptr;
    }
    if (!noPropagate && controller)
        controller->hideCrossHairs(this);
}

// Gives the position after adjustCrossHairPoint, which can differ from the mouse position. Without
// a cross hair, out stays untouched.
bool GViewer::getCrossHairPosition(UPoint& out) const
{
    if (!crossHair)
        return false;
    out = crossHair->getPosition();
    return true;
}

bool GViewer::adjustCrossHairPoint(UPoint& where, CmObject* context)
{
    snapPoint(where, context);
    return true;
}

bool GViewer::isCrossHairEnabled()
{
    return UCrossHairCursor::isEnabled();
}

void GViewer::drawCrossHair(const FTypes::Rect& update)
{
    if (crossHair)
        crossHair->draw(update);
}

// Answers 1 for yes, 0 for no and -1 when the message carries no action. Select All may create the
// selection through getSelection, while Delete, Cut, Copy and Select None look at the member
// directly, so that merely asking creates nothing.
int32_t GViewer::canInterpretEdit(FMessage* message)
{
    auto* action = cmCast<GAction>(message->getObject("Action"));
    if (!action)
        return -1;
    if (!cmNameEquals(action->getCategory(), "Edit"))
        return 0;
    const char* name = action->getName();
    if (cmNameEquals(name, "Select All"))
        return getSelection() ? 1 : 0;
    if (cmNameEquals(name, "Delete") || cmNameEquals(name, "Cut") || cmNameEquals(name, "Copy")
        || cmNameEquals(name, "Select None"))
        return selection && selection->getCount() > 0 ? 1 : 0;
    if (cmNameEquals(name, "Paste"))
        return gClipboard && gClipboard->getCount() > 0 ? 1 : 0;
    return 0;
}

// Only the question CanInterpret is answered here. The "Interpret" message from dropPack gets 0,
// so a subclass must handle it before a drop can succeed.
int32_t GViewer::receiveMessage(FMessage* message)
{
    if (message && message->isName("CanInterpret"))
        return canInterpretEdit(message);
    return 0;
}

namespace {

// A new list of the objects the items stand for: the converted ones are owned by the pack.
bool gViewerAnyConvertsToModel(GSelection* s)
{
    if (!gConverter)
        return false;
    bool found = false;
    CmIterator* it = s->newIterator();
    while (!it->isDone() && !found) {
        CmObject* o = it->next();
        // Models are passed over, as acceptsDrag has already offered each item itself to
        // acceptsObject.
        found = o && !cmCast<GModel>(o) && gConverter->canConvert(o, "GModel");
    }
    delete it;
    return found;
}

} // namespace

// Replaces a selection dragged from another viewer by the objects it stands for. True means that
// the pack held a usable selection, not that its contents changed.
bool GViewer::dragPackFromSelection(UDragPack* pack)
{
    if (!pack || pack->isSource(this) || pack->getCount() == 0)
        return false;
    auto* s = cmCast<GSelection>(pack->getItem(0, nullptr));
    if (!s || !s->getViewer() || s->getCount() == 0)
        return false;
    auto* source = cmCast<GViewer>(s->getViewer());
    if (!source)
        return false;
    // The pack may hold the last reference to the selection, and removeAll would then delete it
    // while it is still being read.
    s->incRef();
    // Three ways in order: one object made by the source viewer for the whole selection, then for
    // kind 2 the objects inside its bounds, else the single items, each converted to a model where
    // the converter can do it.
    if (CmObject* object = source->createDragObject(s)) {
        pack->removeAll();
        pack->add(object);
        object->decRef();
    } else if (s->getKind() == 2) {
        FTypes::Rect bounds;
        CmArray list;
        if (source->getSelectionBounds(s, bounds) && source->collectObjectsInRect(bounds, list)) {
            pack->removeAll();
            for (int32_t i = 0; i < list.getCount(); ++i)
                pack->add(list.at(i));
        }
    } else {
        CmArray list;
        CmIterator* it = s->newIterator();
        while (!it->isDone())
            list.add(it->next());
        delete it;
        pack->removeAll();
        for (int32_t i = 0; i < list.getCount(); ++i) {
            CmObject* o = list.at(i);
            CmObject* converted = (!cmCast<GModel>(o) && gConverter) ? gConverter->convert(o, "GModel") : nullptr;
            pack->add(converted ? converted : o);
            if (converted)
                converted->decRef();
        }
    }
    s->decRef();
    return true;
}

bool GViewer::acceptsDrag(const UPoint& where, UDragPack* pack)
{
    if (!pack)
        return false;
    // A viewer accepts its own drag at every point; whether the move is possible shows only when
    // dropPack sends the action.
    if (pack->isSource(this))
        return true;
    if (auto* s = pack->getCount() > 0 ? cmCast<GSelection>(pack->getItem(0, nullptr)) : nullptr) {
        auto* source = cmCast<GViewer>(s->getViewer());
        if (!source)
            return false;
        // This question changes the pack: the object made by the source takes the place of the
        // selection. Later calls no longer find a selection and go to the loop at the end. After
        // the decRef the object lives on through the pack's reference.
        if (CmObject* object = source->createDragObject(s)) {
            pack->removeAll();
            pack->add(object);
            object->decRef();
            return acceptsObject(where, object);
        }
        if (s->getKind() == 2) {
            FTypes::Rect bounds;
            CmArray list;
                if (!source->getSelectionBounds(s, bounds) || !source->collectObjectsInRect(bounds, list))
                return false;
            // One acceptable object is enough; the others do not have to fit.
            for (int32_t i = 0; i < list.getCount(); ++i)
                if (acceptsObject(where, list.at(i)))
                    return true;
            return false;
        }
        bool accepted = false;
        CmIterator* it = s->newIterator();
        while (!it->isDone() && !accepted)
            accepted = acceptsObject(where, it->next());
        delete it;
        // If no item is accepted as it is, one that can be converted to a model is enough.
        return accepted || gViewerAnyConvertsToModel(s);
    }
    if (pack->getCount() == 0)
        return true;
    for (int32_t i = pack->getCount() - 1; i >= 0; --i)
        if (CmObject* o = pack->getItem(i, nullptr); o && acceptsObject(where, o))
            return true;
    return false;
}

bool GViewer::onDragOver(const FTypes::Point& p, CmObject* drag)
{
    auto* pack = cmCast<UDragPack>(drag);
    if (!pack)
        return false;
    const UPoint where(p.x, p.y);
    // A drag from elsewhere that offers neither a drop text nor a rectangle gets no feedback
    // object, just the plain answer of acceptsDrag. In the other cases the answer is true without
    // that question, and acceptsDrop asks it later.
    if (!pack->isSource(this)) {
        FString text;
        FTypes::Rect r;
        if (!getDropText(where, pack, text) && !getObjectRect(pack, r))
            return acceptsDrag(where, pack);
    }
    // Stays on while the drag is over the viewer; onDragLeave switches it off.
    if (GEditController* edit = getEditController())
        edit->setTracking(true);
    auto* feedback = new GDragFeedback(this, pack);
    if (showsCrossHairWhileDragging())
        feedback->feedbackFlags |= GDragFeedback::kMoveCrossHair;
    pack->setFeedback(feedback);
    return true;
}

bool GViewer::onDragLeave(const FTypes::Point&, CmObject*)
{
    if (GEditController* edit = getEditController())
        edit->setTracking(false);
    return true;
}

bool GViewer::acceptsDrop(const FTypes::Point& p, CmObject* drag)
{
    return acceptsDrag(UPoint(p.x, p.y), cmCast<UDragPack>(drag));
}

int32_t GViewer::onDrop(const FTypes::Point& p, CmObject* drag)
{
    if (!dropPack(p, drag))
        return 0;
    auto* pack = cmCast<UDragPack>(drag);
    // An accepted drop must not return 0, which means not taken, so a pack without a positive
    // result counts as 1.
    return pack && pack->getDropResult() > 0 ? pack->getDropResult() : 1;
}

bool GViewer::dropPack(const FTypes::Point& p, CmObject* drag)
{
    auto* pack = cmCast<UDragPack>(drag);
    // Only drags that began in this viewer are carried out here. Drops from elsewhere are left to
    // overrides.
    if (!pack || !pack->isSource(this))
        return false;
    GDragFeedback feedback(this, pack);
    // Constraint keys are masked out so that they can be held together with the copy keys. If 4
    // were the constraint and 2 the copy key, holding both gives 6 & ~4 = 2, which still equals
    // the copy key.
    const int32_t modifiers = UInputState::getKeyModifiers() & ~GSelectTool::getConstraintModifiers();
    auto* action = new GAction("Edit", "Move");
    int32_t result = 1;
    // The test against 0 keeps a drag without modifiers a move even if a copy setting were 0.
    if (modifiers != 0
        && (modifiers == GSelectTool::getCopyModifiers() || modifiers == GSelectTool::getSharedCopyModifiers())) {
        action->setName("Duplicate");
        if (modifiers == GSelectTool::getSharedCopyModifiers())
            action->setInt("LightCopy", 1);
        result = 2;
    }
    FTypes::Point origin = pack->getSourceStartPoint();
    FTypes::Point destination = p;
    // Both points shift by the same extent, so the distance stays: 50 and 80 with an extent of 10
    // become 40 and 70, still 30 apart. Vertically this happens only with kFreeVertical, where the
    // destination is also kept from going above 0.
    origin.x -= feedback.extent.x;
    destination.x -= feedback.extent.x;
    if (viewerFlags & kFreeVertical) {
        origin.y -= feedback.extent.y;
        destination.y -= feedback.extent.y;
        if (destination.y < 0)
            destination.y = 0;
    }
    // Comes after the shift, when both points are in the same coordinates. A held direction takes
    // the origin's value, which also overrides the limit at 0; if both flags are set, the vertical
    // one wins.
    if (pack->getFlags() & UDragPack::kHoldVertical)
        destination.y = origin.y;
    else if (pack->getFlags() & UDragPack::kHoldHorizontal)
        destination.x = origin.x;
    action->setObject("Origin", new UPoint(origin.x, origin.y), true);
    action->setObject("Destination", new UPoint(destination.x, destination.y), true);
    action->setObject("Pack Size", new URect(pack->getDragRect()), true);
    action->setObject("RefObject", pack->getCount() > 0 ? pack->getItem(0, nullptr) : nullptr, false);
    FMessage message("Interpret");
    message.setObject("Action", action, 0);
    const int32_t answer = receiveMessage(&message);
    // The action may be kept by its receiver, but these values belong to this one drop, so the
    // receiver must read them during the call.
    action->removeAttribute("Origin");
    action->removeAttribute("Destination");
    action->removeAttribute("Pack Size");
    action->removeAttribute("RefObject");
    action->decRef();
    // The result of 1 or 2 goes into the pack only when the action was carried out. onDrop reads
    // it from there.
    pack->setDropResult(answer > 0 ? result : 0);
    return answer > 0;
}

void GViewer::scrollToDropRect(UDragPack* pack, bool horizontal, bool vertical)
{
    FTypes::Rect r;
    if (!getObjectRect(pack, r))
        return;
    FTypes::Point p(r.left, r.top);
    FTypes::Rect visible;
    getVisibleRect(visible);
    auto* scroll = cmCast<UScrollView>(findScrollView());
    // Only the top left corner counts, so a rectangle that starts in view but extends beyond it
    // causes no scrolling.
    if (visible.pointInside(p) || !scroll)
        return;
    if (horizontal && (p.x < visible.left || p.x > visible.right)) {
        // Leaves 20 pixels before the corner: a corner at 500 scrolls to 480. Only this horizontal
        // jump asks the edit controller to suspend its automatic scrolling.
        scroll->setHScrollPosition(p.x - 20);
        if (GEditController* edit = getEditController()) {
            FMessage suspend("SuspendAutoScroll");
            edit->receiveMessage(&suspend);
        }
    }
    if (vertical && (p.y < visible.top || p.y > visible.bottom))
        scroll->setVScrollPosition(p.y - 20);
}
