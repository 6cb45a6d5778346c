#pragma once
#include "framework/base/cmtcontainer.h"
#include "framework/base/cmtslots.h"

#include <cstdint>
#include <new>

template <class T> class CmTArrayIterator;

// Growable array of values. Grows linearly by its delta (0: fixed capacity);
// removal only closes the gap, so slots past the count keep stale copies.
// One thread at a time.
template <class T>
class CmTArray : public CmTContainer<T>
{
public:
    // A negative initial size counts as 0, a negative delta as 0.
    explicit CmTArray(int32_t initialSize = 0, int32_t delta = 10);
    CmTArray(const CmTArray& other);
    ~CmTArray() override { delete[] items; }

    // The growth step of add; refuses a capacity below the count.
    bool resize(int32_t newCapacity);
    void appendAll(const CmTContainer<T>& other);

    CmTArray* newInstance() const override { return new CmTArray(0, 10); }
    int32_t getCount() const override { return count; }
    bool isEmpty() const override { return count == 0; }
    bool add(const T& value) override;
    bool remove(const T& value) override;
    // Removes the first element equal to the iterator's current one; the
    // iterator does not move.
    bool removeCurrent(CmTIterator<T>& iterator) override { return remove(iterator.current()); }
    bool removeAt(int32_t position) override;
    void removeAll() override { count = 0; }
    T& at(int32_t position) override;
    T* lookup(const T& value) override;
    bool contains(const T& value) const override;
    int32_t countOf(const T& value) const override;
    CmTIterator<T>* newIterator() const override;

private:
    friend class CmTArrayIterator<T>;

    int32_t indexOf(const T& value) const { return CmTSlots<T>::indexOf(items, count, value); }
    bool holds(const T* p) const
    {
        auto a = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(items);
        return items && a >= b && a < b + sizeof(T) * uint32_t(this->size);
    }

    int32_t delta;
    int32_t count;
    T* items;
};

// Reads the array's count and storage anew at every call, so it sees changes
// made while it walks. Must not outlive the array.
template <class T>
class CmTArrayIterator : public CmTIterator<T>
{
public:
    explicit CmTArrayIterator(CmTArray<T>* array) : array(array), position(0) {}

    bool isDone() const override { return position < 0 || position >= array->count; }
    T& next() override { return isDone() ? *array->nullElement : array->items[position++]; }
    T& previous() override { return isDone() ? *array->nullElement : array->items[position--]; }
    T& current() override { return isDone() ? *array->nullElement : array->items[position]; }
    void first() override { position = 0; }
    void last() override { position = array->count - 1; }

private:
    CmTArray<T>* array;
    int32_t position;
};

template <class T>
CmTArray<T>::CmTArray(int32_t initialSize, int32_t delta)
    : delta(delta < 0 ? 0 : delta), count(0), items(CmTSlots<T>::allocate(initialSize, this->size))
{
}

template <class T>
CmTArray<T>::CmTArray(const CmTArray& other)
    : CmTContainer<T>(), delta(other.delta), count(0), items(CmTSlots<T>::allocate(other.size, this->size))
{
    appendAll(other);
}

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
void CmTArray<T>::appendAll(const CmTContainer<T>& other)
{
    cmTAppendAll(*this, other);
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
bool CmTArray<T>::remove(const T& value)
{
    int32_t i = indexOf(value);
    return i >= 0 && removeAt(i);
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
T& CmTArray<T>::at(int32_t position)
{
    return position >= 0 && position < count ? items[position] : *this->nullElement;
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
int32_t CmTArray<T>::countOf(const T& value) const
{
    return CmTSlots<T>::countOf(items, count, value);
}

template <class T>
CmTIterator<T>* CmTArray<T>::newIterator() const
{
    return new CmTArrayIterator<T>(const_cast<CmTArray*>(this));
}
