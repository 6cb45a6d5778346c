/*
 * Supplies a tree viewer with the window hierarchy below gDesktop. The constructor builds the tree
 * over the desktop and registers as its dependent, so a notice from the desktop reaches update(),
 * which calls rebuild(). The entries come from hasChildren() and getChildObjects(): for the
 * desktop both go through topLevelWindows(), for another window both read its own child list.
 * editCell() works the other way and raises the window behind an entry.
 */
#include "framework/gui/windows/gwindowsinformer.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/gui/app/uonlinehelp.h"
#include "framework/gui/controls/uhelpbutton.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowmanagerseam.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/gui/windows/gwindowsbrowser.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(GWindowsInformer, CmObject)

GWindowsInformer::GWindowsInformer()
    : GTreeInformer(nullptr, 3)
{
    auto* windows = new GTree(nullptr, gDesktop, 0);
    tree = windows;
    // The informer is attached before the expansion, because the children of the root come from
    // this class.
    tree->setInformer(this);
    tree->getRoot()->setFlags(GTreeEntry::kFolder, true);
    tree->expandAll(true);
    if (gDesktop)
        gDesktop->addDependent(this);
}

GWindowsInformer::~GWindowsInformer()
{
    if (gDesktop)
        gDesktop->removeDependent(this);
}

std::vector<UWindow*> GWindowsInformer::topLevelWindows()
{
    std::vector<UWindow*> windows;
    if (!gDesktop)
        return windows;
    // Plane order, then order within a plane, becomes the order of the tree entries. A window
    // owned by another window is skipped here, since it is listed below its owner.
    for (int32_t plane = UDesktop::kModalPlane; plane < UDesktop::kPlaneCount; ++plane)
        if (UWindowPlane* p = gDesktop->getPlane(plane))
            for (UWindow* w : p->getWindows())
                if (!w->getParentWindow() || w->getParentWindow() == gDesktop)
                    windows.push_back(w);
    // A child of the desktop may already have come from a plane; the search keeps it from
    // appearing twice.
    for (UWindow* w : gDesktop->getChildWindows())
        if (std::find(windows.begin(), windows.end(), w) == windows.end())
            windows.push_back(w);
    return windows;
}

void GWindowsInformer::update(CmObject* sender, int32_t message)
{
    // The message number is not looked at: whatever the desktop reports leads to a full rebuild.
    if (sender && sender == gDesktop) {
        rebuild();
        return;
    }
    GTreeInformer::update(sender, message);
}

void GWindowsInformer::rebuild()
{
    // Selection and focus are dropped before the reload, so that no viewer holds on to an entry
    // the reload discards.
    for (int32_t i = 0; i < countViewers(); ++i)
        if (auto* viewer = dynamic_cast<GTreeViewerBase*>(getViewer(i))) {
            if (GSelection* selection = viewer->getSelection())
                selection->removeAll();
            viewer->setFocusEntry(nullptr, false, false);
        }
    if (tree) {
        tree->reloadEntry(tree->getRoot());
        tree->expandAll(true);
    }
    for (int32_t i = 0; i < countViewers(); ++i)
        if (auto* viewer = dynamic_cast<GTreeViewerBase*>(getViewer(i))) {
            viewer->updateContentSize(true, true);
            viewer->invalidate();
        }
}

bool GWindowsInformer::getObjectName(CmObject* object, FString& name)
{
    auto* window = cmCast<UWindow>(object);
    if (!window)
        return false;
    name.assign(window->getName() ? window->getName() : "");
    return true;
}

int32_t GWindowsInformer::getObjectIcon(CmObject*, bool, UBitmap*&)
{
    return -1;
}

bool GWindowsInformer::getEntryIcon(GTreeEntry*, bool, UBitmap*&)
{
    return false;
}

bool GWindowsInformer::editCell(GTreeEntry* entry, const FTypes::Rect&, int32_t, CmObject*, int32_t kind)
{
    // Bit 1 must be set and bit 2 clear: kind 1 goes on, while 0 and 3 are turned down.
    if (!(kind & 1) || (kind & 2) || !entry)
        return false;
    auto* window = cmCast<UWindow>(entry->getObject());
    if (!window || window == gDesktop)
        return false;
    window->bringToFront();
    // The focus is set after the window is raised, so it ends in the first viewer and not in that
    // window.
    if (countViewers() > 0)
        if (auto* viewer = cmCast<UView>(getViewer(0)))
            UWindowServices::get().setFocus(viewer);
    return true;
}

bool GWindowsInformer::isFolder(CmObject* object, GTreeEntry*)
{
    return cmCast<UWindow>(object) != nullptr;
}

int32_t GWindowsInformer::hasChildren(CmObject* object, bool)
{
    auto* window = cmCast<UWindow>(object);
    if (!window)
        return 0;
    if (window == gDesktop)
        return topLevelWindows().empty() ? 0 : 1;
    return window->getChildWindows().empty() ? 0 : 1;
}

bool GWindowsInformer::getChildObjects(CmObject* object, CmContainer& list, int32_t&)
{
    auto* window = cmCast<UWindow>(object);
    // An object that is no window still answers true, with nothing added to the list.
    if (!window)
        return true;
    if (window == gDesktop) {
        for (UWindow* w : topLevelWindows())
            list.add(w);
        return true;
    }
    for (UWindow* child : window->getChildWindows())
        list.add(child);
    return true;
}
