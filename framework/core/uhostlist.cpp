/*
 * Keeps a vector of interface pointers and owns one reference for each entry: add takes it, remove
 * and the destructor give it back. A start-up registration lets the host classes make the list by
 * its interface id.
 */
#include "framework/core/uhostlist.h"

#include "framework/core/fhostclasses.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UHostList, CmObject)

namespace {

FUnknown* newHostList()
{
    return static_cast<IList*>(new UHostList);
}

const FStartupRegistration hostListClass([] { FHostClasses::registerClass(IList::iid, &newHostList); });

} // namespace

UHostList::UHostList(IList* other)
{
    if (!other)
        return;
    for (int32_t i = 0; i < other->getCount(); ++i)
        add(other->at(i));
}

UHostList::UHostList(const UHostList& other)
    : CmObject(other)
    , IList()
{
    // Going through add gives the copy its own references, which its destructor will release.
    for (FUnknown* item : other.items)
        add(item);
}

UHostList::~UHostList()
{
    for (FUnknown* item : items)
        item->release();
}

int32_t UHostList::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IList::iid) {
        // The caller receives a counted reference and has to release it.
        incRef();
        *obj = static_cast<IList*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

FUnknown* UHostList::at(int32_t index)
{
    return index >= 0 && index < int32_t(items.size()) ? items[size_t(index)] : nullptr;
}

int32_t UHostList::add(FUnknown* item)
{
    if (!item)
        return kResultOk;
    item->addRef();
    items.push_back(item);
    return kResultOk;
}

int32_t UHostList::remove(FUnknown* item)
{
    auto it = std::find(items.begin(), items.end(), item);
    if (it == items.end())
        return kResultFalse;
    // The entry goes before the release, which may destroy the item.
    items.erase(it);
    item->release();
    return kResultOk;
}
