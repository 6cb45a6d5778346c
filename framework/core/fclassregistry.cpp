/*
 * Maps class names to static descriptors so that objects can be created from a name. Each
 * registered descriptor enters a chain that needs no heap, and the registry's tree is an index
 * over that chain: get builds it on first use and again after terminate. Registration therefore
 * chains first and adds to the tree only when the registry existed before. Lookups go through
 * findClass, and creation then calls the descriptor's factory.
 */
#include "framework/core/fclassregistry.h"

#include "framework/base/cmobject.h"
#include "framework/base/cmtbtree.h"

#include <cstring>

FClassRegistry* gClassRegistry = nullptr;

namespace {

// Static descriptors only: the chain costs no heap, so nothing of it is left at exit.
FClassRegistry::FClassWrapper* gClassChain = nullptr;

void classRegistryChain(FClassRegistry::FClassWrapper* record)
{
    // The flag keeps a second registration from linking the record again, which would turn the
    // chain into a loop.
    if (record->chained)
        return;
    record->chained = true;
    record->nextRegistered = gClassChain;
    gClassChain = record;
}

} // namespace

// The tree's element: one pointer to a descriptor. A value without a record
// equals nothing and sorts first.
struct FClassRegistry::Entry
{
    FClassWrapper* record = nullptr;

    bool operator==(const Entry& other) const
    {
        return record && other.record && strcmp(record->name, other.record->name) == 0;
    }
    bool operator<(const Entry& key) const
    {
        return !record || !key.record || strcmp(record->name, key.record->name) < 0;
    }
};

CmObject* FClassRegistry::FClassWrapper::createInstance() const
{
    if (factory)
        return factory();
    // An alias may be registered before its target's unit has run.
    return aliasOf && aliasOf->factory ? aliasOf->factory() : nullptr;
}

bool FClassRegistry::FClassWrapper::isKindOf(const char* className) const
{
    if (!className)
        return false;
    // Follows the parents by name, starting with the class itself. A parent whose unit has not run
    // yet has a null name and is passed over.
    for (const FClassWrapper* d = this; d; d = d->parent)
        if (d->name && strcmp(d->name, className) == 0)
            return true;
    return false;
}

bool FClassRegistry::FClassWrapper::operator==(const FClassWrapper& other) const
{
    return name && other.name && strcmp(name, other.name) == 0;
}

bool FClassRegistry::FClassWrapper::operator==(const char* text) const
{
    return name && text && strcmp(name, text) == 0;
}

FClassRegistry::FClassRegistry()
    : tree(new CmTBTree<Entry>(3))
{
    // Makes the new object the current registry at once; get counts on this and does not assign
    // the pointer itself.
    gClassRegistry = this;
}

FClassRegistry::~FClassRegistry()
{
    delete tree;
    if (gClassRegistry == this)
        gClassRegistry = nullptr;
}

void FClassRegistry::registerClass(FClassWrapper* record, const char* name, FClassWrapper* parent, Factory factory,
                                   uint16_t size, uint16_t version)
{
    record->name = name;
    if (!record->storageName) // an alias registered first keeps its name
        record->storageName = name;
    record->parent = parent;
    record->factory = factory;
    record->size = size;
    record->version = version;
    // Must be asked before get, which creates the registry and would make the answer always false.
    bool fresh = !gClassRegistry;
    classRegistryChain(record);
    // A registry built now already holds the chained record.
    FClassRegistry* registry = get();
    if (!fresh)
        registry->add(record);
}

void FClassRegistry::registerAlias(FClassWrapper* record, FClassWrapper* target, const char* alias)
{
    record->name = alias;
    record->storageName = alias;
    record->parent = nullptr;
    record->size = 0;
    record->version = 0;
    // This copy may be null when the target registers later; aliasOf covers that case at creation.
    record->factory = target->factory;
    record->aliasOf = target;
    // registerClass leaves a storage name that is already set, so the alias wins in either order
    // of registration.
    target->storageName = alias;
    bool fresh = !gClassRegistry;
    classRegistryChain(record);
    FClassRegistry* registry = get();
    if (!fresh)
        registry->add(record);
}

void FClassRegistry::unchain(FClassWrapper* record)
{
    if (gClassRegistry)
        gClassRegistry->remove(record);
    // link points at the pointer that leads to the record, so the head and a middle element are
    // unlinked the same way.
    for (FClassWrapper** link = &gClassChain; *link; link = &(*link)->nextRegistered)
        if (*link == record) {
            *link = record->nextRegistered;
            break;
        }
    record->chained = false;
    record->nextRegistered = nullptr;
}

FClassRegistry* FClassRegistry::get()
{
    if (gClassRegistry)
        return gClassRegistry;
    auto* registry = new FClassRegistry;
    for (FClassWrapper* record = gClassChain; record; record = record->nextRegistered)
        registry->add(record);
    return registry;
}

FClassRegistry::FClassWrapper* FClassRegistry::findClass(const char* name)
{
    // With nothing chained no lookup can succeed, and no registry is built just to say so.
    if (!name || (!gClassRegistry && !gClassChain))
        return nullptr;
    FClassWrapper key(name);
    Entry probe { &key };
    Entry* found = get()->tree->lookup(probe);
    return found ? found->record : nullptr;
}

CmObject* FClassRegistry::createInstance(const char* name)
{
    FClassWrapper* record = findClass(name);
    return record ? record->createInstance() : nullptr;
}

bool FClassRegistry::isKindOf(const FClassWrapper* record, const char* name)
{
    return record && record->isKindOf(name);
}

void FClassRegistry::add(FClassWrapper* record)
{
    tree->add(Entry { record });
}

void FClassRegistry::remove(FClassWrapper* record)
{
    tree->remove(Entry { record });
}

int32_t FClassRegistry::getCount() const
{
    return tree->getCount();
}

void FClassRegistry::forEach(void (*f)(const FClassWrapper*, void*), void* context) const
{
    CmTIterator<Entry>* it = tree->newIterator();
    while (!it->isDone())
        f(it->next().record, context);
    delete it;
}

void FClassRegistry::terminate()
{
    // The destructor clears gClassRegistry, so a second call deletes null, which does nothing.
    delete gClassRegistry;
}
