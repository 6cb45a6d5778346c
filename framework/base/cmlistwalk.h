#pragma once
#include <cstdint>

class CmObject;

// The node after one through a `next` field, and the element a node holds
// through an `element` field or as the node itself.
struct CmNextField
{
    template <class N>
    N* operator()(const N* n) const { return n->next; }
};
struct CmElementField
{
    template <class N>
    auto operator()(const N* n) const { return n->element; }
};
struct CmNodeItself
{
    template <class N>
    N* operator()(N* n) const { return n; }
};

// The walks all the linked lists share, from the head through `next` (null
// at the end). The typed lists match by value; the untyped ones by isEqual
// or by address, where a null object finds nothing.
template <class Node, class Next = CmNextField, class Element = CmElementField>
struct CmListWalk
{
    Node* head;
    Next next {};
    Element element {};

    template <class Match>
    Node* find(Match match) const
    {
        for (Node* n = head; n; n = next(n))
            if (match(n))
                return n;
        return nullptr;
    }
    // Position of the first match, or -1.
    template <class Match>
    int32_t indexOf(Match match) const
    {
        int32_t i = 0;
        for (Node* n = head; n; n = next(n), ++i)
            if (match(n))
                return i;
        return -1;
    }
    template <class Match>
    int32_t count(Match match) const
    {
        int32_t found = 0;
        for (Node* n = head; n; n = next(n))
            if (match(n))
                ++found;
        return found;
    }
    // The node at a position 0 .. size - 1, else null.
    Node* at(int32_t position, int32_t size) const
    {
        if (position < 0 || position >= size)
            return nullptr;
        Node* n = head;
        for (int32_t i = 0; i < position && n; ++i)
            n = next(n);
        return n;
    }

    // The node whose next is the given one.
    Node* before(const Node* node) const
    {
        return find([&](Node* n) { return next(n) == node; });
    }

    // By the node's value == the given one (the typed lists).
    template <class V>
    Node* findValue(const V& value) const
    {
        return find([&](Node* n) { return n->value == value; });
    }
    template <class V>
    int32_t indexOfValue(const V& value) const
    {
        return indexOf([&](Node* n) { return n->value == value; });
    }
    template <class V>
    int32_t countValue(const V& value) const
    {
        return count([&](Node* n) { return n->value == value; });
    }

    // By the stored element's isEqual with the object.
    Node* findEqual(const CmObject* object) const
    {
        return object ? find([&](Node* n) { return element(n)->isEqual(object); }) : nullptr;
    }
    int32_t indexOfEqual(const CmObject* object) const
    {
        return object ? indexOf([&](Node* n) { return element(n)->isEqual(object); }) : -1;
    }
    int32_t countEqual(const CmObject* object) const
    {
        return object ? count([&](Node* n) { return element(n)->isEqual(object); }) : 0;
    }
    // By address.
    Node* findPointer(const CmObject* object) const
    {
        return object ? find([&](Node* n) { return element(n) == object; }) : nullptr;
    }
    int32_t indexOfPointer(const CmObject* object) const
    {
        return object ? indexOf([&](Node* n) { return element(n) == object; }) : -1;
    }
};

// Puts a node, whose next is null, at the end of a chain with a head and a tail.
template <class Node>
void cmChainAppend(Node*& head, Node*& tail, Node* node)
{
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
}

// Takes a node out of a singly linked chain with a head and a tail, given the
// node before it (null for the head). The caller frees the node.
template <class Node>
void cmChainDetach(Node*& head, Node*& tail, Node* before, Node* node)
{
    if (before)
        before->next = node->next;
    else
        head = node->next;
    if (tail == node)
        tail = before;
}

// Takes the first node holding the very element out of the chain; null when
// none holds it. The caller frees the node.
template <class Node>
Node* cmChainUnlink(Node*& head, Node*& tail, const CmObject* element)
{
    Node* before = nullptr;
    Node* n = head;
    while (n && n->element != element) {
        before = n;
        n = n->next;
    }
    if (n)
        cmChainDetach(head, tail, before, n);
    return n;
}

// Frees every node of a chain from its head; the caller clears the rest.
template <class Node>
void cmChainDelete(Node*& head)
{
    while (head) {
        Node* node = head;
        head = node->next;
        delete node;
    }
}
