#include "framework/core/fstartup.h"

#include "framework/base/cmtlinkedlist.h"

#include <cstring>

namespace {

// Created by the first registration of their kind; zero-initialised, so a
// hook of a unit that starts before this one finds them empty.
CmTLinkedList<FPreInitializer*>* gPreInitializers = nullptr;
CmTLinkedList<FInitializer*>* gInitializers = nullptr;
CmTLinkedList<FPostInitializer*>* gPostInitializers = nullptr;
CmTLinkedList<FTerminator*>* gTerminators = nullptr;
bool gStartupHasRun = false;

template <class T>
CmTLinkedList<T*>& listOf(CmTLinkedList<T*>*& list)
{
    if (!list)
        list = new CmTLinkedList<T*>();
    return *list;
}

// A hook destroyed before its list ran (one made by a class factory and
// released) must not stay behind as a dangling entry.
template <class T>
void forget(CmTLinkedList<T*>* list, T* hook)
{
    if (list)
        list->remove(hook);
}

template <class T>
void discard(CmTLinkedList<T*>*& list)
{
    delete list;
    list = nullptr;
}

// Pre- and post-initializers: in list order, stopping at the first failure.
template <class T>
bool runSimpleList(CmTLinkedList<T*>*& list)
{
    if (!list)
        return true;
    bool result = true;
    for (int32_t i = 0; i < list->getCount() && result; ++i) {
        T* hook = list->at(i);
        if (hook->function)
            result = hook->function();
    }
    discard(list);
    return result;
}

bool hasRun(CmTLinkedList<FInitializer*>& done, const FTypes::String& name)
{
    for (int32_t i = 0; i < done.getCount(); ++i) {
        FInitializer* d = done.at(i);
        if (strcmp(d->name.text(), name.text()) == 0)
            return true;
    }
    return false;
}

} // namespace

CM_IMPLEMENT_CLASS(FInitializer, CmObject)
CM_IMPLEMENT_CLASS(FTerminator, CmObject)

FPreInitializer::FPreInitializer(FHookFunction function, const char* name, int32_t priority)
    : function(function)
    , name(name)
    , priority(priority)
{
    // Stable: behind every hook of equal or lower priority.
    CmTLinkedList<FPreInitializer*>& list = listOf(gPreInitializers);
    CmTLinkedList<FPreInitializer*> rest;
    while (!list.isEmpty() && list.at(list.getCount() - 1)->priority > priority)
        rest.append(list.removeLast());
    list.append(this);
    while (!rest.isEmpty())
        list.append(rest.removeLast());
}

FPreInitializer::FPreInitializer(const FPreInitializer& other)
    : CmObject(other)
    , function(other.function)
    , name(other.name)
    , priority(other.priority)
{
}

FPreInitializer::~FPreInitializer()
{
    forget(gPreInitializers, this);
}

int32_t FPreInitializer::compare(const CmObject* other) const
{
    const FPreInitializer* o = cmCast<FPreInitializer>(other);
    if (!o)
        return CmObject::compare(other);
    return priority > o->priority ? 1 : priority < o->priority ? -1 : 0;
}

FInitializer::FInitializer()
    : function(nullptr)
{
    listOf(gInitializers).append(this);
}

FInitializer::FInitializer(FHookFunction function, const char* name, const char* follows)
    : function(function)
    , name(name)
    , follows(follows)
{
    listOf(gInitializers).append(this);
}

FInitializer::FInitializer(const FInitializer& other)
    : CmObject(other)
    , function(other.function)
    , name(other.name)
    , follows(other.follows)
{
}

FInitializer::~FInitializer()
{
    forget(gInitializers, this);
}

FPostInitializer::FPostInitializer(FHookFunction function, int32_t value)
    : function(function)
    , value(value)
{
    listOf(gPostInitializers).append(this);
}

FPostInitializer::FPostInitializer(const FPostInitializer& other)
    : CmObject(other)
    , function(other.function)
    , value(other.value)
{
}

FPostInitializer::~FPostInitializer()
{
    forget(gPostInitializers, this);
}

FTerminator::FTerminator()
    : function(nullptr)
{
    listOf(gTerminators).append(this);
}

FTerminator::FTerminator(FHookFunction function, const char* name)
    : function(function)
    , name(name)
{
    listOf(gTerminators).append(this);
}

FTerminator::FTerminator(const FTerminator& other)
    : CmObject(other)
    , function(other.function)
    , name(other.name)
{
}

FTerminator::~FTerminator()
{
    forget(gTerminators, this);
}

bool runPreInitializers()
{
    return runSimpleList(gPreInitializers);
}

bool runPostInitializers()
{
    return runSimpleList(gPostInitializers);
}

bool runInitializers()
{
    gStartupHasRun = true;
    if (!gInitializers)
        return true;

    CmTLinkedList<FInitializer*> current(*gInitializers);
    CmTLinkedList<FInitializer*> done;
    CmTLinkedList<FInitializer*> waiting;
    bool force = false;
    bool result = true;
    for (;;) {
        for (int32_t i = 0; i < current.getCount() && result; ++i) {
            FInitializer* hook = current.at(i);
            if (!force && !hook->follows.isEmpty() && !hasRun(done, hook->follows)) {
                waiting.append(hook);
                continue;
            }
            // A hook without a function (made by the class factory) counts as done.
            if (hook->function && !hook->function()) {
                result = false;
                break;
            }
            done.append(hook);
        }
        if (!result || waiting.isEmpty())
            break;
        if (waiting.getCount() == current.getCount()) {
            // No progress: every remaining hook runs now, in list order.
            force = true;
        } else {
            current.removeAll();
            current.appendAll(waiting);
        }
        waiting.removeAll();
    }
    discard(gInitializers);
    return result;
}

bool runTerminators()
{
    if (!gTerminators)
        return true;
    bool result = false;
    if (gStartupHasRun) {
        result = true;
        for (int32_t i = 0; i < gTerminators->getCount(); ++i) {
            FTerminator* hook = gTerminators->at(i);
            if (hook->function)
                result = hook->function();
        }
    }
    discard(gTerminators);
    return result;
}

void discardStartupHooks()
{
    discard(gPreInitializers);
    discard(gInitializers);
    discard(gPostInitializers);
    discard(gTerminators);
}

bool hasStartupRun()
{
    return gStartupHasRun;
}

void resetStartupHooks()
{
    discardStartupHooks();
    gStartupHasRun = false;
}
