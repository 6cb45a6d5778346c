#include "framework/editor/fpresetpointerlist.h"

#include "framework/editor/fpresetpointer.h"

#include <new>
#include <vector>

CM_IMPLEMENT_CLASS(FPresetPointerList, CmLinkedList)

FPresetPointerList* getPresetPointerList()
{
    // Never destroyed: pointers of static objects may still let go of their
    // targets while the process ends. It lives in the module's own storage,
    // not on the heap: a plug-in's module unloaded while the program runs
    // leaves no block behind that nothing points to any more.
    alignas(FPresetPointerList) static unsigned char storage[sizeof(FPresetPointerList)];
    static FPresetPointerList* list = new (storage) FPresetPointerList;
    return list;
}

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
