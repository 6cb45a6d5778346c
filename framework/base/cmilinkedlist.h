#pragma once
#include "framework/base/cmchainiterator.h"
#include "framework/base/cmchainlist.h"
#include "framework/base/cmlistwalk.h"

#include <cstdint>

class CmILinkedList;
class CmIDLinkedList;

// An element of a singly linked intrusive list: it carries its own next link,
// so it can be in at most one such list at a time. Derived classes end their
// destructors with this one, which leaves the link alone.
class CmILink : public CmObject
{
    CM_DECLARE_CLASS(CmILink, CmObject)
public:
    CmILink() = default;
    // Copies the link as it is: a copy names the original's successor until
    // it is inserted somewhere.
    CmILink(const CmILink& other) = default;
    ~CmILink() override = default;

    CmILink* getNext() const { return next; }

private:
    friend class CmILinkedList;

    CmILink* next = nullptr;
};

// An element of a doubly linked intrusive list (next and previous), in at
// most one such list at a time.
class CmIDLink : public CmObject
{
    CM_DECLARE_CLASS(CmIDLink, CmObject)
public:
    CmIDLink() = default;
    // Copies the links as they are.
    CmIDLink(const CmIDLink& other) = default;
    ~CmIDLink() override = default;

    CmIDLink* getNext() const { return next; }
    CmIDLink* getPrevious() const { return previous; }

private:
    friend class CmIDLinkedList;

    CmIDLink* next = nullptr;
    CmIDLink* previous = nullptr;
};

// Walks a singly linked intrusive list; previous walks from the head.
using CmILinkedListIterator = CmChainIterator<CmILinkedList, CmILink, CmNodeItself>;

// Walks a doubly linked intrusive list in either direction.
using CmIDLinkedListIterator = CmChainIterator<CmIDLinkedList, CmIDLink, CmNodeItself>;

// The removal contract of both intrusive lists:
//   removeLink(link)   unlinks that very link and releases it by the mode.
//                      This is how a link leaves its list.
//   removeEqual(link)  the same, when some link of the list is equal to it.
//   remove(link)       the container's remove: answers false on a plain list,
//                      whose contains never finds anything; only a derived list
//                      that overrides contains makes it unlink.
// lookup, contains and countOf are hooks that find nothing here; the lists'
// own searches are hasEqual, findEqual and countEqual.
// Modes apply to the links: 0 leaves them to their owners, 1 takes over the
// caller's reference and releases it when a link leaves, 2 adds a reference
// when a link joins and releases it when it leaves. removeFirst and
// removeLast hand the list's reference to the caller. Nothing allocates.
// A link is removed only through the list it is in.

// A singly linked intrusive list of CmILink objects. Appending does not clear
// the new link's next: append only links that are in no list (new ones, or
// ones handed back by a removal). One thread at a time.
class CmILinkedList : public CmChainList<CmILinkedList, CmILink, CmILinkedListIterator, CmILink>
{
    CM_DECLARE_CLASS(CmILinkedList, CmContainer)
public:
    CmILinkedList() = default;
    CmILinkedList(const CmILinkedList& other);
    explicit CmILinkedList(const CmContainer& other);
    CmILinkedList& operator=(const CmILinkedList& other);
    ~CmILinkedList() override;

    // Under mode 1 the clones enter with a clear link.
    void copyFrom(const CmContainer& other) override;

    using CmChainList::insertAfter;
    using CmChainList::insertBefore;
    // Before / after the first link equal to the reference.
    bool insertBefore(const CmObject* reference, CmILink* link);
    bool insertAfter(const CmObject* reference, CmILink* link);
    // Before the link at the position, 0 to count - 1.
    bool insertAt(int32_t position, CmILink* link);
    // Positions 1 to count - 1 only; the new link is stored as given (no
    // retain) and the old one released.
    bool replaceAt(int32_t position, CmILink* link);

    bool removeLink(CmILink* link);
    CmILink* removeFirst();
    CmILink* removeLast();

private:
    template <class, class, class> friend struct CmChainCursor;
    template <class, class, class, class> friend class CmChainList;

    CmILink* stepForward(const CmILink* link) const { return following(link); }
    CmILink* stepBack(const CmILink* link) const { return link == head ? nullptr : predecessorOf(link); }

    // The link after the given one; null after the tail, whatever its next.
    CmILink* following(const CmILink* link) const { return link == tail ? nullptr : link->next; }
    // The searches step as following does.
    struct Following
    {
        const CmILinkedList* list;
        CmILink* operator()(const CmILink* link) const { return list->following(link); }
    };
    CmListWalk<CmILink, Following, CmNodeItself> walk() const { return { head, { this } }; }
    CmILink* predecessorOf(const CmILink* link) const;
    // The iterator's current link when it is in this list, else null.
    CmILink* iteratorNode(const CmIterator& iterator) const;
    void linkAfter(CmILink* at, CmILink* link);
    void linkBefore(CmILink* at, CmILink* link);
};

// A doubly linked intrusive list of CmIDLink objects; it can be kept sorted
// with insertSorted. One thread at a time.
class CmIDLinkedList : public CmChainList<CmIDLinkedList, CmIDLink, CmIDLinkedListIterator, CmIDLink>
{
    CM_DECLARE_CLASS(CmIDLinkedList, CmContainer)
public:
    CmIDLinkedList() = default;
    CmIDLinkedList(const CmIDLinkedList& other);
    explicit CmIDLinkedList(const CmContainer& other);
    CmIDLinkedList& operator=(const CmIDLinkedList& other);
    ~CmIDLinkedList() override;

    using CmChainList::insertAfter;
    using CmChainList::insertBefore;
    // Around a link of this list.
    bool insertBefore(CmIDLink* reference, CmIDLink* link);
    bool insertAfter(CmIDLink* reference, CmIDLink* link);
    // 0 prepends, count appends, between inserts before the link there.
    bool insertAt(int32_t position, CmIDLink* link);
    // Ascending by the new link's compare with the stored ones: after its
    // equals, except that a link equal to the head (below the tail) goes
    // before the head.
    bool insertSorted(CmIDLink* link);
    // Positions 0 to count - 1; the new link is stored as given (no retain)
    // and the old one released.
    bool replaceAt(int32_t position, CmIDLink* link);

    bool removeLink(CmIDLink* link);
    // The tail, without a walk.
    CmIDLink* lastLink() const { return tail; }
    // The returned link's next still names the new head.
    CmIDLink* removeFirst();
    // The returned link's previous still names the new tail.
    CmIDLink* removeLast();

    // Empties this list, then takes the other's links, count and mode; the
    // other is left empty.
    bool takeOver(CmIDLinkedList& other);
    bool swap(CmIDLinkedList& other);
    // Joins the other's links behind this tail / before this head and leaves
    // the other empty. Into an empty list the other's mode comes along.
    bool appendList(CmIDLinkedList& other);
    bool prependList(CmIDLinkedList& other);

private:
    template <class, class, class> friend struct CmChainCursor;
    template <class, class, class, class> friend class CmChainList;

    CmIDLink* stepForward(const CmIDLink* link) const { return link == tail ? nullptr : link->next; }
    CmIDLink* stepBack(const CmIDLink* link) const { return link == head ? nullptr : link->previous; }

    // Whether the link looks linked into this list: cheap, and it cannot tell
    // a link of another list.
    bool passesMembership(const CmIDLink* link) const;
    void linkBefore(CmIDLink* at, CmIDLink* link);
    void linkAfter(CmIDLink* at, CmIDLink* link);
    void unlink(CmIDLink* link);
    CmIDLink* iteratorNode(const CmIterator& iterator) const;
    struct Next
    {
        CmIDLink* operator()(const CmIDLink* link) const { return link->getNext(); }
    };
    CmListWalk<CmIDLink, Next, CmNodeItself> walk() const { return { head }; }
    // takeOver, appendList and prependList: where the other's links go.
    enum class Join { Replace, Behind, Before };
    bool join(CmIDLinkedList& other, Join where);
};

extern template class CmChainList<CmILinkedList, CmILink, CmILinkedListIterator, CmILink>;
extern template class CmChainList<CmIDLinkedList, CmIDLink, CmIDLinkedListIterator, CmIDLink>;
