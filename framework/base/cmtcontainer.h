#pragma once
#include <cstdint>

template <class T> class CmTIterator;

// Root of the typed containers: values of one type held by value, no object
// base, no ownership. Every container keeps one value-initialised null element
// and answers with it wherever a position or search finds nothing.
// One thread at a time.
template <class T>
class CmTContainer
{
public:
    virtual ~CmTContainer() { delete nullElement; }

    virtual CmTContainer* newInstance() const = 0;
    virtual int32_t getSize() const { return size; }
    virtual int32_t getCount() const { return size; }
    virtual bool isEmpty() const { return size == 0; }
    virtual bool add(const T& value) = 0;
    virtual bool remove(const T& value) = 0;
    virtual bool removeCurrent(CmTIterator<T>& iterator) = 0;
    virtual bool removeAt(int32_t position) = 0;
    virtual void removeAll() = 0;
    virtual T& at(int32_t position);
    // A null pointer when nothing is equal (the containers' own overrides
    // answer the null element instead).
    virtual T* lookup(const T& value);
    virtual bool contains(const T& value) const;
    virtual int32_t countOf(const T& value) const;
    // Stands on the first element; the caller deletes it.
    virtual CmTIterator<T>* newIterator() const = 0;

    // Stops at the first add that fails. Takes only the elements present at
    // the start, so adding a container to itself ends.
    bool addAll(const CmTContainer& other);

protected:
    CmTContainer() : nullElement(new T()), size(0) {}
    // A copy gets a null element of its own, never the other's.
    CmTContainer(const CmTContainer&) : nullElement(new T()), size(0) {}
    CmTContainer& operator=(const CmTContainer&) = delete;

    T* nullElement;
    int32_t size;
};

// Heap iterator of a typed container. The references it answers point into
// the container's storage (or at its null element) and are writable.
template <class T>
class CmTIterator
{
public:
    virtual ~CmTIterator() = default;
    virtual bool isDone() const = 0;
    virtual T& next() = 0;
    virtual T& previous() = 0;
    virtual T& current() = 0;
    virtual void first() = 0;
    virtual void last() = 0;
};

template <class T>
T& CmTContainer<T>::at(int32_t position)
{
    if (position < 0 || position >= getCount())
        return *nullElement;
    T* found = nullElement;
    CmTIterator<T>* it = newIterator();
    for (int32_t i = 0; !it->isDone() && i <= position; ++i) {
        if (i == position)
            found = &it->current();
        it->next();
    }
    delete it;
    return *found;
}

template <class T>
T* CmTContainer<T>::lookup(const T& value)
{
    T* found = nullptr;
    CmTIterator<T>* it = newIterator();
    while (!it->isDone() && !found) {
        T& e = it->next();
        if (e == value)
            found = &e;
    }
    delete it;
    return found;
}

template <class T>
bool CmTContainer<T>::contains(const T& value) const
{
    bool found = false;
    CmTIterator<T>* it = newIterator();
    while (!it->isDone() && !found)
        found = value == it->next();
    delete it;
    return found;
}

template <class T>
int32_t CmTContainer<T>::countOf(const T& value) const
{
    int32_t n = 0;
    CmTIterator<T>* it = newIterator();
    while (!it->isDone()) {
        if (value == it->next())
            ++n;
    }
    delete it;
    return n;
}

template <class T>
bool CmTContainer<T>::addAll(const CmTContainer& other)
{
    bool ok = true;
    int32_t left = other.getCount();
    CmTIterator<T>* it = other.newIterator();
    for (; ok && left > 0 && !it->isDone(); --left)
        ok = add(it->next());
    delete it;
    return ok;
}

// The appendAll of the typed arrays and lists: like addAll, but an add that
// fails does not stop the others.
template <class T>
void cmTAppendAll(CmTContainer<T>& container, const CmTContainer<T>& other)
{
    // Only the elements present at the start, so appending to itself ends.
    int32_t left = other.getCount();
    CmTIterator<T>* it = other.newIterator();
    for (; left > 0 && !it->isDone(); --left)
        container.add(it->next());
    delete it;
}
