#pragma once
#include "framework/base/cmchainiterator.h"
#include "framework/base/cmcontainer.h"

#include <cstdint>

class CmDLinkedList;
// A list node, owned by its list.
struct CmDLinkedListNode;

// Walks a doubly linked list in either direction. Not told of changes: after
// the node it stands on was removed it may only be repositioned (first, last)
// or deleted.
class CmDLinkedListIterator : public CmChainIterator<CmDLinkedList, CmDLinkedListNode>
{
public:
    explicit CmDLinkedListIterator(const CmDLinkedList& list);
    ~CmDLinkedListIterator() override;

private:
    friend class CmDLinkedList;
};

// A doubly linked list of CmObject pointers: walks backwards and inserts beside
// a known node in constant time. The same object may be held by several
// nodes; null elements are refused. One thread at a time.
class CmDLinkedList : public CmContainer
{
    CM_DECLARE_CLASS(CmDLinkedList, CmContainer)
public:
    CmDLinkedList() = default;
    CmDLinkedList(const CmDLinkedList& other);
    explicit CmDLinkedList(const CmContainer& other);
    CmDLinkedList& operator=(const CmDLinkedList& other);
    // Releases each element while walking: a release must not reach back into
    // the list.
    ~CmDLinkedList() override;

    bool add(CmObject* element) override { return append(element); }
    // By address: the first node holding the very object.
    bool remove(CmObject* element) override;
    bool removeCurrent(CmIterator& iterator) override;
    // The element at the position, removed by address from the head (so the
    // first node holding it goes).
    bool removeAt(int32_t position) override;
    void removeAll() override;
    CmObject* at(int32_t position) const override;
    // These ask each stored element's isEqual with the object.
    CmObject* lookup(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    int32_t countOf(const CmObject* object) const override;
    CmIterator* newIterator() const override;

    bool append(CmObject* element);
    bool prepend(CmObject* element);
    // Before / after the first element equal to the reference object.
    bool insertBefore(const CmObject* reference, CmObject* element);
    bool insertAfter(const CmObject* reference, CmObject* element);
    // Before / after the node the iterator stands on; the iterator must be a
    // CmDLinkedListIterator over this list.
    bool insertBefore(const CmIterator& iterator, CmObject* element);
    bool insertAfter(const CmIterator& iterator, CmObject* element);
    // Before the element at the position, 0 to count - 1 (it cannot append).
    bool insertAt(int32_t position, CmObject* element);
    // Stores the new element as given (no retain): under mode 2 the caller
    // hands a reference over with it.
    bool replaceAt(int32_t position, CmObject* element);

    // These hand the list's reference (none under mode 0) to the caller.
    CmObject* removeFirst();
    CmObject* removeLast();

    int32_t getIndex(const CmObject* object) const;
    // Position of the first node holding the iterator's current element.
    int32_t getIndex(const CmIterator& iterator) const;

protected:
    // Unlinks the first node holding the very object and releases it.
    bool removeElement(CmObject* element);

private:
    template <class, class, class> friend class CmChainIterator;
    friend class CmDLinkedListIterator;
    using Node = CmDLinkedListNode;

    Node* stepForward(const Node* node) const;
    Node* stepBack(const Node* node) const;

    void linkBefore(Node* at, CmObject* element);
    void linkAfter(Node* at, CmObject* element);
    void unlink(Node* node);
    Node* nodeHolding(const CmObject* element) const;
    Node* nodeAt(int32_t position) const;
    Node* iteratorNode(const CmIterator& iterator) const;
    void releaseAll();

    Node* head = nullptr;
    Node* tail = nullptr;
};

extern template class CmChainIterator<CmDLinkedList, CmDLinkedListNode>;
