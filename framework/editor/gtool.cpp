#include "framework/editor/gtool.h"

#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/core/geditmodifiers.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gmanipulator.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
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
    while (services.getMouseButtons() && services.trackIdle()) {
        FTypes::Point now;
        services.getMousePosition(now);
        if (now != start)
            return true;
    }
    return false;
}

} // namespace

// ---- Options ----

GToolOption::GToolOption(const char* n, int32_t t, UBitmap* i, UCursor* c)
    : name(n ? n : "")
    , tag(t)
    , icon(i)
    , cursor(c)
{
}

// ---- The base ----

GTool::GTool(GViewer* v)
    : view(v)
{
    options.ownership = CmContainer::kTakesOver;
}

GTool::GTool(const GTool& other)
    : CmObject(other)
    , toolFlags(other.toolFlags)
    , optionTag(other.optionTag)
    , cursorKind(other.cursorKind)
{
    options.ownership = CmContainer::kTakesOver;
    for (int32_t i = 0; i < other.options.getCount(); ++i)
        options.append(other.options.at(i)->clone());
}

UBitmap* GTool::getSkinBitmap(const char* name)
{
    UIWizard* wizard = UIWizard::peekInstance();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    return description ? description->getBitmap(name) : nullptr;
}

GManipulator* GTool::createManipulator(GViewer*, const UPoint&)
{
    return nullptr;
}

bool GTool::performManipulation(GManipulator* manipulator)
{
    return manipulator && manipulator->perform();
}

void GTool::configureView()
{
    if (!view || optionTag == -1)
        return;
    FMessage message("ToolConfigure");
    message.setInt("OptionTag", optionTag);
    message.setObject("Tool", this, 0);
    view->receiveMessage(&message);
}

void GTool::setView(GViewer* viewer)
{
    view = viewer;
    configureView();
}

void GTool::setOptionTag(int32_t tag)
{
    optionTag = tag;
    changed(kChanged);
    configureView();
}

UCursor* GTool::getCursor(const UPoint&)
{
    switch (cursorKind) {
    case 1:
        return UCursor::get(6);
    case 2:
        return UCursor::get(7);
    case 3:
        return UCursor::newThemeCursor(8);
    case 4:
        return UCursor::newThemeCursor(7);
    case 5:
        return UCursor::get(11);
    default:
        break;
    }
    if (optionTag >= 0)
        for (int32_t i = 0; i < options.getCount(); ++i)
            if (GToolOption* option = getOption(i); option->tag == optionTag) {
                if (option->cursor) {
                    option->cursor->incRef();
                    return option->cursor;
                }
                break;
            }
    return UCursor::get(0);
}

UBitmap* GTool::getIcon()
{
    int32_t index = getOptionIndex();
    return index >= 0 ? getOption(index)->icon : nullptr;
}

void GTool::addOption(const char* name, int32_t tag, UBitmap* icon, UCursor* cursor)
{
    options.ownership = CmContainer::kTakesOver;
    if (options.getCount() == 0)
        optionTag = tag;
    options.append(new GToolOption(name, tag, icon, cursor));
}

bool GTool::hasOption(const char* name, int32_t tag) const
{
    for (int32_t i = 0; i < options.getCount(); ++i) {
        GToolOption* option = getOption(i);
        if (option->tag == tag && cmNameEquals(option->name.text(), name ? name : ""))
            return true;
    }
    return false;
}

int32_t GTool::getOptionIndex() const
{
    for (int32_t i = 0; i < options.getCount(); ++i)
        if (getOption(i)->tag == optionTag)
            return i;
    return -1;
}

void GTool::selectOption(int32_t index)
{
    if (index >= 0 && index < options.getCount())
        setOptionTag(getOption(index)->tag);
}

bool GTool::setCursorKind(int32_t kind)
{
    if (kind == cursorKind)
        return false;
    cursorKind = kind;
    return true;
}

// ---- Select ----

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
    if (view && cursor && gController->getCursorObject() != cursor)
        gController->setCursor(cursor, view);
    else if (cursor)
        cursor->decRef();
}

void GSelectTool::selectObject(CmObject* object, bool exclusive)
{
    GSelection* s = view ? view->getSelection() : nullptr;
    if (!s)
        return;
    const bool selected = s->contains(object);
    if (selected && (!exclusive || s->getCount() <= 1))
        return;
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
        if (!shift && !command) {
            view->selectionWillChange(s);
            s->removeAll();
        }
        return new GSelectManipulator(view, where, s);
    }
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
    const bool wasSelected = s->contains(object);
    if (!wasSelected)
        selectObject(object, true);
    if (services.isDoubleClick()) {
        auto* action = new GAction("Edit", "Open");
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

// ---- Size ----

GSizeTool::GSizeTool(GViewer* v, int32_t e)
    : GTool(v)
    , edges(e)
{
    toolFlags = kSelecting;
}

UBitmap* GSizeTool::getIcon()
{
    return getSkinBitmap("bmTrimIcon");
}

const char* GSizeTool::getTitle()
{
    return translateLiteral("Size Objects");
}

int32_t GSizeTool::edgeAt(int32_t e, const FTypes::Rect& r, const UPoint& where)
{
    if (e == 1 || e == 2 || e == 4 || e == 8)
        return e;
    int32_t edge = 0;
    if ((e & 1) && (e & 4))
        edge |= where.x >= r.left + (r.right - r.left) / 2 ? 4 : 1;
    else
        edge |= e & (1 | 4);
    if ((e & 2) && (e & 8))
        edge |= where.y >= r.top + (r.bottom - r.top) / 2 ? 8 : 2;
    else
        edge |= e & (2 | 8);
    return edge;
}

UCursor* GSizeTool::getCursor(const UPoint& where)
{
    if (!view)
        return UCursor::get(0);
    CmObject* object = view->findObjectAt(where);
    FTypes::Rect r;
    if (!object || !view->getObjectRect(object, r))
        return UCursor::get(0);
    const int32_t edge = edgeAt(edges, r, where);
    return UCursor::get(edge == 1 || edge == 2 || edge == 4 || edge == 8 ? 7 : 0);
}

GManipulator* GSizeTool::createManipulator(GViewer* viewer, const UPoint& where)
{
    if (viewer)
        view = viewer;
    GSelection* s = view ? view->getSelection() : nullptr;
    if (!s)
        return nullptr;
    CmObject* object = view->findObjectAt(where);
    if (!object)
        return nullptr;
    if (!s->contains(object)) {
        s->enableNotify(false);
        view->selectionWillChange(s);
        s->removeAll();
        s->add(object);
        s->enableNotify(true);
        view->selectionChanged(s);
    }
    FTypes::Rect r;
    view->getObjectRect(object, r);
    FTypes::Rect client(0, 0, view->getWidth(), view->getHeight());
    return new GSizeManipulator(view, where, edges, r, client, object);
}

// ---- Draw and line ----

GDrawTool::GDrawTool(GViewer* v)
    : GTool(v)
{
    toolFlags = kCrossHair;
}

UBitmap* GDrawTool::getIcon()
{
    return getSkinBitmap("bmDrawIcon");
}

const char* GDrawTool::getTitle()
{
    return translateLiteral("Draw");
}

UCursor* GDrawTool::getCursor(const UPoint&)
{
    return UCursor::get(11);
}

GManipulator* GDrawTool::createManipulator(GViewer* viewer, const UPoint& where)
{
    if (!viewer)
        return nullptr;
    auto* manipulator = new GDirectManipulator(viewer, where, 0, 0);
    if (viewer->isCrossHairEnabled())
        manipulator->addHook(new GCrossHairCursorManipHook);
    return manipulator;
}

GLineTool::GLineTool(GViewer* v)
    : GTool(v)
{
}

UBitmap* GLineTool::getIcon()
{
    return getSkinBitmap("bmLineIcon");
}

const char* GLineTool::getTitle()
{
    return translateLiteral("Line");
}

UCursor* GLineTool::getCursor(const UPoint&)
{
    return UCursor::get(1);
}

GManipulator* GLineTool::createManipulator(GViewer* viewer, const UPoint& where)
{
    return viewer ? new GLineManipulator(viewer, where) : nullptr;
}
