#include "framework/base/cmdlinkedlist.h"

#include "framework/base/cmlistwalk.h"

CM_IMPLEMENT_CLASS(CmDLinkedList, CmContainer)

struct CmDLinkedListNode
{
    CmDLinkedListNode* next = nullptr;
    CmObject* element = nullptr;
    CmDLinkedListNode* previous = nullptr;
};

namespace {

using DListWalk = CmListWalk<CmDLinkedListNode>;

} // namespace

template class CmChainIterator<CmDLinkedList, CmDLinkedListNode>;

CmDLinkedListIterator::CmDLinkedListIterator(const CmDLinkedList& walked)
    : CmChainIterator(walked)
{
}

CmDLinkedListIterator::~CmDLinkedListIterator() = default;

CmDLinkedListNode* CmDLinkedList::stepForward(const Node* node) const
{
    return node->next;
}

CmDLinkedListNode* CmDLinkedList::stepBack(const Node* node) const
{
    return node->previous;
}

CmDLinkedList::CmDLinkedList(const CmDLinkedList& other)
    : CmContainer()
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

CmDLinkedListNode* CmDLinkedList::nodeHolding(const CmObject* element) const
{
    return DListWalk { head }.findPointer(element);
}

CmDLinkedListNode* CmDLinkedList::nodeAt(int32_t position) const
{
    return DListWalk { head }.at(position, size);
}

CmDLinkedListNode* CmDLinkedList::iteratorNode(const CmIterator& iterator) const
{
    // Only an iterator over this very list names one of our nodes.
    const auto* it = dynamic_cast<const CmDLinkedListIterator*>(&iterator);
    if (!it || &it->list() != this)
        return nullptr;
    return it->node;
}

bool CmDLinkedList::append(CmObject* element)
{
    if (!element)
        return false;
    linkAfter(tail, element);
    return true;
}

bool CmDLinkedList::prepend(CmObject* element)
{
    if (!element)
        return false;
    if (!head)
        linkAfter(nullptr, element);
    else
        linkBefore(head, element);
    return true;
}

bool CmDLinkedList::insertBefore(const CmObject* reference, CmObject* element)
{
    Node* n = element ? DListWalk { head }.findEqual(reference) : nullptr;
    if (!n)
        return false;
    linkBefore(n, element);
    return true;
}

bool CmDLinkedList::insertAfter(const CmObject* reference, CmObject* element)
{
    Node* n = element ? DListWalk { head }.findEqual(reference) : nullptr;
    if (!n)
        return false;
    linkAfter(n, element);
    return true;
}

bool CmDLinkedList::insertBefore(const CmIterator& iterator, CmObject* element)
{
    Node* n = head ? iteratorNode(iterator) : nullptr;
    if (!n || !element)
        return false;
    linkBefore(n, element);
    return true;
}

bool CmDLinkedList::insertAfter(const CmIterator& iterator, CmObject* element)
{
    Node* n = head ? iteratorNode(iterator) : nullptr;
    if (!n || !element)
        return false;
    linkAfter(n, element);
    return true;
}

bool CmDLinkedList::insertAt(int32_t position, CmObject* element)
{
    Node* n = nodeAt(position);
    if (!n || !element)
        return false;
    linkBefore(n, element);
    return true;
}

bool CmDLinkedList::replaceAt(int32_t position, CmObject* element)
{
    Node* n = nodeAt(position);
    if (!n || !element)
        return false;
    CmObject* old = n->element;
    n->element = element;
    releaseElement(old);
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

bool CmDLinkedList::remove(CmObject* element)
{
    return removeElement(element);
}

bool CmDLinkedList::removeCurrent(CmIterator& iterator)
{
    return removeElement(iterator.current());
}

bool CmDLinkedList::removeAt(int32_t position)
{
    return removeElement(at(position));
}

void CmDLinkedList::removeAll()
{
    releaseAll();
}

CmObject* CmDLinkedList::removeFirst()
{
    if (!head)
        return nullptr;
    CmObject* e = head->element;
    unlink(head);
    return e;
}

CmObject* CmDLinkedList::removeLast()
{
    if (!tail)
        return nullptr;
    CmObject* e = tail->element;
    unlink(tail);
    return e;
}

CmObject* CmDLinkedList::at(int32_t position) const
{
    Node* n = nodeAt(position);
    return n ? n->element : nullptr;
}

CmObject* CmDLinkedList::lookup(const CmObject* object) const
{
    Node* n = DListWalk { head }.findEqual(object);
    return n ? n->element : nullptr;
}

bool CmDLinkedList::contains(const CmObject* object) const
{
    return lookup(object) != nullptr;
}

int32_t CmDLinkedList::countOf(const CmObject* object) const
{
    return DListWalk { head }.countEqual(object);
}

int32_t CmDLinkedList::getIndex(const CmObject* object) const
{
    return DListWalk { head }.indexOfEqual(object);
}

int32_t CmDLinkedList::getIndex(const CmIterator& iterator) const
{
    return DListWalk { head }.indexOfPointer(iterator.current());
}

CmIterator* CmDLinkedList::newIterator() const
{
    return new CmDLinkedListIterator(*this);
}
