#include "framework/base/cmilinkedlist.h"

#include <utility>
#include <vector>

CM_IMPLEMENT_CLASS(CmILink, CmObject)
CM_IMPLEMENT_CLASS(CmIDLink, CmObject)
CM_IMPLEMENT_CLASS(CmILinkedList, CmContainer)
CM_IMPLEMENT_CLASS(CmIDLinkedList, CmContainer)

namespace {

// Only links may enter the lists.
CmILink* asILink(CmObject* o)
{
    return cmCast<CmILink>(o);
}

CmIDLink* asIDLink(CmObject* o)
{
    return cmCast<CmIDLink>(o);
}

} // namespace

template class CmChainList<CmILinkedList, CmILink, CmILinkedListIterator, CmILink>;
template class CmChainList<CmIDLinkedList, CmIDLink, CmIDLinkedListIterator, CmIDLink>;

CmILinkedList::CmILinkedList(const CmILinkedList& other)
    : CmChainList(other)
{
    copyFrom(other);
}

CmILinkedList::CmILinkedList(const CmContainer& other)
{
    copyFrom(other);
}

CmILinkedList& CmILinkedList::operator=(const CmILinkedList& other)
{
    if (&other == this)
        return *this;
    removeAll();
    copyFrom(other);
    return *this;
}

CmILinkedList::~CmILinkedList()
{
    removeAll();
}

void CmILinkedList::copyFrom(const CmContainer& other)
{
    ownership = other.ownership;
    std::vector<CmObject*> elements;
    CmIterator* it = other.newIterator();
    while (!it->isDone())
        elements.push_back(it->next());
    delete it;
    for (CmObject* e : elements) {
        if (ownership != kTakesOver) {
            add(e);
            continue;
        }
        // A clone names the original's successor; appended as it is, it would
        // lead the walk into the other list.
        CmObject* copy = e->clone();
        if (CmILink* l = asILink(copy))
            l->next = nullptr;
        if (!add(copy))
            copy->decRef();
    }
}

CmILink* CmILinkedList::predecessorOf(const CmILink* link) const
{
    return walk().find([&](CmILink* l) { return l->next == link && l != tail; });
}

CmILink* CmILinkedList::iteratorNode(const CmIterator& iterator) const
{
    CmILink* l = asILink(iterator.current());
    return walk().findPointer(l) ? l : nullptr;
}

void CmILinkedList::linkAfter(CmILink* at, CmILink* link)
{
    if (!at) {
        head = tail = link;
    } else {
        if (at != tail)
            link->next = at->next;
        at->next = link;
        if (at == tail)
            tail = link;
    }
    retainElement(link);
    ++size;
}

void CmILinkedList::linkBefore(CmILink* at, CmILink* link)
{
    link->next = at;
    if (at == head)
        head = link;
    else
        predecessorOf(at)->next = link;
    retainElement(link);
    ++size;
}

bool CmILinkedList::insertBefore(const CmObject* reference, CmILink* link)
{
    return linkBeside(findEqual(reference), link, true);
}

bool CmILinkedList::insertAfter(const CmObject* reference, CmILink* link)
{
    return linkBeside(findEqual(reference), link, false);
}

bool CmILinkedList::insertAt(int32_t position, CmILink* link)
{
    return linkBeside(asILink(CmILinkedList::at(position)), link, true);
}

bool CmILinkedList::replaceAt(int32_t position, CmILink* link)
{
    if (position < 1 || position >= size || !link)
        return false;
    CmILink* old = asILink(at(position));
    CmILink* before = predecessorOf(old);
    if (!old || !before)
        return false;
    before->next = link;
    if (old == tail) {
        tail = link;
        link->next = nullptr;
    } else {
        link->next = old->next;
    }
    old->next = nullptr;
    releaseElement(old);
    return true;
}

bool CmILinkedList::removeLink(CmILink* link)
{
    if (!link || !head)
        return false;
    if (link == head) {
        head = following(link);
        if (!head)
            tail = nullptr;
    } else {
        CmILink* before = predecessorOf(link);
        if (!before)
            return false;
        if (link == tail) {
            before->next = nullptr;
            tail = before;
        } else {
            before->next = link->next;
        }
    }
    link->next = nullptr;
    --size;
    releaseElement(link);
    return true;
}

CmILink* CmILinkedList::removeFirst()
{
    CmILink* l = head;
    if (!l)
        return nullptr;
    head = following(l);
    if (!head)
        tail = nullptr;
    l->next = nullptr;
    --size;
    return l;
}

CmILink* CmILinkedList::removeLast()
{
    CmILink* l = tail;
    if (!l)
        return nullptr;
    if (l == head) {
        head = tail = nullptr;
    } else {
        CmILink* before = predecessorOf(l);
        before->next = nullptr;
        tail = before;
    }
    l->next = nullptr;
    --size;
    return l;
}

CmIDLinkedList::CmIDLinkedList(const CmIDLinkedList& other)
    : CmChainList(other)
{
    copyFrom(other);
}

CmIDLinkedList::CmIDLinkedList(const CmContainer& other)
{
    copyFrom(other);
}

CmIDLinkedList& CmIDLinkedList::operator=(const CmIDLinkedList& other)
{
    if (&other == this)
        return *this;
    removeAll();
    copyFrom(other);
    return *this;
}

CmIDLinkedList::~CmIDLinkedList()
{
    removeAll();
}

bool CmIDLinkedList::passesMembership(const CmIDLink* link) const
{
    if (!link || !head)
        return false;
    if (link != head && !(link->previous && link->previous->next == link))
        return false;
    if (link != tail && !(link->next && link->next->previous == link))
        return false;
    return true;
}

void CmIDLinkedList::linkBefore(CmIDLink* at, CmIDLink* link)
{
    link->next = at;
    link->previous = at->previous;
    if (at->previous)
        at->previous->next = link;
    else
        head = link;
    at->previous = link;
    retainElement(link);
    ++size;
}

void CmIDLinkedList::linkAfter(CmIDLink* at, CmIDLink* link)
{
    link->previous = at;
    if (!at) {
        link->next = nullptr;
        head = tail = link;
    } else {
        link->next = at->next;
        if (at->next)
            at->next->previous = link;
        else
            tail = link;
        at->next = link;
    }
    retainElement(link);
    ++size;
}

void CmIDLinkedList::unlink(CmIDLink* link)
{
    if (link == head)
        head = link->next;
    if (link == tail)
        tail = link->previous;
    if (link->previous)
        link->previous->next = link->next;
    if (link->next)
        link->next->previous = link->previous;
    link->next = link->previous = nullptr;
    --size;
}

CmIDLink* CmIDLinkedList::iteratorNode(const CmIterator& iterator) const
{
    CmIDLink* l = asIDLink(iterator.current());
    return passesMembership(l) ? l : nullptr;
}

bool CmIDLinkedList::insertBefore(CmIDLink* reference, CmIDLink* link)
{
    // The reference is read only when there is a link to insert.
    return link && passesMembership(reference) && linkBeside(reference, link, true);
}

bool CmIDLinkedList::insertAfter(CmIDLink* reference, CmIDLink* link)
{
    return link && passesMembership(reference) && linkBeside(reference, link, false);
}

bool CmIDLinkedList::insertAt(int32_t position, CmIDLink* link)
{
    if (!link || position < 0 || position > size)
        return false;
    if (position == 0)
        return prepend(link);
    if (position == size)
        return append(link);
    linkBefore(asIDLink(at(position)), link);
    return true;
}

bool CmIDLinkedList::insertSorted(CmIDLink* link)
{
    if (!link)
        return false;
    if (!head || link->compare(tail) >= 0)
        return append(link);
    if (link->compare(head) <= 0)
        return prepend(link);
    for (CmIDLink* l = head; l; l = l == tail ? nullptr : l->next)
        if (link->compare(l) < 0) {
            linkBefore(l, link);
            return true;
        }
    // Only a compare that contradicts itself gets here: keep the link anyway.
    return append(link);
}

bool CmIDLinkedList::replaceAt(int32_t position, CmIDLink* link)
{
    CmIDLink* old = asIDLink(at(position));
    if (!old || !link)
        return false;
    link->next = old->next;
    link->previous = old->previous;
    if (old->previous)
        old->previous->next = link;
    else
        head = link;
    if (old->next)
        old->next->previous = link;
    else
        tail = link;
    old->next = old->previous = nullptr;
    releaseElement(old);
    return true;
}

bool CmIDLinkedList::removeLink(CmIDLink* link)
{
    if (!passesMembership(link))
        return false;
    unlink(link);
    releaseElement(link);
    return true;
}

CmIDLink* CmIDLinkedList::removeFirst()
{
    CmIDLink* l = head;
    if (!l)
        return nullptr;
    head = l->next;
    if (head)
        head->previous = nullptr;
    else
        tail = nullptr;
    --size;
    return l;
}

CmIDLink* CmIDLinkedList::removeLast()
{
    CmIDLink* l = tail;
    if (!l)
        return nullptr;
    tail = l->previous;
    if (tail)
        tail->next = nullptr;
    else
        head = nullptr;
    --size;
    return l;
}

bool CmIDLinkedList::takeOver(CmIDLinkedList& other)
{
    return join(other, Join::Replace);
}

bool CmIDLinkedList::swap(CmIDLinkedList& other)
{
    if (&other == this)
        return false;
    std::swap(head, other.head);
    std::swap(tail, other.tail);
    std::swap(size, other.size);
    std::swap(ownership, other.ownership);
    return true;
}

bool CmIDLinkedList::join(CmIDLinkedList& other, Join where)
{
    if (&other == this)
        return false;
    if (where == Join::Replace || isEmpty()) {
        // The other's mode comes along with its links.
        removeAll();
        head = other.head;
        tail = other.tail;
        size = other.size;
        ownership = other.ownership;
    } else if (other.head && where == Join::Behind) {
        tail->next = other.head;
        other.head->previous = tail;
        tail = other.tail;
        size += other.size;
    } else if (other.head) {
        other.tail->next = head;
        head->previous = other.tail;
        head = other.head;
        size += other.size;
    }
    other.head = other.tail = nullptr;
    other.size = 0;
    return true;
}

bool CmIDLinkedList::appendList(CmIDLinkedList& other)
{
    return join(other, Join::Behind);
}

bool CmIDLinkedList::prependList(CmIDLinkedList& other)
{
    return join(other, Join::Before);
}
