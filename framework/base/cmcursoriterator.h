#pragma once
#include "framework/base/cmcontainer.h"

#include <cstdint>

// Where a walk stands in a container whose elements sit at a node and a
// position in it that the container counts (a key of a tree node, a bucket of
// a table). The container defines the moves and the element for its own
// cursor in its unit, where its iterator is made.
template <class Owner, class Node>
struct CmPositionCursor
{
    Node* node = nullptr;
    int32_t index = 0;

    void first(const Owner& owner);
    void last(const Owner& owner);
    void forward(const Owner& owner);
    void back(const Owner& owner);
    CmObject* element() const;
};

// Walks a container through a cursor that knows the container's shape: it
// gives first, last, forward and back (each given the container) and the
// element it stands on; a cursor whose node is null stands past either end.
// Not told of changes: after the element it stands on was removed it may
// only be repositioned (first, last) or deleted. Starts on the first element.
// The members are defined outside the class so that a container whose nodes
// are private to its unit can make them there alone.
template <class Owner, class Cursor>
class CmCursorIterator : public CmIterator
{
public:
    explicit CmCursorIterator(const Owner& owner);

    bool isDone() const override { return cursor.node == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override;
    void first() override;
    void last() override;

protected:
    // The container reads where an iterator over it stands.
    friend Owner;

    const Owner& owner() const { return *static_cast<const Owner*>(container); }

    Cursor cursor {};

private:
    // The element it stood on, after the cursor moved past it.
    CmObject* step(void (Cursor::*move)(const Owner&));
};

template <class Owner, class Cursor>
CmCursorIterator<Owner, Cursor>::CmCursorIterator(const Owner& owner)
    : CmIterator(&owner)
{
    cursor.first(owner);
}

template <class Owner, class Cursor>
CmObject* CmCursorIterator<Owner, Cursor>::next()
{
    return step(&Cursor::forward);
}

template <class Owner, class Cursor>
CmObject* CmCursorIterator<Owner, Cursor>::previous()
{
    return step(&Cursor::back);
}

template <class Owner, class Cursor>
CmObject* CmCursorIterator<Owner, Cursor>::step(void (Cursor::*move)(const Owner&))
{
    CmObject* e = current();
    if (cursor.node)
        (cursor.*move)(owner());
    return e;
}

template <class Owner, class Cursor>
CmObject* CmCursorIterator<Owner, Cursor>::current() const
{
    return cursor.node ? cursor.element() : nullptr;
}

template <class Owner, class Cursor>
void CmCursorIterator<Owner, Cursor>::first()
{
    cursor.first(owner());
}

template <class Owner, class Cursor>
void CmCursorIterator<Owner, Cursor>::last()
{
    cursor.last(owner());
}
