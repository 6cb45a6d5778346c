#include "framework/base/cmorderedarray.h"

#include <cstdint>

CM_IMPLEMENT_CLASS(CmOrderedArray, CmContainer)

namespace {

// Bisects for an element whose compare with the object answers 0: true with
// its position in mid, else false with mid where the search ended.
bool bisect(const CmSlotStorage& storage, const CmObject* object, int32_t& mid)
{
    int32_t low = 0;
    int32_t high = storage.count - 1;
    mid = (low + high) / 2;
    while (high >= low) {
        int32_t c = storage.slots[mid]->compare(object);
        if (c == 0)
            return true;
        if (c > 0)
            high = mid - 1;
        else
            low = mid + 1;
        mid = (low + high) / 2;
    }
    return false;
}

} // namespace

CmOrderedArrayIterator::CmOrderedArrayIterator(const CmOrderedArray& array)
    : CmSlotIterator(array, array.storage)
{
}

CmOrderedArray::CmOrderedArray(int32_t initialSize, int32_t delta)
    : CmSlotContainer(initialSize, delta)
{
}

CmOrderedArray::CmOrderedArray(const CmOrderedArray& other)
    : CmSlotContainer(other)
{
    copyFrom(other);
}

CmOrderedArray::CmOrderedArray(const CmContainer& other)
    : CmSlotContainer(other)
{
    copyFrom(other);
}

CmOrderedArray& CmOrderedArray::operator=(const CmOrderedArray& other)
{
    assignFrom(other);
    return *this;
}

int32_t CmOrderedArray::findInsertPosition(const CmObject* object) const
{
    CmObject* const* slots = storage.slots;
    const int32_t count = storage.count;
    if (!object || count == size)
        return -1;
    if (count == 0 || object->compare(slots[0]) < 0)
        return 0;
    if (object->compare(slots[count - 1]) >= 0)
        return count;
    int32_t mid;
    bisect(storage, object, mid);
    return storage.afterEquals(object, mid);
}

bool CmOrderedArray::add(CmObject* element)
{
    if (!element || !storage.makeRoom(*this, size, growDelta))
        return false;
    int32_t position = findInsertPosition(element);
    if (position < 0)
        return false;
    storage.insertAt(*this, position, element);
    return true;
}

int32_t CmOrderedArray::getIndex(const CmObject* object) const
{
    CmObject* const* slots = storage.slots;
    const int32_t count = storage.count;
    if (!object || count == 0)
        return -1;
    if (count <= 2)
        return storage.indexOfEqual(object);
    int32_t mid;
    if (!bisect(storage, object, mid))
        return -1;
    while (mid > 0 && slots[mid - 1]->compare(object) == 0)
        --mid;
    return mid;
}

bool CmOrderedArray::remove(CmObject* element)
{
    if (!element || storage.count == 0)
        return false;
    int32_t i = getIndex(element);
    if (i < 0)
        return false;
    i = storage.indexOfEqual(element, i);
    return i >= 0 && removeAt(i);
}

bool CmOrderedArray::removePointer(CmObject* object)
{
    if (!object || storage.count == 0)
        return false;
    int32_t i = getIndex(object);
    if (i < 0)
        return false;
    i = storage.indexOfPointer(object, i);
    return i >= 0 && removeAt(i);
}

CmObject* CmOrderedArray::lookup(const CmObject* object) const
{
    return storage.at(getIndex(object));
}

bool CmOrderedArray::contains(const CmObject* object) const
{
    return getIndex(object) >= 0;
}

CmIterator* CmOrderedArray::newIterator() const
{
    return new CmOrderedArrayIterator(*this);
}
