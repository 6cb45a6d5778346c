// Scenes and script commands of the editor's viewers.
//
// Scenes:
//   treeviewer    a tree viewer with a hidden root over three collapsed
//                 folders, the first selected, in the pinned font; the log
//                 gives its rows and the first entry's geometry
//   explorer      an explorer with a title view, a folder chosen on the left
//
// Script commands:
//   tree WINDOW NAME L T R B STYLE ITEM...
//       a tree viewer in the window over a program-made tree whose root is
//       "R"; each item is a path below the root ("A", "A/a1"); a name that
//       starts with "-" is a leaf. STYLE is the viewer's constructor bits
//       (decimal or 0x hex). Its informer has no rename (so clicks select).
//   treelog NAME
//       logs "tree NAME focus F current C selected S1,S2 rows N" ("-" for none)
//   folderlist NAME TREE L T R B
//       a folder viewer in the tree's window that follows the tree viewer
//   folderlog NAME
//       logs "folder NAME shows F focus X selected S rows N"
#include "framework/core/fdependencies.h"
#include "framework/editor/gexplorerview.h"
#include "framework/editor/gfoldertitleview.h"
#include "framework/editor/gfolderview.h"
#include "framework/editor/gfolderviewer.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeinformer.h"
#include "framework/editor/gtreeselection.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufonttable.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/driver/udriverwindows.h"
#include "framework/gui/views/uwindow.h"

#include <cstdlib>
#include <map>
#include <string>

namespace {

// The look the scenes and scripts use: white ground, blue selection, the pinned font.
void driverEditorLook(GTreeInformer* informer)
{
    UFontDesc* desc = UFontTable::get().findFont("DejaVu Sans");
    informer->setFont(UFont(desc ? desc->getFontId() : 0, "DejaVu Sans", 11, 0, 0));
    informer->setBackgroundBrush(UBrush(UColor::fromRGB(0xFFFFFF)));
    informer->setLookColor(0, UColor::fromRGB(0x000000));
    informer->setLookColor(1, UColor::fromRGB(0x3060C0));
    informer->setLookColor(4, UColor::fromRGB(0xE8C060));
    informer->setLookColor(8, UColor::fromRGB(0xFFFFFF));
}

// A tree "R" of paths below the root; "-" marks a leaf.
GTree* driverEditorTree(const std::vector<std::string>& paths)
{
    auto* tree = new GTree("R", nullptr, 0);
    for (const std::string& path : paths) {
        GTreeEntry* parent = tree->getRoot();
        size_t start = 0;
        while (parent) {
            size_t slash = path.find('/', start);
            std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            const bool leaf = !part.empty() && part[0] == '-';
            if (leaf)
                part = part.substr(1);
            GTreeEntry* found = nullptr;
            for (GTreeEntry* c = parent->firstChild(); c && !found; c = c->nextSibling())
                if (c->getOwnName() && part == c->getOwnName())
                    found = c;
            if (!found) {
                found = tree->addEntry(parent, part.c_str());
                if (leaf)
                    found->setFlags(GTreeEntry::kFolder, false);
            }
            if (slash == std::string::npos)
                break;
            parent = found;
            start = slash + 1;
        }
    }
    return tree;
}

std::string driverEditorName(GTree* tree, GTreeEntry* entry)
{
    FString name;
    if (!entry || !tree->getEntryName(entry, name))
        return "-";
    return name.text();
}

std::string driverEditorSelection(GTree* tree, GTreeViewerBase* viewer)
{
    auto* s = cmCast<GTreeSelection>(viewer->getSelection());
    std::string out;
    for (int32_t i = 0; s && i < s->getEntries().getCount(); ++i)
        out += (out.empty() ? "" : ",") + driverEditorName(tree, static_cast<GTreeEntry*>(s->getEntries().at(i)));
    return out.empty() ? "-" : out;
}

std::string driverEditorRect(const FTypes::Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
           + std::to_string(r.bottom);
}

// R / Alpha (a1), Beta (b1), Gamma (g1): all collapsed, Alpha selected.
const UDriverSceneRegistration driverEditorTreeScene(
    "treeviewer", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
        UDriverWindowScope scope(d, w, h);
        GTree* tree = driverEditorTree({ "Alpha/-a1", "Beta/-b1", "Gamma/-g1" });
        auto* informer = new GTreeInformer(tree, GTreeInformer::kNoRename);
        driverEditorLook(informer);
        auto* window = new UWindow(FTypes::Rect(0, 0, w, h), "scene", UWindow::kNoFrame | UWindow::kThemeBackground);
        window->createPlatformWindow();
        auto* viewer = new GTreeViewer(FTypes::Rect(0, 0, w, h), informer, GTreeViewerBase::kHideRoot);
        window->addView(viewer);
        GTreeEntry* alpha = tree->getRoot()->firstChild();
        viewer->setRowSelected(0, true);
        window->show();
        window->drawEvent(FTypes::Rect(0, 0, w, h));
        FTypes::Rect size;
        viewer->computeContentSize(size);
        GTreePosition position;
        position.entry = alpha;
        FTypes::Rect r;
        viewer->getPositionRect(position, r);
        log.line("rows " + std::to_string(viewer->getRowCount()));
        log.line("firsttop " + std::to_string(viewer->getRowTop(0)));
        log.line("height " + std::to_string(size.getHeight()));
        log.line("x " + std::to_string(r.left));
        log.line("w " + std::to_string(informer->getEntryFont().getStringWidth("Alpha")));
        log.line("alpha " + driverEditorRect(r));
        scope.capture(window);
        window->close();
        informer->decRef();
        tree->decRef();
    });

// An explorer with a title, Files / Docs (-readme, -notes), Music, folder Docs chosen.
const UDriverSceneRegistration driverEditorExplorerScene(
    "explorer", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
        UDriverWindowScope scope(d, w, h);
        GTree* tree = driverEditorTree({ "Docs/-readme", "Docs/-notes", "Music/-song" });
        auto* informer = new GTreeInformer(tree, GTreeInformer::kNoRename);
        driverEditorLook(informer);
        auto* window = new UWindow(FTypes::Rect(0, 0, w, h), "scene", UWindow::kNoFrame | UWindow::kThemeBackground);
        window->createPlatformWindow();
        auto* explorer = new GExplorerView(FTypes::Rect(0, 0, w, h), informer, nullptr, true, 0, -1);
        window->addView(explorer);
        window->show();
        GTreeViewer* treeViewer = explorer->getTreeView()->getTreeViewer();
        treeViewer->setFocusEntry(tree->getRoot()->firstChild(), false, true);
        if (gDependencies)
            gDependencies->flushDeferred();
        window->drawEvent(FTypes::Rect(0, 0, w, h));
        FTypes::String title;
        explorer->getTitleView()->getTitleText(title);
        log.line(std::string("title ") + title.text());
        log.line("listrows " + std::to_string(explorer->getFolderView()->getFolderViewer()->getRowCount()));
        log.line("pane " + driverEditorRect(explorer->getFolderView()->getParent()->getFrame()));
        scope.capture(window);
        window->close();
        informer->decRef();
        tree->decRef();
    });

struct DriverEditorScript
{
    std::map<std::string, GTreeViewer*> trees;
    std::map<std::string, GFolderViewer*> lists;
    std::vector<CmObject*> held;
};

DriverEditorScript& driverEditorScript()
{
    static DriverEditorScript script;
    return script;
}

bool driverEditorTreeCommand(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UWindow* window = context.findWindow(line.arguments[0]);
    if (!window) {
        error = "no window " + line.arguments[0];
        return false;
    }
    FTypes::Rect r;
    long style = 0;
    if (!driverReadRect(line.arguments, 2, r, error))
        return false;
    if (!driverReadLong(line.arguments[6], style)) {
        error = "bad style " + line.arguments[6];
        return false;
    }
    GTree* tree = driverEditorTree(std::vector<std::string>(line.arguments.begin() + 7, line.arguments.end()));
    auto* informer = new GTreeInformer(tree, GTreeInformer::kNoRename);
    driverEditorLook(informer);
    auto* viewer = new GTreeViewer(r, informer, uint32_t(style));
    window->addView(viewer);
    DriverEditorScript& script = driverEditorScript();
    script.trees[line.arguments[1]] = viewer;
    script.held.push_back(informer);
    script.held.push_back(tree);
    context.log.line("tree " + line.arguments[1] + " rows " + std::to_string(viewer->getRowCount()));
    return true;
}

bool driverEditorTreeLog(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    auto found = driverEditorScript().trees.find(line.arguments[0]);
    if (found == driverEditorScript().trees.end()) {
        error = "no tree " + line.arguments[0];
        return false;
    }
    GTreeViewer* viewer = found->second;
    GTree* tree = viewer->getTree();
    context.log.line("tree " + line.arguments[0] + " focus " + driverEditorName(tree, viewer->getFocusEntry())
                     + " current " + driverEditorName(tree, viewer->getCurrentFolder()) + " selected "
                     + driverEditorSelection(tree, viewer) + " rows " + std::to_string(viewer->getRowCount()));
    return true;
}

bool driverEditorFolderCommand(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context,
                               std::string& error)
{
    auto found = driverEditorScript().trees.find(line.arguments[1]);
    if (found == driverEditorScript().trees.end()) {
        error = "no tree " + line.arguments[1];
        return false;
    }
    FTypes::Rect r;
    if (!driverReadRect(line.arguments, 2, r, error))
        return false;
    UWindow* window = found->second->getWindow();
    if (!window) {
        error = "tree " + line.arguments[1] + " is in no window";
        return false;
    }
    auto* list = new GFolderViewer(r, found->second);
    window->addView(list);
    driverEditorScript().lists[line.arguments[0]] = list;
    context.log.line("folderlist " + line.arguments[0]);
    return true;
}

bool driverEditorFolderLog(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    auto found = driverEditorScript().lists.find(line.arguments[0]);
    if (found == driverEditorScript().lists.end()) {
        error = "no folder list " + line.arguments[0];
        return false;
    }
    GFolderViewer* list = found->second;
    GTree* tree = list->getTree();
    context.log.line("folder " + line.arguments[0] + " shows " + driverEditorName(tree, list->getFolder()) + " focus "
                     + driverEditorName(tree, list->getFocusEntry()) + " selected "
                     + driverEditorSelection(tree, list) + " rows " + std::to_string(list->getRowCount()));
    return true;
}

// The viewers go with their windows; the trees and informers are let go here.
void driverEditorEnd()
{
    DriverEditorScript& script = driverEditorScript();
    script.trees.clear();
    script.lists.clear();
    for (CmObject* o : script.held)
        o->decRef();
    script.held.clear();
}

const UDriverScriptCommandRegistration driverEditorTreeRegistration("tree", 7, 64, driverEditorTreeCommand,
                                                                    driverEditorEnd);
const UDriverScriptCommandRegistration driverEditorTreeLogRegistration("treelog", 1, 1, driverEditorTreeLog);
const UDriverScriptCommandRegistration driverEditorFolderRegistration("folderlist", 6, 6, driverEditorFolderCommand);
const UDriverScriptCommandRegistration driverEditorFolderLogRegistration("folderlog", 1, 1, driverEditorFolderLog);

} // namespace
