/*
 * Turns the rows of the auto-browse database into browser nodes and tree entries, and takes them
 * out again when a folder is removed. Listing runs from a node's path through a FolderCursor to
 * createAutoBrowseNode, which picks the node class for a row. findOrCreateEntry goes the other
 * way: it starts from a path and finds or builds the entries leading to it. Deletion first forgets
 * the database rows, then reports the topmost emptied object, whose entry the caller removes. When
 * AutoBrowseDB::instance() gives null, listing and deletion do nothing.
 */
#include "sampler/browser/autobrowsenode.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gtree.h"
#include "framework/files/fnpath.h"
#include "framework/files/furl.h"
#include "framework/gui/app/udialoghook.h"
#include "framework/gui/app/uprogresshook.h"
#include "framework/gui/app/ushellhelpers.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/importpageaccess.h"
#include "sampler/files/archiveinfo.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/vstfilesystem.h"

#include <atomic>
#include <memory>
#include <string>
#include <strings.h>

namespace {

// Null until the layer of the program nodes installs its function; createAutoBrowseNode loads it
// once per file node, so the test and the call use the same pointer.
std::atomic<AutoBrowseCategorySetter> gAutoBrowseCategorySetter { nullptr };

} // namespace

void setAutoBrowseCategorySetter(AutoBrowseCategorySetter setter)
{
    gAutoBrowseCategorySetter.store(setter);
}

// AutoBrowseNode -------------------------------------------------------------

AutoBrowseNode::AutoBrowseNode(BrowserNode* parent, FPath* path)
    : FolderNode(parent, path, nullptr)
{
}

// A clone keeps the cached filter answer, so it does not ask the database again for a generation
// the original has settled.
AutoBrowseNode::AutoBrowseNode(const AutoBrowseNode& other)
    : FolderNode(other)
    , filterGeneration(other.filterGeneration)
{
}

int32_t AutoBrowseNode::compare(const CmObject* other) const
{
    const BrowserNode* node = cmCast<BrowserNode>(other);
    if (node == nullptr)
        return CmObject::compare(other);
    FPath* mine = getPath();
    FPath* theirs = node->getPath();
    bool folder = mine && mine->isFolder();
    bool otherFolder = theirs && theirs->isFolder();
    if (folder != otherFolder)
        return folder ? -1 : 1;
    bool url = cmCast<FUrl>(mine) != nullptr;
    bool otherUrl = cmCast<FUrl>(theirs) != nullptr;
    if (url != otherUrl)
        return url ? 1 : -1;
    int c = strcasecmp(getName(), node->getName());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void AutoBrowseNode::addMenuItems(UContextMenu& menu)
{
    menu.addItem(translateLiteral("Remove Autobrowse folder"), kTagRemove, this);
}

int32_t AutoBrowseNode::receiveMessage(FMessage* message)
{
    if (message == nullptr)
        return 0;
    if (message->isName("MenuSelect")) {
        int64_t tag = 0;
        message->getInt("Tag", tag);
        if (tag != kTagRemove)
            return 0;
        // The page deletes its selection; without a page that takes the
        // command the node removes itself.
        // On the import page the page is asked directly: in the editor the
        // command would reach the editor's own Delete first.
        int32_t answer = 0;
        const ImportPageAccess& access = getImportPageAccess();
        if (CmObject* page = findImportController(this); page && access.deleteSelection)
            answer = access.deleteSelection(page, this) ? 1 : 0;
        else if (gCommandManager)
            if (GCommand* command = gCommandManager->findCommand("Edit", "Delete"))
                answer = command->execute(0);
        // Anything but 1, also the case where neither the page nor the command manager was there
        // to ask, ends in the node removing itself.
        if (answer != 1)
            removeFromBrowser();
        return 1;
    }
    return message->isName("nodeFilterChanged") ? 1 : 0;
}

void AutoBrowseNode::removeFromBrowser()
{
    // Removing the entry can release the tree's reference to this node, so one is held until the
    // loop is done.
    incRef();
    CmLinkedList pending, deleted, passedOn;
    pending.add(this);
    deleteNodes(pending, deleted, passedOn);
    if (GTree* tree = importTreeOf(this)) {
        std::unique_ptr<CmIterator> it(deleted.newIterator());
        while (CmObject* o = it->next())
            tree->removeEntryByObject(o);
    }
    decRef();
}

void AutoBrowseNode::getSubNodes(CmContainer& out)
{
    listFolderRows(this, out);
}

bool AutoBrowseNode::acceptFilter(const AutoBrowseFilter& filter)
{
    if (filterGeneration == filter.generation)
        return true;
    if (filter.generation < filterGeneration)
        return false;
    AutoBrowseDB* db = AutoBrowseDB::instance();
    bool accepted = db && db->folderMatchesFilter(filter, getPath());
    filterGeneration = accepted ? filter.generation : filter.generation + 1;
    return accepted;
}

// A filter that readFilter can turn into an AutoBrowseFilter goes to the cached overload above;
// without that access, or when it declines, the filter judges the node directly. No filter means
// the node shows.
bool AutoBrowseNode::acceptFilter(IBrowserNodeFilter* filter)
{
    if (filter == nullptr)
        return true;
    AutoBrowseFilter read;
    const ImportPageAccess& access = getImportPageAccess();
    if (access.readFilter && access.readFilter(filter, read))
        return acceptFilter(read);
    return filter->accepts(this);
}

// True tells the caller that the refresh is dealt with, also when the node is in no tree; on false
// BrowserController lists the entry again itself.
bool AutoBrowseNode::refresh()
{
    GTree* tree = importTreeOf(this);
    if (tree == nullptr)
        return true;
    AutoBrowseController* controller = new AutoBrowseController(tree);
    if (getPath())
        controller->addFolder(getPath());
    // While the folder is rescanned the page's filter rejects every
    // auto-browse node without asking the database.
    CmObject* page = findImportController(this);
    const ImportPageAccess& access = getImportPageAccess();
    if (page && access.beginRescan)
        access.beginRescan(page);
    controller->runDialog();
    if (page && access.endRescan)
        access.endRescan(page);
    controller->decRef();
    return true;
}

// Works on the whole pending list, not just this node. Nodes of other classes go to passedOn for
// their own class to delete; archive folders are skipped without being passed on. The tree entries
// stay in place here: the caller removes those of the objects in deleted.
void AutoBrowseNode::deleteNodes(CmContainer& pending, CmContainer& deleted, CmContainer& passedOn)
{
    GTree* tree = importTreeOf(this);
    AutoBrowseDB* db = AutoBrowseDB::instance();
    if (tree == nullptr || db == nullptr)
        return;
    GTreeEntry* rootEntry = tree->getRoot();
    // On the import page the user sees the database being updated.
    std::unique_ptr<UDialogHook> progress;
    if (findImportController(this)) {
        progress = std::make_unique<UDialogHook>("Updating Brisel database ...", "Updating Brisel database ...", 0);
        progress->setMax(1000);
        progress->begin();
    }
    auto step = [&progress] {
        if (progress)
            progress->addValue(1);
    };
    db->beginTransaction();
    std::unique_ptr<CmIterator> it(pending.newIterator());
    while (CmObject* o = it->next()) {
        AutoBrowseNode* node = cmCast<AutoBrowseNode>(o);
        if (node == nullptr || cmCast<AutoBrowseArchiveFolder>(o)) {
            if (node == nullptr)
                passedOn.add(o);
            continue;
        }
        step();
        db->removeEntry(node->getPath());
        // The tree may hold an equal node rather than this very object, and callers look entries
        // up by object, so the entry's own object is reported.
        CmObject* drop = node;
        if (GTreeEntry* entry = tree->findEntryEqual(node)) {
            drop = entry->getObject();
            // An ancestor left with nothing but this folder goes with it.
            for (GTreeEntry* up = entry->getParentEntry(); up && up != rootEntry && up->countChildren(false) <= 1;
                 up = up->getParentEntry()) {
                // With Kits alone in Drums, and Drums in a Samples folder that has other children,
                // the climb stops below Samples and drop ends as Drums.
                step();
                drop = up->getObject();
            }
        }
        // Two pending folders can climb to the same ancestor, which must be reported once.
        if (drop && !deleted.contains(drop))
            deleted.add(drop);
    }
    db->endTransaction();
    if (progress)
        progress->end();
}

// Rows to nodes --------------------------------------------------------------

BrowserNode* createAutoBrowseNode(FPath* path, int32_t categ, BrowserNode* parent)
{
    // The caller keeps its reference to path: folder nodes get a clone, because their constructor
    // takes over what it is given and FolderRow releases its path with the next row.
    if (path == nullptr)
        return nullptr;
    if (path->isFolder()) {
        const FUrl* url = cmCast<FUrl>(path);
        if (url == nullptr)
            return new AutoBrowseNode(parent, static_cast<FPath*>(path->clone()));
        auto* folder = new AutoBrowseArchiveFolder(parent, static_cast<FPath*>(path->clone()));
        // An archive's root shows the archive's own name while it is mounted.
        auto* fileSystem = dynamic_cast<FVstFileSystem*>(vstFileSystem());
        // An empty file part marks the archive's root. Folders deeper in the archive, and roots
        // whose archive has no info, keep the name they were built with.
        ArchiveInfo* info = url->getFile().isEmpty() && fileSystem ? fileSystem->getArchiveInfo(url->getHost().text())
                                                                   : nullptr;
        if (info) {
            FTypes::String friendly;
            info->getValue(friendly, "FriendlyName");
            if (!friendly.isEmpty())
                folder->setName(friendly.text());
        }
        return folder;
    }
    BrowserNode* node = createNodeForFileType(parent, path);
    if (node && categ >= 0)
        if (AutoBrowseCategorySetter setter = gAutoBrowseCategorySetter.load())
            setter(node, categ);
    return node;
}

// Appends new nodes with their creation reference, which the receiver must pass on or release. A
// folder without a row appends nothing.
void listFolderRows(BrowserNode* node, CmContainer& out)
{
    AutoBrowseDB* db = AutoBrowseDB::instance();
    if (db == nullptr)
        return;
    FPath* folder = node ? node->getPath() : nullptr;
    std::unique_ptr<FolderCursor> cursor
        = folder ? FolderCursor::openChildren(*db, folder) : FolderCursor::openTopLevel(*db);
    if (!cursor)
        return;
    FolderRow row;
    int64_t previous = -1;
    // Stops when the same row id comes twice running, so a cursor that does not move on cannot
    // loop for ever.
    while (cursor->next(row) && row.id != previous) {
        previous = row.id;
        if (BrowserNode* child = createAutoBrowseNode(row.path, row.categ, node))
            out.add(child);
    }
}

void fillAutoBrowseTreeRoot(GTree* tree)
{
    if (tree == nullptr || tree->getRoot() == nullptr)
        return;
    // Reading the database's top level can take a moment.
    UWaitCursorScope wait(true);
    GTreeEntry* rootEntry = tree->getRoot();
    CmLinkedList nodes;
    listFolderRows(cmCast<BrowserNode>(rootEntry->getObject()), nodes);
    std::unique_ptr<CmIterator> it(nodes.newIterator());
    while (CmObject* o = it->next()) {
        tree->addEntry(rootEntry, o);
        if (tree->getFlags() & GTree::kRetainsObjects)
            o->decRef();
    }
    tree->expandEntry(rootEntry, true);
    tree->deferChanged();
}

// Recurses on the parent text until parentOfText gives an empty one, which maps to the tree's root
// entry, then finds or inserts one level on the way back from each call. With create unset, a
// missing ancestor makes the whole search null and nothing is added.
GTreeEntry* findOrCreateEntry(GTree* tree, const FPath* path, bool create)
{
    if (tree == nullptr || tree->getRoot() == nullptr || path == nullptr)
        return nullptr;
    const std::string text = autoBrowsePathText(path);
    const std::string parentText = parentOfText(text);
    GTreeEntry* parentEntry = nullptr;
    if (parentText.empty()) {
        parentEntry = tree->getRoot();
    } else {
        FPath* parentPath = pathFromText(parentText.c_str(), true);
        parentEntry = findOrCreateEntry(tree, parentPath, create);
        parentPath->decRef();
    }
    if (parentEntry == nullptr)
        return nullptr;
    const std::string key = nameOfText(text);
    const bool isFolder = path->isFolder();
    const bool isUrl = cmCast<FUrl>(path) != nullptr;
    int32_t index = 0;
    // index counts the siblings passed and becomes the insert position. For Drums among Bass and
    // Kicks, Bass sorts lower and moves index to 1, Kicks sorts higher and ends the loop, so the
    // new entry goes in at 1, between them.
    for (GTreeEntry* child = parentEntry->firstChild(); child; child = child->nextSibling(), ++index) {
        BrowserNode* node = cmCast<BrowserNode>(child->getObject());
        FPath* childPath = node ? node->getPath() : nullptr;
        // Folders come first among siblings: a wanted folder stops at the first child that is no
        // folder or has no path, a wanted file steps over such children.
        if (childPath == nullptr || childPath->isFolder() != isFolder) {
            if (isFolder)
                break;
            continue;
        }
        std::string childText = autoBrowsePathText(childPath);
        if (childText == text) {
            if (isFolder && create)
                tree->expandEntry(child, true);
            return child;
        }
        // Names equal but for case sort by their bytes, so "A" and "a" both find their place.
        int c = strcasecmp(nameOfText(childText).c_str(), key.c_str());
        if (c == 0)
            c = nameOfText(childText).compare(key);
        // An archive path does not stop at a native sibling, since archive entries sort after
        // those.
        if (c > 0 && (!isUrl || cmCast<FUrl>(childPath)))
            break;
    }
    if (!create)
        return nullptr;
    BrowserNode* parentNode = cmCast<BrowserNode>(parentEntry->getObject());
    BrowserNode* node = isFolder ? new AutoBrowseNode(parentNode, static_cast<FPath*>(path->clone()))
                                 : createNodeForPath(parentNode, const_cast<FPath*>(path));
    if (node == nullptr)
        return nullptr;
    GTreeEntry* entry = tree->addEntry(parentEntry, node, index);
    // With no entry nobody took the node, and a retaining tree holds its own reference; in both
    // cases the creation reference goes here.
    if (entry == nullptr || (tree->getFlags() & GTree::kRetainsObjects))
        node->decRef();
    tree->expandEntry(parentEntry, true);
    return entry;
}
