#pragma once
#include "framework/base/cmassociation.h"
#include "framework/base/cmcontainer.h"
#include "framework/base/cmcursoriterator.h"
#include "framework/base/cmdictionaryof.h"

#include <cstdint>

class CmBTree;

// A node of a B-tree, owned by its tree. Between operations it holds at most
// order - 1 keys; the last slot is for the moment between an insertion and
// the split that follows it. In an inner node children 0 to count are set.
struct CmBTreeNode
{
    explicit CmBTreeNode(int32_t order);
    ~CmBTreeNode();
    CmBTreeNode(const CmBTreeNode&) = delete;
    CmBTreeNode& operator=(const CmBTreeNode&) = delete;

    bool isLeaf() const { return children[0] == nullptr; }

    // Upper bound: a new element goes after every key of this node it equals.
    // Stays inside the node whatever compare answers.
    int32_t findPosition(const CmObject* element) const;
    // Puts the element at the position and rightChild just after it.
    void insertAt(int32_t position, CmObject* element, CmBTreeNode* rightChild);
    // First key that compares equal, or -1.
    int32_t indexOf(const CmObject* element) const;
    // The very object, or -1.
    int32_t indexOfPointer(const CmObject* element) const;
    // Takes out the key at the position and the child to its right.
    void removeAt(int32_t position);
    int32_t indexOfChild(const CmBTreeNode* child) const;
    void clear();
    // Splits an overfull node: the lower half stays, the upper half moves to a
    // new node with the same parent, and the middle key is handed out.
    CmBTreeNode* split(int32_t order, CmObject*& middle);

    int32_t count = 0;
    CmBTreeNode* parent = nullptr;
    CmObject** keys;          // order slots
    CmBTreeNode** children;   // order + 1 slots, all null in a leaf
};

// Where a walk stands in a tree: a node and a key position in it; it steps
// in order, across nodes.
using CmBTreeCursor = CmPositionCursor<CmBTree, CmBTreeNode>;

// Walks a tree in ascending order; starts on the smallest element. Holds no
// reference and has no guard against changes: after removeCurrent it may only
// be repositioned (first, last) or deleted.
using CmBTreeIterator = CmCursorIterator<CmBTree, CmBTreeCursor>;

// An ordered container of CmObject pointers: a B-tree kept in the order of the
// elements' own compare (always asked of the element being placed or sought,
// with a stored key as argument). Equal elements are kept in the order they
// were added; null elements are refused. Every caller uses order 3.
// Modes 1 and 2 release an element when it leaves, also on removeAll.
// One thread at a time.
class CmBTree : public CmContainer
{
    CM_DECLARE_CLASS(CmBTree, CmContainer)
public:
    // Orders below 3 become 3.
    explicit CmBTree(int32_t order = 3);
    CmBTree(const CmBTree& other);
    // Order 3.
    explicit CmBTree(const CmContainer& other);
    CmBTree& operator=(const CmBTree& other);
    ~CmBTree() override;

    bool add(CmObject* element) override;
    // The first stored element that compares equal (not necessarily the object
    // given) is removed and released by the mode.
    bool remove(CmObject* element) override;
    // By address; the iterator does not move.
    bool removeCurrent(CmIterator& iterator) override;
    // The element at the in-order position, by address.
    bool removeAt(int32_t position) override;
    void removeAll() override;
    CmObject* lookup(const CmObject* element) const override;
    bool contains(const CmObject* element) const override;
    int32_t countOf(const CmObject* element) const override;
    CmIterator* newIterator() const override;

    int32_t getOrder() const { return order; }
    // Levels along the first children; 0 when empty.
    int32_t getHeight() const;
    // Read-only view of the nodes, for checks and diagnostics.
    const CmBTreeNode* getRoot() const { return root; }

protected:
    // The leaf where the element would be inserted; the tree is not empty.
    CmBTreeNode* findLeaf(const CmObject* element) const;
    // The node and position of a key that compares equal; a match in a
    // higher node wins.
    CmBTreeNode* findNode(const CmObject* element, int32_t& index) const;
    // The node and position of the very element. Visits every subtree whose
    // range admits it, so an object among equal keys is found too.
    CmBTreeNode* findNodeOfPointer(const CmObject* element, int32_t& index) const;
    // Takes the key out, rebalances, then releases it by the mode. False only
    // for a tree found inconsistent.
    bool removeFromNode(CmBTreeNode* node, int32_t index);
    // Frees a subtree, releasing its keys by the mode.
    void destroyNode(CmBTreeNode* node);

private:
    friend CmBTreeCursor;

    static CmBTreeNode* findPointerIn(CmBTreeNode* node, const CmObject* element, int32_t& index);

    int32_t order = 3;
    CmBTreeNode* root = nullptr;
};

// A B-tree of associations ordered by key, with unique keys. Keys, values and
// associations follow the rules of CmDictionary (cmdictionary.h).
// One thread at a time.
extern template class CmCursorIterator<CmBTree, CmBTreeCursor>;

class CmBTreeDictionary : public CmDictionaryOf<CmBTree, CmBTreeIterator>
{
    CM_DECLARE_CLASS(CmBTreeDictionary, CmBTree)
public:
    explicit CmBTreeDictionary(int32_t order = 3);
    CmBTreeDictionary(const CmBTreeDictionary& other);
    CmBTreeDictionary& operator=(const CmBTreeDictionary& other);

    // Through the tree's own removal at the iterator.
    bool removeCurrent(CmIterator& iterator) override;

protected:
    // Takes the very association out of the tree; true when it was there,
    // whatever the rebalancing found.
    bool unlinkPair(CmObject* pair) override;
};
