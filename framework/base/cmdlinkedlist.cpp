#include "framework/base/cmdlinkedlist.h"

CM_IMPLEMENT_CLASS(CmDLinkedList, CmContainer)

struct CmDLinkedListNode
{
    CmDLinkedListNode* next = nullptr;
    CmObject* element = nullptr;
    CmDLinkedListNode* previous = nullptr;
};

template class CmCursorIterator<CmDLinkedList, CmChainCursor<CmDLinkedList, CmDLinkedListNode>>;
template class CmChainList<CmDLinkedList, CmDLinkedListNode, CmDLinkedListIterator>;

CmDLinkedListNode* CmDLinkedList::stepBack(const Node* node) const
{
    return node->previous;
}

CmDLinkedList::CmDLinkedList(const CmDLinkedList& other)
    : CmChainList(other)
{
    copyFrom(other);
}

CmDLinkedList::CmDLinkedList(const CmContainer& other)
{
    copyFrom(other);
}

CmDLinkedList& CmDLinkedList::operator=(const CmDLinkedList& other)
{
    if (&other == this)
        return *this;
    removeAll();
    copyFrom(other);
    return *this;
}

CmDLinkedList::~CmDLinkedList()
{
    releaseAll();
}

void CmDLinkedList::releaseAll()
{
    Node* n = head;
    while (n) {
        Node* following = n->next;
        releaseElement(n->element);
        delete n;
        n = following;
    }
    head = tail = nullptr;
    size = 0;
}

void CmDLinkedList::linkBefore(Node* at, CmObject* element)
{
    auto* n = new Node { at, element, at->previous };
    if (at->previous)
        at->previous->next = n;
    else
        head = n;
    at->previous = n;
    retainElement(element);
    ++size;
}

void CmDLinkedList::linkAfter(Node* at, CmObject* element)
{
    auto* n = new Node { nullptr, element, at };
    if (!at) {
        head = tail = n;
    } else {
        n->next = at->next;
        if (at->next)
            at->next->previous = n;
        else
            tail = n;
        at->next = n;
    }
    retainElement(element);
    ++size;
}

void CmDLinkedList::unlink(Node* node)
{
    if (node == head)
        head = node->next;
    if (node == tail)
        tail = node->previous;
    if (node->previous)
        node->previous->next = node->next;
    if (node->next)
        node->next->previous = node->previous;
    --size;
    delete node;
}

CmDLinkedListNode* CmDLinkedList::iteratorNode(const CmIterator& iterator) const
{
    // Only an iterator over this very list names one of our nodes.
    const auto* it = dynamic_cast<const CmDLinkedListIterator*>(&iterator);
    if (!it || &it->owner() != this)
        return nullptr;
    return it->cursor.node;
}

bool CmDLinkedList::insertAt(int32_t position, CmObject* element)
{
    Node* n = nodeAt(position);
    if (!n || !element)
        return false;
    linkBefore(n, element);
    return true;
}

bool CmDLinkedList::removeElement(CmObject* element)
{
    if (!element)
        return false;
    Node* n = nodeHolding(element);
    if (!n)
        return false;
    unlink(n);
    releaseElement(element);
    return true;
}
