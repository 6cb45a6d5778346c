/*
 * Keeps the records that stand for objects while a document is read or written, and the tables
 * that tie them to numbers. On reading, definitions and references enter the id map, which points
 * the references at their instances and strips those the document's roots don't reach. An instance
 * makes its real object on the first request and then gives up its attributes. On writing, the id
 * table hands out the numbers. Ownership is by reference count throughout, and since references
 * can form rings, attribute lists are let go through releaseArchiveRecords and not by a bare
 * decRef.
 */
#include "framework/xml/fxmlobject.h"

#include "framework/xml/fattributes.h"
#include "framework/xml/fattrlist.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

CM_IMPLEMENT_CLASS_ABSTRACT(FXmlObject, CmObject)
CM_IMPLEMENT_CLASS(FXmlInstance, FXmlObject)
CM_IMPLEMENT_CLASS(FXmlReference, FXmlObject)

FXmlObject::FXmlObject(uint64_t id)
    : id(id)
{
}

FXmlObject::FXmlObject(const FXmlObject& other)
    : CmObject(other)
    , id(other.id)
    , target(other.target)
{
    if (target)
        target->incRef();
}

FXmlObject::~FXmlObject()
{
    if (target)
        target->decRef();
}

// The new target is held before the old one is released, because the old one may be all that keeps
// the new one alive.
void FXmlObject::setTarget(CmObject* object)
{
    if (object == target)
        return;
    if (object)
        object->incRef();
    if (target)
        target->decRef();
    target = object;
}

// Only the number counts: a reference and the instance it names are equal.
bool FXmlObject::isEqual(const CmObject* other) const
{
    auto* o = cmCast<FXmlObject>(other);
    return o && o->id == id;
}

int32_t FXmlObject::compare(const CmObject* other) const
{
    auto* o = cmCast<FXmlObject>(other);
    if (!o)
        return CmObject::compare(other);
    return int32_t(uint32_t(id) - uint32_t(o->id));
}

// Equal numbers give equal hashes, as isEqual requires. With size 10, the numbers 32 to 47 all
// land in 2. Size 0 answers 0 instead of dividing by it.
uint32_t FXmlObject::hash(uint32_t size) const
{
    return size ? uint32_t((id >> 4) % size) : 0;
}

namespace {

// The records a record holds a reference to (each entry once per reference).
template <typename Visit>
void xmlForEachHeldRecord(CmObject* o, Visit&& visit)
{
    // Members without one of these flags hold no reference. Visiting them would count references
    // that don't exist and make a record look unheld from outside.
    if (auto* list = cmCast<FAttributes>(o)) {
        for (int32_t i = 0; i < list->getMemberCount(); ++i) {
            FStringIDAttribute* member = list->getMember(i);
            if (member && (member->getFlags() & (FAttributeValue::kShared | FAttributeValue::kOwned)))
                visit(member->getObject());
        }
    } else if (auto* sub = cmCast<FSubList>(o)) {
        for (int32_t i = 0; i < sub->getCount(); ++i)
            visit(sub->at(i));
    } else if (auto* objects = cmCast<FObjectList>(o)) {
        if (objects->isOwned())
            for (int32_t i = 0; i < objects->getCount(); ++i)
                visit(objects->at(i));
    } else if (auto* reference = cmCast<FXmlReference>(o)) {
        visit(reference->getTarget());
    } else if (auto* instance = cmCast<FXmlInstance>(o)) {
        visit(instance->getAttributes());
    }
}

bool xmlIsRecord(const CmObject* o)
{
    return cmCast<FAttributes>(const_cast<CmObject*>(o)) || cmCast<FAttrList>(const_cast<CmObject*>(o))
        || cmCast<FXmlObject>(const_cast<CmObject*>(o));
}

} // namespace

// References let records of a document name each other, so a crafted document
// can build rings of records (a definition naming itself, two naming each
// other). Letting go of a tree must not leave such a ring behind: the records
// below the tree that nothing outside it holds are found by counting, for each,
// the references that come from inside the tree against its reference count;
// the references among those records are cut before the tree is released.
void releaseArchiveRecords(FAttributes* tree)
{
    if (!tree)
        return;
    std::vector<CmObject*> nodes;
    std::unordered_map<const CmObject*, int32_t> inside;
    nodes.push_back(tree);
    inside[tree] = 0;
    // The vector is the work queue as well and grows during the loop, hence the index. A record is
    // queued once but counted for every reference to it.
    for (size_t i = 0; i < nodes.size(); ++i)
        xmlForEachHeldRecord(nodes[i], [&](CmObject* held) {
            if (!held || !xmlIsRecord(held))
                return;
            auto [it, added] = inside.emplace(held, 0);
            ++it->second;
            if (added)
                nodes.push_back(held);
        });
    // The caller's own reference to the tree is the one being given up.
    std::unordered_set<const CmObject*> live;
    std::vector<CmObject*> todo;
    for (CmObject* n : nodes) {
        // Take a tree holding instance A, whose attributes hold a reference back to A. A has count
        // 2, both from inside, which leaves 0. If the id map holds A too, the count is 3, 1
        // remains, and A is live.
        int32_t outside = n->getRefCount() - inside[n] - (n == tree ? 1 : 0);
        if (outside > 0 && live.insert(n).second)
            todo.push_back(n);
    }
    // Whatever a live record holds must stay whole, so being live spreads along the references.
    // Only records never reached this way are taken apart.
    while (!todo.empty()) {
        CmObject* n = todo.back();
        todo.pop_back();
        xmlForEachHeldRecord(n, [&](CmObject* held) {
            if (held && inside.count(held) && live.insert(held).second)
                todo.push_back(held);
        });
    }
    // Cutting one reference can free the rest of its ring: each record of the
    // rings is held until every cut is made.
    std::vector<CmObject*> rings;
    for (CmObject* n : nodes)
        if (!live.count(n)) {
            n->incRef();
            rings.push_back(n);
        }
    for (CmObject* n : rings)
        if (auto* reference = cmCast<FXmlReference>(n))
            reference->resolve(nullptr);
    // Gives up the caller's reference. The tree may be among the held records, in which case it
    // goes in the loop below.
    tree->decRef();
    for (CmObject* n : rings)
        n->decRef();
}

FXmlInstance::FXmlInstance() = default;

// Takes over the caller's reference to the attributes without adding one; the copy constructor
// below adds its own.
FXmlInstance::FXmlInstance(uint64_t id, const char* className, FAttributes* attributes)
    : FXmlObject(id)
    , attributes(attributes)
    , className(className)
{
}

FXmlInstance::FXmlInstance(const FXmlInstance& other)
    : FXmlObject(other)
    , attributes(other.attributes)
    , className(other.className)
{
    if (attributes)
        attributes->incRef();
}

FXmlInstance::~FXmlInstance()
{
    if (attributes)
        attributes->decRef();
}

CmObject* FXmlInstance::getObject()
{
    // An object whose attributes name the object itself (a container holding
    // itself, directly or through others) finds it still being made: that
    // inner request answers none instead of making it again and dropping the
    // attributes the outer load still reads.
    if (!target && attributes && !creating) {
        creating = true;
        CmObject* created = FClassRegistry::createInstance(className.text());
        // An object that can't load its attributes is dropped, and the request answers null.
        if (created && !created->loadAttributes(*attributes)) {
            created->decRef();
            created = nullptr;
        }
        creating = false;
        // The attributes go whether or not the object could be made, so there is one attempt and a
        // failed one answers null from then on. The member is cleared first: the reference it held
        // is the one releaseArchiveRecords gives up.
        FAttributes* old = attributes;
        attributes = nullptr;
        releaseArchiveRecords(old);
        if (created) {
            setTarget(created);
            created->decRef();
        }
    }
    return target;
}

// Passes the request on to the instance, which may make the object now. Null while unresolved.
CmObject* FXmlReference::getObject()
{
    auto* t = static_cast<FXmlObject*>(target);
    return t ? t->getObject() : nullptr;
}

FAttributes* FXmlReference::getAttributes()
{
    auto* t = static_cast<FXmlObject*>(target);
    return t ? t->getAttributes() : nullptr;
}

namespace {

void hold(const CmObject* object)
{
    if (object)
        const_cast<CmObject*>(object)->incRef();
}

void letGo(const CmObject* object)
{
    if (object)
        const_cast<CmObject*>(object)->decRef();
}

} // namespace

FObjectIdTable::~FObjectIdTable()
{
    for (auto& entry : records) {
        letGo(entry.second);
        letGo(entry.first);
    }
    for (auto& entry : numbers)
        letGo(entry.first);
}

void FObjectIdTable::setRecord(const CmObject* object, CmObject* record)
{
    // The key is held once, when its entry is added; replacing a record changes only what is held
    // for the value.
    auto [it, added] = records.emplace(object, record);
    if (added) {
        hold(object);
    } else {
        if (it->second == record)
            return;
        letGo(it->second);
        it->second = record;
    }
    hold(record);
}

uint64_t FObjectIdTable::find(const CmObject* object) const
{
    auto it = numbers.find(object);
    return it == numbers.end() ? 0 : it->second;
}

// Holding the object keeps its address from being reused while the table exists; a new object at
// the same address would otherwise be found under the old number.
uint64_t FObjectIdTable::enter(const CmObject* object)
{
    uint64_t& n = numbers[object];
    if (n == 0) {
        n = ++last;
        hold(object);
    }
    return n;
}

// Draws on the same counter as enter, so the result can't meet an object's number. If 3 was given
// out last, foreign number 40 gets 4 and keeps it on later calls.
uint64_t FObjectIdTable::numberForUnresolved(uint64_t foreignId)
{
    uint64_t& n = unresolved[foreignId];
    if (n == 0)
        n = ++last;
    return n;
}

CmObject* FObjectIdTable::findRecord(const CmObject* object) const
{
    auto it = records.find(object);
    return it == records.end() ? nullptr : it->second;
}

FXmlIdMap::~FXmlIdMap()
{
    for (auto& entry : instances)
        entry.second->decRef();
    for (FXmlReference* r : pending)
        r->decRef();
}

// The first definition of a number stays; a later one with the same number isn't held here, and
// references never lead to it.
void FXmlIdMap::addInstance(FXmlInstance* instance)
{
    if (!instance)
        return;
    auto [it, added] = instances.emplace(instance->getId(), instance);
    if (added)
        instance->incRef();
}

FXmlInstance* FXmlIdMap::findInstance(uint64_t id) const
{
    auto it = instances.find(id);
    return it == instances.end() ? nullptr : it->second;
}

void FXmlIdMap::addPending(FXmlReference* reference)
{
    if (!reference)
        return;
    // Keeps the reference alive until resolve, even if the tree lets go of it before.
    reference->incRef();
    pending.push_back(reference);
}

bool FXmlIdMap::resolve()
{
    bool all = true;
    for (FXmlReference* r : pending) {
        if (FXmlInstance* instance = findInstance(r->getId()))
            r->resolve(instance);
        else
            all = false;
        r->decRef();
    }
    // The references were released in the loop, so the destructor must not find them again.
    pending.clear();
    return all;
}

void FXmlIdMap::dropUnreachable(std::initializer_list<FAttributes*> roots)
{
    // Walked with a list of its own: references may chain as long as the
    // document is.
    std::unordered_set<const CmObject*> seen;
    std::vector<CmObject*> todo;
    for (FAttributes* root : roots)
        if (root)
            todo.push_back(root);
    while (!todo.empty()) {
        CmObject* o = todo.back();
        todo.pop_back();
        // A record seen before is not followed again, which ends the walk on rings.
        if (!o || !seen.insert(o).second)
            continue;
        if (auto* list = cmCast<FAttributes>(o)) {
            for (int32_t i = 0; i < list->getMemberCount(); ++i)
                todo.push_back(list->getMember(i)->getObject());
        } else if (auto* sub = cmCast<FSubList>(o)) {
            for (int32_t i = 0; i < sub->getCount(); ++i)
                todo.push_back(sub->at(i));
        } else if (auto* objects = cmCast<FObjectList>(o)) {
            for (int32_t i = 0; i < objects->getCount(); ++i)
                todo.push_back(objects->at(i));
        } else if (auto* reference = cmCast<FXmlReference>(o)) {
            todo.push_back(reference->getTarget());
        } else if (auto* instance = cmCast<FXmlInstance>(o)) {
            todo.push_back(instance->attributes);
            todo.push_back(instance->getTarget());
        }
    }
    // The map still holds its instances here, so releasing the attributes of one can't free
    // another entry of this loop.
    for (auto& entry : instances) {
        FXmlInstance* instance = entry.second;
        if (seen.count(instance) || !instance->attributes)
            continue;
        FAttributes* old = instance->attributes;
        instance->attributes = nullptr;
        releaseArchiveRecords(old);
    }
}

const char* archiveClassName(const CmObject* object)
{
    if (!object)
        return "";
    FClassRegistry::FClassWrapper* c = object->getClass();
    if (c && c->getStorageName())
        return c->getStorageName();
    return object->getClassName();
}

// Brings the different ways of holding one object down to a single pointer, so the id table gives
// them one number. A resolved reference yields its instance, and an instance that has given up its
// attributes yields the object made from them, which is null if making it failed. An unresolved
// reference comes back as it is for the caller to number.
CmObject* archiveWrittenForm(CmObject* object)
{
    if (auto* reference = cmCast<FXmlReference>(object)) {
        if (!reference->getTarget())
            return reference;
        object = reference->getTarget();
    }
    if (auto* instance = cmCast<FXmlInstance>(object)) {
        if (!instance->getAttributes())
            return instance->getObject();
    }
    return object;
}
