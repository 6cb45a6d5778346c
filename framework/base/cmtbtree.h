#pragma once
#include "framework/base/cmbtreeops.h"
#include "framework/base/cmtcontainer.h"

#include <cstdint>

template <class T> class CmTBTree;
template <class T> class CmTBTreeIterator;
template <class T> struct CmTBTreeNode;
// The shared B-tree algorithms over values, ordered by T's < and ==.
template <class T>
using CmTBTreeOps = CmBTreeOps<CmTBTreeNode<T>, T, &CmTBTreeNode<T>::values, CmBTreeValueOrder>;

// A node of a typed B-tree, owned by its tree. Between operations it holds at
// most order - 1 values; the last slot is for the moment between an insertion
// and the split that follows it.
template <class T>
struct CmTBTreeNode
{
    int32_t count = 0;
    CmTBTreeNode* parent = nullptr;
    T* values;                // order slots
    CmTBTreeNode** children;  // order + 1 slots, all null in a leaf

    explicit CmTBTreeNode(int32_t order) : values(new T[order]()), children(new CmTBTreeNode*[order + 1]()) {}
    ~CmTBTreeNode()
    {
        delete[] values;
        delete[] children;
    }
    CmTBTreeNode(const CmTBTreeNode&) = delete;
    CmTBTreeNode& operator=(const CmTBTreeNode&) = delete;

    bool isLeaf() const { return children[0] == nullptr; }

    // Splits an overfull node: the lower half stays, the upper half moves to a
    // new node with the same parent, and the middle value is handed out to go up.
    CmTBTreeNode* split(int32_t order, T& middle)
    {
        return CmTBTreeOps<T>::split(this, order, middle);
    }
};

// Ordered container of values, duplicates allowed, ordered by T's < and
// matched by T's ==. One thread at a time.
template <class T>
class CmTBTree : public CmTContainer<T>
{
public:
    using Node = CmTBTreeNode<T>;

    // Orders below 3 become 3.
    explicit CmTBTree(int32_t order = 3) : order(order < 3 ? 3 : order), root(nullptr) {}
    CmTBTree(const CmTBTree&) = delete;
    CmTBTree& operator=(const CmTBTree&) = delete;
    ~CmTBTree() override { removeAll(); }

    CmTBTree* newInstance() const override { return new CmTBTree(3); }
    bool add(const T& value) override;
    bool remove(const T& value) override;
    // Removes the first value equal to the iterator's current one that the
    // search meets; the iterator does not move.
    bool removeCurrent(CmTIterator<T>& iterator) override { return remove(iterator.current()); }
    bool removeAt(int32_t position) override;
    void removeAll() override;
    T* lookup(const T& value) override;
    bool contains(const T& value) const override;
    int32_t countOf(const T& value) const override;
    CmTIterator<T>* newIterator() const override;

    int32_t getOrder() const { return order; }
    // Read-only view of the nodes, for checks and diagnostics.
    const Node* getRoot() const { return root; }

private:
    friend class CmTBTreeIterator<T>;
    using Ops = CmTBTreeOps<T>;

    void removeFromNode(Node* node, int32_t index);
    static void destroyNode(Node* node);

    int32_t order;
    Node* root;
};

// Walks a tree in ascending order. Must not outlive the tree.
template <class T>
class CmTBTreeIterator : public CmTIterator<T>
{
public:
    explicit CmTBTreeIterator(CmTBTree<T>* tree) : tree(tree), node(nullptr), index(0) { first(); }

    bool isDone() const override { return node == nullptr; }

    T& next() override
    {
        if (!node)
            return *tree->nullElement;
        T& value = node->values[index];
        CmTBTreeOps<T>::stepForward(node, index);
        return value;
    }

    T& previous() override
    {
        if (!node)
            return *tree->nullElement;
        T& value = node->values[index];
        CmTBTreeOps<T>::stepBack(node, index);
        return value;
    }

    T& current() override { return node ? node->values[index] : *tree->nullElement; }

    void first() override
    {
        node = tree->root ? CmTBTreeOps<T>::leftmostLeaf(tree->root) : nullptr;
        index = 0;
    }

    void last() override
    {
        node = tree->root ? CmTBTreeOps<T>::rightmostNode(tree->root) : nullptr;
        index = node ? node->count - 1 : 0;
    }

private:
    CmTBTree<T>* tree;
    CmTBTreeNode<T>* node;
    int32_t index;
};

template <class T>
bool CmTBTree<T>::add(const T& value)
{
    // A copy, since value may be a reference into a node that is about to shift.
    const T v(value);
    Ops::insert(root, order, v);
    ++this->size;
    return true;
}

template <class T>
bool CmTBTree<T>::remove(const T& value)
{
    int32_t index;
    Node* node = Ops::findNode(root, value, index);
    if (!node)
        return false;
    removeFromNode(node, index);
    return true;
}

template <class T>
bool CmTBTree<T>::removeAt(int32_t position)
{
    if (position < 0 || position >= this->size || !root)
        return false;
    Node* node = Ops::leftmostLeaf(root);
    int32_t index = 0;
    for (int32_t i = 0; i < position && node; ++i)
        Ops::stepForward(node, index);
    if (!node)
        return false;
    removeFromNode(node, index);
    return true;
}

template <class T>
void CmTBTree<T>::removeFromNode(Node* node, int32_t index)
{
    --this->size;
    Ops::removeKey(root, order, node, index);
}

template <class T>
void CmTBTree<T>::destroyNode(Node* node)
{
    Ops::destroy(node, [](const T&) {});
}

template <class T>
void CmTBTree<T>::removeAll()
{
    destroyNode(root);
    root = nullptr;
    this->size = 0;
}

template <class T>
T* CmTBTree<T>::lookup(const T& value)
{
    int32_t index;
    Node* node = Ops::findNode(root, value, index);
    return node ? &node->values[index] : this->nullElement;
}

template <class T>
bool CmTBTree<T>::contains(const T& value) const
{
    int32_t index;
    return Ops::findNode(root, value, index) != nullptr;
}

template <class T>
int32_t CmTBTree<T>::countOf(const T& value) const
{
    int32_t n = 0;
    if (!root)
        return 0;
    Node* node = Ops::leftmostLeaf(root);
    int32_t index = 0;
    while (node) {
        if (value == node->values[index])
            ++n;
        Ops::stepForward(node, index);
    }
    return n;
}

template <class T>
CmTIterator<T>* CmTBTree<T>::newIterator() const
{
    return new CmTBTreeIterator<T>(const_cast<CmTBTree*>(this));
}
