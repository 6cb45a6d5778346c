#pragma once
#include "framework/base/cmtcontainer.h"

#include <cstdint>
#include <new>

// What the typed arrays (CmTArray, CmTOrderedArray) share over their slots:
// `items` holds `count` values at the front of a block of capacity slots.
template <class T>
struct CmTSlots
{
    // n value-initialised slots, and the capacity set to n; null, the
    // capacity kept, when n is not above 0 or allocation fails.
    static T* allocate(int32_t n, int32_t& capacity)
    {
        if (n <= 0)
            return nullptr;
        T* items = new (std::nothrow) T[n]();
        if (items)
            capacity = n;
        return items;
    }
    // First position whose value == the given one, or -1.
    static int32_t indexOf(const T* items, int32_t count, const T& value)
    {
        for (int32_t i = 0; i < count; ++i)
            if (items[i] == value)
                return i;
        return -1;
    }
    static int32_t countOf(const T* items, int32_t count, const T& value)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < count; ++i)
            if (items[i] == value)
                ++n;
        return n;
    }
};

template <class T> class CmTSlotIterator;

// The part of the typed arrays that does not depend on their order: the
// slots and their growth step (0: fixed capacity), the lookups by position,
// removal by value and emptying, which only forgets the count (slots past it
// keep stale copies).
template <class T>
class CmTSlotArray : public CmTContainer<T>
{
public:
    ~CmTSlotArray() override { delete[] items; }

    int32_t getCount() const override { return count; }
    bool isEmpty() const override { return count == 0; }
    bool remove(const T& value) override
    {
        int32_t i = CmTSlots<T>::indexOf(items, count, value);
        return i >= 0 && this->removeAt(i);
    }
    // Removes the first element equal to the iterator's current one; the
    // iterator does not move.
    bool removeCurrent(CmTIterator<T>& iterator) override { return remove(iterator.current()); }
    void removeAll() override { count = 0; }
    T& at(int32_t position) override
    {
        return position >= 0 && position < count ? items[position] : *this->nullElement;
    }
    int32_t countOf(const T& value) const override { return CmTSlots<T>::countOf(items, count, value); }

    void appendAll(const CmTContainer<T>& other) { cmTAppendAll(*this, other); }

protected:
    // A negative initial capacity counts as 0, a negative delta as 0.
    CmTSlotArray(int32_t initialCapacity, int32_t delta)
        : delta(delta < 0 ? 0 : delta), count(0), items(CmTSlots<T>::allocate(initialCapacity, this->size))
    {
    }
    // The other's capacity and delta, none of its elements.
    CmTSlotArray(const CmTSlotArray& other)
        : CmTContainer<T>(), delta(other.delta), count(0), items(CmTSlots<T>::allocate(other.size, this->size))
    {
    }

    int32_t delta;
    int32_t count;
    T* items;

    friend class CmTSlotIterator<T>;
};

// Reads the array's count and storage anew at every call, so it sees changes
// made while it walks. Must not outlive the array.
template <class T>
class CmTSlotIterator : public CmTIterator<T>
{
public:
    explicit CmTSlotIterator(CmTSlotArray<T>* array) : array(array), position(0) {}

    bool isDone() const override { return position < 0 || position >= array->count; }
    T& next() override { return isDone() ? *array->nullElement : array->items[position++]; }
    T& previous() override { return isDone() ? *array->nullElement : array->items[position--]; }
    T& current() override { return isDone() ? *array->nullElement : array->items[position]; }
    void first() override { position = 0; }
    void last() override { position = array->count - 1; }

private:
    CmTSlotArray<T>* array;
    int32_t position;
};
