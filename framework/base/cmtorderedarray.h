#pragma once
#include "framework/base/cmtslots.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// Growable array kept in ascending order by T's <, searched by binary search.
// A new element goes after its equals; searches answer the first of a run.
// Elements are shifted and copied as raw memory. One thread at a time.
template <class T>
class CmTOrderedArray : public CmTSlotArray<T>
{
    static_assert(std::is_trivially_copyable_v<T>, "CmTOrderedArray moves its elements as raw memory");

public:
    // A negative initial capacity counts as 0, a negative delta as 0.
    CmTOrderedArray(int32_t initialCapacity, int32_t delta) : CmTSlotArray<T>(initialCapacity, delta) {}
    CmTOrderedArray(const CmTOrderedArray& other) : CmTSlotArray<T>(other) { this->appendAll(other); }

    CmTOrderedArray* newInstance() const override { return new CmTOrderedArray(0, 10); }
    bool add(const T& value) override;
    bool removeAt(int32_t position) override;
    T* lookup(const T& value) override;
    bool contains(const T& value) const override;
    CmTIterator<T>* newIterator() const override;
    // Where add stores the value; -1 refuses it (for derived arrays).
    virtual int32_t findInsertIndex(const T& value);

    // A capacity below the count drops the greatest elements; 0 frees the storage.
    bool resize(int32_t newCapacity);

private:
    using CmTSlotArray<T>::delta;
    using CmTSlotArray<T>::count;
    using CmTSlotArray<T>::items;

    int32_t find(const T& value) const;
    // Bisects for an element == the value: true with its position in mid,
    // else false with mid where the search ended. The array is not empty.
    bool bisect(const T& value, int32_t& mid) const;
};

template <class T>
class CmTOrderedArrayIterator : public CmTSlotIterator<T>
{
public:
    explicit CmTOrderedArrayIterator(CmTOrderedArray<T>* array) : CmTSlotIterator<T>(array) {}
};

template <class T>
bool CmTOrderedArray<T>::add(const T& value)
{
    // A copy first: value may lie in the storage that moves below.
    const T v(value);
    if (count >= this->size) {
        if (delta == 0 || !resize(this->size + delta))
            return false;
    }
    int32_t position = findInsertIndex(v);
    if (position < 0 || position > count)
        return false;
    if (position < count)
        std::memmove(static_cast<void*>(items + position + 1), items + position, sizeof(T) * size_t(count - position));
    std::memcpy(static_cast<void*>(items + position), &v, sizeof(T));
    ++count;
    return true;
}

template <class T>
int32_t CmTOrderedArray<T>::findInsertIndex(const T& value)
{
    if (count == 0 || value < items[0])
        return 0;
    if (!(value < items[count - 1]))
        return count;
    int32_t mid;
    bisect(value, mid);
    // The last element is greater than the value; the bound only matters for
    // a comparison that answers inconsistently.
    while (mid < count && !(value < items[mid]))
        ++mid;
    return mid;
}

template <class T>
bool CmTOrderedArray<T>::bisect(const T& value, int32_t& mid) const
{
    int32_t lo = 0, hi = count - 1;
    mid = hi / 2;
    for (;;) {
        if (items[mid] == value)
            return true;
        if (value < items[mid])
            hi = mid - 1;
        else
            lo = mid + 1;
        if (lo > hi)
            return false;
        mid = (lo + hi) / 2;
    }
}

template <class T>
int32_t CmTOrderedArray<T>::find(const T& value) const
{
    int32_t mid;
    if (count == 0 || !bisect(value, mid))
        return -1;
    while (mid > 0 && items[mid - 1] == value)
        --mid;
    return mid;
}

template <class T>
bool CmTOrderedArray<T>::removeAt(int32_t position)
{
    if (position < 0 || position >= count)
        return false;
    if (position < count - 1)
        std::memmove(static_cast<void*>(items + position), items + position + 1, sizeof(T) * size_t(count - position - 1));
    --count;
    return true;
}

template <class T>
T* CmTOrderedArray<T>::lookup(const T& value)
{
    int32_t i = find(value);
    return i >= 0 ? &items[i] : this->nullElement;
}

template <class T>
bool CmTOrderedArray<T>::contains(const T& value) const
{
    return find(value) >= 0;
}

template <class T>
bool CmTOrderedArray<T>::resize(int32_t newCapacity)
{
    if (newCapacity < 0)
        return false;
    if (newCapacity == 0) {
        this->removeAll();
        delete[] items;
        items = nullptr;
        this->size = 0;
        return true;
    }
    T* fresh = new (std::nothrow) T[newCapacity]();
    if (!fresh)
        return false;
    if (count > newCapacity)
        count = newCapacity;
    if (count > 0)
        std::memcpy(static_cast<void*>(fresh), items, sizeof(T) * size_t(count));
    delete[] items;
    items = fresh;
    this->size = newCapacity;
    return true;
}

template <class T>
CmTIterator<T>* CmTOrderedArray<T>::newIterator() const
{
    return new CmTOrderedArrayIterator<T>(const_cast<CmTOrderedArray*>(this));
}
