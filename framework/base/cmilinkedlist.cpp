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

// Each list brings its own linkBefore and linkAfter, which retain and count.
struct CmIListOps
{
    template <class List, class Link>
    static bool append(List& list, Link* link)
    {
        if (!link)
            return false;
        list.linkAfter(list.tail, link);
        return true;
    }
    template <class List, class Link>
    static bool prepend(List& list, Link* link)
    {
        if (!link)
            return false;
        if (!list.head)
            list.linkAfter(nullptr, link);
        else
            list.linkBefore(list.head, link);
        return true;
    }
    // Around a link of the list; false when either is missing.
    template <class List, class Link>
    static bool insertBefore(List& list, Link* at, Link* link)
    {
        if (!at || !link)
            return false;
        list.linkBefore(at, link);
        return true;
    }
    template <class List, class Link>
    static bool insertAfter(List& list, Link* at, Link* link)
    {
        if (!at || !link)
            return false;
        list.linkAfter(at, link);
        return true;
    }
    // The container's remove: only a list whose contains finds the link
    // unlinks it.
    template <class Link, class List>
    static bool remove(List& list, CmObject* object)
    {
        Link* l = cmCast<Link>(object);
        return l && list.head && list.contains(l) && list.removeLink(l);
    }
    // Empties the list before any release, then releases the links by the
    // mode. Mode 0 does not touch them: their owners may have freed them.
    template <class List>
    static void releaseAll(List& list)
    {
        auto* l = list.head;
        const auto* last = list.tail;
        list.head = list.tail = nullptr;
        list.size = 0;
        if (list.ownership != CmContainer::kTakesOver && list.ownership != CmContainer::kRetains)
            return;
        while (l) {
            auto* following = l == last ? nullptr : l->getNext();
            list.releaseElement(l);
            l = following;
        }
    }
};

CmILinkedListIterator::CmILinkedListIterator(const CmILinkedList& walked)
    : CmChainIterator(walked)
{
}

CmILinkedList::CmILinkedList(const CmILinkedList& other)
    : CmContainer()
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

CmILink* CmILinkedList::iteratorLink(const CmIterator& iterator) const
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

bool CmILinkedList::add(CmObject* link)
{
    return append(asILink(link));
}

bool CmILinkedList::append(CmILink* link)
{
    return CmIListOps::append(*this, link);
}

bool CmILinkedList::prepend(CmILink* link)
{
    return CmIListOps::prepend(*this, link);
}

bool CmILinkedList::insertBefore(const CmObject* reference, CmILink* link)
{
    return CmIListOps::insertBefore(*this, findEqual(reference), link);
}

bool CmILinkedList::insertAfter(const CmObject* reference, CmILink* link)
{
    return CmIListOps::insertAfter(*this, findEqual(reference), link);
}

bool CmILinkedList::insertBefore(const CmIterator& iterator, CmILink* link)
{
    return CmIListOps::insertBefore(*this, iteratorLink(iterator), link);
}

bool CmILinkedList::insertAfter(const CmIterator& iterator, CmILink* link)
{
    return CmIListOps::insertAfter(*this, iteratorLink(iterator), link);
}

bool CmILinkedList::insertAt(int32_t position, CmILink* link)
{
    return CmIListOps::insertBefore(*this, asILink(CmILinkedList::at(position)), link);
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

bool CmILinkedList::remove(CmObject* link)
{
    return CmIListOps::remove<CmILink>(*this, link);
}

bool CmILinkedList::removeCurrent(CmIterator& iterator)
{
    return removeLink(asILink(iterator.current()));
}

bool CmILinkedList::removeAt(int32_t position)
{
    return removeLink(asILink(at(position)));
}

bool CmILinkedList::removeEqual(CmILink* link)
{
    return link && hasEqual(link) && removeLink(link);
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

void CmILinkedList::removeAll()
{
    CmIListOps::releaseAll(*this);
}

CmObject* CmILinkedList::at(int32_t position) const
{
    return walk().at(position, size);
}

CmObject* CmILinkedList::lookup(const CmObject*) const
{
    return nullptr;
}

bool CmILinkedList::contains(const CmObject*) const
{
    return false;
}

int32_t CmILinkedList::countOf(const CmObject*) const
{
    return 0;
}

bool CmILinkedList::hasEqual(const CmObject* object) const
{
    return findEqual(object) != nullptr;
}

CmILink* CmILinkedList::findEqual(const CmObject* object) const
{
    return walk().findEqual(object);
}

int32_t CmILinkedList::countEqual(const CmObject* object) const
{
    return walk().countEqual(object);
}

int32_t CmILinkedList::getIndex(const CmObject* object) const
{
    return walk().indexOfEqual(object);
}

int32_t CmILinkedList::getIndex(const CmIterator& iterator) const
{
    return walk().indexOfPointer(iterator.current());
}

CmIterator* CmILinkedList::newIterator() const
{
    return new CmILinkedListIterator(*this);
}

CmIDLinkedListIterator::CmIDLinkedListIterator(const CmIDLinkedList& walked)
    : CmChainIterator(walked)
{
}

CmIDLinkedList::CmIDLinkedList(const CmIDLinkedList& other)
    : CmContainer()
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

CmIDLink* CmIDLinkedList::iteratorLink(const CmIterator& iterator) const
{
    CmIDLink* l = asIDLink(iterator.current());
    return passesMembership(l) ? l : nullptr;
}

bool CmIDLinkedList::add(CmObject* link)
{
    return append(asIDLink(link));
}

bool CmIDLinkedList::append(CmIDLink* link)
{
    return CmIListOps::append(*this, link);
}

bool CmIDLinkedList::prepend(CmIDLink* link)
{
    return CmIListOps::prepend(*this, link);
}

bool CmIDLinkedList::insertBefore(CmIDLink* reference, CmIDLink* link)
{
    // The reference is read only when there is a link to insert.
    return link && passesMembership(reference) && CmIListOps::insertBefore(*this, reference, link);
}

bool CmIDLinkedList::insertAfter(CmIDLink* reference, CmIDLink* link)
{
    return link && passesMembership(reference) && CmIListOps::insertAfter(*this, reference, link);
}

bool CmIDLinkedList::insertBefore(const CmIterator& iterator, CmIDLink* link)
{
    return CmIListOps::insertBefore(*this, iteratorLink(iterator), link);
}

bool CmIDLinkedList::insertAfter(const CmIterator& iterator, CmIDLink* link)
{
    return CmIListOps::insertAfter(*this, iteratorLink(iterator), link);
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

bool CmIDLinkedList::remove(CmObject* link)
{
    return CmIListOps::remove<CmIDLink>(*this, link);
}

bool CmIDLinkedList::removeCurrent(CmIterator& iterator)
{
    return removeLink(asIDLink(iterator.current()));
}

bool CmIDLinkedList::removeAt(int32_t position)
{
    return removeLink(asIDLink(at(position)));
}

bool CmIDLinkedList::removeEqual(CmIDLink* link)
{
    return link && hasEqual(link) && removeLink(link);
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

void CmIDLinkedList::removeAll()
{
    CmIListOps::releaseAll(*this);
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

CmObject* CmIDLinkedList::at(int32_t position) const
{
    return walk().at(position, size);
}

CmObject* CmIDLinkedList::lookup(const CmObject*) const
{
    return nullptr;
}

bool CmIDLinkedList::contains(const CmObject*) const
{
    return false;
}

int32_t CmIDLinkedList::countOf(const CmObject*) const
{
    return 0;
}

bool CmIDLinkedList::hasEqual(const CmObject* object) const
{
    return findEqual(object) != nullptr;
}

CmIDLink* CmIDLinkedList::findEqual(const CmObject* object) const
{
    return walk().findEqual(object);
}

int32_t CmIDLinkedList::countEqual(const CmObject* object) const
{
    return walk().countEqual(object);
}

int32_t CmIDLinkedList::getIndex(const CmObject* object) const
{
    return walk().indexOfEqual(object);
}

int32_t CmIDLinkedList::getIndex(const CmIterator& iterator) const
{
    return walk().indexOfPointer(iterator.current());
}

CmIterator* CmIDLinkedList::newIterator() const
{
    return new CmIDLinkedListIterator(*this);
}
