#pragma once
#include "framework/base/cmchainiterator.h"
#include "framework/base/cmchainlist.h"

#include <cstdint>

class CmLinkedList;
// A list node, owned by its list.
struct CmLinkedListNode;

// Walks a list node by node; previous finds the node before by walking from
// the head. It must not be used after the node it stands on was removed
// (except to delete it); removing the element that next has just returned is
// safe.
using CmLinkedListIterator = CmChainIterator<CmLinkedList, CmLinkedListNode>;

// A singly linked list of CmObject pointers with a head and a tail; the size
// is the element count. The same object may be stored more than once.
// Inserting at an iterator goes by the first node holding its current
// element. One thread at a time.
class CmLinkedList : public CmChainList<CmLinkedList, CmLinkedListNode, CmLinkedListIterator>
{
    CM_DECLARE_CLASS(CmLinkedList, CmContainer)
public:
    CmLinkedList() = default;
    CmLinkedList(const CmLinkedList& other);
    explicit CmLinkedList(const CmContainer& other);
    CmLinkedList& operator=(const CmLinkedList& other);
    // Empties the list before releasing any element.
    ~CmLinkedList() override;

    bool containsPointer(const CmObject* object) const override;

    // 0 to count; count appends.
    bool insertAt(int32_t position, CmObject* element);
    // Ascending by the new element's compare; safe with any compare.
    bool addSorted(CmObject* element);
    // Adds through add, never clones.
    bool appendAll(const CmContainer& other);

    bool removeElement(CmObject* element);

private:
    template <class, class, class> friend struct CmChainCursor;
    template <class, class, class, class> friend class CmChainList;
    using Node = CmLinkedListNode;

    Node* stepBack(const Node* node) const;

    void linkBefore(Node* at, CmObject* element);
    void linkAfter(Node* at, CmObject* element);
    void unlink(Node* node);
    Node* iteratorNode(const CmIterator& iterator) const;
    Node* nodeBefore(const Node* node) const;
    // Empties the list, then releases the elements.
    void releaseAll();
};

extern template class CmCursorIterator<CmLinkedList, CmChainCursor<CmLinkedList, CmLinkedListNode>>;
extern template class CmChainList<CmLinkedList, CmLinkedListNode, CmLinkedListIterator>;

// First in, first out: put at the tail, get from the head.
class CmQueue : public CmLinkedList
{
    CM_DECLARE_CLASS(CmQueue, CmLinkedList)
public:
    CmQueue() = default;
    CmQueue(const CmQueue& other) = default;
    explicit CmQueue(const CmContainer& other)
        : CmLinkedList(other)
    {
    }
    CmQueue& operator=(const CmQueue& other)
    {
        CmLinkedList::operator=(other);
        return *this;
    }

    bool put(CmObject* element) { return append(element); }
    // The oldest element with the queue's reference; null when empty.
    CmObject* get() { return removeFirst(); }
    CmObject* peek() const;
};

// Last in, first out, with the top at the head.
class CmStack : public CmLinkedList
{
    CM_DECLARE_CLASS(CmStack, CmLinkedList)
public:
    CmStack() = default;
    CmStack(const CmStack& other) = default;
    // The other's first element ends on top.
    explicit CmStack(const CmContainer& other)
        : CmLinkedList(other)
    {
    }
    CmStack& operator=(const CmStack& other)
    {
        CmLinkedList::operator=(other);
        return *this;
    }

    bool push(CmObject* element) { return prepend(element); }
    // The top element with the stack's reference; null when empty.
    CmObject* pop() { return removeFirst(); }
    CmObject* top() const;
    CmObject* removeBottom() { return removeLast(); }
};
