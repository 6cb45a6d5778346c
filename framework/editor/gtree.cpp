/*
 * Keeps a tree of entries over data objects and fills it on demand: loadChildren asks the informer
 * what lies under a folder and adds an entry for each object, and hasChildren, expandEntry and
 * markEntry set it off. When the entries concerned stand for objects, removals and moves go to the
 * informer first, and a refusal leaves the entries in place. An entry changing lists is kept alive
 * by an extra reference, and the informer's viewers let go of entries before a removal or reload
 * frees them.
 */
#include "framework/editor/gtree.h"

#include "framework/core/fdependencies.h"
#include "framework/editor/gtreeinformer.h"
#include "framework/files/ffilearchive.h"

#include <cstdint>
#include <vector>

CM_IMPLEMENT_CLASS_VERSION(GTree, CmObject, 2)
CM_IMPLEMENT_CLASS(GContainerTree, GTree)

namespace {

// The entries of a container that are tree entries, in its order.
std::vector<GTreeEntry*> gtreeEntriesOf(CmContainer& entries)
{
    // Copied out so that callers can unlink entries while they walk the result. The pointers are
    // bare, so a caller that needs the entries to survive adds references.
    std::vector<GTreeEntry*> out;
    CmIterator* it = entries.newIterator();
    while (!it->isDone())
        if (auto* e = cmCast<GTreeEntry>(it->next()))
            out.push_back(e);
    delete it;
    return out;
}

bool gtreeIsUnloadedFolder(const GTreeEntry* e)
{
    // Both bits are masked and compared with kFolder alone: 0x0200 passes, 0x0300 is already
    // loaded and does not.
    return (e->getFlags() & (GTreeEntry::kFolder | GTreeEntry::kLoaded)) == GTreeEntry::kFolder;
}

CmObject* gtreeMakeArchiveTree(CmObject* rootNode)
{
    return new GTree("", rootNode, GTree::kSortsEntries);
}

const struct GTreeArchiveHookInstaller
{
    GTreeArchiveHookInstaller() { installArchiveTreeFactory(); }
} gtreeArchiveHookInstaller;

} // namespace

void installArchiveTreeFactory()
{
    FFileArchive::setTreeFactory(&gtreeMakeArchiveTree);
}

GTree::GTree()
    : root(new GTreeEntry(this, nullptr, nullptr, nullptr))
{
}

GTree::GTree(const char* name, CmObject* object, uint32_t f)
    : flags(f)
{
    root = new GTreeEntry(this, name, nullptr, object);
}

GTree::GTree(const GTree& other)
    : CmObject(other)
    , flags(other.flags)
    , lastID(other.lastID)
    , root(other.root)
    , informer(other.informer)
{
    // Both trees share one root entry, so a change below it shows in both.
    if (root)
        root->incRef();
    if (informer)
        informer->incRef();
}

GTree::~GTree()
{
    // takeOver may have left a deferred change pending, which must not be delivered for a
    // destroyed tree.
    if (gDependencies)
        gDependencies->cancelDeferred(this);
    replaceRoot(nullptr);
    // The informer clears the link when it goes first; a link still set here
    // is a reference the tree was given.
    if (GTreeInformer* i = informer) {
        informer = nullptr;
        i->decRef();
    }
}

void GTree::replaceRoot(GTreeEntry* entry)
{
    // Takes over the caller's reference to the new entry. The old root is released last, so
    // whatever its destruction sets off already finds the new one in place.
    GTreeEntry* old = root;
    root = entry;
    if (root)
        root->parent = this;
    if (old)
        old->decRef();
}

void GTree::setRootObject(CmObject* object)
{
    // The old entries go with their root, so numbering starts again and the next added entry gets
    // ID 1.
    lastID = 0;
    replaceRoot(new GTreeEntry(this, nullptr, nullptr, object));
    markModified();
}

void GTree::takeOver(GTree& other)
{
    if (&other == this)
        return;
    GTreeEntry* taken = other.root;
    // The root's one reference moves across without a count change, so the other tree must forget
    // the pointer or both would release it.
    other.root = nullptr;
    replaceRoot(taken);
    lastID = other.lastID;
    flags = other.flags;
    if (root)
        expandEntry(root, true);
    deferChanged(kChanged);
}

void GTree::releaseFromViewers(GTreeEntry* entry)
{
    if (informer && entry)
        informer->releaseEntry(entry);
}

void GTree::releaseChildrenFromViewers(GTreeEntry* parent)
{
    if (!informer || !parent || !parent->children)
        return;
    // A shared list, or a child held elsewhere, outlives the release (a page
    // that puts its saved entries back relies on that): only what goes is let go.
    if (parent->children->getRefCount() != 1)
        return;
    for (GTreeEntry* child = parent->firstChild(); child; child = child->nextSibling())
        if (child->getRefCount() == 1)
            informer->releaseEntry(child);
}

void GTree::clearRoot()
{
    if (!root)
        return;
    releaseChildrenFromViewers(root);
    root->releaseChildren();
    // The root entry itself stays. With the bit cleared, the next loadChildren asks the informer
    // again instead of taking the root for an empty folder.
    root->flags &= uint16_t(~GTreeEntry::kLoaded);
    root->invalidateCounts();
    markModified();
}

bool GTree::hasChildren(GTreeEntry* entry, bool foldersOnly)
{
    if (!entry)
        return false;
    if (!entry->hasChildren()) {
        // An answer of 0 or more from the informer settles the question without making entries.
        // Below zero means it cannot tell, and only a load will.
        int32_t known = -1;
        if (informer && entry->object)
            known = informer->hasChildren(entry->object, foldersOnly);
        if (known >= 0)
            return known > 0;
        if (!loadChildren(entry))
            return false;
    }
    return foldersOnly ? entry->countFolders(false) > 0 : entry->hasChildren();
}

GTreeEntry* GTree::addEntry(GTreeEntry* parent, const char* name, CmObject* object, int32_t index)
{
    // A stored tree may already hold the highest ID.
    if (!parent || !root || lastID == INT32_MAX)
        return nullptr;
    auto* entry = new GTreeEntry(this, name, parent, object);
    // The first entry gets ID 1. A placement that fails below has still used up its number, so
    // gaps are possible.
    entry->id = ++lastID;
    // The default flags include kFolder, so only a clear no from the informer takes it away:
    // 0x0260 becomes 0x0060.
    if (informer && object && !informer->isFolder(object, parent))
        entry->flags &= uint16_t(~GTreeEntry::kFolder);
    if (!parent->placeChild(entry, index, this)) {
        entry->parent = nullptr;
        entry->decRef();
        return nullptr;
    }
    markModified();
    parent->invalidateCounts();
    return entry;
}

bool GTree::insertEntry(GTreeEntry* parent, GTreeEntry* entry, int32_t index)
{
    if (!entry)
        return false;
    // Refuses an entry that contains the parent, which would close a loop, and one that still sits
    // under another parent. The caller's reference is used up on these paths too.
    if (!parent || parent == entry || entry->isAncestorOf(parent, true) || entry->getParentEntry()) {
        entry->decRef();
        return false;
    }
    entry->parent = parent;
    if (informer && entry->object && !informer->isFolder(entry->object, parent))
        entry->flags &= uint16_t(~GTreeEntry::kFolder);
    if (!parent->placeChild(entry, index, this)) {
        entry->parent = nullptr;
        entry->decRef();
        return false;
    }
    parent->invalidateCounts();
    return true;
}

bool GTree::addObjects(GTreeEntry* parent, CmContainer& objects)
{
    if (!informer || !parent || !parent->object)
        return false;
    // The data changes first; a refusal returns before any entry is made.
    if (!informer->insertObjects(objects, parent))
        return false;
    CmIterator* it = objects.newIterator();
    while (!it->isDone())
        if (CmObject* o = it->next())
            addEntry(parent, nullptr, o, -1);
    delete it;
    return true;
}

bool GTree::removeEntry(GTreeEntry* entry)
{
    if (!entry || !root)
        return false;
    GTreeEntry* parent = entry->getParentEntry();
    if (!parent)
        return false;
    // Held across the informer's removal, which may already take the entry
    // out through the object's destruction notice.
    entry->incRef();
    if (informer && parent->object && entry->object) {
        CmLinkedList objects;
        objects.add(entry->object);
        if (!informer->removeObjects(objects, parent->object)) {
            entry->decRef();
            return false;
        }
    } else {
        markModified();
    }
    // This answer stands only when the informer's call has already taken the entry out: true for a
    // tree with kDependents, false otherwise. An entry still under its parent is let go by the
    // viewers and removed here, and removeChild decides.
    bool removed = (flags & kDependents) != 0;
    if (entry->getParentEntry() == parent) {
        releaseFromViewers(entry);
        removed = parent->removeChild(entry);
    }
    entry->decRef();
    return removed;
}

bool GTree::takeOutAll(GTreeEntry* parent, CmContainer& entries)
{
    // An entry that has already left the parent is passed over, as removeChild only answers false
    // for it.
    for (GTreeEntry* e : gtreeEntriesOf(entries))
        parent->removeChild(e);
    return true;
}

bool GTree::removeEntries(CmContainer& entries)
{
    std::vector<GTreeEntry*> all = gtreeEntriesOf(entries);
    if (all.empty() || !root)
        return false;
    GTreeEntry* parent = all.front()->getParentEntry();
    // The informer is given a single parent object for the whole batch, so entries from different
    // parents are refused before anything changes.
    for (GTreeEntry* e : all)
        if (!parent || e->getParentEntry() != parent)
            return false;
    // The vector holds bare pointers, and the informer's removal may release entries before the
    // loops below reach them.
    for (GTreeEntry* e : all)
        e->incRef();
    bool removed = true;
    if (informer && parent->object) {
        CmLinkedList objects;
        // Entries without an object are not reported to the informer but leave the tree with the
        // rest.
        for (GTreeEntry* e : all)
            if (e->object)
                objects.add(e->object);
        removed = informer->removeObjects(objects, parent->object);
    } else {
        markModified();
    }
    if (removed) {
        for (GTreeEntry* e : all)
            if (e->getParentEntry() == parent)
                releaseFromViewers(e);
        takeOutAll(parent, entries);
    }
    for (GTreeEntry* e : all)
        e->decRef();
    return removed;
}

bool GTree::moveEntry(GTreeEntry* entry, GTreeEntry* target)
{
    if (!entry || !target || !root)
        return false;
    GTreeEntry* parent = entry->getParentEntry();
    // The root has no parent entry and cannot move. A target inside the moved entry would cut the
    // branch off from the tree as a loop.
    if (!parent || target == entry || entry->isAncestorOf(target, true))
        return false;
    if (informer && entry->object && parent->object && target->object) {
        // Has to come before the move: once the moved entry is a child of the target, loadChildren
        // turns the target away and its other children would never be fetched.
        if (gtreeIsUnloadedFolder(target))
            loadChildren(target);
        CmLinkedList objects;
        objects.add(entry->object);
        if (!informer->moveObjects(objects, parent->object, target->object))
            return false;
    }
    // Replaces the reference that removeChild releases, and passes to whichever list takes the
    // entry next.
    entry->incRef();
    parent->removeChild(entry);
    entry->parent = target;
    if (target->placeChild(entry, -1, this)) {
        target->invalidateCounts();
        if (!(parent->flags & GTreeEntry::kLoaded) || !(target->flags & GTreeEntry::kLoaded))
            markModified();
        return true;
    }
    // The target refused, so the entry goes back under its old parent, not necessarily at its old
    // position. If that fails as well, the reference is dropped.
    entry->parent = parent;
    if (!parent->placeChild(entry, -1, this)) {
        entry->parent = nullptr;
        entry->decRef();
    }
    return false;
}

bool GTree::moveEntries(CmContainer& entries, GTreeEntry* target)
{
    std::vector<GTreeEntry*> all = gtreeEntriesOf(entries);
    if (all.empty() || !target || !root)
        return false;
    GTreeEntry* parent = all.front()->getParentEntry();
    // The whole batch is checked before the informer is asked, so one bad entry stops the move
    // with nothing changed.
    for (GTreeEntry* e : all)
        if (!parent || e->getParentEntry() != parent || e == target || e->isAncestorOf(target, true))
            return false;
    if (informer && parent->object && target->object) {
        if (gtreeIsUnloadedFolder(target))
            loadChildren(target);
        CmLinkedList objects;
        for (GTreeEntry* e : all)
            if (e->object)
                objects.add(e->object);
        if (!informer->moveObjects(objects, parent->object, target->object))
            return false;
        if (flags & kDependents) {
            markModified();
            return true;
        }
        if ((parent->flags & GTreeEntry::kLoaded) && (target->flags & GTreeEntry::kLoaded)) {
            // Two separate folders are both refreshed; when one lies inside the other, only the
            // outer one is.
            if (!parent->isAncestorOf(target, true))
                informer->updateEntry(target, false, true);
            if (!target->isAncestorOf(parent, true))
                informer->updateEntry(parent, false, true);
            return true;
        }
    }
    for (GTreeEntry* e : all) {
        e->incRef();
        parent->removeChild(e);
        e->parent = target;
        if (!target->placeChild(e, -1, this)) {
            e->parent = parent;
            if (!parent->placeChild(e, -1, this)) {
                e->parent = nullptr;
                e->decRef();
            }
        }
    }
    target->invalidateCounts();
    markModified();
    return true;
}

bool GTree::loadChildren(GTreeEntry* entry)
{
    if (!informer || !entry || !(entry->flags & GTreeEntry::kFolder) || !entry->object || entry->hasChildren())
        return false;
    // Only an entry without children gets this far, so the bit means a folder that was loaded and
    // found empty. It is not asked again until the bit is cleared.
    if (entry->flags & GTreeEntry::kLoaded)
        return true;
    // The informer keeps its objects alive (or hands its reference over
    // through tree flag 0x01); the list holds none.
    CmLinkedList objects;
    int32_t result = 0;
    // getChildObjects is asked only when getChildEntries declines. If both decline, the entry
    // stays unloaded and a later call tries again.
    if (!informer->getChildEntries(entry, objects, result) && !informer->getChildObjects(entry->object, objects, result))
        return false;
    entry->flags |= GTreeEntry::kLoaded;
    entry->invalidateCounts();
    bool sorted = (flags & kSortsEntries) != 0;
    // Bit 0x1 reverses the tree's setting for this folder: under kSortsEntries the folder becomes
    // unsorted, otherwise sorted. Bit 0x2 leaves that flag alone but keeps the children in the
    // order they came.
    if (result & 0x1)
        sorted = !sorted;
    if (objects.isEmpty()) {
        entry->setFlags(GTreeEntry::kSorted, sorted);
        return true;
    }
    // Appended as they come and sorted once at the end: the order a sorted
    // insertion of each would give, without a walk of the list per entry
    // (a folder may hold tens of thousands).
    const bool sortAfter = !(result & 0x2) && sorted;
    entry->setFlags(GTreeEntry::kSorted, false);
    CmLinkedListIterator it(objects);
    while (!it.isDone())
        if (CmObject* o = it.next())
            if (GTreeEntry* added = addEntry(entry, nullptr, o, -1); added && sortAfter)
                added->flags |= GTreeEntry::kSorted;
    entry->setFlags(GTreeEntry::kSorted, sorted);
    if (sortAfter)
        entry->sortChildren(this);
    return true;
}

bool GTree::reloadEntry(GTreeEntry* entry)
{
    if (!entry)
        return false;
    if (!(entry->flags & GTreeEntry::kFolder))
        return true;
    // loadChildren returns early for a loaded entry and refuses one with children, so both the bit
    // and the children must go first.
    entry->flags &= uint16_t(~GTreeEntry::kLoaded);
    entry->invalidateCounts();
    releaseChildrenFromViewers(entry);
    entry->releaseChildren();
    if (entry->flags & GTreeEntry::kExpanded) {
        // Collapsing first matters when the folder has become empty: the second call then fails
        // and the entry stays collapsed.
        expandEntry(entry, false);
        expandEntry(entry, true);
        if (entry->flags & GTreeEntry::kSorted)
            entry->sortChildren(this);
    } else {
        loadChildren(entry);
    }
    return true;
}

void GTree::loadAll()
{
    // 9 is kAll (0x01) with kDescend (0x08), the whole tree. Each entry is loaded before the step,
    // so the walk goes on into the children just added.
    GTreeIterator it(this, 9);
    while (GTreeEntry* e = it.current()) {
        loadChildren(e);
        it.next();
    }
}

void GTree::unloadAll()
{
    // The iterator holds no references and the tree must not shrink under it, so the entries are
    // gathered before any is unloaded.
    std::vector<GTreeEntry*> loaded;
    GTreeIterator it(this, 9);
    while (GTreeEntry* e = it.next())
        if (e->flags & GTreeEntry::kLoaded)
            loaded.push_back(e);
    // Deepest first: an outer unload releases what lies inside it.
    for (auto i = loaded.rbegin(); i != loaded.rend(); ++i) {
        GTreeEntry* e = *i;
        e->flags &= uint16_t(~(GTreeEntry::kLoaded | GTreeEntry::kExpanded));
        e->invalidateCounts();
        releaseChildrenFromViewers(e);
        e->releaseChildren();
    }
}

bool GTree::expandEntry(GTreeEntry* entry, bool expand)
{
    if (!entry)
        return false;
    // An entry that has no children even after a load cannot be expanded, while collapsing does
    // not fail.
    if (expand && !entry->hasChildren())
        if (!loadChildren(entry) || !entry->hasChildren())
            return false;
    // Opening or closing changes the visible rows of the ancestors too, so the cached counts are
    // dropped, but only on a real change.
    if (entry->hasFlag(GTreeEntry::kExpanded) != expand)
        entry->invalidateCounts();
    entry->setFlags(GTreeEntry::kExpanded, expand);
    return true;
}

void GTree::expandAll(bool expand)
{
    if (expand) {
        GTreeIterator it(this, 9);
        // Expanding may load children, so it comes before the step that would walk past them.
        while (GTreeEntry* e = it.current()) {
            if (e->isFolder())
                expandEntry(e, true);
            it.next();
        }
        return;
    }
    GTreeIterator it(this, 9);
    while (GTreeEntry* e = it.next())
        if (e != root && e->hasFlag(GTreeEntry::kExpanded))
            expandEntry(e, false);
}

void GTree::markEntry(GTreeEntry* entry, bool on)
{
    if (!entry)
        return;
    if (on) {
        // The result is ignored: an entry that cannot load is marked all the same.
        loadChildren(entry);
        entry->flags |= GTreeEntry::kCurrent;
    } else {
        entry->flags &= uint16_t(~GTreeEntry::kCurrent);
    }
}

int32_t GTree::compareEntries(GTreeEntry* a, GTreeEntry* b)
{
    int32_t result;
    // The informer decides between two objects. Otherwise folders come before the rest, then
    // entries without kEditable before those with it, and names settle what is left.
    if (a->object && b->object && informer) {
        result = informer->compareEntries(a, b);
    } else if (a->isFolder() != b->isFolder()) {
        result = a->isFolder() ? -1 : 1;
    } else if (a->hasFlag(GTreeEntry::kEditable) != b->hasFlag(GTreeEntry::kEditable)) {
        result = a->hasFlag(GTreeEntry::kEditable) ? 1 : -1;
    } else {
        result = a->name.compare(b->name);
    }
    GTreeEntry* parent = a->getParentEntry();
    // A descending key reverses the whole result, not just the names: with a key of -1 a folder's
    // -1 becomes 1, and folders come last.
    return parent && parent->sortKey < 0 ? -result : result;
}

void GTree::sortAll()
{
    if (!root)
        return;
    // Sorting reorders siblings, which would upset a walk in progress, so the entries are listed
    // first.
    std::vector<GTreeEntry*> all;
    GTreeIterator it(this, 9);
    while (GTreeEntry* e = it.next())
        all.push_back(e);
    // compareEntries takes the direction from the parent's key, so the keys are set before any
    // list is sorted.
    for (GTreeEntry* e : all)
        if (e != root)
            e->sortKey = root->sortKey;
    for (GTreeEntry* e : all)
        e->sortChildren(this);
}

void GTree::invalidateAllCounts()
{
    GTreeIterator it(this, 9);
    // invalidateCounts also reaches the ancestors, so a plain entry above one with an object is
    // covered.
    while (GTreeEntry* e = it.next())
        if (e->object)
            e->invalidateCounts();
}

bool GTree::canDragEntry(GTreeEntry* entry, bool nested)
{
    if (!entry || entry == root || !entry->hasFlag(GTreeEntry::kEditable))
        return false;
    if (!informer)
        return true;
    if (entry->object && !informer->canDragObject(entry->object, nested))
        return false;
    // One child that may not be dragged holds back the whole branch. Only children already in the
    // tree are asked; nothing is loaded for this.
    for (GTreeEntry* c = entry->firstChild(); c; c = c->nextSibling())
        if (!canDragEntry(c, true))
            return false;
    return true;
}

bool GTree::canMoveEntry(GTreeEntry* entry, GTreeEntry* target)
{
    if (!entry || !target)
        return false;
    GTreeEntry* parent = entry->getParentEntry();
    // Dropping an entry on its present parent would change nothing and is refused along with the
    // root and the entry itself.
    if (!parent || target == entry || target == parent)
        return false;
    if (!entry->hasFlag(GTreeEntry::kEditable) || !target->hasFlag(GTreeEntry::kAcceptsDrops))
        return false;
    if (informer) {
        if (informer->getInformerFlags() & GTreeInformer::kNoMove)
            return false;
        // An entry without an object is offered to the informer as itself.
        CmObject* what = entry->object ? entry->object : entry;
        CmObject* where = target->object ? target->object : target;
        if (!informer->canDropObject(what, where))
            return false;
    }
    return !entry->isAncestorOf(target, true);
}

bool GTree::canDropObject(GTreeEntry* target, CmObject* object)
{
    if (!target || !target->hasFlag(GTreeEntry::kAcceptsDrops))
        return false;
    // Without an informer the kAcceptsDrops flag alone decides.
    if (!informer)
        return true;
    return informer->canDropObject(object, target->object ? target->object : target);
}

bool GTree::collectSelection(CmContainer& list)
{
    // Without an informer there is no selection to collect, and the answer is false.
    return informer && informer->collectSelection(list, false, nullptr);
}
