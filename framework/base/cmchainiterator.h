#pragma once
#include "framework/base/cmcursoriterator.h"
#include "framework/base/cmlistwalk.h"

// Where a walk stands in a linked list: the list gives the steps
// (stepForward, stepBack; null past either end) and Element what a node
// holds.
template <class List, class Node, class Element = CmElementField>
struct CmChainCursor
{
    Node* node = nullptr;

    void first(const List& list) { node = list.head; }
    void last(const List& list) { node = list.tail; }
    void forward(const List& list) { node = list.stepForward(node); }
    void back(const List& list) { node = list.stepBack(node); }
    CmObject* element() const { return Element {}(node); }
};

// Walks a linked list from its head or its tail, one node at a time.
template <class List, class Node, class Element = CmElementField>
using CmChainIterator = CmCursorIterator<List, CmChainCursor<List, Node, Element>>;
