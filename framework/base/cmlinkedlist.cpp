#include "framework/base/cmlinkedlist.h"

#include "framework/base/cmlistwalk.h"

#include <cstdint>

CM_IMPLEMENT_CLASS(CmLinkedList, CmContainer)
CM_IMPLEMENT_CLASS(CmQueue, CmLinkedList)
CM_IMPLEMENT_CLASS(CmStack, CmLinkedList)

struct CmLinkedListNode
{
    CmLinkedListNode* next = nullptr;
    CmObject* element = nullptr;
};

namespace {

using ListWalk = CmListWalk<CmLinkedListNode>;

} // namespace

template class CmChainIterator<CmLinkedList, CmLinkedListNode>;

CmLinkedListIterator::CmLinkedListIterator(const CmLinkedList& walked)
    : CmChainIterator(walked)
{
}

CmLinkedListIterator::~CmLinkedListIterator() = default;

CmLinkedListNode* CmLinkedList::stepForward(const Node* node) const
{
    return node->next;
}

CmLinkedListNode* CmLinkedList::stepBack(const Node* node) const
{
    return node == head ? nullptr : nodeBefore(node);
}

CmLinkedList::CmLinkedList(const CmLinkedList& other)
    : CmContainer()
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
    detachAndRelease();
}

void CmLinkedList::detachAndRelease()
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

CmLinkedListNode* CmLinkedList::nodeHolding(const CmObject* element) const
{
    return ListWalk { head }.findPointer(element);
}

CmLinkedListNode* CmLinkedList::nodeBefore(const Node* node) const
{
    return ListWalk { head }.before(node);
}

bool CmLinkedList::linkBefore(Node* at, CmObject* element)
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
    return true;
}

bool CmLinkedList::linkAfter(Node* at, CmObject* element)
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
    return true;
}

bool CmLinkedList::append(CmObject* element)
{
    if (!element)
        return false;
    return linkAfter(tail, element);
}

bool CmLinkedList::prepend(CmObject* element)
{
    if (!element)
        return false;
    return linkBefore(head, element);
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

bool CmLinkedList::insertBefore(const CmObject* reference, CmObject* element)
{
    Node* n = element ? ListWalk { head }.findEqual(reference) : nullptr;
    return n && linkBefore(n, element);
}

bool CmLinkedList::insertAfter(const CmObject* reference, CmObject* element)
{
    Node* n = element ? ListWalk { head }.findEqual(reference) : nullptr;
    return n && linkAfter(n, element);
}

bool CmLinkedList::insertBefore(const CmIterator& iterator, CmObject* element)
{
    CmObject* current = iterator.current();
    if (!current || !element || !head)
        return false;
    Node* n = nodeHolding(current);
    return n && linkBefore(n, element);
}

bool CmLinkedList::insertAfter(const CmIterator& iterator, CmObject* element)
{
    CmObject* current = iterator.current();
    if (!current || !element || !head)
        return false;
    Node* n = nodeHolding(current);
    return n && linkAfter(n, element);
}

bool CmLinkedList::addSorted(CmObject* element)
{
    if (!element)
        return false;
    if (!head)
        return add(element);
    if (element->compare(tail->element) >= 0)
        return linkAfter(tail, element);
    if (element->compare(head->element) <= 0)
        return linkBefore(head, element);
    for (Node* n = head; n; n = n->next)
        if (element->compare(n->element) < 0)
            return linkBefore(n, element);
    // Only a compare that contradicts itself gets here: keep the element anyway.
    return linkAfter(tail, element);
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

bool CmLinkedList::replaceAt(int32_t position, CmObject* element)
{
    if (position < 0 || position >= size || !element)
        return false;
    Node* n = head;
    for (int32_t i = 0; i < position; ++i)
        n = n->next;
    CmObject* old = n->element;
    n->element = element;
    releaseElement(old);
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

bool CmLinkedList::remove(CmObject* element)
{
    if (!element || !head)
        return false;
    return removeElement(element);
}

bool CmLinkedList::removeCurrent(CmIterator& iterator)
{
    CmObject* e = iterator.current();
    return e && removeElement(e);
}

bool CmLinkedList::removeAt(int32_t position)
{
    CmObject* e = at(position);
    return e && removeElement(e);
}

void CmLinkedList::removeAll()
{
    detachAndRelease();
}

CmObject* CmLinkedList::removeFirst()
{
    if (!head)
        return nullptr;
    Node* n = head;
    head = n->next;
    if (!head)
        tail = nullptr;
    CmObject* e = n->element;
    delete n;
    --size;
    return e;
}

CmObject* CmLinkedList::removeLast()
{
    if (!tail)
        return nullptr;
    Node* n = tail;
    Node* before = nodeBefore(n);
    if (before)
        before->next = nullptr;
    else
        head = nullptr;
    tail = before;
    CmObject* e = n->element;
    delete n;
    --size;
    return e;
}

CmObject* CmLinkedList::at(int32_t position) const
{
    Node* n = ListWalk { head }.at(position, size);
    return n ? n->element : nullptr;
}

CmObject* CmLinkedList::lookup(const CmObject* object) const
{
    Node* n = ListWalk { head }.findEqual(object);
    return n ? n->element : nullptr;
}

bool CmLinkedList::contains(const CmObject* object) const
{
    return lookup(object) != nullptr;
}

bool CmLinkedList::containsPointer(const CmObject* object) const
{
    return object && nodeHolding(object);
}

int32_t CmLinkedList::countOf(const CmObject* object) const
{
    return ListWalk { head }.countEqual(object);
}

int32_t CmLinkedList::getIndex(const CmObject* object) const
{
    return ListWalk { head }.indexOfEqual(object);
}

int32_t CmLinkedList::getIndex(const CmIterator& iterator) const
{
    return ListWalk { head }.indexOfPointer(iterator.current());
}

CmIterator* CmLinkedList::newIterator() const
{
    return new CmLinkedListIterator(*this);
}

CmObject* CmQueue::peek() const
{
    return at(0);
}

CmObject* CmStack::top() const
{
    return at(0);
}
