#pragma once
#include "framework/base/cmchainiterator.h"
#include "framework/base/cmcontainer.h"

#include <cstdint>

class CmLinkedList;
// A list node, owned by its list.
struct CmLinkedListNode;

// Walks a list node by node; previous finds the node before by walking from
// the head. It must not be used after the node it stands on was removed
// (except to delete it); removing the element that next has just returned is
// safe.
class CmLinkedListIterator : public CmChainIterator<CmLinkedList, CmLinkedListNode>
{
public:
    explicit CmLinkedListIterator(const CmLinkedList& list);
    ~CmLinkedListIterator() override;

private:
    friend class CmLinkedList;
};

// A singly linked list of CmObject pointers with a head and a tail; the size
// is the element count. The same object may be stored more than once.
// One thread at a time.
class CmLinkedList : public CmContainer
{
    CM_DECLARE_CLASS(CmLinkedList, CmContainer)
public:
    CmLinkedList() = default;
    CmLinkedList(const CmLinkedList& other);
    explicit CmLinkedList(const CmContainer& other);
    CmLinkedList& operator=(const CmLinkedList& other);
    // Empties the list before releasing any element.
    ~CmLinkedList() override;

    bool add(CmObject* element) override { return append(element); }
    // By address: the first node holding the very object.
    bool remove(CmObject* element) override;
    bool removeCurrent(CmIterator& iterator) override;
    bool removeAt(int32_t position) override;
    void removeAll() override;
    CmObject* at(int32_t position) const override;
    // These ask each element's isEqual with the object.
    CmObject* lookup(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    bool containsPointer(const CmObject* object) const override;
    int32_t countOf(const CmObject* object) const override;
    CmIterator* newIterator() const override;

    bool append(CmObject* element);
    bool prepend(CmObject* element);
    bool insertAt(int32_t position, CmObject* element);
    // Before / after the first element equal to the reference object.
    bool insertBefore(const CmObject* reference, CmObject* element);
    bool insertAfter(const CmObject* reference, CmObject* element);
    // Before / after the first node holding the iterator's current element.
    bool insertBefore(const CmIterator& iterator, CmObject* element);
    bool insertAfter(const CmIterator& iterator, CmObject* element);
    // Ascending by the new element's compare; safe with any compare.
    bool addSorted(CmObject* element);
    // Adds through add, never clones.
    bool appendAll(const CmContainer& other);
    // Stores the new element as given: it takes over the caller's reference
    // whatever the mode.
    bool replaceAt(int32_t position, CmObject* element);

    bool removeElement(CmObject* element);
    // These hand the list's reference (none under mode 0) to the caller.
    CmObject* removeFirst();
    CmObject* removeLast();

    int32_t getIndex(const CmObject* object) const;
    int32_t getIndex(const CmIterator& iterator) const;

private:
    template <class, class, class> friend class CmChainIterator;
    friend class CmLinkedListIterator;
    using Node = CmLinkedListNode;

    Node* stepForward(const Node* node) const;
    Node* stepBack(const Node* node) const;

    bool linkBefore(Node* at, CmObject* element);
    bool linkAfter(Node* at, CmObject* element);
    Node* nodeHolding(const CmObject* element) const;
    Node* nodeBefore(const Node* node) const;
    void detachAndRelease();

    Node* head = nullptr;
    Node* tail = nullptr;
};

extern template class CmChainIterator<CmLinkedList, CmLinkedListNode>;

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
