// Walking a tree and what is built on walks: searches, counts, positions,
// display names and paths.
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeinformer.h"

#include <cstring>
#include <vector>

// The walk begins with the root itself. With fromChildren false, an empty stack means that the
// iterator stands on the root, so neither step looks for siblings there. A null tree leaves start
// null and the walk empty.
GTreeIterator::GTreeIterator(GTree* t, uint32_t f)
    : tree(t)
    , flags(f)
    , start(t ? t->getRoot() : nullptr)
    , fromChildren(false)
{
    first();
}

// Walks what lies below s, and s itself is not returned. Here an empty stack means the level of
// the direct children of s, which do have siblings to visit.
GTreeIterator::GTreeIterator(GTree* t, GTreeEntry* s, uint32_t f)
    : tree(t)
    , flags(f)
    , start(s)
    , fromChildren(true)
{
    first();
}

// Rejecting an entry hides only that entry: its children are still visited, because descendsInto
// does not ask about kFoldersOnly or kObjectsOnly. Under kAccepted both methods ask the informer,
// so an entry it refuses takes its whole subtree out of the walk.
bool GTreeIterator::rejects(GTreeEntry* e) const
{
    if ((flags & kFoldersOnly) && !e->hasFlag(GTreeEntry::kFolder))
        return true;
    if ((flags & kObjectsOnly) && !e->getObject())
        return true;
    if ((flags & kAccepted) && tree && tree->getInformer() && !tree->getInformer()->accept(e))
        return true;
    return false;
}

bool GTreeIterator::descendsInto(GTreeEntry* e) const
{
    if (!e->hasChildren() || !(flags & kDescend))
        return false;
    if ((flags & kExpandedOnly) && !e->hasFlag(GTreeEntry::kExpanded))
        return false;
    if ((flags & kAccepted) && tree && tree->getInformer() && !tree->getInformer()->accept(e))
        return false;
    return true;
}

// Parents come before their children, and the stack holds the parents the walk has gone down
// through. If root R has children A and B, and A has child A1, a descending walk gives R, A, A1,
// B: at A1 there is no sibling, A is popped, and its next sibling B follows.
GTreeEntry* GTreeIterator::stepForward(GTreeEntry* e)
{
    if (descendsInto(e)) {
        stack.push(e);
        return e->firstChild();
    }
    for (;;) {
        if (!fromChildren && stack.isEmpty())
            return nullptr; // the root has no siblings
        if (GTreeEntry* s = e->nextSibling())
            return s;
        if (stack.isEmpty())
            return nullptr;
        e = static_cast<GTreeEntry*>(stack.pop());
    }
}

// The exact reverse of stepForward: the deepest last descendant of the previous sibling, or the
// popped parent when there is no previous sibling. It pushes the same parents that stepForward
// would have on the stack, so the direction can change in mid-walk.
GTreeEntry* GTreeIterator::stepBack(GTreeEntry* e)
{
    GTreeEntry* p = (!fromChildren && stack.isEmpty()) ? nullptr : e->previousSibling();
    if (p) {
        while (descendsInto(p)) {
            stack.push(p);
            p = p->lastChild();
        }
        return p;
    }
    if (stack.isEmpty())
        return nullptr;
    return static_cast<GTreeEntry*>(stack.pop());
}

void GTreeIterator::first()
{
    stack.removeAll();
    entry = !start ? nullptr : fromChildren ? start->firstChild() : start;
    while (entry && rejects(entry))
        entry = stepForward(entry);
}

// Goes down along the last children and pushes each parent on the way, since stepBack can only
// climb through the stack.
void GTreeIterator::last()
{
    stack.removeAll();
    entry = !start ? nullptr : fromChildren ? start->lastChild() : start;
    while (entry && descendsInto(entry)) {
        stack.push(entry);
        entry = entry->lastChild();
    }
    while (entry && rejects(entry))
        entry = stepBack(entry);
}

// Returns the current entry and moves on before the caller sees it. The iterator then already
// stands on the following entry, often the first child of the returned one, so previous() called
// next returns that following entry and not the same one again.
GTreeEntry* GTreeIterator::next()
{
    GTreeEntry* e = entry;
    if (!e)
        return nullptr;
    do
        entry = stepForward(entry);
    while (entry && rejects(entry));
    return e;
}

GTreeEntry* GTreeIterator::previous()
{
    GTreeEntry* e = entry;
    if (!e)
        return nullptr;
    do
        entry = stepBack(entry);
    while (entry && rejects(entry));
    return e;
}

GTreeEntry* GTree::findEntryByObject(const CmObject* object)
{
    // Entries without an object hold null here, so a null argument would otherwise match the first
    // of them.
    if (!object)
        return nullptr;
    GTreeIterator it(this, 9);
    while (GTreeEntry* e = it.next())
        if (e->object == object)
            return e;
    return nullptr;
}

GTreeEntry* GTree::findEntryEqual(const CmObject* object)
{
    if (!object)
        return nullptr;
    GTreeIterator it(this, 9);
    while (GTreeEntry* e = it.next())
        if (e->object && e->object->isEqual(object))
            return e;
    return nullptr;
}

GTreeEntry* GTree::findParentOfEqual(const CmObject* object)
{
    GTreeEntry* e = findEntryEqual(object);
    return e ? e->getParentEntry() : nullptr;
}

GTreeEntry* GTree::findEntryByID(int32_t id)
{
    GTreeIterator it(this, 9);
    while (GTreeEntry* e = it.next())
        if (e->id == id)
            return e;
    return nullptr;
}

bool GTree::containsObjectEqual(const CmObject* object)
{
    if (!object)
        return false;
    // The loop calls isEqual without a null test, so this walk has to yield only entries that hold
    // an object.
    GTreeIterator it(this, 12);
    while (GTreeEntry* e = it.next())
        if (e->object->isEqual(object))
            return true;
    return false;
}

// Matches are appended to what the list already holds; the result tells only whether this call
// added something.
bool GTree::collectEntries(GTreeFilter& filter, CmContainer& list)
{
    bool any = false;
    GTreeIterator it(this, 9);
    while (GTreeEntry* e = it.next())
        if (filter.matches(e)) {
            list.add(e);
            any = true;
        }
    return any;
}

// The search and its iterator are finished before the entry is removed, so no walk is under way
// while the tree changes.
bool GTree::removeEntryEqual(const CmObject* object)
{
    GTreeEntry* e = findEntryEqual(object);
    return e && removeEntry(e);
}

bool GTree::removeEntryByObject(const CmObject* object)
{
    GTreeEntry* e = findEntryByObject(object);
    return e && removeEntry(e);
}

int32_t GTree::countEntries(uint32_t walkFlags)
{
    int32_t n = 0;
    GTreeIterator it(this, walkFlags);
    while (it.next())
        ++n;
    return n;
}

// The index counts the entries this walk returns, so it is only meaningful with the same flags, as
// in indexOfEntry. Each call walks from the start again, which makes a loop over indexes
// quadratic.
GTreeEntry* GTree::entryAt(int32_t index, uint32_t walkFlags)
{
    if (index < 0)
        return nullptr;
    GTreeIterator it(this, walkFlags);
    for (int32_t i = 0; GTreeEntry* e = it.next(); ++i)
        if (i == index)
            return e;
    return nullptr;
}

CmObject* GTree::objectAt(int32_t index, uint32_t walkFlags)
{
    GTreeEntry* e = entryAt(index, walkFlags);
    return e ? e->object : nullptr;
}

int32_t GTree::indexOfEntry(const GTreeEntry* entry, uint32_t walkFlags)
{
    if (!entry)
        return -1;
    GTreeIterator it(this, walkFlags);
    for (int32_t i = 0; GTreeEntry* e = it.next(); ++i)
        if (e == entry)
            return i;
    return -1;
}

int32_t GTree::indexOfObject(const CmObject* object, uint32_t walkFlags)
{
    if (!object)
        return -1;
    GTreeIterator it(this, walkFlags);
    for (int32_t i = 0; GTreeEntry* e = it.next(); ++i)
        if (e->object == object)
            return i;
    return -1;
}

bool GTree::getEntryName(const GTreeEntry* entry, FString& name)
{
    if (!entry)
        return false;
    if (entry->object)
        return informer && informer->getObjectName(entry->object, name);
    name.assign(entry->name);
    return true;
}

// Climbs from the entry to the root, or to just below stopAt, and joins the names in reverse. For
// C in B in A with '/', the text is "A/B/C", or "B/C" when stopAt is A. Without an entry, or with
// entry equal to stopAt, it returns true and leaves the text alone; a failing name can leave it
// partly built.
bool GTree::getPath(const GTreeEntry* entry, FString& text, char separator, const GTreeEntry* stopAt)
{
    std::vector<const GTreeEntry*> chain;
    for (const GTreeEntry* e = entry; e && e != stopAt; e = e->getParentEntry())
        chain.push_back(e);
    bool firstName = true;
    for (auto i = chain.rbegin(); i != chain.rend(); ++i) {
        FString part;
        if (!getEntryName(*i, part))
            return false;
        if (firstName) {
            text.assign(part);
            firstName = false;
        } else {
            text.append(&separator, 1);
            text.append(part.text());
        }
    }
    return true;
}

// Resolves one component per call and recurses with the rest. For "A/B" without a start, A must be
// the root's name and B is then sought below it. A path ending in the separator finds nothing, as
// the empty rest returns null.
GTreeEntry* GTree::findEntryByPath(const char* path, char separator, GTreeEntry* start, bool noLoad)
{
    if (!path || !path[0] || !root)
        return nullptr;
    const char* cut = std::strchr(path, separator);
    FString component(path, cut ? int32_t(cut - path) : -1);
    const char* rest = cut ? cut + 1 : nullptr;
    if (!start) {
        FString rootName;
        if (!getEntryName(root, rootName) || rootName.compare(component) != 0)
            return nullptr;
        return rest ? findEntryByPath(rest, separator, root, noLoad) : root;
    }
    // Children must be loaded before they can be compared; noLoad limits the search to those
    // already present.
    if (!noLoad)
        loadChildren(start);
    GTreeIterator it(this, start, 1);
    while (GTreeEntry* child = it.next()) {
        FString childName;
        // The first child with the name decides: if the rest fails below it, a later child of the
        // same name is not tried.
        if (getEntryName(child, childName) && childName.compare(component) == 0)
            return rest ? findEntryByPath(rest, separator, child, noLoad) : child;
    }
    return nullptr;
}
