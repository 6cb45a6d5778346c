#pragma once
#include "framework/base/cmcontainer.h"
#include "framework/base/cmlistwalk.h"

// Walks a linked list from its head or its tail, one node at a time: the
// list gives the steps (stepForward, stepBack; null past either end) and
// Element what a node holds. Not told of changes: after the node it stands
// on was removed it may only be repositioned (first, last) or deleted.
// The members are defined outside the class so that a list whose nodes are
// private to its unit can make them there alone.
template <class List, class Node, class Element = CmElementField>
class CmChainIterator : public CmIterator
{
public:
    explicit CmChainIterator(const List& list);

    bool isDone() const override { return node == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override;
    void first() override;
    void last() override;

protected:
    // The list reads where an iterator over it stands.
    friend List;

    const List& list() const { return *static_cast<const List*>(container); }

    Node* node = nullptr;
};

template <class List, class Node, class Element>
CmChainIterator<List, Node, Element>::CmChainIterator(const List& list)
    : CmIterator(&list)
    , node(list.head)
{
}

template <class List, class Node, class Element>
CmObject* CmChainIterator<List, Node, Element>::next()
{
    CmObject* e = current();
    if (node)
        node = list().stepForward(node);
    return e;
}

template <class List, class Node, class Element>
CmObject* CmChainIterator<List, Node, Element>::previous()
{
    CmObject* e = current();
    if (node)
        node = list().stepBack(node);
    return e;
}

template <class List, class Node, class Element>
CmObject* CmChainIterator<List, Node, Element>::current() const
{
    return node ? Element {}(node) : nullptr;
}

template <class List, class Node, class Element>
void CmChainIterator<List, Node, Element>::first()
{
    node = list().head;
}

template <class List, class Node, class Element>
void CmChainIterator<List, Node, Element>::last()
{
    node = list().tail;
}
