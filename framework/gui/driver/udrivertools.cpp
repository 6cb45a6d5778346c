// Script commands of the editing tools: a viewer over named rectangles that a
// tool edits with the scripted mouse, logging the actions it is sent.
//
//   toolviewer WINDOW NAME L T R B TOOL [EDGES]
//       a viewer in the window with a tool: "select", "size" (EDGES the edge
//       bits, 4 when missing) or "line"; it logs "action NAME CATEGORY/NAME"
//       with "object O", "new L,T,R,B old L,T,R,B" or "start X,Y end X,Y"
//       for every "Interpret" it gets, and answers 1
//   toolobject NAME OBJECT L T R B
//       an object of the viewer: a rectangle in its coordinates
//   toolselect NAME [OBJECT...]
//       the viewer's selection becomes those objects
//   toollog NAME
//       logs "tools NAME selected A,B" ("-" for none)
#include "framework/base/cmarray.h"
#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/editor/geditcollaborators.h"
#include "framework/editor/glinetool.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gselecttool.h"
#include "framework/editor/gsizetool.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/views/uwindow.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// One rectangle a tool can pick. The viewer holds the reference that new gave and drops it in its
// destructor. Nothing here changes rect after construction, because the viewer logs a tool's
// action without applying it.
class DriverToolsObject : public CmObject
{
public:
    DriverToolsObject(const std::string& name, const FTypes::Rect& r)
        : name(name)
        , rect(r)
    {
    }
    std::string name;
    FTypes::Rect rect;
};

std::string driverToolsRect(const FTypes::Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
           + std::to_string(r.bottom);
}

// The viewer of the scripts; the log it writes to outlives the script's windows.
class DriverToolsViewer : public GViewer
{
public:
    DriverToolsViewer(const FTypes::Rect& frame, const std::string& name, UDriverLog& log)
        : GViewer(frame)
        , name(name)
        , log(log)
    {
    }
    ~DriverToolsViewer() override
    {
        for (DriverToolsObject* o : objects)
            o->release();
    }
    // Scans in the order of the toolobject lines, so where rectangles overlap the object added
    // first wins.
    CmObject* findObjectAt(const UPoint& p) override
    {
        for (DriverToolsObject* o : objects)
            if (o->rect.pointInside(p))
                return o;
        return nullptr;
    }
    // Compares by identity, not by name; out stays untouched when the object is not one of this
    // viewer's.
    bool getObjectRect(CmObject* object, FTypes::Rect& out) override
    {
        for (DriverToolsObject* o : objects)
            if (o == object) {
                out = o->rect;
                return true;
            }
        return false;
    }
    bool collectObjectsInRect(const FTypes::Rect& r, CmContainer& list) override
    {
        for (DriverToolsObject* o : objects)
            if (r.rectInside(o->rect))
                list.add(o);
        return list.getCount() > 0;
    }
    // An Interpret without a GAction gets 0 and no log line; one with an action gets 1, though no
    // object moves. The base class answers the other messages.
    int32_t receiveMessage(FMessage* message) override
    {
        if (!message->isName("Interpret"))
            return GViewer::receiveMessage(message);
        auto* action = cmCast<GAction>(message->getObject("Action"));
        if (!action)
            return 0;
        // The line grows by the parts the action carries, a pair only when both halves are there.
        // For object a widened by 10 it ends in "object a new 10,10,60,50 old 10,10,50,50".
        std::string line = "action " + name + " " + action->getCategory() + "/" + action->getName();
        if (auto* o = cmCast<DriverToolsObject>(action->getObject("Object")))
            line += " object " + o->name;
        auto* newSize = cmCast<URect>(action->getObject("NewSize"));
        auto* oldSize = cmCast<URect>(action->getObject("OldSize"));
        if (newSize && oldSize)
            line += " new " + driverToolsRect(*newSize) + " old " + driverToolsRect(*oldSize);
        auto* start = cmCast<UPoint>(action->getObject("Start"));
        auto* end = cmCast<UPoint>(action->getObject("End"));
        if (start && end)
            line += " start " + std::to_string(start->x) + "," + std::to_string(start->y) + " end "
                    + std::to_string(end->x) + "," + std::to_string(end->y);
        log.line(line);
        return 1;
    }
    // Names are not checked for duplicates when added; the first object of that name is the one
    // found.
    DriverToolsObject* find(const std::string& objectName) const
    {
        for (DriverToolsObject* o : objects)
            if (o->name == objectName)
                return o;
        return nullptr;
    }

    std::string name;
    UDriverLog& log;
    // Holds one reference to each object. The order of creation decides hits, lookups and the
    // order in toollog.
    std::vector<DriverToolsObject*> objects;
};

// Lets the later commands reach a viewer by its script name. The pointers carry no reference, and
// a name used again leads to the newer viewer.
std::map<std::string, DriverToolsViewer*>& driverToolsViewers()
{
    static std::map<std::string, DriverToolsViewer*> viewers;
    return viewers;
}

DriverToolsViewer* driverToolsFind(const std::string& name, std::string& error)
{
    auto found = driverToolsViewers().find(name);
    if (found != driverToolsViewers().end())
        return found->second;
    error = "no tool viewer " + name;
    return nullptr;
}

bool driverToolsViewerCommand(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context,
                              std::string& error)
{
    UWindow* window = context.findWindow(line.arguments[0]);
    if (!window) {
        error = "no window " + line.arguments[0];
        return false;
    }
    // Window, rectangle and edges are checked before anything is allocated, so these early returns
    // have nothing to release.
    FTypes::Rect r;
    if (!driverReadRect(line.arguments, 2, r, error))
        return false;
    const std::string& kind = line.arguments[6];
    long edges = 4;
    // EDGES is parsed whatever the tool, so a bad number fails a "select" line too.
    if (line.arguments.size() > 7 && !driverReadLong(line.arguments[7], edges)) {
        error = "bad edges " + line.arguments[7];
        return false;
    }
    auto* viewer = new DriverToolsViewer(r, line.arguments[1], context.log);
    GTool* tool = nullptr;
    if (kind == "select")
        tool = new GSelectTool(viewer);
    else if (kind == "size")
        tool = new GSizeTool(viewer, int32_t(edges));
    else if (kind == "line")
        tool = new GLineTool(viewer);
    if (!tool) {
        // No window has the viewer yet, so it is released here.
        viewer->release();
        error = "unknown tool " + kind;
        return false;
    }
    viewer->setTool(tool);
    // Drops the reference from new, and only after setTool: before it, the count could reach zero
    // while the viewer still needs the tool.
    tool->decRef();
    window->addView(viewer);
    driverToolsViewers()[line.arguments[1]] = viewer;
    context.log.line("toolviewer " + line.arguments[1] + " " + kind);
    return true;
}

bool driverToolsObjectCommand(const UDriverScriptLine& line, UDriverEvents::ScriptContext&, std::string& error)
{
    DriverToolsViewer* viewer = driverToolsFind(line.arguments[0], error);
    FTypes::Rect r;
    // The viewer is tested first, so a missing one keeps its own error text and the rectangle is
    // not read.
    if (!viewer || !driverReadRect(line.arguments, 2, r, error))
        return false;
    viewer->objects.push_back(new DriverToolsObject(line.arguments[1], r));
    return true;
}

bool driverToolsSelectCommand(const UDriverScriptLine& line, UDriverEvents::ScriptContext&, std::string& error)
{
    DriverToolsViewer* viewer = driverToolsFind(line.arguments[0], error);
    if (!viewer)
        return false;
    GSelection* s = viewer->getSelection();
    // Emptied before the names are looked up: a line with just the viewer's name clears the
    // selection, and an unknown name leaves the objects before it selected.
    s->removeAll();
    for (size_t i = 1; i < line.arguments.size(); ++i) {
        DriverToolsObject* o = viewer->find(line.arguments[i]);
        if (!o) {
            error = "no object " + line.arguments[i];
            return false;
        }
        s->add(o);
    }
    return true;
}

bool driverToolsLogCommand(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    DriverToolsViewer* viewer = driverToolsFind(line.arguments[0], error);
    if (!viewer)
        return false;
    std::string selected;
    // Walks the viewer's objects, not the selection, so the order is stable: with a, b and c
    // added, "toolselect v c a" logs "selected a,c".
    for (DriverToolsObject* o : viewer->objects)
        if (viewer->getSelection()->contains(o))
            selected += (selected.empty() ? "" : ",") + o->name;
    context.log.line("tools " + line.arguments[0] + " selected " + (selected.empty() ? "-" : selected));
    return true;
}

// The viewers go with their windows.
void driverToolsEnd()
{
    // Clears pointers only; the map holds no reference that it could release.
    driverToolsViewers().clear();
}

// The handlers index their arguments without checking the count, so these limits must fit them: 7
// up to TOOL, 8 with EDGES. One end hook is enough, as the four commands share the map.
const UDriverScriptCommandRegistration driverToolsViewerRegistration("toolviewer", 7, 8, driverToolsViewerCommand,
                                                                     driverToolsEnd);
const UDriverScriptCommandRegistration driverToolsObjectRegistration("toolobject", 6, 6, driverToolsObjectCommand);
const UDriverScriptCommandRegistration driverToolsSelectRegistration("toolselect", 1, 64, driverToolsSelectCommand);
const UDriverScriptCommandRegistration driverToolsLogRegistration("toollog", 1, 1, driverToolsLogCommand);

} // namespace
