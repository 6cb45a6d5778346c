#include "framework/base/cmslotstorage.h"

#include "framework/base/cmcontainer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

void CmSlotStorage::allocate(int32_t n, int32_t& capacity)
{
    slots = n > 0 ? static_cast<CmObject**>(calloc(size_t(n), sizeof(CmObject*))) : nullptr;
    capacity = slots ? n : 0;
}

void CmSlotStorage::free(int32_t& capacity)
{
    std::free(slots);
    slots = nullptr;
    capacity = 0;
}

void CmSlotStorage::reset(CmContainer& owner, int32_t& capacity, int32_t n)
{
    owner.removeAll();
    free(capacity);
    allocate(n, capacity);
}

bool CmSlotStorage::resize(CmContainer& owner, int32_t& capacity, int32_t newCapacity)
{
    if (newCapacity < 0)
        return false;
    if (newCapacity == 0) {
        owner.removeAll();
        free(capacity);
        return true;
    }
    auto* grown = static_cast<CmObject**>(calloc(size_t(newCapacity), sizeof(CmObject*)));
    if (!grown)
        return false;
    if (newCapacity < count) {
        int32_t n = count;
        count = newCapacity;
        for (int32_t i = newCapacity; i < n; ++i) {
            CmObject* e = slots[i];
            slots[i] = nullptr;
            owner.releaseElement(e);
        }
    }
    if (count > 0)
        memcpy(grown, slots, size_t(count) * sizeof(CmObject*));
    std::free(slots);
    slots = grown;
    capacity = newCapacity;
    return true;
}

bool CmSlotStorage::makeRoom(CmContainer& owner, int32_t& capacity, int32_t growDelta)
{
    if (count < capacity)
        return true;
    // A negative delta must never shrink the array.
    if (growDelta <= 0)
        return false;
    // A delta beyond kMaxPlainGrowStep (one read from a file, say) is reached
    // by doubling, so the slots stay in proportion to the elements held.
    int64_t step = growDelta;
    if (step > kMaxPlainGrowStep)
        step = std::min<int64_t>(step, std::max<int64_t>(kMaxPlainGrowStep, capacity));
    int64_t wanted = int64_t(capacity) + step;
    if (wanted > INT32_MAX)
        return false;
    return resize(owner, capacity, int32_t(wanted));
}

void CmSlotStorage::insertAt(const CmContainer& owner, int32_t position, CmObject* element)
{
    memmove(slots + position + 1, slots + position, size_t(count - position) * sizeof(CmObject*));
    slots[position] = element;
    ++count;
    owner.retainElement(element);
}

bool CmSlotStorage::removeAt(const CmContainer& owner, int32_t position)
{
    if (!inRange(position))
        return false;
    CmObject* e = slots[position];
    memmove(slots + position, slots + position + 1, size_t(count - position - 1) * sizeof(CmObject*));
    slots[--count] = nullptr;
    owner.releaseElement(e);
    return true;
}

void CmSlotStorage::releaseAll(const CmContainer& owner)
{
    int32_t n = count;
    count = 0;
    for (int32_t i = 0; i < n; ++i) {
        CmObject* e = slots[i];
        slots[i] = nullptr;
        if (e)
            owner.releaseElement(e);
    }
}

int32_t CmSlotStorage::indexOfPointer(const CmObject* object, int32_t from) const
{
    if (!object)
        return -1;
    for (int32_t i = from; i < count; ++i)
        if (slots[i] == object)
            return i;
    return -1;
}

int32_t CmSlotStorage::indexOfEqual(const CmObject* object, int32_t from) const
{
    if (!object)
        return -1;
    for (int32_t i = from; i < count; ++i)
        if (slots[i]->isEqual(object))
            return i;
    return -1;
}

int32_t CmSlotStorage::countOf(const CmObject* object) const
{
    if (!object)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (slots[i]->isEqual(object))
            ++n;
    return n;
}

int32_t CmSlotStorage::afterEquals(const CmObject* object, int32_t from) const
{
    // Clamped, so the walk stays in bounds whatever compare answered before.
    int32_t i = from < 0 ? 0 : from;
    while (i < count && object->compare(slots[i]) >= 0)
        ++i;
    return i;
}

CmSlotContainer::CmSlotContainer(int32_t initialSize, int32_t delta)
    : growDelta(delta)
{
    storage.allocate(initialSize, size);
}

CmSlotContainer::CmSlotContainer(const CmSlotContainer& other)
    : CmContainer()
    , growDelta(other.growDelta)
{
    storage.allocate(other.size, size);
}

CmSlotContainer::CmSlotContainer(const CmContainer& other)
    : growDelta(0)
{
    storage.allocate(other.getCount(), size);
}

void CmSlotContainer::assignFrom(const CmSlotContainer& other)
{
    if (&other == this)
        return;
    storage.reset(*this, size, other.size);
    growDelta = other.growDelta;
    copyFrom(other);
}

CmSlotContainer::~CmSlotContainer()
{
    storage.releaseAll(*this);
    storage.free(size);
}

bool CmSlotContainer::removeCurrent(CmIterator& iterator)
{
    int32_t i = getIndex(iterator);
    return i >= 0 && removeAt(i);
}

bool CmSlotContainer::removeAt(int32_t position)
{
    return storage.removeAt(*this, position);
}

void CmSlotContainer::removeAll()
{
    storage.releaseAll(*this);
}

CmObject* CmSlotContainer::at(int32_t position) const
{
    return storage.at(position);
}

int32_t CmSlotContainer::countOf(const CmObject* object) const
{
    return storage.countOf(object);
}

int32_t CmSlotContainer::getIndex(const CmIterator& iterator) const
{
    // The iterator is not asked about an empty array.
    return storage.count == 0 ? -1 : storage.indexOfPointer(iterator.current());
}
