#include "framework/base/cmorderedarray.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

CM_IMPLEMENT_CLASS(CmOrderedArray, CmContainer)

namespace {

CmObject** allocateSlots(int32_t n)
{
    if (n <= 0)
        return nullptr;
    return static_cast<CmObject**>(calloc(size_t(n), sizeof(CmObject*)));
}

} // namespace

CmOrderedArrayIterator::CmOrderedArrayIterator(const CmOrderedArray& array)
    : CmIterator(&array)
{
}

bool CmOrderedArrayIterator::isDone() const
{
    return index < 0 || index >= static_cast<const CmOrderedArray*>(container)->count;
}

CmObject* CmOrderedArrayIterator::next()
{
    if (isDone())
        return nullptr;
    return static_cast<const CmOrderedArray*>(container)->slots[index++];
}

CmObject* CmOrderedArrayIterator::previous()
{
    if (isDone())
        return nullptr;
    return static_cast<const CmOrderedArray*>(container)->slots[index--];
}

CmObject* CmOrderedArrayIterator::current() const
{
    return isDone() ? nullptr : static_cast<const CmOrderedArray*>(container)->slots[index];
}

void CmOrderedArrayIterator::last()
{
    index = static_cast<const CmOrderedArray*>(container)->count - 1;
}

CmOrderedArray::CmOrderedArray(int32_t initialSize, int32_t delta)
    : growDelta(delta)
{
    slots = allocateSlots(initialSize);
    size = slots ? initialSize : 0;
}

CmOrderedArray::CmOrderedArray(const CmOrderedArray& other)
    : CmContainer()
    , growDelta(other.growDelta)
{
    slots = allocateSlots(other.size);
    size = slots ? other.size : 0;
    copyFrom(other);
}

CmOrderedArray::CmOrderedArray(const CmContainer& other)
    : growDelta(0)
{
    int32_t n = other.getCount();
    slots = allocateSlots(n);
    size = slots ? n : 0;
    copyFrom(other);
}

CmOrderedArray& CmOrderedArray::operator=(const CmOrderedArray& other)
{
    if (&other == this)
        return *this;
    removeAll();
    freeSlots();
    growDelta = other.growDelta;
    slots = allocateSlots(other.size);
    size = slots ? other.size : 0;
    copyFrom(other);
    return *this;
}

CmOrderedArray::~CmOrderedArray()
{
    removeAll();
    freeSlots();
}

void CmOrderedArray::freeSlots()
{
    free(slots);
    slots = nullptr;
    size = 0;
}

bool CmOrderedArray::makeRoom()
{
    if (count < size)
        return true;
    // A delta of 0 or less fixes the size; a negative one must never shrink it.
    if (growDelta <= 0)
        return false;
    int64_t wanted = int64_t(size) + growDelta;
    if (wanted > INT32_MAX)
        return false;
    return resize(int32_t(wanted));
}

bool CmOrderedArray::resize(int32_t newCapacity)
{
    if (newCapacity < 0)
        return false;
    if (newCapacity == 0) {
        removeAll();
        freeSlots();
        return true;
    }
    CmObject** grown = allocateSlots(newCapacity);
    if (!grown)
        return false;
    if (newCapacity < count) {
        int32_t n = count;
        count = newCapacity;
        for (int32_t i = newCapacity; i < n; ++i) {
            CmObject* e = slots[i];
            slots[i] = nullptr;
            releaseElement(e);
        }
    }
    if (count > 0)
        memcpy(grown, slots, size_t(count) * sizeof(CmObject*));
    free(slots);
    slots = grown;
    size = newCapacity;
    return true;
}

int32_t CmOrderedArray::findInsertPosition(const CmObject* object) const
{
    if (!object || count == size)
        return -1;
    if (count == 0 || object->compare(slots[0]) < 0)
        return 0;
    if (object->compare(slots[count - 1]) >= 0)
        return count;
    int32_t low = 0;
    int32_t high = count - 1;
    int32_t mid = (low + high) / 2;
    while (high >= low) {
        int32_t c = slots[mid]->compare(object);
        if (c == 0)
            break;
        if (c > 0)
            high = mid - 1;
        else
            low = mid + 1;
        mid = (low + high) / 2;
    }
    // The walk stays in bounds whatever compare answered.
    if (mid < 0)
        mid = 0;
    while (mid < count && object->compare(slots[mid]) >= 0)
        ++mid;
    return mid;
}

bool CmOrderedArray::add(CmObject* element)
{
    if (!element || !makeRoom())
        return false;
    int32_t position = findInsertPosition(element);
    if (position < 0)
        return false;
    memmove(slots + position + 1, slots + position, size_t(count - position) * sizeof(CmObject*));
    slots[position] = element;
    retainElement(element);
    ++count;
    return true;
}

int32_t CmOrderedArray::getIndex(const CmObject* object) const
{
    if (!object || count == 0)
        return -1;
    if (count <= 2) {
        for (int32_t i = 0; i < count; ++i)
            if (slots[i]->isEqual(object))
                return i;
        return -1;
    }
    int32_t low = 0;
    int32_t high = count - 1;
    while (low <= high) {
        int32_t mid = (low + high) / 2;
        int32_t c = slots[mid]->compare(object);
        if (c > 0) {
            high = mid - 1;
        } else if (c < 0) {
            low = mid + 1;
        } else {
            while (mid > 0 && slots[mid - 1]->compare(object) == 0)
                --mid;
            return mid;
        }
    }
    return -1;
}

int32_t CmOrderedArray::getIndex(const CmIterator& iterator) const
{
    if (count == 0)
        return -1;
    CmObject* e = iterator.current();
    if (!e)
        return -1;
    for (int32_t i = 0; i < count; ++i)
        if (slots[i] == e)
            return i;
    return -1;
}

bool CmOrderedArray::remove(CmObject* element)
{
    if (!element || count == 0)
        return false;
    int32_t i = getIndex(element);
    if (i < 0)
        return false;
    for (; i < count; ++i)
        if (slots[i]->isEqual(element))
            return removeAt(i);
    return false;
}

bool CmOrderedArray::removePointer(CmObject* object)
{
    if (!object || count == 0)
        return false;
    int32_t i = getIndex(object);
    if (i < 0)
        return false;
    for (; i < count; ++i)
        if (slots[i] == object)
            return removeAt(i);
    return false;
}

bool CmOrderedArray::removeCurrent(CmIterator& iterator)
{
    if (count == 0)
        return false;
    CmObject* e = iterator.current();
    if (!e)
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (slots[i] == e)
            return removeAt(i);
    return false;
}

bool CmOrderedArray::removeAt(int32_t position)
{
    if (position < 0 || position >= count)
        return false;
    CmObject* e = slots[position];
    memmove(slots + position, slots + position + 1, size_t(count - position - 1) * sizeof(CmObject*));
    slots[--count] = nullptr;
    releaseElement(e);
    return true;
}

void CmOrderedArray::removeAll()
{
    int32_t n = count;
    count = 0;
    for (int32_t i = 0; i < n; ++i) {
        CmObject* e = slots[i];
        slots[i] = nullptr;
        if (e)
            releaseElement(e);
    }
}

CmObject* CmOrderedArray::at(int32_t position) const
{
    return position >= 0 && position < count ? slots[position] : nullptr;
}

CmObject* CmOrderedArray::lookup(const CmObject* object) const
{
    int32_t i = getIndex(object);
    return i >= 0 ? slots[i] : nullptr;
}

bool CmOrderedArray::contains(const CmObject* object) const
{
    return getIndex(object) >= 0;
}

int32_t CmOrderedArray::countOf(const CmObject* object) const
{
    if (!object)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (slots[i]->isEqual(object))
            ++n;
    return n;
}

CmIterator* CmOrderedArray::newIterator() const
{
    return new CmOrderedArrayIterator(*this);
}
