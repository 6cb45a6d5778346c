#include "framework/core/fhostclasses.h"

#include "framework/base/cmtlinkedlist.h"

#include <cstring>

namespace {

// Created on first use, so registrations made by units that start before this
// one are kept; released at exit.
CmTLinkedList<FHostClassEntry*>* gHostClassList = nullptr;
CmTLinkedList<FWrapperEntry*>* gWrapperList = nullptr;
CmTLinkedList<FStartupRegistrationFunction>* gStartupRegistrations = nullptr;

template <class T>
void releaseAll(CmTLinkedList<T*>*& list)
{
    if (!list)
        return;
    while (!list->isEmpty())
        list->removeFirst()->release();
    delete list;
    list = nullptr;
}

struct ListsAtExit
{
    ~ListsAtExit()
    {
        releaseAll(gHostClassList);
        releaseAll(gWrapperList);
        delete gStartupRegistrations;
        gStartupRegistrations = nullptr;
    }
} gListsAtExit;

} // namespace

FHostClassEntry::FHostClassEntry(const FUID& classId, FHostClassFactory factory)
    : classId(classId)
    , factory(factory)
{
}

bool FHostClassEntry::isEqual(const CmObject* other) const
{
    const FHostClassEntry* o = cmCast<FHostClassEntry>(other);
    if (!o)
        return other == this;
    return o->classId == classId;
}

FWrapperEntry::FWrapperEntry(const char* className, FWrapperFactory factory)
    : className(className)
    , factory(factory)
{
}

void FHostClasses::registerClass(const FUID& classId, FHostClassFactory factory)
{
    if (!gHostClassList)
        gHostClassList = new CmTLinkedList<FHostClassEntry*>();
    gHostClassList->append(new FHostClassEntry(classId, factory));
}

FUnknown* FHostClasses::createInstance(const FUID& classId)
{
    if (!gHostClassList)
        return nullptr;
    CmTIterator<FHostClassEntry*>* it = gHostClassList->newIterator();
    FHostClassEntry* found = nullptr;
    while (!it->isDone() && !found) {
        FHostClassEntry* e = it->next();
        if (e->classId == classId)
            found = e;
    }
    delete it;
    return found && found->factory ? found->factory() : nullptr;
}

int32_t FHostClasses::createInstance(const FUID& classId, FUnknown** object)
{
    FUnknown* result = createInstance(classId);
    if (object)
        *object = result;
    return result ? kResultOk : kResultFalse;
}

void FHostClasses::registerWrapper(const char* className, FWrapperFactory factory)
{
    if (!gWrapperList)
        gWrapperList = new CmTLinkedList<FWrapperEntry*>();
    gWrapperList->append(new FWrapperEntry(className, factory));
}

FUnknown* FHostClasses::createWrapper(CmObject* object)
{
    if (!gWrapperList || gWrapperList->isEmpty() || !object)
        return nullptr;
    for (const FClassRegistry::FClassWrapper* c = object->getClass(); c; c = c->getParent()) {
        if (!c->getName())
            continue;
        CmTIterator<FWrapperEntry*>* it = gWrapperList->newIterator();
        FWrapperEntry* found = nullptr;
        while (!it->isDone() && !found) {
            FWrapperEntry* e = it->next();
            if (e->className && strcmp(e->className, c->getName()) == 0)
                found = e;
        }
        delete it;
        if (found)
            return found->factory ? found->factory(object) : nullptr;
    }
    return nullptr;
}

void addStartupRegistration(FStartupRegistrationFunction function)
{
    if (!gStartupRegistrations)
        gStartupRegistrations = new CmTLinkedList<FStartupRegistrationFunction>();
    gStartupRegistrations->append(function);
}

void runStartupRegistrations()
{
    // Taken off first, so a registration that queues another does not run it
    // in this call and a second call finds nothing.
    CmTLinkedList<FStartupRegistrationFunction>* list = gStartupRegistrations;
    gStartupRegistrations = nullptr;
    if (!list)
        return;
    for (int32_t i = 0; i < list->getCount(); ++i) {
        FStartupRegistrationFunction f = list->at(i);
        if (f)
            f();
    }
    delete list;
}

void discardStartupRegistrations()
{
    delete gStartupRegistrations;
    gStartupRegistrations = nullptr;
}
