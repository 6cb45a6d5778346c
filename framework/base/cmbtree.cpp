/*
 * Holds CmObject pointers in a B-tree ordered by their compare, and builds a dictionary of key and
 * value pairs on it. The node algorithms live in the CmBTreeOps template; the code here binds them
 * to CmObject keys and adds the element count and the retaining and releasing of elements.
 * Elements that compare equal may be present together, so there are two ways to find one: by
 * compare, for lookup and remove, and by address, where one particular object is meant. Every
 * single removal ends in removeFromNode, which keeps the count and releases the element after the
 * tree is repaired.
 */
#include "framework/base/cmbtree.h"

#include "framework/base/cmbtreeops.h"
#include "framework/base/cmdictionaryops.h"

CM_IMPLEMENT_CLASS(CmBTree, CmContainer)
CM_IMPLEMENT_CLASS(CmBTreeDictionary, CmBTree)

namespace {

// Asked of the element being placed or sought, with a stored key as argument.
struct ByCompare
{
    static bool less(const CmObject* element, const CmObject* key) { return element->compare(key) < 0; }
    static bool same(const CmObject* element, const CmObject* key) { return element->compare(key) == 0; }
};

using BTreeOps = CmBTreeOps<CmBTreeNode, CmObject*, &CmBTreeNode::keys, ByCompare>;

} // namespace

// There is one more child slot than key slots, because a node with k keys separates k + 1
// children. Both arrays start out null, and their lengths are fixed by the order given here.
CmBTreeNode::CmBTreeNode(int32_t order)
    : keys(new CmObject*[order]())
    , children(new CmBTreeNode*[order + 1]())
{
}

// Frees the two arrays alone. The elements and the child nodes are left to whoever takes the tree
// apart, such as destroyNode.
CmBTreeNode::~CmBTreeNode()
{
    delete[] keys;
    delete[] children;
}

int32_t CmBTreeNode::findPosition(const CmObject* element) const
{
    return BTreeOps::findPosition(this, element);
}

void CmBTreeNode::insertAt(int32_t position, CmObject* element, CmBTreeNode* rightChild)
{
    BTreeOps::insertAt(this, position, element, rightChild);
}

int32_t CmBTreeNode::indexOf(const CmObject* element) const
{
    return BTreeOps::indexOf(this, element);
}

// Compares addresses, which picks out one object among several that compare equal.
int32_t CmBTreeNode::indexOfPointer(const CmObject* element) const
{
    for (int32_t i = 0; i < count; ++i)
        if (keys[i] == element)
            return i;
    return -1;
}

void CmBTreeNode::removeAt(int32_t position)
{
    BTreeOps::removeAt(this, position);
}

int32_t CmBTreeNode::indexOfChild(const CmBTreeNode* child) const
{
    return BTreeOps::indexOfChild(this, child);
}

// Forgets the keys and children without releasing or deleting them. The count is reset last
// because both loops run by it, the second one step further for the extra child.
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
    return BTreeOps::split(this, order, middle);
}

// The cursor is a node and an index into its keys. A null node means there is no element, as in an
// empty tree.
template <>
void CmBTreeCursor::first(const CmBTree& tree)
{
    node = tree.root ? BTreeOps::leftmostLeaf(tree.root) : nullptr;
    index = 0;
}

template <>
void CmBTreeCursor::last(const CmBTree& tree)
{
    node = tree.root ? BTreeOps::rightmostNode(tree.root) : nullptr;
    index = node ? node->count - 1 : 0;
}

// Node and index are enough to take a step, so the tree is not consulted.
template <>
void CmBTreeCursor::forward(const CmBTree&)
{
    BTreeOps::stepForward(node, index);
}

template <>
void CmBTreeCursor::back(const CmBTree&)
{
    BTreeOps::stepBack(node, index);
}

// Needs a cursor that stands on an element; the node is not tested for null.
template <>
CmObject* CmBTreeCursor::element() const
{
    return node->keys[index];
}

// Stands after the cursor specializations, which must be declared before any use that would
// instantiate them.
template class CmCursorIterator<CmBTree, CmBTreeCursor>;

// Orders below 3 are raised to 3, so CmBTree(2) builds a tree of order 3.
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
    // The tree must be empty before the order changes, because the arrays of existing nodes were
    // sized for the old one.
    removeAll();
    order = other.order;
    copyFrom(other);
    return *this;
}

CmBTree::~CmBTree()
{
    // Named with its class because a derived part is already destroyed at this point and its
    // overrides can no longer run.
    CmBTree::removeAll();
}

int32_t CmBTree::getHeight() const
{
    int32_t height = 0;
    // Following the first child down is enough, since all leaves of a B-tree lie at the same
    // depth. An empty tree has height 0.
    for (const CmBTreeNode* n = root; n; n = n->children[0])
        ++height;
    return height;
}

CmBTreeNode* CmBTree::findLeaf(const CmObject* element) const
{
    return BTreeOps::findLeaf(root, element);
}

CmBTreeNode* CmBTree::findNode(const CmObject* element, int32_t& index) const
{
    return BTreeOps::findNode(root, element, index);
}

// Looks for the very object, first among the node's own keys and then in the children. The node
// must not be null. The index is written only when the object is found.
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
        // With keys 5 and 8 and an element comparing as 5, the children before and after the 5 are
        // both searched, and the one after the 8 is skipped.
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

// Duplicates are not looked for: an element equal to a stored one, or the same object again, is
// added as a further entry.
bool CmBTree::add(CmObject* element)
{
    if (!element)
        return false;
    BTreeOps::insert(root, order, element);
    retainElement(element);
    ++size;
    return true;
}

bool CmBTree::removeFromNode(CmBTreeNode* node, int32_t index)
{
    // Fetched first, because removeKey changes the node and the index may then name another key or
    // none.
    CmObject* removed = node->keys[index];
    --size;
    const bool consistent = BTreeOps::removeKey(root, order, node, index);
    // Released once the tree is whole again, in case the release reaches back.
    releaseElement(removed);
    return consistent;
}

bool CmBTree::remove(CmObject* element)
{
    if (!element)
        return false;
    int32_t index;
    // Found by compare, so the element taken out and released may be a different object that
    // compares equal to the argument.
    CmBTreeNode* node = findNode(element, index);
    return node && removeFromNode(node, index);
}

bool CmBTree::removeCurrent(CmIterator& iterator)
{
    int32_t index;
    // Searches again from the root by address instead of using the iterator's position. A null
    // current element finds no node and gives false.
    CmBTreeNode* node = findNodeOfPointer(iterator.current(), index);
    return node && removeFromNode(node, index);
}

bool CmBTree::removeAt(int32_t position)
{
    int32_t index;
    // The position is turned into an object first and then found by address, so an equal neighbour
    // is not removed in its place.
    CmBTreeNode* node = findNodeOfPointer(at(position), index);
    return node && removeFromNode(node, index);
}

// Takes down a whole subtree and releases every element in it by the container's mode. removeAll
// passes null here for an empty tree.
void CmBTree::destroyNode(CmBTreeNode* node)
{
    BTreeOps::destroy(node, [this](CmObject* element) { releaseElement(element); });
}

void CmBTree::removeAll()
{
    // Detached first, so that a release reaching back finds an empty tree.
    CmBTreeNode* old = root;
    root = nullptr;
    size = 0;
    destroyNode(old);
}

// Returns the stored element, not the argument, and takes no reference for the caller.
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
    // Walks the whole tree, so the cost grows with the number of elements and not with the height.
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

template class CmDictionaryOf<CmBTree, CmBTreeIterator>;

CmBTreeDictionary::CmBTreeDictionary(int32_t order)
    : CmDictionaryOf(order)
{
}

CmBTreeDictionary::CmBTreeDictionary(const CmBTreeDictionary& other)
    : CmDictionaryOf(other.getOrder())
{
    // Copied in the body rather than by the base constructor, so that virtual calls made while
    // copying reach the dictionary's own overrides.
    copyFrom(other);
}

CmBTreeDictionary& CmBTreeDictionary::operator=(const CmBTreeDictionary& other)
{
    CmBTree::operator=(other);
    return *this;
}

// Finds the pair by address, so another pair with an equal key stays. The answer tells whether the
// pair was in the tree, not what removeFromNode reports.
bool CmBTreeDictionary::unlinkPair(CmObject* pair)
{
    int32_t index;
    CmBTreeNode* node = findNodeOfPointer(pair, index);
    if (!node)
        return false;
    // Modes 1 and 2 release the pair here; mode 0 still holds it.
    removeFromNode(node, index);
    return true;
}

bool CmBTreeDictionary::removeCurrent(CmIterator& iterator)
{
    // The callback names CmBTree::removeCurrent explicitly; an unqualified call would come back to
    // this override and never end.
    return CmDictionaryOps<CmBTree>::drop(*this, iterator.current(),
        [this, &iterator](CmObject*) { return CmBTree::removeCurrent(iterator); });
}
