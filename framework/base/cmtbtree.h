#pragma once
#include "framework/base/cmtcontainer.h"

#include <cstdint>

template <class T> class CmTBTree;
template <class T> class CmTBTreeIterator;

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

    // Upper bound: a new value goes after every value of this node it equals.
    // The scan stays inside the node whatever the comparison answers.
    int32_t findPosition(const T& value) const
    {
        if (count == 0 || value < values[0])
            return 0;
        if (!(value < values[count - 1]))
            return count;
        for (int32_t i = count - 2; i >= 0; --i) {
            if (!(value < values[i]))
                return i + 1;
        }
        return 0;
    }

    int32_t indexOf(const T& value) const
    {
        for (int32_t i = 0; i < count; ++i) {
            if (value == values[i])
                return i;
        }
        return -1;
    }

    int32_t indexOfChild(const CmTBTreeNode* child) const
    {
        for (int32_t i = 0; i <= count; ++i) {
            if (children[i] == child)
                return i;
        }
        return -1;
    }

    // Puts value at position and rightChild just after it.
    void insertAt(int32_t position, const T& value, CmTBTreeNode* rightChild)
    {
        for (int32_t i = count; i > position; --i) {
            values[i] = values[i - 1];
            children[i + 1] = children[i];
        }
        values[position] = value;
        children[position + 1] = rightChild;
        if (rightChild)
            rightChild->parent = this;
        ++count;
    }

    // Takes out the value at position and the child to its right.
    void removeAt(int32_t position)
    {
        for (int32_t i = position; i < count - 1; ++i) {
            values[i] = values[i + 1];
            children[i + 1] = children[i + 2];
        }
        --count;
        values[count] = T();
        children[count + 1] = nullptr;
    }

    // Splits an overfull node: the lower half stays, the upper half moves to a
    // new node with the same parent, and the middle value is handed out to go up.
    CmTBTreeNode* split(int32_t order, T& middle)
    {
        const int32_t n = count;
        const int32_t m = n / 2;
        middle = values[m];
        CmTBTreeNode* right = new CmTBTreeNode(order);
        right->parent = parent;
        for (int32_t i = m + 1; i < n; ++i) {
            right->values[i - m - 1] = values[i];
            values[i] = T();
        }
        for (int32_t i = m + 1; i <= n; ++i) {
            CmTBTreeNode* child = children[i];
            right->children[i - m - 1] = child;
            if (child)
                child->parent = right;
            children[i] = nullptr;
        }
        right->count = n - m - 1;
        values[m] = T();
        count = m;
        return right;
    }

    CmTBTreeNode* leftmostLeaf()
    {
        CmTBTreeNode* n = this;
        while (n->children[0])
            n = n->children[0];
        return n;
    }

    CmTBTreeNode* rightmostNode()
    {
        CmTBTreeNode* n = this;
        while (n->children[n->count])
            n = n->children[n->count];
        return n;
    }

    // In-order successor of (node, index); node becomes null past the end.
    static void stepForward(CmTBTreeNode*& node, int32_t& index)
    {
        if (node->children[index + 1]) {
            node = node->children[index + 1]->leftmostLeaf();
            index = 0;
            return;
        }
        if (index < node->count - 1) {
            ++index;
            return;
        }
        while (node->parent) {
            int32_t c = node->parent->indexOfChild(node);
            node = node->parent;
            if (c >= 0 && c < node->count) {
                index = c;
                return;
            }
        }
        node = nullptr;
    }

    static void stepBack(CmTBTreeNode*& node, int32_t& index)
    {
        if (node->children[index]) {
            node = node->children[index]->rightmostNode();
            index = node->count - 1;
            return;
        }
        if (index > 0) {
            --index;
            return;
        }
        while (node->parent) {
            int32_t c = node->parent->indexOfChild(node);
            node = node->parent;
            if (c > 0) {
                index = c - 1;
                return;
            }
        }
        node = nullptr;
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

    int32_t minimum() const { return (order - 1) / 2; }
    // The leaf where value would be inserted; the tree is not empty.
    Node* findLeaf(const T& value) const
    {
        Node* node = root;
        while (!node->isLeaf())
            node = node->children[node->findPosition(value)];
        return node;
    }
    Node* findNode(const T& value, int32_t& index) const;
    void removeFromNode(Node* node, int32_t index);
    void rebalance(Node* node);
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
        CmTBTreeNode<T>::stepForward(node, index);
        return value;
    }

    T& previous() override
    {
        if (!node)
            return *tree->nullElement;
        T& value = node->values[index];
        CmTBTreeNode<T>::stepBack(node, index);
        return value;
    }

    T& current() override { return node ? node->values[index] : *tree->nullElement; }

    void first() override
    {
        node = tree->root ? tree->root->leftmostLeaf() : nullptr;
        index = 0;
    }

    void last() override
    {
        node = tree->root ? tree->root->rightmostNode() : nullptr;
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
    if (!root) {
        root = new Node(order);
        root->insertAt(0, v, nullptr);
        ++this->size;
        return true;
    }
    Node* node = findLeaf(v);
    node->insertAt(node->findPosition(v), v, nullptr);

    while (node->count > order - 1) {
        T middle{};
        Node* right = node->split(order, middle);
        Node* parent = node->parent;
        if (!parent) {
            root = new Node(order);
            root->children[0] = node;
            node->parent = root;
            root->insertAt(0, middle, right);
            break;
        }
        // The middle value goes between the two halves, at the split node's
        // own place in the parent. Placing it by comparison instead could put
        // it beside an equal value on the wrong side of the split node.
        parent->insertAt(parent->indexOfChild(node), middle, right);
        node = parent;
    }
    ++this->size;
    return true;
}

template <class T>
typename CmTBTree<T>::Node* CmTBTree<T>::findNode(const T& value, int32_t& index) const
{
    Node* node = root;
    while (node) {
        index = node->indexOf(value);
        if (index >= 0)
            return node;
        node = node->children[node->findPosition(value)];
    }
    index = -1;
    return nullptr;
}

template <class T>
bool CmTBTree<T>::remove(const T& value)
{
    int32_t index;
    Node* node = findNode(value, index);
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
    Node* node = root->leftmostLeaf();
    int32_t index = 0;
    for (int32_t i = 0; i < position && node; ++i)
        Node::stepForward(node, index);
    if (!node)
        return false;
    removeFromNode(node, index);
    return true;
}

template <class T>
void CmTBTree<T>::removeFromNode(Node* node, int32_t index)
{
    --this->size;
    if (!node->isLeaf()) {
        // Replace by the in-order successor and remove that from its leaf.
        Node* leaf = node->children[index + 1]->leftmostLeaf();
        node->values[index] = leaf->values[0];
        node = leaf;
        index = 0;
    }
    node->removeAt(index);
    rebalance(node);
}

template <class T>
void CmTBTree<T>::rebalance(Node* node)
{
    const int32_t min = minimum();
    while (node != root && node->count < min) {
        Node* parent = node->parent;
        const int32_t c = parent->indexOfChild(node);
        if (c < 0)
            break;
        Node* right = c < parent->count ? parent->children[c + 1] : nullptr;
        if (right && right->count > min) {
            // Borrow through the parent from the right sibling.
            node->insertAt(node->count, parent->values[c], right->children[0]);
            parent->values[c] = right->values[0];
            for (int32_t i = 0; i < right->count - 1; ++i)
                right->values[i] = right->values[i + 1];
            for (int32_t i = 0; i < right->count; ++i)
                right->children[i] = right->children[i + 1];
            --right->count;
            right->values[right->count] = T();
            right->children[right->count + 1] = nullptr;
            break;
        }
        if (right) {
            // Merge the right sibling into this node.
            node->insertAt(node->count, parent->values[c], right->children[0]);
            for (int32_t i = 0; i < right->count; ++i)
                node->insertAt(node->count, right->values[i], right->children[i + 1]);
            delete right;
            parent->removeAt(c);
            node = parent;
            continue;
        }
        Node* left = c > 0 ? parent->children[c - 1] : nullptr;
        if (!left)
            break;
        if (left->count > min) {
            // Borrow through the parent from the left sibling.
            for (int32_t i = node->count; i > 0; --i)
                node->values[i] = node->values[i - 1];
            for (int32_t i = node->count + 1; i > 0; --i)
                node->children[i] = node->children[i - 1];
            Node* moved = left->children[left->count];
            node->children[0] = moved;
            if (moved)
                moved->parent = node;
            node->values[0] = parent->values[c - 1];
            ++node->count;
            parent->values[c - 1] = left->values[left->count - 1];
            left->children[left->count] = nullptr;
            --left->count;
            left->values[left->count] = T();
            break;
        }
        // Merge this node into its left sibling.
        left->insertAt(left->count, parent->values[c - 1], node->children[0]);
        for (int32_t i = 0; i < node->count; ++i)
            left->insertAt(left->count, node->values[i], node->children[i + 1]);
        delete node;
        parent->removeAt(c - 1);
        node = parent;
    }
    if (root && root->count == 0) {
        Node* old = root;
        root = old->children[0];
        if (root)
            root->parent = nullptr;
        delete old;
    }
}

template <class T>
void CmTBTree<T>::destroyNode(Node* node)
{
    if (!node)
        return;
    for (int32_t i = 0; i <= node->count; ++i)
        destroyNode(node->children[i]);
    delete node;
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
    Node* node = findNode(value, index);
    return node ? &node->values[index] : this->nullElement;
}

template <class T>
bool CmTBTree<T>::contains(const T& value) const
{
    int32_t index;
    return findNode(value, index) != nullptr;
}

template <class T>
int32_t CmTBTree<T>::countOf(const T& value) const
{
    int32_t n = 0;
    if (!root)
        return 0;
    Node* node = root->leftmostLeaf();
    int32_t index = 0;
    while (node) {
        if (value == node->values[index])
            ++n;
        Node::stepForward(node, index);
    }
    return n;
}

template <class T>
CmTIterator<T>* CmTBTree<T>::newIterator() const
{
    return new CmTBTreeIterator<T>(const_cast<CmTBTree*>(this));
}
