#pragma once
#include "framework/base/cmtslots.h"

#include <cstdint>
#include <new>

// Growable array of values. Grows linearly by its delta (0: fixed capacity);
// removal only closes the gap, so slots past the count keep stale copies.
// One thread at a time.
template <class T>
class CmTArray : public CmTSlotArray<T>
{
public:
    // A negative initial size counts as 0, a negative delta as 0.
    explicit CmTArray(int32_t initialSize = 0, int32_t delta = 10) : CmTSlotArray<T>(initialSize, delta) {}
    CmTArray(const CmTArray& other) : CmTSlotArray<T>(other) { this->appendAll(other); }

    // The growth step of add; refuses a capacity below the count.
    bool resize(int32_t newCapacity);

    CmTArray* newInstance() const override { return new CmTArray(0, 10); }
    bool add(const T& value) override;
    bool removeAt(int32_t position) override;
    T* lookup(const T& value) override;
    bool contains(const T& value) const override;
    CmTIterator<T>* newIterator() const override;

private:
    using CmTSlotArray<T>::delta;
    using CmTSlotArray<T>::count;
    using CmTSlotArray<T>::items;

    int32_t indexOf(const T& value) const { return CmTSlots<T>::indexOf(items, count, value); }
    bool holds(const T* p) const
    {
        auto a = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(items);
        return items && a >= b && a < b + sizeof(T) * uint32_t(this->size);
    }
};

template <class T>
class CmTArrayIterator : public CmTSlotIterator<T>
{
public:
    explicit CmTArrayIterator(CmTArray<T>* array) : CmTSlotIterator<T>(array) {}
};

template <class T>
bool CmTArray<T>::resize(int32_t newCapacity)
{
    if (newCapacity <= 0 || newCapacity < count)
        return false;
    T* fresh = new (std::nothrow) T[newCapacity]();
    if (!fresh)
        return false;
    for (int32_t i = 0; i < count; ++i)
        fresh[i] = items[i];
    delete[] items;
    items = fresh;
    this->size = newCapacity;
    return true;
}

template <class T>
bool CmTArray<T>::add(const T& value)
{
    if (count >= this->size) {
        if (delta == 0)
            return false;
        // value may lie in the storage that growth frees.
        if (holds(&value)) {
            const T copy(value);
            if (!resize(this->size + delta))
                return false;
            items[count++] = copy;
            return true;
        }
        if (!resize(this->size + delta))
            return false;
    }
    items[count++] = value;
    return true;
}

template <class T>
bool CmTArray<T>::removeAt(int32_t position)
{
    if (position < 0 || position >= count)
        return false;
    for (int32_t j = position; j < count - 1; ++j)
        items[j] = items[j + 1];
    --count;
    return true;
}

template <class T>
T* CmTArray<T>::lookup(const T& value)
{
    int32_t i = indexOf(value);
    return i >= 0 ? &items[i] : this->nullElement;
}

template <class T>
bool CmTArray<T>::contains(const T& value) const
{
    return indexOf(value) >= 0;
}

template <class T>
CmTIterator<T>* CmTArray<T>::newIterator() const
{
    return new CmTArrayIterator<T>(const_cast<CmTArray*>(this));
}
