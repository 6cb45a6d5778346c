/*
 * Lets many holders point at one object and swaps that object for all of them together. Pointers
 * with a target stand in one shared list, which is also a dependent of the objects they point at.
 * setTarget keeps this up for a single pointer and tells no owner; replacePresetObject moves all
 * pointers to an object and calls update on their owners. The owner is held without a reference.
 */
#include "framework/editor/fpresetpointer.h"

#include "framework/base/cmref.h"
#include "framework/editor/fmultipreset.h"
#include "framework/editor/fpresetpointerlist.h"
#include "framework/xml/fattributes.h"

#include <vector>

CM_IMPLEMENT_CLASS(FPresetPointer, CmObject)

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
        // Only the first pointer registers the list: with two pointers to one object, the second
        // finds the first and skips this.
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
        // The new object is held before the old one is released, in case the old one had the last
        // reference to it.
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
    // Comes last, because it may destroy the object that removeDependent still needs.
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
    // setTarget takes its own reference, and the adopted one is dropped on leaving the if. Without
    // "Preset" the present target stays.
    if (const CmRef<CmObject> o = CmRef<CmObject>::adopt(list.takeObject("Preset", "CmObject")))
        setTarget(o.get());
    return true;
}

void replacePresetObject(CmObject* oldObject, CmObject* newObject, CmObject* initiator)
{
    FPresetPointerList* list = getPresetPointerList();
    if (oldObject) {
        oldObject->removeDependent(list);
        std::vector<FPresetPointer*> told;
        // Collected in the loop and removed after it, so the list does not change under the
        // iterator.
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
            // Owners hear of a replacement but not of a removal, and the initiator is left out.
            if (newObject && p->owner && p->owner != initiator)
                told.push_back(p);
            oldObject->decRef();
        }
        delete it;
        // A pointer left without a target leaves the list.
        for (FPresetPointer* p : gone)
            list->remove(p);
        // Owners are called once the iterator is gone, since an update may create or drop
        // pointers.
        for (FPresetPointer* p : told)
            p->owner->update(newObject, kChanged);
    }
    // Null leaves no pointer out of the search, so the list is registered only if some pointer now
    // has the new object.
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
        // The source's own object becomes the target, not a clone of it; each pointer that moves
        // adds a reference.
        CmObject* o = s->getEntryObject(i);
        // With live as initiator, its own update does not run for each entry; the owners of
        // pointers to live are told after the loop.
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
    // A group stays the pointer's target and its entries are swapped. For another target, all
    // pointers to it move, not just this one.
    if (auto* multi = cmCast<FMultiPreset>(pointer->getTarget()))
        applyMultiPreset(multi, object, initiator);
    else if (pointer->getTarget())
        replacePresetObject(pointer->getTarget(), object, initiator);
    else if (object)
        object->addDependent(getPresetPointerList());
}
