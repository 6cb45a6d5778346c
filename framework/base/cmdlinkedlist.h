#pragma once
#include "framework/base/cmchainiterator.h"
#include "framework/base/cmchainlist.h"

#include <cstdint>

class CmDLinkedList;
// A list node, owned by its list.
struct CmDLinkedListNode;

// Walks a doubly linked list in either direction. Not told of changes: after
// the node it stands on was removed it may only be repositioned (first, last)
// or deleted.
using CmDLinkedListIterator = CmChainIterator<CmDLinkedList, CmDLinkedListNode>;

// A doubly linked list of CmObject pointers: walks backwards and inserts beside
// a known node in constant time. The same object may be held by several
// nodes; null elements are refused. One thread at a time. Inserting at an
// iterator needs a CmDLinkedListIterator over this list.
class CmDLinkedList : public CmChainList<CmDLinkedList, CmDLinkedListNode, CmDLinkedListIterator>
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

    // Before the element at the position, 0 to count - 1 (it cannot append).
    bool insertAt(int32_t position, CmObject* element);

protected:
    // Unlinks the first node holding the very object and releases it.
    bool removeElement(CmObject* element);

private:
    template <class, class, class> friend struct CmChainCursor;
    template <class, class, class, class> friend class CmChainList;
    using Node = CmDLinkedListNode;

    Node* stepBack(const Node* node) const;

    void linkBefore(Node* at, CmObject* element);
    void linkAfter(Node* at, CmObject* element);
    void unlink(Node* node);
    Node* iteratorNode(const CmIterator& iterator) const;
    void releaseAll();
};

extern template class CmCursorIterator<CmDLinkedList, CmChainCursor<CmDLinkedList, CmDLinkedListNode>>;
extern template class CmChainList<CmDLinkedList, CmDLinkedListNode, CmDLinkedListIterator>;
