/*
 * Implements the nodes of a tree: linking them to objects, placing and sorting children, counting,
 * searching and reacting to the object's notices. A top-level entry's parent link is the tree
 * itself, so climbing by getParentEntry ends there and getTree can read the tree from it. The
 * child list owns a reference to each child; reordering switches that ownership off while links
 * are taken out, so the references survive. Reordering and removal reset rowCache up the chain,
 * while placeChild leaves that and the child's parent link to its caller.
 */
#include "framework/core/fdependencies.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeinformer.h"

#include <algorithm>
#include <vector>

CM_IMPLEMENT_CLASS_VERSION(GTreeEntry, CmIDLink, 3)

GTreeEntry::GTreeEntry() = default;

GTreeEntry::GTreeEntry(GTree* tree, const char* text, CmObject* parentLink, CmObject* o)
    : parent(parentLink ? parentLink : tree)
    , name(text ? text : "")
{
    uint32_t treeFlags = tree ? tree->getFlags() : 0;
    if (treeFlags & GTree::kSortsEntries)
        flags |= kSorted;
    if (treeFlags & GTree::kDependents)
        flags |= kDependent;
    if (treeFlags & GTree::kStoresLoaded)
        flags |= kStoreChildren;
    if (o) {
        bool hold = false;
        // Both modes leave the entry holding one reference: retaining adds a new one, taking uses
        // the caller's. With neither flag the object is only pointed at and must be kept alive
        // elsewhere.
        if (treeFlags & GTree::kRetainsObjects) {
            o->incRef();
            hold = true;
        } else if (treeFlags & GTree::kTakesObjects) {
            hold = true;
        }
        if (hold)
            flags |= kOwnsObject;
        setObjectLink(o, hold, flags & kDependent);
    }
}

// A copy is in no list: it takes none of the original's links.
GTreeEntry::GTreeEntry(const GTreeEntry& other)
    : CmIDLink()
    , object(other.object)
    , children(other.children)
    , parent(other.parent)
    , name(other.name)
    , flags(other.flags)
    , holdsObject(other.holdsObject)
{
    // The list is shared, not duplicated, so the children's parent links are unchanged. The
    // references and the dependency taken here are given up again in the destructor.
    if (children)
        children->incRef();
    if (object && holdsObject)
        object->incRef();
    if (object && (flags & kDependent))
        object->addDependent(this);
}

GTreeEntry::~GTreeEntry()
{
    // The dependency and pending notices go first, so neither can reach an entry being torn down.
    // The object's reference goes last, as removeDependent still needs the object.
    if (object && (flags & kDependent))
        object->removeDependent(this);
    if (gDependencies)
        gDependencies->cancelDeferred(this);
    releaseChildren();
    if (object && holdsObject)
        object->decRef();
}

void GTreeEntry::setObjectLink(CmObject* o, bool holdReference, bool depend)
{
    // Only stores the link: it adds no reference and lets go of no previous object, so the caller
    // must have settled both.
    object = o;
    holdsObject = holdReference;
    if (o && depend)
        o->addDependent(this);
}

void GTreeEntry::releaseChildren()
{
    if (!children)
        return;
    CmIDLinkedList* list = children;
    // Detached before the release, so code that runs while the children are destroyed finds no
    // list here.
    children = nullptr;
    // A child that outlives the list (held elsewhere) must not name us.
    if (list->getRefCount() == 1)
        for (auto* l = static_cast<CmIDLink*>(list->at(0)); l; l = l->getNext())
            static_cast<GTreeEntry*>(l)->parent = nullptr;
    list->decRef();
}

GTreeEntry* GTreeEntry::getParentEntry() const
{
    // The link may be the tree instead of an entry; the cast then gives null, which ends the
    // upward walks.
    return cmCast<GTreeEntry>(parent);
}

void GTreeEntry::setFlags(uint16_t bits, bool on)
{
    flags = on ? uint16_t(flags | bits) : uint16_t(flags & ~bits);
}

bool GTreeEntry::setName(const char* text)
{
    // Renaming is refused while an object is linked; a name given at construction then stays.
    if (object)
        return false;
    name.assign(text ? text : "");
    return true;
}

GTreeEntry* GTreeEntry::childAt(int32_t index) const
{
    return children ? static_cast<GTreeEntry*>(children->at(index)) : nullptr;
}

GTreeEntry* GTreeEntry::firstChild() const
{
    return childAt(0);
}

GTreeEntry* GTreeEntry::lastChild() const
{
    return hasChildren() ? static_cast<GTreeEntry*>(children->lastLink()) : nullptr;
}

int32_t GTreeEntry::countChildren(bool recursive) const
{
    // The entry itself is not counted. With children B and C, and D below B, the result is 2, or 3
    // when recursive.
    int32_t n = 0;
    for (GTreeEntry* c = firstChild(); c; c = c->nextSibling()) {
        ++n;
        if (recursive)
            n += c->countChildren(true);
    }
    return n;
}

int32_t GTreeEntry::countFolders(bool recursive) const
{
    int32_t n = 0;
    for (GTreeEntry* c = firstChild(); c; c = c->nextSibling()) {
        if (c->flags & kFolder)
            ++n;
        // Descends into children that are not folders too, so a folder below a plain entry is
        // still counted.
        if (recursive && c->hasChildren())
            n += c->countFolders(true);
    }
    return n;
}

int32_t GTreeEntry::countObjects(bool recursive) const
{
    int32_t n = 0;
    for (GTreeEntry* c = firstChild(); c; c = c->nextSibling()) {
        if (c->object)
            ++n;
        if (recursive)
            n += c->countObjects(true);
    }
    return n;
}

bool GTreeEntry::containsObject(const CmObject* o, bool recursive) const
{
    for (GTreeEntry* c = firstChild(); c; c = c->nextSibling()) {
        // Compares with isEqual, so an equal object at another address matches; findChild compares
        // addresses.
        if (c->object && o && c->object->isEqual(o))
            return true;
        if (recursive && c->containsObject(o, true))
            return true;
    }
    return false;
}

bool GTreeEntry::isAncestorOf(const GTreeEntry* entry, bool recursive) const
{
    // Starts at the parent, so an entry is not its own ancestor. Without recursive the loop ends
    // after one step and tests only the direct parent.
    for (GTreeEntry* p = entry ? entry->getParentEntry() : nullptr; p; p = recursive ? p->getParentEntry() : nullptr)
        if (p == this)
            return true;
    return false;
}

GTreeEntry* GTreeEntry::findChild(const CmObject* o) const
{
    for (GTreeEntry* c = firstChild(); c; c = c->nextSibling())
        if (c->object == o)
            return c;
    return nullptr;
}

int32_t GTreeEntry::getDepth() const
{
    // A top-level entry has depth 0 and its children 1, because the tree is not an entry.
    int32_t depth = 0;
    for (GTreeEntry* p = getParentEntry(); p; p = p->getParentEntry())
        ++depth;
    return depth;
}

GTree* GTreeEntry::getTree() const
{
    const GTreeEntry* e = this;
    // A branch that was cut off has no tree at its top, so callers must expect null.
    while (GTreeEntry* p = e->getParentEntry())
        e = p;
    return cmCast<GTree>(e->parent);
}

void GTreeEntry::invalidateCounts()
{
    // Resets the whole chain, so no ancestor keeps a value computed before a change below it.
    for (GTreeEntry* e = this; e; e = e->getParentEntry())
        e->rowCache = -1;
}

bool GTreeEntry::placeChild(GTreeEntry* child, int32_t index, GTree* tree)
{
    if (!child)
        return false;
    bool created = false;
    if (!children) {
        children = new CmIDLinkedList;
        children->ownership = CmContainer::kTakesOver;
        created = true;
    }
    bool placed;
    if (index >= 0) {
        // With three children, index 3 is still let through and 4 is refused. An explicit index
        // takes precedence over sorting.
        placed = index <= children->getCount() && children->insertAt(index, child);
    } else if (flags & kSorted) {
        // The child takes over sorting, so entries later placed under it without an index are
        // ordered too.
        child->flags |= kSorted;
        insertSorted(tree, child);
        placed = true;
    } else {
        placed = children->append(child);
    }
    // A list made for a refused child is dropped again, so no empty list is left behind.
    if (!placed && created) {
        children->decRef();
        children = nullptr;
    }
    return placed;
}

void GTreeEntry::insertSorted(GTree* tree, GTreeEntry* child)
{
    if (!children) {
        children = new CmIDLinkedList;
        children->ownership = CmContainer::kTakesOver;
    }
    GTreeEntry* last = lastChild();
    GTreeEntry* first = firstChild();
    if ((!tree || !tree->getInformer()) && child->object && child->name.isEmpty()) {
        children->append(child);
        return;
    }
    // Testing the end first means that children arriving in order need one comparison each.
    if (!last || !tree || tree->compareEntries(last, child) <= 0) {
        children->append(child);
        return;
    }
    // Strictly before the first only: an equal entry goes behind its equals.
    if (tree->compareEntries(child, first) < 0) {
        children->prepend(child);
        return;
    }
    // Searching from the back finds the last entry that does not follow the child. For 1, 3, 3, 5
    // and a new 3, the 5 is passed and the child lands behind the second 3.
    for (GTreeEntry* e = last; e; e = e->previousSibling())
        if (tree->compareEntries(e, child) <= 0) {
            children->insertAfter(e, child);
            return;
        }
    // A consistent comparison finds a place in the loop; otherwise the child still gets into the
    // list here.
    children->prepend(child);
}

void GTreeEntry::resortChild(GTree* tree, GTreeEntry* child)
{
    if (!(flags & kSorted) || !children || !child || child->parent != this)
        return;
    int16_t mode = children->ownership;
    children->ownership = CmContainer::kNotOwned;
    children->removeLink(child);
    children->ownership = mode;
    // The list's reference travels with the child: unlinking under mode 0
    // kept it, and inserting under mode 1 takes it over.
    insertSorted(tree, child);
    invalidateCounts();
}

void GTreeEntry::sortChildren(GTree* tree)
{
    if (!(flags & kSorted) || !children || children->getCount() < 2)
        return;
    std::vector<GTreeEntry*> all;
    for (GTreeEntry* c = firstChild(); c; c = c->nextSibling())
        all.push_back(c);
    // Not owned while the list is emptied and refilled, so each child keeps the reference the list
    // holds for it. The old mode returns once all are back.
    int16_t mode = children->ownership;
    children->ownership = CmContainer::kNotOwned;
    children->removeAll();
    if (all.size() > 40) {
        // Stable, so equal children keep the order they had, as below 40.
        std::stable_sort(all.begin(), all.end(),
                         [tree](GTreeEntry* a, GTreeEntry* b) { return tree->compareEntries(a, b) < 0; });
        for (GTreeEntry* c : all)
            children->append(c);
    } else {
        for (GTreeEntry* c : all)
            insertSorted(tree, c);
    }
    children->ownership = mode;
    invalidateCounts();
}

void GTreeEntry::reverseChildren()
{
    if (!(flags & kSorted))
        return;
    // The sign flips even when there is nothing to reorder: 2 becomes -2, and a second call
    // restores it.
    sortKey = int16_t(-sortKey);
    if (!children || children->getCount() < 2)
        return;
    std::vector<GTreeEntry*> all;
    for (GTreeEntry* c = firstChild(); c; c = c->nextSibling())
        all.push_back(c);
    int16_t mode = children->ownership;
    children->ownership = CmContainer::kNotOwned;
    children->removeAll();
    // The present order is read backwards, not sorted again, so equal children change places as
    // well.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        children->append(*it);
    children->ownership = mode;
    invalidateCounts();
}

bool GTreeEntry::removeChild(GTreeEntry* child)
{
    if (!children || !child)
        return false;
    bool listed = false;
    // Membership is confirmed first, so a child of another entry is left untouched.
    for (GTreeEntry* c = firstChild(); c && !listed; c = c->nextSibling())
        listed = c == child;
    if (!listed)
        return false;
    // Cleared before unlinking, because the list then gives up its reference and the child may be
    // freed. A caller that still needs the child must hold its own reference, as the remove
    // command does.
    child->parent = nullptr;
    children->removeLink(child);
    if (children->getCount() == 0) {
        children->decRef();
        children = nullptr;
    }
    invalidateCounts();
    return true;
}

void GTreeEntry::unloadChildren()
{
    flags &= uint16_t(~kLoaded);
    invalidateCounts();
    // Viewers let go of the children while these still exist; only then is the list released.
    if (GTree* tree = getTree())
        tree->releaseChildrenFromViewers(this);
    releaseChildren();
}

bool GTreeEntry::isEqual(const CmObject* other) const
{
    if (other == this)
        return true;
    const auto* entry = cmCast<GTreeEntry>(other);
    // Against something that is not an entry the linked object decides, so an entry can equal its
    // own object.
    if (!entry)
        return object && other && object->isEqual(other);
    // An entry without an object is equal to no other entry.
    if (!object || !entry->object)
        return false;
    if (hasChildren() && countChildren(false) != entry->countChildren(false))
        return false;
    return object->isEqual(entry->object);
}

void GTreeEntry::update(CmObject* sender, int32_t message)
{
    if (!sender || sender != object)
        return;
    GTree* tree = getTree();
    GTreeInformer* informer = tree ? tree->getInformer() : nullptr;
    if (!informer || !(tree->getFlags() & GTree::kDependents))
        return;
    if (message == kDestroyed) {
        // Fetched early, because this entry may be gone after removeChild; from there on only
        // locals are used.
        GTreeEntry* p = getParentEntry();
        if (!p)
            return;
        // Stops depending first: the object is going and the entry may go with the removal.
        setFlags(kDependent, false);
        object->removeDependent(this);
        // Cleared so that the destructor neither unregisters from nor releases an object that is
        // already going.
        object = nullptr;
        holdsObject = false;
        tree->releaseFromViewers(this);
        p->removeChild(this);
        informer->updateEntry(p, true, true);
        return;
    }
    informer->updateEntry(object, true, true);
}
