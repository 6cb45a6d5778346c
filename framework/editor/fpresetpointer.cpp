#include "framework/editor/fpresetpointer.h"

#include "framework/base/cmref.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/editor/fpreset.h"
#include "framework/xml/fattributes.h"

#include <vector>

CM_IMPLEMENT_CLASS(FPresetPointer, CmObject)
CM_IMPLEMENT_CLASS(FPresetPointerList, CmLinkedList)
CM_IMPLEMENT_CLASS(FMultiPreset, CmObject)

FPresetPointerList* getPresetPointerList()
{
    // Never destroyed: pointers of static objects may still let go of their
    // targets while the process ends.
    static FPresetPointerList* list = new FPresetPointerList;
    return list;
}

// ---------------------------------------------------------------------------

FPresetPointer::FPresetPointer(CmObject* t, CmObject* o)
    : owner(o)
{
    setTarget(t);
}

FPresetPointer::FPresetPointer(const FPresetPointer& other)
    : CmObject(other)
    , owner(other.owner)
{
    setTarget(other.target);
}

FPresetPointer::~FPresetPointer()
{
    setTarget(nullptr);
}

void FPresetPointer::setTarget(CmObject* object)
{
    FPresetPointerList* list = getPresetPointerList();
    if (object == target)
        return;
    // Here target and object are not both null.
    if (!target && object) {
        target = object;
        if (!list->hasOtherPointerTo(object, this))
            object->addDependent(list);
        list->append(this);
        object->incRef();
        return;
    }
    CmObject* old = target;
    if (object) {
        if (!list->hasOtherPointerTo(old, this))
            old->removeDependent(list);
        target = object;
        object->incRef();
        if (!list->hasOtherPointerTo(object, this))
            object->addDependent(list);
        old->decRef();
        return;
    }
    bool wasListed = list->remove(this);
    target = nullptr;
    if (wasListed && !list->hasOtherPointerTo(old, this))
        old->removeDependent(list);
    old->decRef();
}

bool FPresetPointer::storeAttributes(FAttributes& list) const
{
    if (target)
        list.setObject("Preset", target, FAttributes::kShared);
    return true;
}

bool FPresetPointer::loadAttributes(FAttributes& list)
{
    if (const CmRef<CmObject> o = CmRef<CmObject>::adopt(list.takeObject("Preset", "CmObject")))
        setTarget(o.get());
    return true;
}

// ---------------------------------------------------------------------------

FPresetPointerList::FPresetPointerList(const FPresetPointerList& other)
    : CmLinkedList()
{
    ownership = kNotOwned;
    appendAll(other);
}

bool FPresetPointerList::hasOtherPointerTo(const CmObject* target, const FPresetPointer* except) const
{
    CmIterator* it = newIterator();
    bool found = false;
    while (!found && !it->isDone()) {
        auto* p = static_cast<FPresetPointer*>(it->next());
        found = p != except && p->getTarget() == target;
    }
    delete it;
    return found;
}

void FPresetPointerList::update(CmObject* sender, int32_t message)
{
    // Owners may change the list while they are told: take the owners first.
    std::vector<CmObject*> owners;
    CmIterator* it = newIterator();
    while (!it->isDone()) {
        auto* p = static_cast<FPresetPointer*>(it->next());
        if (p->getTarget() == sender && p->getOwner())
            owners.push_back(p->getOwner());
    }
    delete it;
    for (CmObject* o : owners)
        o->update(sender, message);
}

// ---------------------------------------------------------------------------

void replacePresetObject(CmObject* oldObject, CmObject* newObject, CmObject* initiator)
{
    FPresetPointerList* list = getPresetPointerList();
    if (oldObject) {
        oldObject->removeDependent(list);
        std::vector<FPresetPointer*> told;
        std::vector<FPresetPointer*> gone;
        CmIterator* it = list->newIterator();
        while (!it->isDone()) {
            auto* p = static_cast<FPresetPointer*>(it->next());
            if (p->target != oldObject)
                continue;
            p->target = newObject;
            if (newObject)
                newObject->incRef();
            else
                gone.push_back(p);
            if (newObject && p->owner && p->owner != initiator)
                told.push_back(p);
            oldObject->decRef();
        }
        delete it;
        // A pointer left without a target leaves the list.
        for (FPresetPointer* p : gone)
            list->remove(p);
        for (FPresetPointer* p : told)
            p->owner->update(newObject, kChanged);
    }
    if (newObject && list->hasOtherPointerTo(newObject, nullptr))
        newObject->addDependent(list);
}

void applyMultiPreset(FMultiPreset* live, CmObject* source, CmObject* initiator)
{
    auto* s = cmCast<FMultiPreset>(source);
    if (!live || live->isCopy() || !s || s->getEntryCount() != live->getEntryCount())
        return;
    for (int32_t i = 0; i < live->getEntryCount(); ++i) {
        CmObject* t = live->getEntryObject(i);
        CmObject* o = s->getEntryObject(i);
        if (auto* inner = cmCast<FMultiPreset>(t))
            applyMultiPreset(inner, o, live);
        else
            replacePresetObject(t, o, live);
    }
    FPresetPointerList* list = getPresetPointerList();
    std::vector<CmObject*> owners;
    CmIterator* it = list->newIterator();
    while (!it->isDone()) {
        auto* p = static_cast<FPresetPointer*>(it->next());
        if (p->getTarget() == live && p->getOwner() && p->getOwner() != initiator)
            owners.push_back(p->getOwner());
    }
    delete it;
    for (CmObject* o : owners)
        o->update(live, kChanged);
}

void applyPresetToPointer(FPresetPointer* pointer, CmObject* object, CmObject* initiator)
{
    if (!pointer)
        return;
    if (auto* multi = cmCast<FMultiPreset>(pointer->getTarget()))
        applyMultiPreset(multi, object, initiator);
    else if (pointer->getTarget())
        replacePresetObject(pointer->getTarget(), object, initiator);
    else if (object)
        object->addDependent(getPresetPointerList());
}

// ---------------------------------------------------------------------------

FMultiPreset::FMultiPreset()
{
    entries.ownership = CmContainer::kTakesOver;
}

FMultiPreset::FMultiPreset(const FMultiPreset& other)
    : CmObject(other)
    , copy(true)
{
    entries.ownership = CmContainer::kTakesOver;
    for (int32_t i = 0; i < other.getEntryCount(); ++i)
        if (CmObject* o = other.getEntryObject(i))
            entries.add(o->clone());
}

CmObject* FMultiPreset::getEntryObject(int32_t index) const
{
    CmObject* e = entries.at(index);
    if (!e || copy)
        return e;
    return static_cast<FPresetPointer*>(e)->getTarget();
}

FPresetPointer* FMultiPreset::getEntryPointer(int32_t index) const
{
    return copy ? nullptr : static_cast<FPresetPointer*>(entries.at(index));
}

bool FMultiPreset::addTargetEntry(CmObject* object)
{
    if (copy) {
        if (object)
            object->decRef();
        return false;
    }
    entries.add(new FPresetPointer(object, this));
    if (object)
        object->decRef();
    return true;
}

void FMultiPreset::addLoaded(CmObject* object)
{
    if (copy)
        entries.add(object);
    else
        addTargetEntry(object);
}

bool FMultiPreset::isEqual(const CmObject* other) const
{
    auto* o = cmCast<FMultiPreset>(other);
    if (!o || !other->isTypeOf("FMultiPreset") || o->getEntryCount() != getEntryCount())
        return false;
    for (int32_t i = 0; i < getEntryCount(); ++i) {
        CmObject* a = getEntryObject(i);
        CmObject* b = o->getEntryObject(i);
        if (a != b && (!a || !a->isEqual(b)))
            return false;
    }
    return true;
}

void FMultiPreset::update(CmObject*, int32_t)
{
    deferChanged(kChanged);
}

bool FMultiPreset::storeAttributes(FAttributes& list) const
{
    list.setIntAttribute("IsCopy", copy ? 1 : 0);
    for (int32_t i = 0; i < getEntryCount(); ++i)
        if (CmObject* o = getEntryObject(i))
            list.appendObject("Objects", o, false);
    return true;
}

bool FMultiPreset::loadAttributes(FAttributes& list)
{
    if (!list.contains("IsCopy"))
        return false;
    bool isCopy = false;
    list.getBool("IsCopy", isCopy);
    entries.removeAll();
    copy = isCopy;
    list.resetList("Objects");
    int32_t n = list.getListCount("Objects");
    for (int32_t i = 0; i < n; ++i)
        if (CmObject* o = list.getNextObject("Objects", "CmObject"))
            addLoaded(o);
    return true;
}

bool FMultiPreset::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    stream->writeInt16(copy ? 1 : 0);
    stream->writeInt32(getEntryCount());
    for (int32_t i = 0; i < getEntryCount(); ++i)
        archive.writeObject(getEntryObject(i), true);
    return archive.getError() == kArchiveNoError;
}

bool FMultiPreset::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    int16_t flag = 0;
    int32_t count = 0;
    if (!stream || !stream->readInt16(flag) || !stream->readInt32(count) || count < 0)
        return false;
    if (int64_t(count) * 4 > presetBytesLeft(*stream))
        return false;
    entries.removeAll();
    copy = flag != 0;
    for (int32_t i = 0; i < count; ++i)
        if (CmObject* o = archive.readObject("CmObject", true))
            addLoaded(o);
    return archive.getError() == kArchiveNoError;
}
