#include "framework/base/cmlinkedlist.h"

#include <cstdint>

CM_IMPLEMENT_CLASS(CmLinkedList, CmContainer)
CM_IMPLEMENT_CLASS(CmQueue, CmLinkedList)
CM_IMPLEMENT_CLASS(CmStack, CmLinkedList)

struct CmLinkedListNode
{
    CmLinkedListNode* next = nullptr;
    CmObject* element = nullptr;
};

template class CmCursorIterator<CmLinkedList, CmChainCursor<CmLinkedList, CmLinkedListNode>>;
template class CmChainList<CmLinkedList, CmLinkedListNode, CmLinkedListIterator>;

CmLinkedListNode* CmLinkedList::stepBack(const Node* node) const
{
    return node == head ? nullptr : nodeBefore(node);
}

CmLinkedList::CmLinkedList(const CmLinkedList& other)
    : CmChainList(other)
{
    copyFrom(other);
}

CmLinkedList::CmLinkedList(const CmContainer& other)
{
    copyFrom(other);
}

CmLinkedList& CmLinkedList::operator=(const CmLinkedList& other)
{
    if (&other == this)
        return *this;
    removeAll();
    copyFrom(other);
    return *this;
}

CmLinkedList::~CmLinkedList()
{
    releaseAll();
}

void CmLinkedList::releaseAll()
{
    // Emptied before any release, so an element whose destruction reaches
    // back into the list finds it empty.
    Node* n = head;
    head = tail = nullptr;
    size = 0;
    while (n) {
        Node* following = n->next;
        releaseElement(n->element);
        delete n;
        n = following;
    }
}

CmLinkedListNode* CmLinkedList::nodeBefore(const Node* node) const
{
    return chain().before(node);
}

void CmLinkedList::linkBefore(Node* at, CmObject* element)
{
    auto* n = new Node { at, element };
    if (at == head) {
        head = n;
        if (!tail)
            tail = n;
    } else {
        nodeBefore(at)->next = n;
    }
    retainElement(element);
    ++size;
}

void CmLinkedList::unlink(Node* node)
{
    cmChainDetach(head, tail, node == head ? nullptr : nodeBefore(node), node);
    delete node;
    --size;
}

void CmLinkedList::linkAfter(Node* at, CmObject* element)
{
    auto* n = new Node { at ? at->next : nullptr, element };
    if (!at) {
        head = tail = n;
    } else {
        at->next = n;
        if (at == tail)
            tail = n;
    }
    retainElement(element);
    ++size;
}

bool CmLinkedList::insertAt(int32_t position, CmObject* element)
{
    if (!element || position < 0 || position > size)
        return false;
    if (position == size)
        return append(element);
    if (position == 0)
        return prepend(element);
    CmLinkedListIterator it(*this);
    for (int32_t i = 0; i < position; ++i)
        it.next();
    return insertBefore(it, element);
}

bool CmLinkedList::addSorted(CmObject* element)
{
    if (!element)
        return false;
    if (!head)
        return add(element);
    Node* at = nullptr;
    if (element->compare(tail->element) < 0) {
        if (element->compare(head->element) <= 0)
            at = head;
        else
            for (Node* n = head; n && !at; n = n->next)
                if (element->compare(n->element) < 0)
                    at = n;
    }
    // Only a compare that contradicts itself finds no place: keep the element
    // at the tail anyway.
    if (at)
        linkBefore(at, element);
    else
        linkAfter(tail, element);
    return true;
}

bool CmLinkedList::appendAll(const CmContainer& other)
{
    int32_t n = other.getCount();
    CmIterator* it = other.newIterator();
    for (int32_t i = 0; i < n && !it->isDone(); ++i)
        add(it->next());
    delete it;
    return true;
}

bool CmLinkedList::removeElement(CmObject* element)
{
    if (!element || !head)
        return false;
    Node* n = cmChainUnlink(head, tail, element);
    if (!n)
        return false;
    delete n;
    --size;
    releaseElement(element);
    return true;
}

CmLinkedListNode* CmLinkedList::iteratorNode(const CmIterator& iterator) const
{
    return nodeHolding(iterator.current());
}

bool CmLinkedList::containsPointer(const CmObject* object) const
{
    return object && nodeHolding(object);
}

CmObject* CmQueue::peek() const
{
    return at(0);
}

CmObject* CmStack::top() const
{
    return at(0);
}
