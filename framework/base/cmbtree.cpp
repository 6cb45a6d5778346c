#include "framework/base/cmbtree.h"

#include "framework/base/cmdictionaryops.h"

CM_IMPLEMENT_CLASS(CmBTree, CmContainer)
CM_IMPLEMENT_CLASS(CmBTreeDictionary, CmBTree)

CmBTreeNode::CmBTreeNode(int32_t order)
    : keys(new CmObject*[order]())
    , children(new CmBTreeNode*[order + 1]())
{
}

CmBTreeNode::~CmBTreeNode()
{
    delete[] keys;
    delete[] children;
}

int32_t CmBTreeNode::findPosition(const CmObject* element) const
{
    if (count == 0 || element->compare(keys[0]) < 0)
        return 0;
    if (element->compare(keys[count - 1]) >= 0)
        return count;
    for (int32_t i = count - 2; i >= 0; --i)
        if (element->compare(keys[i]) >= 0)
            return i + 1;
    return 0;
}

void CmBTreeNode::insertAt(int32_t position, CmObject* element, CmBTreeNode* rightChild)
{
    for (int32_t i = count; i > position; --i) {
        keys[i] = keys[i - 1];
        children[i + 1] = children[i];
    }
    keys[position] = element;
    children[position + 1] = rightChild;
    if (rightChild)
        rightChild->parent = this;
    ++count;
}

int32_t CmBTreeNode::indexOf(const CmObject* element) const
{
    for (int32_t i = 0; i < count; ++i)
        if (element->compare(keys[i]) == 0)
            return i;
    return -1;
}

int32_t CmBTreeNode::indexOfPointer(const CmObject* element) const
{
    for (int32_t i = 0; i < count; ++i)
        if (keys[i] == element)
            return i;
    return -1;
}

void CmBTreeNode::removeAt(int32_t position)
{
    for (int32_t i = position; i < count - 1; ++i) {
        keys[i] = keys[i + 1];
        children[i + 1] = children[i + 2];
    }
    --count;
    keys[count] = nullptr;
    children[count + 1] = nullptr;
}

int32_t CmBTreeNode::indexOfChild(const CmBTreeNode* child) const
{
    for (int32_t i = 0; i <= count; ++i)
        if (children[i] == child)
            return i;
    return -1;
}

void CmBTreeNode::clear()
{
    for (int32_t i = 0; i < count; ++i)
        keys[i] = nullptr;
    for (int32_t i = 0; i <= count; ++i)
        children[i] = nullptr;
    count = 0;
}

CmBTreeNode* CmBTreeNode::split(int32_t order, CmObject*& middle)
{
    const int32_t n = count;
    const int32_t m = n / 2;
    middle = keys[m];
    auto* right = new CmBTreeNode(order);
    right->parent = parent;
    for (int32_t i = m + 1; i < n; ++i) {
        right->keys[i - m - 1] = keys[i];
        keys[i] = nullptr;
    }
    for (int32_t i = m + 1; i <= n; ++i) {
        CmBTreeNode* child = children[i];
        right->children[i - m - 1] = child;
        if (child)
            child->parent = right;
        children[i] = nullptr;
    }
    right->count = n - m - 1;
    keys[m] = nullptr;
    count = m;
    return right;
}

CmBTreeNode* CmBTreeNode::leftmostLeaf()
{
    CmBTreeNode* n = this;
    while (n->children[0])
        n = n->children[0];
    return n;
}

CmBTreeNode* CmBTreeNode::rightmostNode()
{
    CmBTreeNode* n = this;
    while (n->children[n->count])
        n = n->children[n->count];
    return n;
}

CmBTreeIterator::CmBTreeIterator(const CmBTree& walked)
    : CmIterator(&walked)
{
    first();
}

const CmBTree& CmBTreeIterator::tree() const
{
    return *static_cast<const CmBTree*>(container);
}

void CmBTreeIterator::first()
{
    CmBTreeNode* root = tree().root;
    node = root ? root->leftmostLeaf() : nullptr;
    index = 0;
}

void CmBTreeIterator::last()
{
    CmBTreeNode* root = tree().root;
    node = root ? root->rightmostNode() : nullptr;
    index = node ? node->count - 1 : 0;
}

CmObject* CmBTreeIterator::current() const
{
    return node ? node->keys[index] : nullptr;
}

CmObject* CmBTreeIterator::next()
{
    if (!node)
        return nullptr;
    CmObject* e = node->keys[index];
    if (node->children[index + 1]) {
        node = node->children[index + 1]->leftmostLeaf();
        index = 0;
        return e;
    }
    if (index < node->count - 1) {
        ++index;
        return e;
    }
    while (node->parent) {
        int32_t c = node->parent->indexOfChild(node);
        node = node->parent;
        if (c >= 0 && c < node->count) {
            index = c;
            return e;
        }
    }
    node = nullptr;
    return e;
}

CmObject* CmBTreeIterator::previous()
{
    if (!node)
        return nullptr;
    CmObject* e = node->keys[index];
    if (node->children[index]) {
        node = node->children[index]->rightmostNode();
        index = node->count - 1;
        return e;
    }
    if (index > 0) {
        --index;
        return e;
    }
    while (node->parent) {
        int32_t c = node->parent->indexOfChild(node);
        node = node->parent;
        if (c > 0) {
            index = c - 1;
            return e;
        }
    }
    node = nullptr;
    return e;
}

CmBTree::CmBTree(int32_t order)
    : order(order < 3 ? 3 : order)
{
}

CmBTree::CmBTree(const CmBTree& other)
    : CmContainer()
    , order(other.order)
{
    copyFrom(other);
}

CmBTree::CmBTree(const CmContainer& other)
{
    copyFrom(other);
}

CmBTree& CmBTree::operator=(const CmBTree& other)
{
    if (&other == this)
        return *this;
    removeAll();
    order = other.order;
    copyFrom(other);
    return *this;
}

CmBTree::~CmBTree()
{
    CmBTreeNode* old = root;
    root = nullptr;
    size = 0;
    destroyNode(old);
}

int32_t CmBTree::getHeight() const
{
    int32_t height = 0;
    for (const CmBTreeNode* n = root; n; n = n->children[0])
        ++height;
    return height;
}

CmBTreeNode* CmBTree::findLeaf(const CmObject* element) const
{
    CmBTreeNode* node = root;
    while (!node->isLeaf())
        node = node->children[node->findPosition(element)];
    return node;
}

CmBTreeNode* CmBTree::findNode(const CmObject* element, int32_t& index) const
{
    CmBTreeNode* node = root;
    while (node) {
        index = node->indexOf(element);
        if (index >= 0)
            return node;
        node = node->children[node->findPosition(element)];
    }
    index = -1;
    return nullptr;
}

CmBTreeNode* CmBTree::findPointerIn(CmBTreeNode* node, const CmObject* element, int32_t& index)
{
    int32_t i = node->indexOfPointer(element);
    if (i >= 0) {
        index = i;
        return node;
    }
    if (node->isLeaf())
        return nullptr;
    // Every child whose bounds admit the element: equal keys may lie on both
    // sides of an equal key above them.
    for (int32_t c = 0; c <= node->count; ++c) {
        if (c > 0 && element->compare(node->keys[c - 1]) < 0)
            continue;
        if (c < node->count && element->compare(node->keys[c]) > 0)
            continue;
        if (CmBTreeNode* found = findPointerIn(node->children[c], element, index))
            return found;
    }
    return nullptr;
}

CmBTreeNode* CmBTree::findNodeOfPointer(const CmObject* element, int32_t& index) const
{
    index = -1;
    if (!element || !root)
        return nullptr;
    return findPointerIn(root, element, index);
}

bool CmBTree::add(CmObject* element)
{
    if (!element)
        return false;
    if (!root) {
        root = new CmBTreeNode(order);
        root->insertAt(0, element, nullptr);
    } else {
        CmBTreeNode* node = findLeaf(element);
        node->insertAt(node->findPosition(element), element, nullptr);
        while (node->count > order - 1) {
            CmObject* middle = nullptr;
            CmBTreeNode* right = node->split(order, middle);
            CmBTreeNode* parent = node->parent;
            if (!parent) {
                root = new CmBTreeNode(order);
                root->children[0] = node;
                node->parent = root;
                root->insertAt(0, middle, right);
                break;
            }
            // The middle key goes between the two halves, at the split node's
            // own place. Placing it by comparison could put it beside an equal
            // key on the wrong side of the split node.
            parent->insertAt(parent->indexOfChild(node), middle, right);
            node = parent;
        }
    }
    retainElement(element);
    ++size;
    return true;
}

bool CmBTree::removeFromNode(CmBTreeNode* node, int32_t index)
{
    CmObject* removed = node->keys[index];
    --size;
    if (!node->isLeaf()) {
        // Replaced by its in-order successor, which leaves its leaf instead.
        CmBTreeNode* leaf = node->children[index + 1]->leftmostLeaf();
        node->keys[index] = leaf->keys[0];
        node = leaf;
        index = 0;
    }
    node->removeAt(index);
    bool consistent = rebalance(node);
    // Released once the tree is whole again, in case the release reaches back.
    releaseElement(removed);
    return consistent;
}

bool CmBTree::rebalance(CmBTreeNode* node)
{
    const int32_t min = minimum();
    bool consistent = true;
    while (node != root && node->count < min) {
        CmBTreeNode* parent = node->parent;
        const int32_t c = parent ? parent->indexOfChild(node) : -1;
        if (c < 0) {
            consistent = false;
            break;
        }
        CmBTreeNode* right = c < parent->count ? parent->children[c + 1] : nullptr;
        if (right && right->count > min) {
            // Borrow through the parent from the right sibling.
            node->insertAt(node->count, parent->keys[c], right->children[0]);
            parent->keys[c] = right->keys[0];
            for (int32_t i = 0; i < right->count - 1; ++i)
                right->keys[i] = right->keys[i + 1];
            for (int32_t i = 0; i < right->count; ++i)
                right->children[i] = right->children[i + 1];
            --right->count;
            right->keys[right->count] = nullptr;
            right->children[right->count + 1] = nullptr;
            break;
        }
        if (right) {
            // Merge the right sibling into this node.
            node->insertAt(node->count, parent->keys[c], right->children[0]);
            for (int32_t i = 0; i < right->count; ++i)
                node->insertAt(node->count, right->keys[i], right->children[i + 1]);
            delete right;
            parent->removeAt(c);
            node = parent;
            continue;
        }
        CmBTreeNode* left = c > 0 ? parent->children[c - 1] : nullptr;
        if (!left) {
            consistent = false;
            break;
        }
        if (left->count > min) {
            // Borrow through the parent from the left sibling.
            for (int32_t i = node->count; i > 0; --i)
                node->keys[i] = node->keys[i - 1];
            for (int32_t i = node->count + 1; i > 0; --i)
                node->children[i] = node->children[i - 1];
            CmBTreeNode* moved = left->children[left->count];
            node->children[0] = moved;
            if (moved)
                moved->parent = node;
            node->keys[0] = parent->keys[c - 1];
            ++node->count;
            parent->keys[c - 1] = left->keys[left->count - 1];
            left->children[left->count] = nullptr;
            --left->count;
            left->keys[left->count] = nullptr;
            break;
        }
        // Merge this node into its left sibling.
        left->insertAt(left->count, parent->keys[c - 1], node->children[0]);
        for (int32_t i = 0; i < node->count; ++i)
            left->insertAt(left->count, node->keys[i], node->children[i + 1]);
        delete node;
        parent->removeAt(c - 1);
        node = parent;
    }
    if (root && root->count == 0) {
        CmBTreeNode* old = root;
        root = old->children[0];
        if (root)
            root->parent = nullptr;
        delete old;
    }
    return consistent;
}

bool CmBTree::remove(CmObject* element)
{
    if (!element)
        return false;
    int32_t index;
    CmBTreeNode* node = findNode(element, index);
    return node && removeFromNode(node, index);
}

bool CmBTree::removeCurrent(CmIterator& iterator)
{
    int32_t index;
    CmBTreeNode* node = findNodeOfPointer(iterator.current(), index);
    return node && removeFromNode(node, index);
}

bool CmBTree::removeAt(int32_t position)
{
    int32_t index;
    CmBTreeNode* node = findNodeOfPointer(at(position), index);
    return node && removeFromNode(node, index);
}

void CmBTree::destroyNode(CmBTreeNode* node)
{
    if (!node)
        return;
    for (int32_t i = 0; i < node->count; ++i) {
        releaseElement(node->keys[i]);
        destroyNode(node->children[i]);
    }
    destroyNode(node->children[node->count]);
    delete node;
}

void CmBTree::removeAll()
{
    // Detached first, so that a release reaching back finds an empty tree.
    CmBTreeNode* old = root;
    root = nullptr;
    size = 0;
    destroyNode(old);
}

CmObject* CmBTree::lookup(const CmObject* element) const
{
    if (!element)
        return nullptr;
    int32_t index;
    CmBTreeNode* node = findNode(element, index);
    return node ? node->keys[index] : nullptr;
}

bool CmBTree::contains(const CmObject* element) const
{
    return lookup(element) != nullptr;
}

int32_t CmBTree::countOf(const CmObject* element) const
{
    if (!element)
        return 0;
    int32_t count = 0;
    CmBTreeIterator it(*this);
    while (!it.isDone())
        if (element->compare(it.next()) == 0)
            ++count;
    return count;
}

CmIterator* CmBTree::newIterator() const
{
    return new CmBTreeIterator(*this);
}

namespace {

using DictionaryOps = CmDictionaryOps<CmBTree>;

} // namespace

CmBTreeDictionary::CmBTreeDictionary(int32_t order)
    : CmBTree(order)
{
}

CmBTreeDictionary::CmBTreeDictionary(const CmBTreeDictionary& other)
    : CmBTree(other.getOrder())
{
    copyFrom(other);
}

CmBTreeDictionary& CmBTreeDictionary::operator=(const CmBTreeDictionary& other)
{
    CmBTree::operator=(other);
    return *this;
}

CmBTreeDictionary::~CmBTreeDictionary()
{
    removeAll();
}

CmAssociation* CmBTreeDictionary::findAssociation(const CmObject* key) const
{
    return DictionaryOps::find(*this, key);
}

CmObject* CmBTreeDictionary::valueFor(const CmObject* key) const
{
    return DictionaryOps::valueFor(*this, key);
}

CmObject* CmBTreeDictionary::lookup(const CmObject* key) const
{
    return DictionaryOps::keyFor(*this, key);
}

bool CmBTreeDictionary::contains(const CmObject* key) const
{
    return findAssociation(key) != nullptr;
}

int32_t CmBTreeDictionary::countOf(const CmObject* key) const
{
    return DictionaryOps::countOf(*this, key);
}

bool CmBTreeDictionary::add(CmObject* key, CmObject* value)
{
    return DictionaryOps::add(*this, key, value);
}

bool CmBTreeDictionary::add(CmObject* association)
{
    return DictionaryOps::addAssociation(*this, association);
}

bool CmBTreeDictionary::replaceValue(const CmObject* key, CmObject* value)
{
    return DictionaryOps::replaceValue(*this, key, value);
}

bool CmBTreeDictionary::takeOut(CmObject* pair)
{
    int32_t index;
    CmBTreeNode* node = findNodeOfPointer(pair, index);
    if (!node)
        return false;
    // Modes 1 and 2 release the pair here; mode 0 still holds it.
    removeFromNode(node, index);
    return true;
}

bool CmBTreeDictionary::remove(CmObject* key)
{
    return DictionaryOps::remove(*this, key, [this](CmObject* pair) { return takeOut(pair); });
}

bool CmBTreeDictionary::removeCurrent(CmIterator& iterator)
{
    return DictionaryOps::drop(*this, iterator.current(),
        [this, &iterator](CmObject*) { return CmBTree::removeCurrent(iterator); });
}

bool CmBTreeDictionary::removeAt(int32_t position)
{
    return DictionaryOps::drop(*this, at(position), [this](CmObject* pair) { return takeOut(pair); });
}

void CmBTreeDictionary::removeAll()
{
    DictionaryOps::removeAll<CmBTreeIterator>(*this);
}

void CmBTreeDictionary::copyFrom(const CmContainer& other)
{
    DictionaryOps::copyFrom(*this, other);
}
