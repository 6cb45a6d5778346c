/*
 * Carries out the browser's changes to local disks: new folders, renames, deletions and drops.
 * Code at the end of the unit hands four of the functions to the file nodes as a table of pointers
 * while statics are initialised. An operation resolves the node to a native path, puts its
 * question to the user, works on the disk, and only after success touches tree entries or database
 * records. Deletion leaves the tree alone and reports the removed nodes to its caller. The name
 * prompt and the fallback flag for moves are shared by all calls and have no lock.
 */
#include "sampler/browser/folderoperations.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fdefaults.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gtree.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucommondialog.h"
#include "platform/fs/trash.h"
#include "platform/fs/volumes.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browserbase/browsernode.h"

#include <memory>
#include <vector>

namespace BrowserFolderOps {

namespace {

bool commonAskText(const char* title, const char* prompt, const char* initial, std::string& answer)
{
    return UCommonDialog::askText(title, prompt, initial, answer, false);
}

// Never null, because setAskText puts the default back when it is given null. The callers
// therefore call it without a test.
AskText gFolderOpsAskText = &commonAskText;
// Fallback for getDontAskForMove when there is no pool or the pool has no value for the key.
// setDontAskForMove writes it in every case.
bool gFolderOpsDontAsk = false;

FNPath* nativePathOf(const BrowserNode* node)
{
    // A path of another class gives null just as a missing node does, so callers read null as
    // "nothing on the local disk".
    return node ? cmCast<FNPath>(node->getPath()) : nullptr;
}

FNFileSystem* nativeFileSystem()
{
    return cmCast<FNFileSystem>(gFileSystem);
}

GTree* folderOpsTreeOf(BrowserNode* node)
{
    // Nodes do not store their tree; it is looked up by name on their root. A null result is no
    // error: the disk work goes ahead and only the tree update is left out.
    RootNode* root = node ? node->getRoot() : nullptr;
    return root ? cmCast<GTree>(root->getObject("GTree")) : nullptr;
}

GTreeEntry* folderOpsEntryOf(GTree* tree, BrowserNode* node)
{
    if (tree == nullptr || node == nullptr)
        return nullptr;
    // The root entry is tested first, so a parent that is the root node itself resolves like a
    // listed one.
    if (tree->getRoot() && tree->getRoot()->getObject() == node)
        return tree->getRoot();
    return tree->findEntryByObject(node);
}

// Puts the node under its parent's entry (at its sorted place when asked).
// The tree takes over the caller's reference; without an entry for the
// parent the node goes.
void folderOpsAddNode(GTree* tree, BrowserNode* parent, BrowserNode* node, bool sorted)
{
    GTreeEntry* parentEntry = folderOpsEntryOf(tree, parent);
    if (parentEntry == nullptr) {
        node->decRef();
        return;
    }
    // Index -1 leaves the place to addEntry. When sorting, the loop counts the siblings that do
    // not belong after the new node: with A, C, D listed and B added it stops at C with index 1.
    // If no sibling is greater, the index ends up as the number of children. Equal names go behind
    // the existing ones.
    int32_t index = -1;
    if (sorted) {
        index = 0;
        for (GTreeEntry* c = parentEntry->firstChild(); c; c = c->nextSibling(), ++index)
            if (c->getObject() && node->compare(c->getObject()) < 0)
                break;
    }
    // Our reference is dropped in two cases: the entry was not made, or the tree holds references
    // of its own. Otherwise it stays with the tree, and dropping it here would free a node still
    // on show.
    if (tree->addEntry(parentEntry, node, index) == nullptr || (tree->getFlags() & GTree::kRetainsObjects))
        node->decRef();
}

std::string appendPathList(std::string text, const std::vector<std::string>& paths)
{
    for (const std::string& p : paths)
        text += p + "\n";
    return text;
}

std::string volumeRootOf(const std::string& path)
{
    platform::fs::Volume v;
    // An unknown volume gives an empty string, which acceptDrop does not count as a different
    // volume.
    return platform::fs::volumeOf(path, v) ? v.root : std::string();
}

} // namespace

AskText setAskText(AskText ask)
{
    // The previous function is returned so that a test can put it back afterwards.
    AskText old = gFolderOpsAskText;
    gFolderOpsAskText = ask ? ask : &commonAskText;
    return old;
}

void setDontAskForMove(bool on)
{
    gFolderOpsDontAsk = on;
    if (gDefaultPool)
        gDefaultPool->setInt("browser", "DontAskForMove", on ? 1 : 0);
}

bool getDontAskForMove()
{
    int32_t value = 0;
    // A value in the pool wins over the process flag, and only exactly 1 counts as on.
    if (gDefaultPool && gDefaultPool->getInt("browser", "DontAskForMove", value))
        return value == 1;
    return gFolderOpsDontAsk;
}

bool isAcceptableName(const std::string& name)
{
    // A slash would turn the name into a path, and an embedded NUL would cut it short at the
    // c_str() calls that pass it on.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

bool makeNewFolder(BrowserNode* node)
{
    FNPath* at = nativePathOf(node);
    FNFileSystem* fs = nativeFileSystem();
    if (at == nullptr || fs == nullptr)
        return false;
    GTree* tree = folderOpsTreeOf(node);
    BrowserNode* parent = node;
    // Works on a clone because the path is changed step by step; the node's own path must keep its
    // location. Paths are reference counted, hence the decRef deleter.
    auto path = std::unique_ptr<FNPath, void (*)(FNPath*)>(at->clone(), [](FNPath* p) { p->decRef(); });
    // For a file the new folder goes beside it, so parent node and path both move up one level and
    // stay a matching pair.
    if (!at->isFolder()) {
        parent = node->getParent();
        path->ascend();
    }
    path->descend("New Folder", FPath::kFolder);
    path->makeUnique();
    std::string answer;
    if (!gFolderOpsAskText("New Folder", "New Folder", path->getName(), answer))
        return false;
    if (!isAcceptableName(answer))
        return false;
    path->setName(answer.c_str());
    // The path was made unique before for the proposal; the typed name may be taken too, so this
    // is repeated. The folder made can therefore bear another name than the one typed.
    path->makeUnique();
    if (!fs->createFolder(path.get()))
        return false;
    // The node gets a clone, since the local path is released on return. The new node's reference
    // passes to folderOpsAddNode.
    if (tree)
        folderOpsAddNode(tree, parent, new FolderNode(parent, path->clone()), true);
    return true;
}

bool renameFile(BrowserNode* node)
{
    FNPath* path = nativePathOf(node);
    FNFileSystem* fs = nativeFileSystem();
    if (path == nullptr || fs == nullptr || path->isRoot())
        return false;
    std::string current = path->getName();
    std::string answer;
    // An unchanged name counts as nothing renamed and returns without an alert.
    if (!gFolderOpsAskText("Rename", "New Name:", current.c_str(), answer) || answer == current)
        return false;
    if (!isAcceptableName(answer)) {
        UAlert::show(translateLiteral(path->isFolder() ? "Could not rename folder." : "Could not rename file."));
        return false;
    }
    // The database needs the old and the new location. The node's own path goes through the
    // rename, so the old one is kept as a clone first.
    auto old = std::unique_ptr<FNPath, void (*)(FNPath*)>(path->clone(), [](FNPath* p) { p->decRef(); });
    if (!fs->rename(path, answer.c_str())) {
        UAlert::show(translateLiteral(path->isFolder() ? "Could not rename folder." : "Could not rename file."));
        return false;
    }
    node->setName(answer.c_str());
    if (AutoBrowseDB* db = AutoBrowseDB::instance())
        db->moveEntry(old.get(), path);
    return true;
}

void deleteFromDisk(CmContainer& pending, CmContainer& deleted, CmContainer& passedOn)
{
    // Sorting the nodes out first gives the question its count. The pointers are borrowed from the
    // pending container, and passedOn is filled even if the user cancels afterwards.
    std::vector<BrowserNode*> candidates;
    {
        std::unique_ptr<CmIterator> it(pending.newIterator());
        while (CmObject* o = it->next()) {
            BrowserNode* node = cmCast<BrowserNode>(o);
            if (node && nativePathOf(node))
                candidates.push_back(node);
            else
                passedOn.add(o);
        }
    }
    if (candidates.empty())
        return;
    FTypes::String question;
    if (candidates.size() == 1)
        question.printf(translateLiteral("Do you really want to delete %s from disk?"), candidates[0]->getName());
    else
        question.printf(translateLiteral("Do you really want delete %d items from disk?"), int32_t(candidates.size()));
    if (UAlert::ask(question.text(), translateLiteral("Remove"), translateLiteral("Cancel")) != 1)
        return;
    FNFileSystem* fs = nativeFileSystem();
    AutoBrowseDB* db = AutoBrowseDB::instance();
    for (BrowserNode* node : candidates) {
        FNPath* path = nativePathOf(node);
        std::string text = path->getNativePath().text();
        bool gone = platform::fs::moveToTrash(text);
        // Deleting outright is tried only when the trash did not take the item.
        if (!gone && fs)
            gone = path->isFolder() ? fs->deleteFolder(path, true) : fs->deleteFile(path);
        // An item that neither way removed stays out of the deleted list and keeps its database
        // record.
        if (!gone)
            continue;
        deleted.add(node);
        if (db)
            db->removeEntry(path);
    }
}

bool canAcceptDrop(FolderNode* folder, CmObject* dragged, int32_t modifiers)
{
    if ((modifiers & 1) == 0)
        return false;
    // Without a dragged object the answer depends on the folder alone.
    if (dragged == nullptr)
        return nativePathOf(folder) != nullptr;
    return nativePathOf(cmCast<BrowserNode>(dragged)) != nullptr;
}

// Returns true on every path, cancelling and failures included, so the result does not tell
// whether anything was moved.
bool acceptDrop(FolderNode* folder, CmContainer& dragged)
{
    FNPath* target = nativePathOf(folder);
    FNFileSystem* fs = nativeFileSystem();
    if (target == nullptr || fs == nullptr)
        return true;
    const std::string targetText = target->getNativePath().text();
    const std::string targetVolume = volumeRootOf(targetText);
    std::vector<BrowserNode*> nodes;
    std::vector<std::string> sources;
    // One decision holds for the whole drop: if the target is on volume A and the items come from
    // A and B, all of them are copied. An unknown volume on either side does not switch to
    // copying.
    bool copy = false;
    {
        std::unique_ptr<CmIterator> it(dragged.newIterator());
        while (CmObject* o = it->next()) {
            BrowserNode* node = cmCast<BrowserNode>(o);
            FNPath* p = nativePathOf(node);
            if (p == nullptr)
                continue;
            nodes.push_back(node);
            sources.push_back(p->getNativePath().text());
            std::string volume = volumeRootOf(sources.back());
            if (!targetVolume.empty() && !volume.empty() && volume != targetVolume)
                copy = true;
        }
    }
    bool dontAsk = getDontAskForMove();
    if (!dontAsk) {
        FTypes::String question;
        question.printf(translateLiteral(copy ? "Do you want to copy these file(s)/folder(s) to\n%s:\n\n"
                                              : "Do you want to move these file(s)/folder(s) into\n%s:\n\n"),
            targetText.c_str());
        std::string text = appendPathList(question.text(), sources);
        if (UAlert::ask(text.c_str(), translateLiteral(copy ? "Copy" : "Move"), translateLiteral("Cancel"), nullptr,
                &dontAsk)
            != 1)
            return true;
    }
    // Reached only after consent or when no question was due, so a cancelled alert never changes
    // the setting.
    setDontAskForMove(dontAsk);
    GTree* tree = folderOpsTreeOf(folder);
    AutoBrowseDB* db = AutoBrowseDB::instance();
    std::vector<std::string> failed;
    for (size_t i = 0; i < nodes.size(); ++i) {
        BrowserNode* node = nodes[i];
        FNPath* source = nativePathOf(node);
        // An earlier item of the same drop may have taken this one along, such as a file dragged
        // together with its folder. It is skipped without being listed as failed.
        if (!fs->fileExists(source))
            continue;
        auto dest = std::unique_ptr<FNPath, void (*)(FNPath*)>(target->clone(), [](FNPath* p) { p->decRef(); });
        dest->descend(source->getName(), source->getKind());
        if (copy) {
            FPath* made = source->isFolder() ? nullptr : fs->copyFile(source, dest.get());
            if (made == nullptr) {
                failed.push_back(sources[i]);
                continue;
            }
            // copyFile may return another path object than the one passed in; that one has to be
            // released here.
            if (made != dest.get())
                made->release();
            if (tree) {
                BrowserNode* added = dest->isFolder() ? new FolderNode(folder, dest->clone())
                                                      : createNodeForPath(folder, dest.get());
                if (added)
                    folderOpsAddNode(tree, folder, added, false);
            }
            continue;
        }
        if (!fs->move(source, dest.get(), false)) {
            failed.push_back(sources[i]);
            continue;
        }
        // The database must be told before the assign below, while source still holds the old
        // location.
        if (db)
            db->moveEntry(source, dest.get());
        source->assign(*dest);
        if (tree) {
            // Removing the entry may drop the last reference to the node. The extra one keeps it
            // alive and is then taken over by folderOpsAddNode.
            node->incRef();
            tree->removeEntryByObject(node);
            folderOpsAddNode(tree, folder, node, false);
        }
    }
    if (!failed.empty()) {
        FTypes::String message;
        message.printf(translateLiteral(copy ? "These file(s) or folder(s) could not be copied to \n%s:\n\n"
                                             : "These file(s) or folder(s) could not be moved into\n%s:\n\n"),
            targetText.c_str());
        UAlert::show(appendPathList(message.text(), failed).c_str());
    }
    return true;
}

} // namespace BrowserFolderOps

namespace {

// The file nodes' commands, deleting and drops do their disk work here.
const bool folderOpsInstalled = [] {
    // Runs once during static initialisation; the constant exists only for this effect.
    FileNodeOperations operations;
    operations.makeNewFolder = &BrowserFolderOps::makeNewFolder;
    operations.renameFile = &BrowserFolderOps::renameFile;
    operations.deleteFromDisk = &BrowserFolderOps::deleteFromDisk;
    operations.acceptDrop = &BrowserFolderOps::acceptDrop;
    setFileNodeOperations(operations);
    return true;
}();

} // namespace
