#include "framework/editor/geditunitcontroller.h"

#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gapplication.h"
#include "framework/editor/geditcollaborators.h"
#include "framework/editor/geditcontroller.h"
#include "framework/editor/gtoolpopup.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/app/gactionstackdialog.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/controls/uradiogroup.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/xml/fattributes.h"

#include <cstring>

namespace {

// The point moved from the source viewer's coordinates through the window into the target's.
UPoint editUnitConvertPoint(const UPoint& where, GViewer* from, GViewer* to)
{
    FTypes::Point p = where;
    if (from)
        from->localToWindow(p);
    to->windowToLocal(p);
    return UPoint(p.x, p.y);
}

} // namespace

GEditUnitController::GEditUnitController(GEditController* controller)
    : editController(controller)
{
    viewers.ownership = CmContainer::kNotOwned;
    tools.ownership = CmContainer::kTakesOver;
}

GEditUnitController::~GEditUnitController()
{
    if (tool)
        tool->decRef();
    tool = nullptr;
    while (viewers.getCount() > 0)
        removeViewer(static_cast<GViewer*>(viewers.at(viewers.getCount() - 1)));
    tools.removeAll();
}

void GEditUnitController::update(CmObject* sender, int32_t message)
{
    for (int32_t i = 0; i < viewers.getCount(); ++i)
        viewers.at(i)->update(sender, message);
}

int32_t GEditUnitController::receiveMessage(FMessage* message)
{
    if (message->isName("ContextMenu"))
        return 0;
    if (message->isName("Idle"))
        return 1;
    int32_t result = 0;
    GViewer* focus = getFocusViewer();
    if (focus) {
        result = focus->receiveMessage(message);
        if (result == 1 || result == -1)
            return result;
    }
    for (int32_t i = 0; i < viewers.getCount(); ++i) {
        auto* viewer = static_cast<GViewer*>(viewers.at(i));
        if (viewer == focus)
            continue;
        if (result == 2) {
            viewer->receiveMessage(message);
            continue;
        }
        result = viewer->receiveMessage(message);
        if (result == 1 || result == -1)
            return result;
    }
    return result;
}

bool GEditUnitController::getDefaultsName(FString& name, int32_t& version)
{
    name.assign(getClassName());
    version = 0;
    return true;
}

void GEditUnitController::setActive(bool /*state*/)
{
    UWindow* window = editController ? editController->findWindow() : nullptr;
    FString name;
    if (window && getWindowName(name))
        window->setName(name.text());
}

bool GEditUnitController::activate()
{
    return editController && editController->setActiveUnit(this);
}

bool GEditUnitController::isActive() const
{
    return editController && editController->getActiveUnit() == this;
}

void GEditUnitController::bringViewerToFront(GViewer* viewer)
{
    if (!viewer || viewers.getCount() == 0 || viewers.at(0) == viewer || !viewers.remove(viewer))
        return;
    viewers.prepend(viewer);
}

void GEditUnitController::setTool(GTool* newTool)
{
    if (newTool)
        newTool->incRef();
    if (tool)
        tool->decRef();
    tool = newTool;
    for (int32_t i = 0; i < viewers.getCount(); ++i) {
        auto* viewer = static_cast<GViewer*>(viewers.at(i));
        if (!(viewer->getViewerFlags() & GViewer::kTakesUnitTool))
            continue;
        GTool* copy = tool ? tool->clone() : nullptr;
        viewer->setTool(copy);
        if (copy)
            copy->decRef();
    }
}

void GEditUnitController::addTool(GTool* added)
{
    if (added)
        tools.append(added);
}

void GEditUnitController::addViewer(GViewer* viewer)
{
    if (!viewer || viewers.containsPointer(viewer))
        return;
    viewers.append(viewer);
    viewer->incRef();
    viewer->setController(this);
    if (tool && (viewer->getViewerFlags() & GViewer::kTakesUnitTool)) {
        GTool* copy = tool->clone();
        viewer->setTool(copy);
        copy->decRef();
    }
}

void GEditUnitController::removeViewer(GViewer* viewer)
{
    if (!viewer)
        return;
    viewer->incRef();
    if (viewers.remove(viewer)) {
        viewer->setController(nullptr);
        viewer->decRef();
    }
    viewer->decRef();
}

GViewer* GEditUnitController::getViewer(int32_t position) const
{
    return static_cast<GViewer*>(viewers.at(position));
}

GViewer* GEditUnitController::getFocusViewer() const
{
    for (int32_t i = 0; i < viewers.getCount(); ++i) {
        auto* viewer = static_cast<GViewer*>(viewers.at(i));
        if (viewer->isFocusable() && viewer->isEnabled())
            return viewer;
    }
    return nullptr;
}

bool GEditUnitController::invalidateViewers()
{
    for (int32_t i = 0; i < viewers.getCount(); ++i)
        static_cast<GViewer*>(viewers.at(i))->invalidate();
    return true;
}

void GEditUnitController::showCrossHairs(const UPoint& where, CmObject* context, GViewer* source)
{
    for (int32_t i = 0; i < viewers.getCount(); ++i)
        if (auto* v = static_cast<GViewer*>(viewers.at(i)); v != source)
            v->showCrossHair(editUnitConvertPoint(where, source, v), context, true, true);
}

void GEditUnitController::moveCrossHairs(const UPoint& where, CmObject* context, GViewer* source)
{
    for (int32_t i = 0; i < viewers.getCount(); ++i)
        if (auto* v = static_cast<GViewer*>(viewers.at(i)); v != source)
            v->moveCrossHair(editUnitConvertPoint(where, source, v), context, true);
}

void GEditUnitController::hideCrossHairs(GViewer* source)
{
    if (!source)
        return;
    for (int32_t i = 0; i < viewers.getCount(); ++i)
        if (auto* v = static_cast<GViewer*>(viewers.at(i)); v != source)
            v->hideCrossHair(true);
}

UWindow* GEditUnitController::getWindow() const
{
    if (mainView)
        if (UWindow* window = mainView->getWindow())
            return window;
    GViewer* focus = getFocusViewer();
    return focus ? focus->getWindow() : nullptr;
}

FDefaults* GEditUnitController::getDefaults()
{
    FString name;
    int32_t version = 0;
    if (!gDefaultPool || !getDefaultsName(name, version))
        return nullptr;
    return gDefaultPool->getDefaults(name.text(), version, true);
}
