/*
 * Builds the searches, visits, bulk changes and storage of object containers from a few operations
 * a derived class supplies, chiefly add, remove, removeAll and newIterator. Walks run on a heap
 * iterator that the method deletes before it returns. The ownership mode steers the references: a
 * copy sets it before adding elements, a load only afterwards, because elements from a reader
 * already carry a reference. Loading passes elements through adopt, which settles that reference
 * when add refuses one.
 */
#include "framework/base/cmcontainer.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/xml/fattributes.h"

#include <vector>

CM_IMPLEMENT_CLASS_ABSTRACT(CmContainer, CmObject)

CmObject* CmContainer::at(int32_t position) const
{
    if (position < 0 || position >= getSize())
        return nullptr;
    CmIterator* it = newIterator();
    CmObject* found = nullptr;
    for (int32_t i = 0; !it->isDone(); ++i) {
        CmObject* e = it->next();
        if (i == position) {
            found = e;
            break;
        }
    }
    delete it;
    return found;
}

CmObject* CmContainer::lookup(const CmObject* object) const
{
    if (!object)
        return nullptr;
    CmIterator* it = newIterator();
    CmObject* found = nullptr;
    while (!it->isDone()) {
        CmObject* e = it->next();
        // The given object does the comparing, so its class decides what counts as equal; the
        // first match in walk order wins.
        if (object->isEqual(e)) {
            found = e;
            break;
        }
    }
    delete it;
    return found;
}

bool CmContainer::contains(const CmObject* object) const
{
    return lookup(object) != nullptr;
}

bool CmContainer::containsPointer(const CmObject* object) const
{
    if (!object)
        return false;
    CmIterator* it = newIterator();
    bool found = false;
    while (!found && !it->isDone())
        found = it->next() == object;
    delete it;
    return found;
}

int32_t CmContainer::countOf(const CmObject* object) const
{
    if (!object)
        return 0;
    CmIterator* it = newIterator();
    int32_t n = 0;
    while (!it->isDone())
        if (object->isEqual(it->next()))
            ++n;
    delete it;
    return n;
}

int32_t CmContainer::indexOf(const CmObject* object) const
{
    if (!object)
        return -1;
    CmIterator* it = newIterator();
    // Positions count from 0 in walk order, as in at; -1 stands for a null object as well as for
    // no match.
    int32_t found = -1;
    for (int32_t i = 0; !it->isDone(); ++i)
        if (object->isEqual(it->next())) {
            found = i;
            break;
        }
    delete it;
    return found;
}

void CmContainer::copyFrom(const CmContainer& other)
{
    // The mode must be in place first, since addAll reads it to choose between cloning the
    // elements and adding the same pointers.
    ownership = other.ownership;
    addAll(other);
}

bool CmContainer::addAll(const CmContainer& other)
{
    // Adding to ourselves moves the elements under the iterator (a sorted
    // container inserts among them): walk what was there at the start.
    std::vector<CmObject*> elements;
    elements.reserve(size_t(other.getCount() > 0 ? other.getCount() : 0));
    CmIterator* it = other.newIterator();
    while (!it->isDone())
        if (CmObject* e = it->next())
            elements.push_back(e);
    delete it;
    for (CmObject* e : elements) {
        // Mode 1 releases on removal, and the other container's reference is not ours to release,
        // so a clone goes in; a refused clone has no other holder and is released here. In the
        // other modes no reference was handed over, so a refusal needs no such step.
        if (ownership == kTakesOver) {
            CmObject* copy = e->clone();
            if (!add(copy))
                copy->decRef();
        } else {
            add(e);
        }
    }
    return true;
}

bool CmContainer::removeAllOf(const CmContainer& other)
{
    // Removing from ourselves while walking would skip elements; the result is
    // an empty container either way.
    if (&other == this) {
        removeAll();
        return true;
    }
    CmIterator* it = other.newIterator();
    while (!it->isDone())
        remove(it->next());
    delete it;
    return true;
}

void CmContainer::forEach(CmTestFunction f, void* userData) const
{
    CmIterator* it = newIterator();
    while (!it->isDone())
        if (!f(it->next(), userData))
            break;
    delete it;
}

CmObject* CmContainer::firstThat(CmTestFunction f, void* userData) const
{
    CmIterator* it = newIterator();
    CmObject* found = nullptr;
    while (!it->isDone()) {
        CmObject* e = it->next();
        if (f(e, userData)) {
            found = e;
            break;
        }
    }
    delete it;
    return found;
}

CmObject* CmContainer::lastThat(CmTestFunction f, void* userData) const
{
    CmIterator* it = newIterator();
    // A new iterator stands on the first element, so it is moved to the end; in an empty container
    // isDone holds and the loop is skipped.
    it->last();
    CmObject* found = nullptr;
    while (!it->isDone()) {
        CmObject* e = it->previous();
        if (f(e, userData)) {
            found = e;
            break;
        }
    }
    delete it;
    return found;
}

CmLinkedList* CmContainer::select(CmTestFunction f, void* userData) const
{
    // The list stays in mode 0, so its pointers are valid only while something else keeps the
    // elements alive.
    auto* list = new CmLinkedList;
    CmIterator* it = newIterator();
    while (!it->isDone()) {
        CmObject* e = it->next();
        if (f(e, userData))
            list->add(e);
    }
    delete it;
    return list;
}

CmLinkedList* CmContainer::selectEqual(const CmObject* object) const
{
    // Here the element is asked about the object, the reverse of lookup. The const_cast only
    // carries the pointer through void*; the lambda restores const.
    return select([](CmObject* e, void* o) { return e->isEqual(static_cast<const CmObject*>(o)); },
                  const_cast<CmObject*>(object));
}

bool CmContainer::storeOwnership(FStreamer& stream) const
{
    stream.writeInt16(ownership);
    return true;
}

bool CmContainer::loadOwnership(FStreamer& stream)
{
    int16_t mode = 0;
    stream.readInt16(mode);
    ownership = mode;
    return true;
}

bool CmContainer::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32_t n = getCount();
    // load reads in this order: mode, count, elements. A failing element ends the writing, leaving
    // fewer elements than the count announces.
    stream->writeInt16(ownership);
    stream->writeInt32(n);
    bool ok = true;
    CmIterator* it = newIterator();
    while (ok && !it->isDone())
        ok = archive.writeObject(it->next(), true);
    delete it;
    return ok;
}

bool CmContainer::adopt(CmObject* element)
{
    if (add(element))
        return true;
    // The reference the reader handed out would otherwise be lost.
    element->decRef();
    return false;
}

bool CmContainer::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // Mode 0 while reading: the container keeps the reader's reference.
    ownership = kNotOwned;
    int16_t mode = 0;
    int32_t n = 0;
    stream->readInt16(mode);
    stream->readInt32(n);
    // A stored mode that holds no references would never give back the ones
    // the reader handed out: a container that was empty keeps them under
    // mode 2, which gives each back when it goes, whether or not the load
    // ends well.
    const bool holdsReferences = mode == kTakesOver || mode == kRetains;
    const bool wasEmpty = getCount() == 0;
    bool took = false;
    bool ok = true;
    bool complete = true;
    for (int32_t i = 0; i < n; ++i) {
        // A null element ends the load, while a refused one only clears ok, so that the elements
        // stored after it are still read.
        CmObject* element = archive.readObject("CmObject", true);
        if (!element) {
            complete = false;
            break;
        }
        const bool added = adopt(element);
        took = took || added;
        ok = added && ok;
    }
    // Stored mode 0 becomes 2 when an empty container took an element; stored mode 1 stays 1. A
    // container that had elements before gets the stored mode unchanged, because mode 2 would
    // cover those older elements too.
    ownership = (holdsReferences || !took || !wasEmpty) ? mode : int16_t(kRetains);
    return complete && ok;
}

bool CmContainer::storeAttributes(FAttributes& list) const
{
    if (ownership != kNotOwned)
        list.setIntAttribute("ownership", ownership, 0);
    bool ok = true;
    CmIterator* it = newIterator();
    while (ok && !it->isDone())
        ok = list.appendObject("obj", it->next(), false);
    delete it;
    return ok;
}

bool CmContainer::loadAttributes(FAttributes& list)
{
    // Under mode 2, add would take a second reference on top of the reader's, and the single
    // release on removal would not balance both.
    ownership = kNotOwned;
    int16_t mode = 0;
    if (!list.getInt16("ownership", mode))
        mode = 0;
    bool ok = true;
    // No count is stored, so the first null ends the loop. adopt stands left of && to run even
    // after an earlier refusal; skipping it would lose the element's reference.
    while (CmObject* element = list.getNextObject("obj"))
        ok = adopt(element) && ok;
    ownership = mode;
    return ok;
}
