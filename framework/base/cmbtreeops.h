#pragma once
#include <cstdint>

// The node algorithms both B-trees share: CmBTree over object pointers and
// CmTBTree over values. A Node has count, parent, children (order + 1 slots,
// all null in a leaf), the key slots that Keys names (order slots) and a
// constructor taking the order. Order answers less(value, key) and
// same(value, key), always asked of the value being placed or sought.
template <class Node, class Value, Value* Node::*Keys, class Order>
struct CmBTreeOps
{
    static int32_t minimum(int32_t order) { return (order - 1) / 2; }

    // Upper bound: a new value goes after every key of the node it equals.
    // Stays inside the node whatever the comparison answers.
    template <class Probe>
    static int32_t findPosition(const Node* node, const Probe& value)
    {
        const Value* keys = node->*Keys;
        const int32_t count = node->count;
        if (count == 0 || Order::less(value, keys[0]))
            return 0;
        if (!Order::less(value, keys[count - 1]))
            return count;
        for (int32_t i = count - 2; i >= 0; --i)
            if (!Order::less(value, keys[i]))
                return i + 1;
        return 0;
    }
    // First key the value is the same as, or -1.
    template <class Probe>
    static int32_t indexOf(const Node* node, const Probe& value)
    {
        for (int32_t i = 0; i < node->count; ++i)
            if (Order::same(value, (node->*Keys)[i]))
                return i;
        return -1;
    }
    static int32_t indexOfChild(const Node* node, const Node* child)
    {
        for (int32_t i = 0; i <= node->count; ++i)
            if (node->children[i] == child)
                return i;
        return -1;
    }

    // Puts the value at the position and rightChild just after it.
    static void insertAt(Node* node, int32_t position, const Value& value, Node* rightChild)
    {
        Value* keys = node->*Keys;
        for (int32_t i = node->count; i > position; --i) {
            keys[i] = keys[i - 1];
            node->children[i + 1] = node->children[i];
        }
        keys[position] = value;
        node->children[position + 1] = rightChild;
        if (rightChild)
            rightChild->parent = node;
        ++node->count;
    }
    // Takes out the key at the position and the child to its right.
    static void removeAt(Node* node, int32_t position)
    {
        Value* keys = node->*Keys;
        for (int32_t i = position; i < node->count - 1; ++i) {
            keys[i] = keys[i + 1];
            node->children[i + 1] = node->children[i + 2];
        }
        --node->count;
        keys[node->count] = Value();
        node->children[node->count + 1] = nullptr;
    }
    // Splits an overfull node: the lower half stays, the upper half moves to
    // a new node with the same parent, and the middle key is handed out.
    static Node* split(Node* node, int32_t order, Value& middle)
    {
        Value* keys = node->*Keys;
        const int32_t n = node->count;
        const int32_t m = n / 2;
        middle = keys[m];
        Node* right = new Node(order);
        right->parent = node->parent;
        for (int32_t i = m + 1; i < n; ++i) {
            (right->*Keys)[i - m - 1] = keys[i];
            keys[i] = Value();
        }
        for (int32_t i = m + 1; i <= n; ++i) {
            Node* child = node->children[i];
            right->children[i - m - 1] = child;
            if (child)
                child->parent = right;
            node->children[i] = nullptr;
        }
        right->count = n - m - 1;
        keys[m] = Value();
        node->count = m;
        return right;
    }

    static Node* leftmostLeaf(Node* node)
    {
        while (node->children[0])
            node = node->children[0];
        return node;
    }
    static Node* rightmostNode(Node* node)
    {
        while (node->children[node->count])
            node = node->children[node->count];
        return node;
    }
    // In-order successor of (node, index); node becomes null past the end.
    static void stepForward(Node*& node, int32_t& index)
    {
        if (node->children[index + 1]) {
            node = leftmostLeaf(node->children[index + 1]);
            index = 0;
            return;
        }
        if (index < node->count - 1) {
            ++index;
            return;
        }
        while (node->parent) {
            const int32_t c = indexOfChild(node->parent, node);
            node = node->parent;
            if (c >= 0 && c < node->count) {
                index = c;
                return;
            }
        }
        node = nullptr;
    }
    static void stepBack(Node*& node, int32_t& index)
    {
        if (node->children[index]) {
            node = rightmostNode(node->children[index]);
            index = node->count - 1;
            return;
        }
        if (index > 0) {
            --index;
            return;
        }
        while (node->parent) {
            const int32_t c = indexOfChild(node->parent, node);
            node = node->parent;
            if (c > 0) {
                index = c - 1;
                return;
            }
        }
        node = nullptr;
    }

    // The leaf where the value would be inserted; the root is not null.
    template <class Probe>
    static Node* findLeaf(Node* root, const Probe& value)
    {
        Node* node = root;
        while (node->children[0])
            node = node->children[findPosition(node, value)];
        return node;
    }
    // The node and position of the first key the value is the same as; a
    // match in a higher node wins.
    template <class Probe>
    static Node* findNode(Node* root, const Probe& value, int32_t& index)
    {
        for (Node* node = root; node; node = node->children[findPosition(node, value)]) {
            index = indexOf(node, value);
            if (index >= 0)
                return node;
        }
        index = -1;
        return nullptr;
    }

    // Inserts the value into a leaf and splits upwards; a null root becomes a
    // one-key leaf. The value must not lie in the tree's nodes.
    static void insert(Node*& root, int32_t order, const Value& value)
    {
        if (!root) {
            root = new Node(order);
            insertAt(root, 0, value, nullptr);
            return;
        }
        Node* node = findLeaf(root, value);
        insertAt(node, findPosition(node, value), value, nullptr);
        while (node->count > order - 1) {
            Value middle {};
            Node* right = split(node, order, middle);
            Node* parent = node->parent;
            if (!parent) {
                root = new Node(order);
                root->children[0] = node;
                node->parent = root;
                insertAt(root, 0, middle, right);
                return;
            }
            // The middle key goes between the two halves, at the split node's
            // own place. Placing it by comparison could put it beside an equal
            // key on the wrong side of the split node.
            insertAt(parent, indexOfChild(parent, node), middle, right);
            node = parent;
        }
    }

    // Takes the key at (node, index) out and rebalances; the caller releases
    // it. False when the rebalancing found the tree inconsistent.
    static bool removeKey(Node*& root, int32_t order, Node* node, int32_t index)
    {
        if (node->children[0]) {
            // Replaced by its in-order successor, which leaves its leaf instead.
            Node* leaf = leftmostLeaf(node->children[index + 1]);
            (node->*Keys)[index] = (leaf->*Keys)[0];
            node = leaf;
            index = 0;
        }
        removeAt(node, index);
        return rebalance(root, order, node);
    }

    // Frees a subtree; each key is handed to release, in order, before the
    // subtree to its left.
    template <class Release>
    static void destroy(Node* node, const Release& release)
    {
        if (!node)
            return;
        for (int32_t i = 0; i < node->count; ++i) {
            release((node->*Keys)[i]);
            destroy(node->children[i], release);
        }
        destroy(node->children[node->count], release);
        delete node;
    }

private:
    // Borrows for or merges an underfull node upwards, the right sibling
    // first; then drops an empty root. False for a node missing from its
    // parent or without siblings.
    static bool rebalance(Node*& root, int32_t order, Node* node)
    {
        const int32_t min = minimum(order);
        bool consistent = true;
        while (node != root && node->count < min) {
            Node* parent = node->parent;
            const int32_t c = parent ? indexOfChild(parent, node) : -1;
            if (c < 0) {
                consistent = false;
                break;
            }
            Value* parentKeys = parent->*Keys;
            Value* keys = node->*Keys;
            Node* right = c < parent->count ? parent->children[c + 1] : nullptr;
            if (right && right->count > min) {
                // Borrow through the parent from the right sibling.
                Value* rightKeys = right->*Keys;
                insertAt(node, node->count, parentKeys[c], right->children[0]);
                parentKeys[c] = rightKeys[0];
                for (int32_t i = 0; i < right->count - 1; ++i)
                    rightKeys[i] = rightKeys[i + 1];
                for (int32_t i = 0; i < right->count; ++i)
                    right->children[i] = right->children[i + 1];
                --right->count;
                rightKeys[right->count] = Value();
                right->children[right->count + 1] = nullptr;
                break;
            }
            if (right) {
                // Merge the right sibling into this node.
                insertAt(node, node->count, parentKeys[c], right->children[0]);
                for (int32_t i = 0; i < right->count; ++i)
                    insertAt(node, node->count, (right->*Keys)[i], right->children[i + 1]);
                delete right;
                removeAt(parent, c);
                node = parent;
                continue;
            }
            Node* left = c > 0 ? parent->children[c - 1] : nullptr;
            if (!left) {
                consistent = false;
                break;
            }
            Value* leftKeys = left->*Keys;
            if (left->count > min) {
                // Borrow through the parent from the left sibling.
                for (int32_t i = node->count; i > 0; --i)
                    keys[i] = keys[i - 1];
                for (int32_t i = node->count + 1; i > 0; --i)
                    node->children[i] = node->children[i - 1];
                Node* moved = left->children[left->count];
                node->children[0] = moved;
                if (moved)
                    moved->parent = node;
                keys[0] = parentKeys[c - 1];
                ++node->count;
                parentKeys[c - 1] = leftKeys[left->count - 1];
                left->children[left->count] = nullptr;
                --left->count;
                leftKeys[left->count] = Value();
                break;
            }
            // Merge this node into its left sibling.
            insertAt(left, left->count, parentKeys[c - 1], node->children[0]);
            for (int32_t i = 0; i < node->count; ++i)
                insertAt(left, left->count, keys[i], node->children[i + 1]);
            delete node;
            removeAt(parent, c - 1);
            node = parent;
        }
        if (root && root->count == 0) {
            Node* old = root;
            root = old->children[0];
            if (root)
                root->parent = nullptr;
            delete old;
        }
        return consistent;
    }
};

// The typed tree's order: T's own < and ==.
struct CmBTreeValueOrder
{
    template <class T>
    static bool less(const T& value, const T& key) { return value < key; }
    template <class T>
    static bool same(const T& value, const T& key) { return value == key; }
};
