/*
 * Keeps what one browse tree of a page needs to come back as the user left it: the root nodes or
 * drives to list, the entries saved from the tree, the focus path and the scroll offsets.
 * getRootChildren supplies the top level, saveRootEntries and restoreRootEntries carry loaded
 * entries out of the tree and back, and captureView and restoreView do the same for focus and
 * scrolling. saveState and restoreState move the view fields through the settings group. Volume
 * messages are applied to the saved entries, not to the live tree.
 */
#include "sampler/browser/browsetree.h"

#include "sampler/browser/browsercontroller.h"

#include "framework/core/fdefaults.h"
#include "framework/editor/gfolderviewer.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/files/fnpath.h"
#include "framework/files/ffilesystem.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindow.h"
#include "platform/fs/folders.h"
#include "platform/fs/volumes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// Null means the platform's own volume list is used; a null archive maker means no archives are
// listed.
BrowseTree::VolumeLister gBrowseVolumeLister = nullptr;
BrowseTree::ArchiveListMaker gBrowseArchiveListMaker = nullptr;

// Matches whole path components: with "/dev", both "/dev" and "/dev/shm" are under it, but
// "/devices" is not, since its fifth character is no slash.
bool browseTreeIsUnder(const std::string& root, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return root.compare(0, n, prefix) == 0 && (root.size() == n || root[n] == '/');
}

// The path still belongs to the node. Null for a null entry or for data that is no BrowserNode.
FPath* browseTreeNodePath(GTreeEntry* entry)
{
    CmObject* data = entry ? entry->getObject() : nullptr;
    return data && data->isKindOf("BrowserNode") ? static_cast<BrowserNode*>(data)->getPath() : nullptr;
}

// Asks the disk at each call. A path that is no FNPath, or has no native form, counts as not
// existing.
bool browseTreePathExists(FPath* path)
{
    auto* native = cmCast<FNPath>(path);
    char buffer[FNPath::kMaxNativePath] = {};
    if (!native || !native->getNativePath(buffer))
        return false;
    struct stat info;
    return ::stat(buffer, &info) == 0;
}

} // namespace

void BrowseTree::setVolumeLister(VolumeLister lister)
{
    gBrowseVolumeLister = lister;
}

void BrowseTree::setArchiveListMaker(ArchiveListMaker maker)
{
    gBrowseArchiveListMaker = maker;
}

// Leaves out virtual and network volumes and mounts under the system directories below; the order
// of the rest is kept.
std::vector<std::string> BrowseTree::localVolumeRoots(const std::vector<platform::fs::Volume>& volumes)
{
    std::vector<std::string> roots;
    for (const platform::fs::Volume& v : volumes) {
        if (v.kind == platform::fs::VolumeKind::Virtual || v.kind == platform::fs::VolumeKind::Network)
            continue;
        bool pseudo = false;
        for (const char* prefix : { "/proc", "/sys", "/dev", "/run" })
            pseudo = pseudo || browseTreeIsUnder(v.root, prefix);
        if (!pseudo)
            roots.push_back(v.root);
    }
    return roots;
}

std::vector<std::string> BrowseTree::listLocalVolumes()
{
    // A lister that is set replaces the whole result, so the filtering of localVolumeRoots does
    // not apply to it.
    if (gBrowseVolumeLister)
        return gBrowseVolumeLister();
    return localVolumeRoots(platform::fs::listVolumes());
}

BrowseTree::BrowseTree(int32_t treeIndex, const char* pageName, const char* path)
    : browsePath(path ? path : "")
    , index(treeIndex)
{
    char group[256];
    // Page name and index make the settings key: "Import" and 2 give "Import 2". Changing this
    // format would lose track of settings already stored.
    std::snprintf(group, sizeof(group), "%s %d", pageName ? pageName : "", int(treeIndex));
    settingsGroup = group;
    rootNodes.ownership = CmContainer::kTakesOver;
}

// Nodes and entries are shared with the other tree, not duplicated, so a reference is added for
// each.
BrowseTree::BrowseTree(const BrowseTree& other)
    : CmObject(other)
    , browsePath(other.browsePath)
    , folderEntry(other.folderEntry)
    , treeScrollH(other.treeScrollH)
    , treeScrollV(other.treeScrollV)
    , folderScrollH(other.folderScrollH)
    , folderScrollV(other.folderScrollV)
    , showDrives(other.showDrives)
    , showArchives(other.showArchives)
    , populated(other.populated)
    , isSorted(other.isSorted)
    , displayName(other.displayName)
    , index(other.index)
    , settingsGroup(other.settingsGroup)
    , savedRootEntries(other.savedRootEntries)
{
    // The initializer copied bare pointers; without these references both destructors would
    // release the same one.
    for (GTreeEntry* e : savedRootEntries)
        e->incRef();
    // Set before anything is added: the container takes over a reference per node, which the
    // incRef below provides.
    rootNodes.ownership = CmContainer::kTakesOver;
    CmLinkedListIterator it(other.rootNodes);
    while (!it.isDone())
        if (CmObject* node = it.next()) {
            node->incRef();
            rootNodes.add(node);
        }
}

BrowseTree::~BrowseTree()
{
    dropSavedEntries();
}

void BrowseTree::dropSavedEntries()
{
    for (GTreeEntry* e : savedRootEntries)
        e->decRef();
    savedRootEntries.clear();
}

// Empties the content and the focus path but leaves scroll offsets, folderEntry and the sort flag
// as they are.
void BrowseTree::reset()
{
    dropSavedEntries();
    rootNodes.removeAll();
    browsePath = "";
    showDrives = false;
    showArchives = false;
    populated = false;
}

void BrowseTree::getRootChildren(CmContainer& out, BrowserNode* parent)
{
    // From here on onVolumeChange has something to keep up to date; before it, a later listing
    // finds the volumes by itself.
    populated = true;
    // Nodes set explicitly win over drives. Drives are listed only if wanted and no such node
    // exists; with neither, this part adds nothing.
    if (!showDrives || !rootNodes.isEmpty()) {
        // The tree's entries take over one reference each; the list keeps its own.
        CmLinkedListIterator it(rootNodes);
        while (!it.isDone())
            if (CmObject* node = it.next()) {
                node->incRef();
                out.add(node);
            }
    } else {
        if (const char* home = std::getenv("HOME"); home && *home)
            out.add(new DriveNode(parent, new FNPath(home, FPath::kFolder)));
        for (const std::string& root : listLocalVolumes())
            out.add(new DriveNode(parent, new FNPath(root.c_str(), FPath::kFolder)));
    }
    // Archives come last, below the drives; drivePosition keeps that order when a volume is added
    // later.
    if (showArchives && gBrowseArchiveListMaker)
        if (BrowserNode* archives = gBrowseArchiveListMaker(parent, settingsGroup.text()))
            out.add(archives);
}

// The references keep the entries, with whatever they have loaded, alive after the tree lets go of
// them. A null root just empties the list.
void BrowseTree::saveRootEntries(GTreeEntry* rootEntry)
{
    dropSavedEntries();
    if (!rootEntry)
        return;
    for (GTreeEntry* child = rootEntry->firstChild(); child; child = child->nextSibling()) {
        child->incRef();
        savedRootEntries.push_back(child);
    }
}

void BrowseTree::restoreRootEntries(GTree* tree, GTreeEntry* rootEntry)
{
    if (!tree || !rootEntry)
        return;
    for (GTreeEntry* e : savedRootEntries) {
        // This reference is for the tree; the list keeps its own until dropSavedEntries. Index -1
        // appends, so the saved order holds.
        e->incRef();
        tree->insertEntry(rootEntry, e, -1);
    }
    // With nothing put back, the root's flag is left alone.
    if (!savedRootEntries.empty())
        rootEntry->setFlags(GTreeEntry::kLoaded, true);
}

void BrowseTree::captureView(GTree* tree, UScrollView* treeView, UScrollView* folderView)
{
    if (treeView && tree) {
        auto* viewer = cmCast<GTreeViewerBase>(treeView->getClientView());
        // Without a focus, or if no path can be made, the previous browsePath stays. The folder
        // entry below is instead cleared when nothing has the focus.
        if (GTreeEntry* focus = viewer ? viewer->getFocusEntry() : nullptr) {
            FString path;
            if (tree->getPath(focus, path, '\\'))
                browsePath = path.text() ? path.text() : "";
        }
        // Offsets are stored independently of the step size: position 3 at step 16 is kept as 48,
        // and a view with step 12 gets position 4 back. A step of 0 counts as 1.
        treeScrollH = treeView->getHScrollPosition() * std::max(1, treeView->getHStepSize());
        treeScrollV = treeView->getVScrollPosition() * std::max(1, treeView->getVStepSize());
    }
    if (folderView && tree) {
        auto* viewer = cmCast<GTreeViewerBase>(folderView->getClientView());
        GTreeEntry* focus = viewer ? viewer->getFocusEntry() : nullptr;
        FString entryName;
        if (focus)
            tree->getEntryName(focus, entryName);
        folderEntry = entryName.text() ? entryName.text() : "";
        folderScrollH = folderView->getHScrollPosition() * std::max(1, folderView->getHStepSize());
        folderScrollV = folderView->getVScrollPosition() * std::max(1, folderView->getVStepSize());
    }
}

void BrowseTree::restoreView(GTree* tree, UScrollView* treeView, UScrollView* folderView)
{
    if (!tree || !treeView || !browsePath.text() || !*browsePath.text())
        return;
    // The separator has to be the one captureView used to build the path.
    GTreeEntry* entry = tree->findEntryByPath(browsePath.text(), '\\');
    auto* viewer = cmCast<GTreeViewerBase>(treeView->getClientView());
    if (!entry || !viewer)
        return;
    // Selecting tells the page, which takes the view state again: keep what
    // is to be restored.
    const FTypes::String wantedFolderEntry = folderEntry;
    const int32_t wantTreeH = treeScrollH, wantTreeV = treeScrollV;
    const int32_t wantFolderH = folderScrollH, wantFolderV = folderScrollV;
    // Redrawing is held back while focus and scrolling change, and the window's earlier setting is
    // put back at the end.
    UWindow* window = treeView->getWindow();
    const bool wasDeferred = window ? window->isUpdateDeferred() : false;
    if (window)
        window->setUpdateDeferred(true);
    // The focus is set before the scroll positions, so that any scrolling it causes is overridden
    // by the wanted ones.
    viewer->setFocusEntry(entry, false, true);
    // The check also keeps the division from hitting a step of 0. The quotient is cut: 48 at step
    // 20 gives position 2.
    if (treeView->getHStepSize() > 0)
        treeView->setHScrollPosition(wantTreeH / treeView->getHStepSize());
    if (treeView->getVStepSize() > 0)
        treeView->setVScrollPosition(wantTreeV / treeView->getVStepSize());
    // The folder view shows the children of the focused tree entry, so the wanted entry is looked
    // up among them by name; the first match is taken.
    if (folderView && entry->hasChildren() && wantedFolderEntry.text() && *wantedFolderEntry.text()) {
        auto* folderViewer = cmCast<GTreeViewerBase>(folderView->getClientView());
        for (GTreeEntry* child = entry->firstChild(); child && folderViewer; child = child->nextSibling()) {
            FString childName;
            if (tree->getEntryName(child, childName) && childName.compare(wantedFolderEntry.text()) == 0) {
                folderViewer->setFocusEntry(child, false, true);
                if (folderView->getHStepSize() > 0)
                    folderView->setHScrollPosition(wantFolderH / folderView->getHStepSize());
                if (folderView->getVStepSize() > 0)
                    folderView->setVScrollPosition(wantFolderV / folderView->getVStepSize());
                break;
            }
        }
    }
    // Undoes what a capture during the selection may have written, so the fields again hold the
    // values asked for.
    folderEntry = wantedFolderEntry;
    treeScrollH = wantTreeH;
    treeScrollV = wantTreeV;
    folderScrollH = wantFolderH;
    folderScrollV = wantFolderV;
    if (window)
        window->setUpdateDeferred(wasDeferred);
}

// Stores the focus and scroll fields as they stand, so captureView has to run first for them to be
// current. showDrives and showArchives are not stored.
void BrowseTree::saveState()
{
    FDefaults* group = gDefaultPool ? gDefaultPool->getDefaults(settingsGroup.text(), 0, true) : nullptr;
    if (!group)
        return;
    group->setString("browsePath", browsePath.text() ? browsePath.text() : "");
    group->setString("folderEntry", folderEntry.text() ? folderEntry.text() : "");
    group->setInt("treeScrollH", treeScrollH);
    group->setInt("treeScrollV", treeScrollV);
    group->setInt("folderScrollH", folderScrollH);
    group->setInt("folderScrollV", folderScrollV);
    group->setInt("isSorted", isSorted ? 1 : 0);
}

void BrowseTree::restoreState()
{
    FDefaults* group = gDefaultPool ? gDefaultPool->getDefaults(settingsGroup.text(), 0, true) : nullptr;
    if (!group)
        return;
    const char* path = group->getString("browsePath");
    browsePath = path ? path : "";
    const char* entry = group->getString("folderEntry");
    folderEntry = entry ? entry : "";
    // A key that is absent gives the fallback, so a tree with no stored settings starts at offset
    // 0 and sorted.
    auto readInt = [group](const char* key, int32_t fallback) {
        int32_t v = fallback;
        return group->getInt(key, v) ? v : fallback;
    };
    treeScrollH = readInt("treeScrollH", 0);
    treeScrollV = readInt("treeScrollV", 0);
    folderScrollH = readInt("folderScrollH", 0);
    folderScrollV = readInt("folderScrollV", 0);
    isSorted = readInt("isSorted", 1) > 0;
}

// Acts only on "VolMount" and "VolUnmount", and only once a tree that shows drives has been
// listed.
void BrowseTree::onVolumeChange(const char* message, FPath* volume, BrowserNode* pageRoot, GTree* tree)
{
    if (!showDrives || !populated || !message)
        return;
    const bool mount = !std::strcmp(message, "VolMount");
    if (!mount && std::strcmp(message, "VolUnmount") != 0)
        return;
    if (volume) {
        for (auto it = savedRootEntries.begin(); it != savedRootEntries.end(); ++it) {
            FPath* path = browseTreeNodePath(*it);
            if (path && path->isEqual(volume)) {
                // A volume already listed keeps its entry on mounting but drops its children,
                // since the contents may differ now. On unmounting, the list's reference goes with
                // the entry; the return is needed because erase invalidates the iterator.
                if (mount) {
                    (*it)->unloadChildren();
                } else {
                    (*it)->decRef();
                    savedRootEntries.erase(it);
                }
                return;
            }
        }
    }
    // No entry matched the unmounted volume, or none was named: the first folder entry whose path
    // is gone from disk is removed, one per message.
    if (!mount) {
        for (auto it = savedRootEntries.begin(); it != savedRootEntries.end(); ++it) {
            CmObject* data = (*it)->getObject();
            if (data && data->isKindOf("FolderNode") && !browseTreePathExists(browseTreeNodePath(*it))) {
                (*it)->decRef();
                savedRootEntries.erase(it);
                return;
            }
        }
        return;
    }
    if (!volume || !tree)
        return;
    // The new node takes over a path reference, as with the new paths in getRootChildren, so the
    // caller's own has to be kept by adding one.
    volume->incRef();
    // The entry's first reference belongs to the list, so no incRef follows.
    auto* entry = new GTreeEntry(tree, nullptr, nullptr, new DriveNode(pageRoot, volume));
    // With home, "/" and the archive list saved, the position is 2: the new drive goes there and
    // the archives move to 3.
    const int32_t at = drivePosition(savedRootEntries);
    savedRootEntries.insert(at < 0 ? savedRootEntries.end() : savedRootEntries.begin() + at, entry);
}

// Gives the index of the first archive list entry, or -1 when there is none and the drive belongs
// at the end.
int32_t BrowseTree::drivePosition(const std::vector<GTreeEntry*>& rootEntries)
{
    for (size_t i = 0; i < rootEntries.size(); ++i) {
        CmObject* data = rootEntries[i] ? rootEntries[i]->getObject() : nullptr;
        if (data && data->isKindOf("ArchiveListNode"))
            return int32_t(i);
    }
    return -1;
}

// RootImportNode --------------------------------------------------------------

RootImportNode::RootImportNode(BrowserController* page)
    : RootNode(page, "IMPORT")
{
}

void RootImportNode::getSubNodes(CmContainer& out)
{
    // Without a current tree the page lists nothing. Nodes made during the listing get this root
    // as their parent.
    if (currentTree)
        currentTree->getRootChildren(out, this);
}

void RootImportNode::folderChanged(FolderNode* folder)
{
    // A controller of another class is ignored; otherwise the page refreshes just the folder that
    // changed.
    if (auto* page = cmCast<BrowserController>(getController()))
        page->refreshNode(folder);
}
