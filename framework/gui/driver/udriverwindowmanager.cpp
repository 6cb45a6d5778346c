// The window manager's organizer panel and the windows browser in event
// scripts. The script's own windows (the "window" command) are what the
// browser lists; alerts the panel shows are logged as usual.
//
//   workspaces N                 switches the window manager on with N empty workspaces "W1" ... (1 to
//                                20), the first active, and its commands on; logs the "Window" menu's title
//   organizer                    opens the panel "Organize Workspaces" and logs both lists
//   organizer select workspaces|layouts ROW   selects that row alone (from 0)
//   organizer press NAME         sets the panel's value of that name ("removeWorkspace", "newLayout",
//                                "keepOpen" ...) to 1, or to 0 with NAME=0, and logs the lists again
//   organizer close              closes the panel
//   browser                      opens the windows browser (in the application's mode) and logs its tree
//   browser select NAME          selects the entry of the script's window NAME alone
//   browser mode selected|cascaded|all
//   browser press ok|minimize|restore|close   presses the button, then logs every open window of the
//                                script's planes
//
// Lines logged: "organizer workspaces 1* W1 | 2 W2" (the active one marked), "organizer layouts N",
// "browser tree NAME@DEPTH ...", "minimized NAME 0|1", "workspaces menu TITLE".
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/windows/gwindowsbrowser.h"
#include "framework/gui/windows/uwindowlayout.h"
#include "framework/gui/windows/uwindowmanager.h"
#include "framework/gui/windows/uwindowmanagerpanel.h"

#include <cstdlib>
#include <string>

namespace {

UWindowManagerPanel* driverWindowsPanel()
{
    return gDesktop ? static_cast<UWindowManagerPanel*>(gDesktop->findWindow("UWindowManagerPanel")) : nullptr;
}

void driverWindowsLogLists(UDriverLog& log)
{
    UWindowManager* manager = UWindowManager::instance();
    std::string line = "organizer workspaces";
    for (int32_t i = 0; i < manager->getWorkspaceCount(); ++i) {
        line += i ? " | " : " ";
        line += std::to_string(i + 1) + (i == manager->getActiveWorkspaceIndex() ? "* " : " ");
        line += manager->getWorkspaceName(i);
    }
    log.line(line);
    log.line("organizer layouts " + std::to_string(manager->getLayoutCount()));
}

bool driverWindowsWorkspaces(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context,
                             std::string& error)
{
    int32_t count = 0;
    if (!UDriverEvents::readNumber(line.arguments[0], 1, 20, count)) {
        error = "bad workspace count";
        return false;
    }
    UWindowManager::enable();
    UWindowManager* manager = UWindowManager::instance();
    UWindowLayoutList list;
    for (int32_t i = 0; i < count; ++i) {
        auto* layout = new UWindowLayout;
        layout->setName(("W" + std::to_string(i + 1)).c_str());
        layout->setFlag(UWindowLayout::kWorkspace, true);
        list.push_back(layout);
    }
    manager->resetWorkspaces(&list);
    manager->enableCommands();
    context.pump();
    context.log.line("workspaces menu " + std::string(manager->getWindowMenuTitle().text()));
    return true;
}

bool driverWindowsOrganizer(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context,
                            std::string& error)
{
    UWindowManager* manager = UWindowManager::instance();
    if (line.arguments.empty()) {
        manager->openPanel();
        context.pump();
        driverWindowsLogLists(context.log);
        return true;
    }
    UWindowManagerPanel* panel = driverWindowsPanel();
    if (!panel) {
        error = "no organizer open";
        return false;
    }
    const std::string& what = line.arguments[0];
    if (what == "close" && line.arguments.size() == 1) {
        panel->close();
        context.pump();
        return true;
    }
    if (what == "select" && line.arguments.size() == 3) {
        UMatrixView* list = line.arguments[1] == "workspaces" ? panel->getWorkspaceList()
                            : line.arguments[1] == "layouts"  ? panel->getLayoutList()
                                                              : nullptr;
        int32_t row = 0;
        if (!list || !UDriverEvents::readNumber(line.arguments[2], 0, list->getRowCount() - 1, row)) {
            error = "no such organizer row";
            return false;
        }
        list->deselectAll();
        list->select(row);
        return true;
    }
    if (what == "press" && line.arguments.size() == 2) {
        std::string name = line.arguments[1];
        int32_t value = 1;
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "=0") == 0) {
            name.resize(name.size() - 2);
            value = 0;
        }
        auto* v = cmCast<UValue>(panel->findValue(name.c_str()));
        if (!v) {
            error = "no organizer value " + name;
            return false;
        }
        v->setValueNotify(value);
        context.pump();
        driverWindowsLogLists(context.log);
        return true;
    }
    error = "bad organizer line";
    return false;
}

GWindowsBrowserView* driverWindowsBrowserView()
{
    auto* window = gDesktop ? cmCast<GWindowsBrowserWindow>(gDesktop->findWindow("GWindowsBrowserWindow")) : nullptr;
    return window ? window->getBrowserView() : nullptr;
}

void driverWindowsLogTree(GWindowsBrowserView* view, UDriverLog& log)
{
    std::string text = "browser tree";
    GTreeIterator it(view->getInformer()->getTree(), 9);
    while (GTreeEntry* entry = it.next()) {
        auto* window = cmCast<UWindow>(entry->getObject());
        if (!window || window == gDesktop)
            continue;
        int32_t depth = 0;
        for (GTreeEntry* up = entry->getParentEntry(); up; up = up->getParentEntry())
            ++depth;
        text += " " + std::string(window->getName() ? window->getName() : "") + "@" + std::to_string(depth);
    }
    log.line(text);
}

bool driverWindowsBrowser(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context,
                          std::string& error)
{
    if (line.arguments.empty()) {
        openWindowsBrowser();
        context.pump();
        GWindowsBrowserView* view = driverWindowsBrowserView();
        if (!view) {
            error = "no browser window";
            return false;
        }
        view->getInformer()->rebuild();
        driverWindowsLogTree(view, context.log);
        return true;
    }
    GWindowsBrowserView* view = driverWindowsBrowserView();
    if (!view || line.arguments.size() != 2) {
        error = view ? "bad browser line" : "no browser window";
        return false;
    }
    const std::string& what = line.arguments[0];
    const std::string& argument = line.arguments[1];
    if (what == "select") {
        UWindow* window = context.findWindow(argument);
        GTreeViewer* viewer = view->getTreeView() ? view->getTreeView()->getTreeViewer() : nullptr;
        GTreeEntry* found = nullptr;
        GTreeIterator it(view->getInformer()->getTree(), 9);
        while (GTreeEntry* entry = it.next())
            if (window && entry->getObject() == window)
                found = entry;
        if (!viewer || !found) {
            error = "no browser entry " + argument;
            return false;
        }
        viewer->selectAll(false);
        viewer->setRowSelected(viewer->getRowOfEntry(found), true);
        return true;
    }
    if (what == "mode") {
        int32_t mode = argument == "selected" ? 0 : argument == "cascaded" ? 1 : argument == "all" ? 2 : -1;
        if (mode < 0) {
            error = "bad browser mode";
            return false;
        }
        view->getModeValue()->setValue(mode);
        return true;
    }
    if (what == "press") {
        int32_t tag = argument == "ok"         ? GWindowsBrowserView::kTagOk
                      : argument == "minimize" ? GWindowsBrowserView::kTagMinimize
                      : argument == "restore"  ? GWindowsBrowserView::kTagRestore
                      : argument == "close"    ? GWindowsBrowserView::kTagClose
                                               : -1;
        UControl* control = tag < 0 ? nullptr : UModalDialog::findControl(view, tag);
        if (!control) {
            error = "no browser button " + argument;
            return false;
        }
        control->getValue()->setValueNotify(1);
        context.pump();
        for (UWindow* w : gDesktop->getAllWindows())
            if (!w->isKindOf("GWindowsBrowserWindow") && w->getName())
                context.log.line("minimized " + std::string(w->getName()) + (w->isMinimized() ? " 1" : " 0"));
        return true;
    }
    error = "bad browser line";
    return false;
}

const UDriverScriptCommandRegistration driverWorkspacesCommand("workspaces", 1, 1, &driverWindowsWorkspaces);
const UDriverScriptCommandRegistration driverOrganizerCommand("organizer", 0, 3, &driverWindowsOrganizer);
const UDriverScriptCommandRegistration driverBrowserCommand("browser", 0, 2, &driverWindowsBrowser);

} // namespace
