#include "framework/xml/fxmlobject.h"

#include "framework/xml/fattributes.h"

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

uint32_t FXmlObject::hash(uint32_t size) const
{
    return size ? uint32_t((id >> 4) % size) : 0;
}

FXmlInstance::FXmlInstance() = default;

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
    if (!target && attributes) {
        CmObject* created = FClassRegistry::createInstance(className.text());
        if (created && !created->loadAttributes(*attributes)) {
            created->decRef();
            created = nullptr;
        }
        FAttributes* old = attributes;
        attributes = nullptr;
        old->decRef();
        if (created) {
            setTarget(created);
            created->decRef();
        }
    }
    return target;
}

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

uint64_t FObjectIdTable::enter(const CmObject* object)
{
    uint64_t& n = numbers[object];
    if (n == 0) {
        n = ++last;
        hold(object);
    }
    return n;
}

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
    pending.clear();
    return all;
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
