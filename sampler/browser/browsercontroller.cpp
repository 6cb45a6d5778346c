/*
 * Drives a browser page: BrowserInformer answers the tree's questions from BrowserNode objects,
 * and BrowserController builds the views, values, filter and commands around it. The informer and
 * its tree are made on first use by getInformer, so setRootNode has to come before that. Clicks
 * and selection changes reach the informer, which reports the selected node through nodeSelected;
 * buttons and filter changes arrive in BrowserController::update. Commands come in through
 * receiveMessage, and the process-wide current controller decides which page answers them. New
 * child nodes hand their creation reference to the tree entry that shows them.
 */
#include "sampler/browser/browsercontroller.h"

#include "framework/gui/app/udialoghook.h"
#include "sampler/browser/browsernodefilter.h"
#include "sampler/browser/browsernodeinfocontroller.h"
#include "sampler/browserbase/browsernode.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gfolderview.h"
#include "framework/editor/gfolderviewer.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeselection.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/uprogressdialog.h"
#include "framework/gui/app/uprogresshook.h"
#include "framework/gui/app/ushellhelpers.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/useparatorview.h"
#include "framework/core/fdefaults.h"

#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

// The page that answers Interpret and CanInterpret messages; the others return 0. Construction,
// runCommand, opening a context menu and the push buttons set it, and the destructor clears it if
// it still names that page.
BrowserController* gCurrentBrowserController = nullptr;
bool gFirstFileTypeBuild = true;
// The node last asked whether it takes a drop.
BrowserNode* gBrowserDropTarget = nullptr;

BrowserNode* browserNodeOf(CmObject* object)
{
    return object && object->isKindOf("BrowserNode") ? static_cast<BrowserNode*>(object) : nullptr;
}

bool browserStyleHas(const char* style, const char* word)
{
    return style && word && std::strstr(style, word) != nullptr;
}

int32_t browserKeyModifiers()
{
    return gController ? gController->getKeyModifiers() : 0;
}

IProgressHook* browserExpandDialog()
{
    return new UDialogHook("Expanding ...", nullptr, UProgressDialog::kIndeterminate);
}

// Both deep expansions get their progress hook from here. A factory may return null; the walks
// then run without a dialog and can be stopped just by quitting.
BrowserInformer::ExpandProgressFactory gExpandProgressFactory = browserExpandDialog;

// The skin's browser colours and the look colour each one stands for.
struct BrowserColorRole
{
    const char* name;
    int32_t look;
};
constexpr BrowserColorRole kBrowserColorRoles[] = {
    { "browserText", 2 },       { "browserColumnline", 7 }, { "browserExpansionbox", 4 },
    { "browserFocus", 0 },      { "browserSelectback", 1 }, { "browserSelect", 8 },
    { "browserDrag", 3 },       { "browserLine", 5 },       { "browserLinehigh", 6 },
};

} // namespace

// BrowserInformer --------------------------------------------------------------

BrowserInformer::BrowserInformer(BrowserNode* rootNode, BrowserController* owner)
    : GTreeInformer(nullptr, 0)
    , root(rootNode)
    , controller(owner)
{
    // The tree's root entry takes over a reference, while the controller keeps and later releases
    // its own, so one is added for the tree.
    if (root)
        root->incRef();
    auto* made = new GTree(nullptr, root, GTree::kTakesObjects | GTree::kSortsEntries);
    tree = made;
    tree->setInformer(this);
    informerFlags = kNoRename;
    useFolderIconAsDefault();
    // The sampler's scheme exists once an editor has been opened.
    UScheme* application = UScheme::getApplicationScheme();
    if (application && application->isKindOf("BriselScheme"))
        applySchemeColors(*application);
}

void BrowserInformer::applySchemeColors(UScheme& source)
{
    for (const BrowserColorRole& role : kBrowserColorRoles) {
        UColor color;
        // A colour the scheme does not define leaves that look as it was.
        if (!source.findColor(role.name, color))
            continue;
        setLookColor(role.look, color);
        // Look 2 is the text: the entry font carries its own colour, so it is rebuilt along with
        // the look.
        if (role.look == 2) {
            UFont entryFont((scheme ? scheme : UScheme::getCurrent())->getFont(9));
            entryFont.setColor(color);
            setFont(entryFont);
        }
    }
}

BrowserInformer::~BrowserInformer() = default;

// Counts on the tree's viewer having joined first: a viewer of another kind at index 0 gives null,
// whereas getFolderViewer searches them all.
GTreeViewer* BrowserInformer::getTreeViewer() const
{
    return countViewers() > 0 ? cmCast<GTreeViewer>(getViewer(0)) : nullptr;
}

GFolderViewer* BrowserInformer::getFolderViewer() const
{
    for (int32_t i = 0; i < countViewers(); ++i)
        if (auto* f = cmCast<GFolderViewer>(getViewer(i)))
            return f;
    return nullptr;
}

bool BrowserInformer::getObjectName(CmObject* object, FString& out)
{
    BrowserNode* node = browserNodeOf(object);
    out.assign(node ? node->getName() : "");
    return true;
}

// The node's own icon wins. A folder node without one answers 0 with a null icon; leaves and
// foreign objects go on to the base class.
int32_t BrowserInformer::getObjectIcon(CmObject* object, bool current, UBitmap*& icon)
{
    BrowserNode* node = browserNodeOf(object);
    icon = node ? node->getIcon() : nullptr;
    if (icon)
        return 1;
    if (node && node->mayHaveSubNodes())
        return 0;
    return GTreeInformer::getObjectIcon(object, current, icon);
}

bool BrowserInformer::isFolder(CmObject* object, GTreeEntry*)
{
    BrowserNode* node = browserNodeOf(object);
    return node && node->mayHaveSubNodes();
}

// Without a controller or a filter everything shows. Once there is a filter, an object that is no
// node is turned away, and a node decides for itself through acceptFilter.
bool BrowserInformer::accept(GTreeEntry* entry)
{
    BrowserNode* node = browserNodeOf(entry ? entry->getObject() : nullptr);
    if (!controller || !controller->getFilter())
        return true;
    return node ? node->acceptFilter(controller->getFilter()) : false;
}

// Lists a node's children for the tree. getSubNodes gives them with a creation reference, and the
// loop settles it: the entry takes it, or a child that fails the search is released. An object
// that is no node adds nothing and still gives true.
bool BrowserInformer::getChildObjects(CmObject* object, CmContainer& list, int32_t&)
{
    BrowserNode* node = browserNodeOf(object);
    if (!node)
        return true;
    CmLinkedList made;
    node->getSubNodes(made);
    bool any = false;
    CmLinkedListIterator it(made);
    while (!it.isDone()) {
        CmObject* child = it.next();
        BrowserNode* childNode = browserNodeOf(child);
        // The search looks for the text inside the name and judges this level's children; a folder
        // whose own name does not match goes too, whatever it holds.
        if (searchActive && childNode
            && FTypes::String(childNode->getName()).find(searchText.text(), -1, 2) < 0) {
            child->decRef();
            continue;
        }
        // The entry takes over the creation reference.
        list.add(child);
        any = true;
    }
    // Remembered on the node so that hasChildren can answer without listing again. A listing
    // emptied by the search counts as empty here as well.
    if (!any)
        node->setSubNodeLevel(node->mayHaveSubNodes() ? BrowserNode::kLevelEmpty : BrowserNode::kLevelNever);
    return true;
}

int32_t BrowserInformer::hasChildren(CmObject* object, bool foldersOnly)
{
    BrowserNode* node = browserNodeOf(object);
    if (!node)
        return -1;
    // The node's own answer: a folder not listed yet is not read just to
    // show whether it can be opened.
    return node->hasSubNodes(foldersOnly) ? 1 : 0;
}

bool BrowserInformer::removeObjects(CmContainer&, CmObject*)
{
    return true;
}

bool BrowserInformer::moveObjects(CmContainer& objects, CmObject*, CmObject* to)
{
    if (BrowserNode* target = browserNodeOf(to))
        target->acceptDrop(&objects);
    // The node moves the files and updates the tree itself.
    return false;
}

// Deletes in rounds, since a node's deleteNodes can handle those of its own kind and hand back the
// rest. With an auto-browse folder and a file node selected, the folder's round passes the file on
// and the file's own round deals with it. The rounds end when nothing is passed on or the nodes
// have had their turn.
int32_t BrowserInformer::deleteEntries(CmContainer& entries)
{
    CmLinkedList nodes;
    CmIterator* it = entries.newIterator();
    while (!it->isDone()) {
        CmObject* o = it->next();
        if (auto* e = cmCast<GTreeEntry>(o))
            o = e->getObject();
        if (BrowserNode* n = browserNodeOf(o))
            nodes.add(n);
    }
    delete it;
    CmLinkedList pending, deleted, passedOn;
    pending.addAll(nodes);
    CmLinkedListIterator walk(nodes);
    while (!walk.isDone()) {
        auto* n = static_cast<BrowserNode*>(walk.next());
        n->deleteNodes(pending, deleted, passedOn);
        if (passedOn.isEmpty())
            break;
        pending.removeAll();
        pending.addAll(passedOn);
        passedOn.removeAll();
    }
    if (deleted.isEmpty())
        return 1;
    // Entries go after the rounds, because these still call nodes that the entries hold. A node
    // may have reported an ancestor instead of itself, so the deleted list is used and not the
    // selection.
    CmLinkedListIterator gone(deleted);
    while (!gone.isDone())
        if (GTreeEntry* e = tree ? tree->findEntryByObject(gone.next()) : nullptr)
            tree->removeEntry(e);
    if (tree)
        tree->deferChanged(kChanged);
    return 1;
}

// Relies on canDropObject having run for the place under the pointer. The node it remembered gets
// the entries and true is returned; without one the target entry's node is asked and the answer is
// false.
bool BrowserInformer::dropEntries(CmContainer& entries, GTreeEntry* target)
{
    if (gBrowserDropTarget) {
        gBrowserDropTarget->acceptDrop(&entries);
        return true;
    }
    if (BrowserNode* node = browserNodeOf(target ? target->getObject() : nullptr))
        node->acceptDrop(&entries);
    return false;
}

bool BrowserInformer::canDropObject(CmObject* dragged, CmObject* target)
{
    BrowserNode* node = browserNodeOf(target);
    // Set on each call, also to null, so that dropEntries sees the last place asked about.
    gBrowserDropTarget = node;
    if (auto* e = cmCast<GTreeEntry>(dragged))
        dragged = e->getObject();
    return node ? node->canAcceptDrop(dragged) : false;
}

bool BrowserInformer::canRename(CmObject*)
{
    return false;
}

bool BrowserInformer::clickExpander(GTreeEntry* entry)
{
    return onExpandClick(entry, browserKeyModifiers());
}

void BrowserInformer::setExpandProgressFactory(ExpandProgressFactory factory)
{
    gExpandProgressFactory = factory ? factory : browserExpandDialog;
}

// Returns true when the click was dealt with here; false leaves it to the caller, as for a plain
// click on an open entry. Option on a closed entry opens what is below it, and on an open one
// closes its children while the entry stays open.
bool BrowserInformer::onExpandClick(GTreeEntry* entry, int32_t modifiers)
{
    if (!entry || !tree)
        return false;
    const bool expanded = entry->hasFlag(GTreeEntry::kExpanded);
    GTreeViewer* viewer = getTreeViewer();
    // The modifiers must be exactly Option; together with another key the click counts as plain.
    if (modifiers != UKeyCode::kOption) {
        if (expanded)
            return false;
        UWaitCursorScope wait(true);
        // A folder listed before shows what has come or gone on disk since.
        if (auto* folder = cmCast<FolderNode>(entry->getObject());
            folder && entry->hasFlag(GTreeEntry::kLoaded) && folder->isListingStale())
            updateEntry(entry, false, true);
        tree->expandEntry(entry, true);
        tree->changed(kChanged);
        if (viewer && tree->hasChildren(entry, true))
            viewer->showEntry(entry, true);
        return true;
    }
    if (!expanded) {
        BrowserNode* node = browserNodeOf(entry->getObject());
        FPath* path = node ? node->getPath() : nullptr;
        // A folder with a path can be walked by disk identity with progress shown; anything else
        // just opens what the tree lists below it.
        if (path && path->isFolder()) {
            std::unique_ptr<IProgressHook> progress(gExpandProgressFactory());
            bool canceled = false;
            if (progress) {
                progress->setCancelFlag(&canceled);
                progress->begin();
            }
            expandDeep(entry, progress.get());
            if (progress) {
                progress->end();
                // The flag lives on this stack only.
                progress->setCancelFlag(nullptr);
            }
        } else {
            expandAllBelow(entry, nullptr);
        }
        if (viewer)
            viewer->showEntry(entry, false);
        return true;
    }
    for (GTreeEntry* child = entry->firstChild(); child; child = child->nextSibling())
        tree->expandEntry(child, false);
    tree->changed(kChanged);
    return true;
}

namespace {

bool browserWalkStopped(IProgressHook* progress)
{
    if (gController && gController->isQuitting())
        return true;
    return progress && (progress->isCanceled() || progress->isAborted());
}

// Climbs the parents: an entry taken out of the tree while it waited ends at null before it meets
// the root.
bool browserEntryInTree(GTree* tree, GTreeEntry* entry)
{
    GTreeEntry* at = entry;
    while (at && at != tree->getRoot())
        at = at->getParentEntry();
    return at != nullptr;
}

} // namespace

void BrowserInformer::expandDeep(GTreeEntry* entry, IProgressHook* progress)
{
    std::set<std::pair<uint64_t, uint64_t>> visited;
    expandDeep(entry, progress, visited, true);
}

// Opens an entry, then recurses into the children that opening has produced. The stop test comes
// before each step, so a cancel leaves open what is open and climbs out. first is true for the
// clicked entry alone, which lets the user open a kernel tree by choosing it directly.
void BrowserInformer::expandDeep(
    GTreeEntry* entry, IProgressHook* progress, std::set<std::pair<uint64_t, uint64_t>>& visited, bool first)
{
    BrowserNode* node = browserNodeOf(entry ? entry->getObject() : nullptr);
    FPath* path = node ? node->getPath() : nullptr;
    if (!tree || !path || !path->isFolder())
        return;
    if (browserWalkStopped(progress))
        return;
    // As "Expand all": each folder on disk once, and not into the kernel's trees.
    if (auto* folder = cmCast<FolderNode>(node)) {
        uint64_t device = 0, inode = 0;
        // The pair of device and inode names a folder whatever path leads to it. If a link below
        // folder (1, 20) leads back to it, emplace finds (1, 20) present and the link stays
        // closed. A folder that gives no identity is walked unrecorded.
        if ((!first && folder->isKernelTree())
            || (folder->getIdentity(device, inode) && !visited.emplace(device, inode).second))
            return;
    }
    if (progress) {
        FTypes::String text;
        path->getFullPath(text);
        progress->setText(text.text() ? text.text() : "");
    }
    tree->expandEntry(entry, true);
    for (GTreeEntry* child = entry->firstChild(); child; child = child->nextSibling()) {
        if (browserWalkStopped(progress))
            break;
        expandDeep(child, progress, visited, false);
    }
    tree->changed(kChanged);
}


// Much the same walk as expandDeep, with a stack in place of recursion: pending holds the entries
// still to open, each with a reference, so that one removed from the tree meanwhile can still be
// looked at and then let go.
void BrowserInformer::expandEverything(GTreeEntry* start, IProgressHook* progress)
{
    if (!tree || !start)
        return;
    // Each folder on disk once: a second name of it (a link) stays closed,
    // so a walk over links that lead back or across ends.
    std::set<std::pair<uint64_t, uint64_t>> visited;
    std::vector<GTreeEntry*> pending { start };
    start->incRef();
    while (!pending.empty()) {
        GTreeEntry* e = pending.back();
        pending.pop_back();
        // A stop does not leave the loop: the entries left are popped unopened so that each gives
        // its reference back.
        const bool stopped = browserWalkStopped(progress);
        if (!stopped && e->isFolder() && browserEntryInTree(tree, e)) {
            auto* folder = cmCast<FolderNode>(browserNodeOf(e->getObject()));
            uint64_t device = 0, inode = 0;
            // An entry without a folder node has no identity and passes this test. The starting
            // entry is exempt from the kernel-tree rule but is still recorded.
            const bool walked = folder && ((e != start && folder->isKernelTree())
                                           || (folder->getIdentity(device, inode)
                                               && !visited.emplace(device, inode).second));
            if (!walked) {
                if (progress) {
                    FString text;
                    if (FPath* path = folder ? folder->getPath() : nullptr)
                        path->getFullPath(text);
                    else
                        tree->getEntryName(e, text);
                    progress->setText(text.text() ? text.text() : "");
                }
                tree->expandEntry(e, true);
                // Collected after the opening, which creates them. Pushed from last to first, A, B
                // and C come off the stack as A, B, C, and what A holds is walked before B.
                std::vector<GTreeEntry*> children;
                for (GTreeEntry* c = e->firstChild(); c; c = c->nextSibling())
                    children.push_back(c);
                // Depth first, in the tree's order.
                for (auto c = children.rbegin(); c != children.rend(); ++c) {
                    (*c)->incRef();
                    pending.push_back(*c);
                }
            }
        }
        e->decRef();
    }
    tree->changed(kChanged);
}

// The entries below are gathered before the first of them is opened, because opening adds entries
// and would do so under a running iterator. Those that appear during the second loop are not in
// the list and stay as they are.
void BrowserInformer::expandAllBelow(GTreeEntry* entry, IProgressHook* progress)
{
    if (!entry || !tree)
        return;
    tree->expandEntry(entry, true);
    std::vector<GTreeEntry*> below;
    GTreeIterator it(tree, entry, 9);
    while (GTreeEntry* e = it.next())
        below.push_back(e);
    for (GTreeEntry* e : below) {
        if (!e->isFolder())
            continue;
        if (progress) {
            FString entryName;
            tree->getEntryName(e, entryName);
            progress->setText(entryName.text());
        }
        tree->expandEntry(e, true);
        tree->changed(kChanged);
    }
    tree->changed(kChanged);
}

int32_t BrowserInformer::compareEntries(GTreeEntry* a, GTreeEntry* b)
{
    BrowserNode* x = browserNodeOf(a->getObject());
    BrowserNode* y = browserNodeOf(b->getObject());
    if (x && y)
        return x->compare(y);
    return GTreeInformer::compareEntries(a, b);
}

// Clearing the search keeps the old text and just turns searchActive off, so both are compared
// here: after "kick", then empty, then "kick" again, the text is equal but the search is off, and
// the third call goes through.
void BrowserInformer::setSearchText(const char* text)
{
    const char* next = text ? text : "";
    if (searchText.compare(next, 0) == 0 && searchActive == (*next != 0))
        return;
    if (*next) {
        searchText = next;
        searchActive = true;
    } else {
        if (!searchActive)
            return;
        searchActive = false;
    }
    GTreeViewer* treeViewer = getTreeViewer();
    GFolderViewer* folderViewer = getFolderViewer();
    if (controller && folderViewer)
        controller->nodeSelected(nullptr, folderViewer, true);
    // Just the entry in focus is listed again, or the root when none is; getChildObjects applies
    // the search while it lists.
    GTreeEntry* focus = treeViewer ? treeViewer->getFocusEntry() : nullptr;
    if (!focus && tree)
        focus = tree->getRoot();
    if (focus && tree) {
        tree->reloadEntry(focus);
        tree->changed(kChanged);
    }
}

// Reports a node when there is both a selection and a focus entry, and null otherwise, so that the
// page also hears of a cleared selection.
void BrowserInformer::selectionChanged(CmObject* viewer)
{
    auto* base = cmCast<GTreeViewerBase>(viewer);
    const bool inFolder = cmCast<GFolderViewer>(viewer) != nullptr;
    BrowserNode* node = nullptr;
    GSelection* selection = base ? base->getSelection() : nullptr;
    GTreeEntry* focus = base ? base->getFocusEntry() : nullptr;
    if (selection && !selection->isEmpty() && focus) {
        node = browserNodeOf(focus->getObject());
        if (node)
            node->onSelected(inFolder);
    }
    if (!inFolder && node && node->mayHaveSubNodes() && controller) {
        const char* type = node->getTypeName();
        FTypes::String title;
        if (type && *type) {
            title = type;
            title.append(": ");
        }
        title.append(node->getName());
        controller->setTextOf("folderTitle", title.text());
        // A selection left in the folder view would win over the tree in getCommandView once a
        // button takes the focus.
        if (GFolderViewer* folder = getFolderViewer())
            if (GSelection* s = folder->getSelection(); s && !s->isEmpty())
                s->removeAll();
    }
    if (controller)
        controller->nodeSelected(node, viewer, inFolder);
}

// BrowserController -----------------------------------------------------------

BrowserController* BrowserController::current()
{
    return gCurrentBrowserController;
}

void BrowserController::addKeyCommands()
{
    if (!gCommandManager)
        return;
    static const GCommandManager::KeyCommandEntry kKeys[] = {
        { "Browser", "Refresh", 0, 44, 0 },
        { "Browser", "Up", 0, 1, 0 },
        { "Browser", "Expand all", 0, 0, 0 },
        { "Browser", "Collapse all", 0, 0, 0 },
        { "Browser", "Properties", 0, 0, 0 },
    };
    gCommandManager->addKeyCommands(kKeys, int32_t(sizeof(kKeys) / sizeof(kKeys[0])));
}

// Takes over the caller's reference to nodeFilter: none is added here and the destructor releases
// one. File types are collected once, and their order in allFileTypes fixes the tags of their
// values.
BrowserController::BrowserController(BrowserNodeFilter* nodeFilter, const char* pageName)
    : filter(nodeFilter)
    , name(pageName ? pageName : "")
{
    gCurrentBrowserController = this;
    addKeyCommands();
    if (gCommandManager)
        gCommandManager->addHandler(this);
    addStringValue(nullptr, 0, "folderTitle");
    addStringValue(nullptr, 0, "treeTitle");
    addStringValue(this, kTagFilter, "filter");
    addBoolValue(this, kTagUp, "up");
    addBoolValue(this, kTagRefresh, "refresh");
    addBoolValue(this, kTagExpandAll, "expandAll");
    addBoolValue(this, kTagCollapseAll, "collapseAll");
    CmLinkedList types;
    collectFileTypes(types);
    CmLinkedListIterator it(types);
    while (!it.isDone())
        if (auto* type = cmCast<FFileType>(it.next()))
            allFileTypes.push_back(type);
    for (size_t i = 0; i < allFileTypes.size(); ++i) {
        // The index is coded in the tag and update takes it out again: the third type has
        // kTagFirstFileType + 2 and comes back as index 2.
        fileTypeValues.addBoolValue(this, kTagFirstFileType + int32_t(i), allFileTypes[i]->getExtension());
        setFileType(allFileTypes[i], true);
    }
    // Registered after the types are switched on, so those changes do not come back to update.
    if (filter)
        filter->addDependent(this);
}

BrowserController::~BrowserController()
{
    if (gCurrentBrowserController == this)
        gCurrentBrowserController = nullptr;
    // Nothing posted to the page may arrive after it.
    if (gMessenger)
        gMessenger->cancelPosted(this);
    if (gCommandManager)
        gCommandManager->removeHandler(this);
    if (treeView)
        treeView->removeDependent(this);
    if (treeScrollView)
        treeScrollView->removeDependent(this);
    if (folderScrollView)
        folderScrollView->removeDependent(this);
    if (filter) {
        filter->removeDependent(this);
        filter->decRef();
    }
    if (informer) {
        GTree* tree = informer->getTree();
        if (tree)
            tree->incRef();
        informer->decRef();
        // The tree goes with its entries, which release the nodes.
        if (tree)
            tree->decRef();
    }
    if (rootNode)
        rootNode->decRef();
}

// Takes over the caller's reference. An informer made earlier goes on showing the root it was
// built with.
void BrowserController::setRootNode(BrowserNode* node)
{
    if (rootNode)
        rootNode->decRef();
    rootNode = node;
}

BrowserInformer* BrowserController::getInformer()
{
    if (!informer)
        informer = new BrowserInformer(rootNode, this);
    return informer;
}

GTree* BrowserController::getTree()
{
    return informer ? informer->getTree() : nullptr;
}

CmObject* BrowserController::getViewer(int32_t index)
{
    return informer && index >= 0 && index < informer->countViewers() ? informer->getViewer(index) : nullptr;
}

GTreeViewer* BrowserController::getTreeViewer()
{
    return informer ? informer->getTreeViewer() : nullptr;
}

GFolderViewer* BrowserController::getFolderViewer()
{
    return informer ? informer->getFolderViewer() : nullptr;
}

UView* BrowserController::getActiveView()
{
    if (treeView && treeView->hasFocus())
        return treeView;
    if (folderView && folderView->hasFocus())
        return folderView;
    return nullptr;
}

UView* BrowserController::getCommandView()
{
    if (UView* active = getActiveView())
        return active;
    // A button took the focus: the folder view's selection is what the user
    // picked last, when there is one.
    if (auto* folder = cmCast<GTreeViewerBase>(folderView))
        if (GSelection* s = folder->getSelection(); s && !s->isEmpty())
            return folderView;
    return treeView;
}

IController* BrowserController::getController(const char* controllerName)
{
    if (controllerName && !std::strcmp(controllerName, "fileTypes"))
        return &fileTypeValues;
    return nullptr;
}

// Matches the template's node by name. A second node of the same name gets null as long as the
// first view lives; update clears the pointers when the view goes.
UView* BrowserController::createControl(FViewNode* node, CmObject*)
{
    const char* nodeName = node ? node->getName() : nullptr;
    if (!nodeName)
        return nullptr;
    const char* style = nullptr;
    if (auto* control = dynamic_cast<FControlNode*>(node))
        style = control->getAttributeText("style");
    if (!std::strcmp(nodeName, "tree") && !treeView)
        return makeTreeView(node->getRect(), style);
    if (!std::strcmp(nodeName, "folder") && !folderView)
        return makeFolderView(node->getRect(), style);
    return nullptr;
}

UView* BrowserController::makeTreeView(const URect& rect, const char* style)
{
    // Style words add bits to this base and can be combined: "transparent multiSelect" gives
    // 0x12800 | 0x4000 | 0x10 = 0x16810.
    uint32_t flags = 0x12800;
    if (browserStyleHas(style, "transparent"))
        flags |= 0x4000;
    if (browserStyleHas(style, "hideLeaves"))
        flags |= 1;
    if (browserStyleHas(style, "hideRoot"))
        flags |= 2;
    if (browserStyleHas(style, "multiSelect"))
        flags |= 0x10;
    if (browserStyleHas(style, "rubberSelect"))
        flags |= 0x200;
    // The leaves show in the folder view; the tree lists what holds nodes.
    auto* view = new GTreeView(FTypes::Rect(rect.left, rect.top, rect.right, rect.bottom), getInformer(), flags, 19, 16);
    treeScrollView = view;
    treeView = view->getClientView();
    // Both views are watched, because the end of either makes update drop both pointers.
    treeScrollView->addDependent(this);
    treeView->addDependent(this);
    if (GTreeViewer* viewer = view->getTreeViewer())
        viewer->setMargins(0, 0);
    treeScrollView->setStepSize(-1, 16);
    treeViewCreated();
    return view;
}

UView* BrowserController::makeFolderView(const URect& rect, const char* style)
{
    const bool transparent = browserStyleHas(style, "transparent");
    const uint64_t scrollStyle = transparent ? 2179 : 3;
    // The folder view is tied to the tree view made before it; a template that puts the folder
    // first gives it a null tree.
    auto* tree = cmCast<GTreeView>(treeScrollView);
    auto* view = new GFolderView(FTypes::Rect(rect.left, rect.top, rect.right, rect.bottom), tree, scrollStyle, 16);
    folderScrollView = view;
    folderView = view->getClientView();
    if (auto* viewer = cmCast<GTreeViewerBase>(folderView)) {
        if (transparent)
            viewer->setStyleBits(GTreeViewerBase::kTransparent, true);
        viewer->setStyleBits(GTreeViewerBase::kDropOnRowOnly, true);
    }
    folderScrollView->addDependent(this);
    return view;
}

UView* BrowserController::viewCreated(UView* view, FViewNode*)
{
    // The split between the page's views as the user left it.
    auto* separator = cmCast<USeparatorView>(view);
    int32_t saved = 0;
    // moveBy takes a distance: with 240 saved and the separator at 200 it moves by 40. Without a
    // saved value the separator stays where it was created.
    if (separator && gDefaultPool && gDefaultPool->getInt(getName(), "separatorPos", saved))
        separator->moveBy(saved - separator->getPosition(), false);
    return view;
}

// Climbs from the tree's scroll view to the base view and searches down from there, so the
// separator need not be a parent of the tree. The position of the first one found is stored under
// the page's name and the key that viewCreated reads.
void BrowserController::saveSeparatorPosition()
{
    UView* base = treeScrollView;
    while (base && !cmCast<UBaseView>(base))
        base = base->getParent();
    if (!base || !gDefaultPool)
        return;
    auto first = [](auto& self, UView* v) -> USeparatorView* {
        if (const std::vector<UView*>* subs = v->getSubviews())
            for (UView* s : *subs) {
                if (auto* found = cmCast<USeparatorView>(s))
                    return found;
                if (USeparatorView* deeper = self(self, s))
                    return deeper;
            }
        return nullptr;
    };
    if (USeparatorView* separator = first(first, base))
        gDefaultPool->setInt(getName(), "separatorPos", separator->getPosition());
}

void BrowserController::templateBuilt(UView*, FViewNode* templateNode)
{
    const char* nodeName = templateNode ? templateNode->getName() : nullptr;
    if (nodeName && !std::strcmp(nodeName, "filetypeButtons"))
        fileTypeButtonsBuilt();
}

// Switches on the types that the new layout has no button for, as the user would have no button to
// bring them back. Types that do have one keep their state.
void BrowserController::fileTypeButtonsBuilt()
{
    const bool wasSuspended = filter ? filter->suspended : false;
    // On later builds the filter is suspended for the loop; its former state is put back below, so
    // a filter that was already suspended stays so.
    if (filter && !gFirstFileTypeBuild)
        filter->suspended = true;
    auto heldByControl = [this](FFileType* type) {
        CmObject* value = fileTypeValues.findValue(type->getExtension());
        // The value list holds one reference; a second one means that a control is bound to the
        // value.
        return value && value->getRefCount() > 1;
    };
    for (size_t i = 0; i < allFileTypes.size() && int32_t(i) < fileTypeValues.getCount(); ++i) {
        FFileType* type = allFileTypes[i];
        if (const std::vector<FFileType*>* group = findFileTypeGroup(type)) {
            bool shown = false;
            for (FFileType* member : *group)
                shown = shown || heldByControl(member);
            if (!shown)
                setFileType(type, true);
        } else if (!heldByControl(type)) {
            setFileType(type, true);
        }
    }
    if (filter)
        filter->suspended = wasSuspended;
    gFirstFileTypeBuild = false;
}

// A type in a group takes the group with it, so its members do not come apart. The value is set
// along with the filter to keep button and filter in step.
void BrowserController::setFileType(FFileType* type, bool on)
{
    if (!type)
        return;
    if (const std::vector<FFileType*>* group = findFileTypeGroup(type)) {
        setFileTypeGroup(*group, on);
        return;
    }
    fileTypeValues.setValueOf(type->getExtension(), on ? 1 : 0);
    if (filter)
        filter->setFileType(type, on);
}

void BrowserController::setFileTypeGroup(const std::vector<FFileType*>& group, bool on)
{
    // A copy, as the argument can refer into fileTypeGroups or allFileTypes, and the loop then
    // does not depend on them while values and filter change. Members are set directly:
    // setFileType would look up the group and come back here without end.
    const std::vector<FFileType*> members = group;
    for (FFileType* type : members) {
        fileTypeValues.setValueOf(type->getExtension(), on ? 1 : 0);
        if (filter)
            filter->setFileType(type, on);
    }
}

// Gives the first group that holds the type. The pointer refers into fileTypeGroups and is good
// until addFileTypeGroup adds to it.
const std::vector<FFileType*>* BrowserController::findFileTypeGroup(const FFileType* type) const
{
    for (const auto& group : fileTypeGroups)
        for (FFileType* member : group)
            if (member == type)
                return &group;
    return nullptr;
}

void BrowserController::addFileTypeGroup(const std::vector<FFileType*>& group)
{
    fileTypeGroups.push_back(group);
}

void BrowserController::nodeSelected(BrowserNode*, CmObject*, bool) {}

// Makes this page current first, or receiveMessage would turn its own command away.
void BrowserController::runCommand(const char* category, const char* commandName)
{
    gCurrentBrowserController = this;
    GCommand command(category, commandName);
    command.setExecutable(true);
    command.execute(0);
}

GTreeEntry* BrowserController::findEntry(CmObject* data)
{
    GTree* tree = getTree();
    if (!tree || !data)
        return nullptr;
    if (tree->getRoot() && tree->getRoot()->getObject() == data)
        return tree->getRoot();
    return tree->findEntryByObject(data);
}

// Takes over the node's reference: the entry gets it, or it is released when there is no tree or
// no entry for the parent.
void BrowserController::addNode(BrowserNode* parent, BrowserNode* node, bool sorted, int32_t index)
{
    GTree* tree = getTree();
    GTreeEntry* parentEntry = findEntry(parent);
    if (!tree || !parentEntry || !node) {
        if (node)
            node->decRef();
        return;
    }
    node->setParent(parent);
    // The parent's sorted flag is set for this one insertion and then put back: off, index decides
    // the place; on, -1 leaves it to the order.
    const bool wasSorted = parentEntry->hasFlag(GTreeEntry::kSorted);
    parentEntry->setFlags(GTreeEntry::kSorted, sorted);
    tree->addEntry(parentEntry, node, sorted ? -1 : index);
    parentEntry->setFlags(GTreeEntry::kSorted, wasSorted);
    tree->deferChanged(kChanged);
}

void BrowserController::refreshNode(BrowserNode* node)
{
    GTreeEntry* entry = findEntry(node);
    if (!entry)
        if (GTreeViewer* viewer = getTreeViewer())
            entry = viewer->getFocusEntry();
    if (!informer || !entry)
        return;
    entry->setFlags(GTreeEntry::kLoaded, true);
    informer->updateEntry(entry, true, true);
}

// Refuses the root and a node the tree does not show. With deleteFromDisk the node has to report
// something deleted, or its entry stays and the answer is false.
bool BrowserController::removeNode(BrowserNode* node, bool deleteFromDisk)
{
    GTree* tree = getTree();
    GTreeEntry* entry = findEntry(node);
    if (!tree || !entry || entry == tree->getRoot())
        return false;
    if (deleteFromDisk) {
        CmLinkedList pending, deleted, passedOn;
        pending.add(node);
        node->deleteNodes(pending, deleted, passedOn);
        if (deleted.isEmpty())
            return false;
    }
    GTreeViewer* viewer = getTreeViewer();
    // The focus moves to the parent while the entry is still there to name it.
    if (viewer && viewer->getFocusEntry() == entry)
        viewer->setFocusEntry(entry->getParentEntry(), false, true);
    tree->removeEntry(entry);
    tree->deferChanged(kChanged);
    return true;
}

bool BrowserController::hasListedChildren(BrowserNode* node)
{
    GTreeEntry* entry = findEntry(node);
    return entry && entry->hasChildren();
}

// forgetRows drops the cached counts, needed when a new filter changes which entries show.
void BrowserController::refreshTree(bool forgetRows)
{
    GTree* tree = getTree();
    if (!tree)
        return;
    if (forgetRows)
        tree->invalidateAllCounts();
    tree->deferChanged(kChanged);
}

bool BrowserController::goUp()
{
    GTreeViewer* viewer = getTreeViewer();
    GTreeEntry* focus = viewer ? viewer->getFocusEntry() : nullptr;
    GTreeEntry* parent = focus ? focus->getParentEntry() : nullptr;
    if (!parent)
        return false;
    viewer->setFocusEntry(parent, false, true);
    return true;
}

// Becomes current first, so the commands chosen from the menu reach this page. A node that brings
// its own info items does without Properties, and Refresh is offered for folders in the tree view.
void BrowserController::buildContextMenu(UContextMenu& menu, UView* view, GSelection*, BrowserNode* node)
{
    gCurrentBrowserController = this;
    if (!node)
        return;
    const bool info = node->addInfoMenuItems(menu);
    node->addMenuItems(menu);
    if (!info) {
        if (menu.countItems() > 0)
            menu.addItem(UMenu::kSeparatorTitle);
        menu.addCommandItem("Browser", "Properties");
    }
    if (view && view == treeView && node->mayHaveSubNodes())
        menu.addCommandItem("Browser", "Refresh");
}

// Sorts the notices by sender. Value tags are tested before the filter and the views, and the file
// types come last among them because their tags have no upper end.
void BrowserController::update(CmObject* sender, int32_t message)
{
    if (sender && sender->isKindOf("UValue")) {
        auto* value = static_cast<UValue*>(sender);
        const int32_t tag = value->getTag();
        if (tag == kTagFilter) {
            FTypes::String text;
            value->toString(text);
            getInformer()->setSearchText(text.text());
            return;
        }
        if (tag >= kTagUp && tag <= kTagCollapseAll) {
            // The names follow the order of the tags from kTagUp on: a tag one above kTagUp picks
            // Refresh. Tags and names must change together.
            static const char* const kNames[] = { "Up", "Refresh", "Expand all", "Collapse all" };
            // The reset below may report here again with 0, which this test lets pass without a
            // command.
            if (value->getValue()) {
                // A push button: ready for the next click.
                value->setValue(0);
                gCurrentBrowserController = this;
                interpretBrowserCommand(kNames[tag - kTagUp], false);
            }
            return;
        }
        if (tag >= kTagFirstFileType) {
            const bool on = value->getValue() != 0;
            // With the command key down one button sets all: switching one type off switches off
            // the whole list.
            if (browserKeyModifiers() & UKeyCode::kCommand) {
                setFileTypeGroup(allFileTypes, on);
                return;
            }
            const size_t index = size_t(tag - kTagFirstFileType);
            if (index < allFileTypes.size() && filter)
                setFileType(allFileTypes[index], on);
            return;
        }
        return;
    }
    if (sender && sender == filter) {
        if (rootNode) {
            FMessage changedMessage("nodeFilterChanged");
            rootNode->receiveMessage(&changedMessage);
        }
        refreshTree(true);
        return;
    }
    if (sender && sender == treeScrollView && message == UView::kLayoutChanged) {
        saveSeparatorPosition();
        return;
    }
    // The two tree pointers are cleared together whichever view goes first, so no later call uses
    // half of a dead pair.
    if (message == kDestroyed && sender) {
        if (sender == treeView || sender == treeScrollView) {
            if (treeView)
                treeView->removeDependent(this);
            if (treeScrollView)
                treeScrollView->removeDependent(this);
            treeView = nullptr;
            treeScrollView = nullptr;
        } else if (sender == folderScrollView) {
            folderScrollView->removeDependent(this);
            folderScrollView = nullptr;
            folderView = nullptr;
        }
    }
}

void BrowserController::expandEverything()
{
    GTree* tree = getTree();
    if (!tree || !informer)
        return;
    // Everything below the folder in focus; from the top, the whole tree.
    GTreeViewer* viewer = getTreeViewer();
    GTreeEntry* from = viewer && viewer->getFocusEntry() ? viewer->getFocusEntry() : tree->getRoot();
    std::unique_ptr<IProgressHook> progress(gExpandProgressFactory());
    bool canceled = false;
    if (progress) {
        progress->setCancelFlag(&canceled);
        progress->begin();
    }
    informer->expandEverything(from, progress.get());
    if (progress) {
        progress->end();
        progress->setCancelFlag(nullptr);
    }
    tree->deferChanged(kChanged);
}

// checkOnly answers whether the name is known and changes nothing. True does not mean that
// something was done: Up at the top or Refresh without a focus entry also give true.
bool BrowserController::interpretBrowserCommand(const char* commandName, bool checkOnly)
{
    auto is = [commandName](const char* n) { return !std::strcmp(commandName, n); };
    if (is("Up")) {
        if (!checkOnly)
            goUp();
        return true;
    }
    if (is("Refresh")) {
        if (checkOnly)
            return true;
        GTreeViewer* viewer = getTreeViewer();
        GTreeEntry* focus = viewer ? viewer->getFocusEntry() : nullptr;
        if (!focus || !informer)
            return true;
        BrowserNode* node = browserNodeOf(focus->getObject());
        // A node that refreshes itself answers true and is left alone. For the rest, the level
        // that getChildObjects set for an empty folder is lifted first, so that new content can
        // show.
        if (!node || !node->refresh()) {
            if (node)
                node->setSubNodeLevel(BrowserNode::kLevelNodes);
            focus->setFlags(GTreeEntry::kLoaded, true);
            informer->updateEntry(focus, true, true);
        }
        return true;
    }
    if (is("Collapse all")) {
        if (!checkOnly)
            if (GTree* tree = getTree()) {
                tree->expandAll(false);
                tree->deferChanged(kChanged);
            }
        return true;
    }
    if (is("Expand all")) {
        if (!checkOnly)
            expandEverything();
        return true;
    }
    if (is("Properties")) {
        if (checkOnly)
            return true;
        auto* active = cmCast<GTreeViewerBase>(getCommandView());
        GTreeEntry* focus = active ? active->getFocusEntry() : nullptr;
        if (BrowserNode* node = browserNodeOf(focus ? focus->getObject() : nullptr)) {
            auto* info = new BrowserNodeInfoController(node);
            info->runDialog();
            info->decRef();
        }
        return true;
    }
    return false;
}

int32_t BrowserController::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    if (message->isName("ContextMenu")) {
        CmObject* where = message->getObject("Where");
        auto* menu = cmCast<UContextMenu>(message->getObject("ContextMenu"));
        if (!where || !menu)
            return -1;
        CmObject* base = message->getObject("BaseView");
        UView* view = nullptr;
        GSelection* selection = nullptr;
        BrowserNode* node = nullptr;
        // A menu opened elsewhere on the page, or with nothing selected, leaves node null, and
        // buildContextMenu then adds no items.
        if (base && (base == treeView || base == folderView)) {
            view = static_cast<UView*>(base);
            if (auto* viewer = cmCast<GTreeViewerBase>(view)) {
                selection = viewer->getSelection();
                if (selection && !selection->isEmpty()) {
                    CmIterator* it = selection->newIterator();
                    node = browserNodeOf(it->isDone() ? nullptr : it->next());
                    delete it;
                }
            }
        }
        buildContextMenu(*menu, view, selection, node);
        return 2;
    }
    const bool interpret = message->isName("Interpret");
    if (interpret || message->isName("CanInterpret")) {
        // Each page registers itself as a handler, so those that are not current must answer 0 to
        // leave the command to the one that is.
        if (gCurrentBrowserController != this)
            return 0;
        auto* action = cmCast<GAction>(message->getObject("Action"));
        if (!action)
            return 0;
        const char* category = action->getCategory();
        // Edit commands belong to the view with the focus; without one the page does not claim
        // them.
        if (!std::strcmp(category, "Edit")) {
            UView* active = getActiveView();
            return active && gMessenger ? active->receiveMessage(message) : 0;
        }
        if (std::strcmp(category, "Browser") != 0)
            return 0;
        return interpretBrowserCommand(action->getName(), !interpret) ? 1 : 0;
    }
    return 0;
}
