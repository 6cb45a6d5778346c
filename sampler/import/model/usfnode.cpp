/*
 * Keeps named nodes in a tree of parent, sibling and child links, where a node reaches its
 * children through a chain that starts at firstChild. The insert, append and unlink operations
 * maintain both directions of that chain and the remembered lastChild, which spares an append the
 * walk to the end. Raw setters can leave that memory stale, so both append paths test it and fall
 * back to usfChainEnd. A UsfTree strings its top-level nodes behind an embedded root, whose
 * lastChild does the same job for nodes without a parent.
 */
#include "sampler/import/model/usfnode.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<uint64_t> usfTailSearchSteps { 0 };

// The end of a sibling chain, walking from the given node.
UsfNode* usfChainEnd(UsfNode* node)
{
    uint64_t steps = 0;
    while (node->getNext() != nullptr) {
        node = node->getNext();
        ++steps;
    }
    // Relaxed order is enough for a pure counter that publishes no other data.
    usfTailSearchSteps.fetch_add(steps, std::memory_order_relaxed);
    return node;
}

} // namespace

void usfMakeFileSafeName(char* text)
{
    if (text == nullptr)
        return;
    size_t length = 0;
    for (char* c = text; *c != 0; ++c, ++length) {
        if (*c == '/')
            *c = '_';
    }
    if ((length == 1 && text[0] == '.') || (length == 2 && text[0] == '.' && text[1] == '.')) {
        for (size_t i = 0; i < length; ++i)
            text[i] = '_';
    }
}

UsfNode::~UsfNode()
{
    // Detaching comes first, while the parent and siblings can still be corrected. The loop below
    // then only has to deal with what hangs under this node.
    unlink();
    delete[] name;
    name = nullptr;
    // Bottom-up: descend the first-child links to a leaf, detach and delete it,
    // go back up one level. Only the links followed on the way down are trusted.
    UsfNode* current = this;
    while (true) {
        UsfNode* child = current->firstChild;
        if (child != nullptr) {
            child->parent = current;
            current = child;
            continue;
        }
        if (current == this)
            break;
        UsfNode* up = current->parent;
        // The next sibling becomes the first child, so the following descent from up finds it.
        // When the chain is used up, up has become a leaf and is deleted in its turn.
        up->firstChild = current->next;
        if (up->lastChild == current)
            up->lastChild = nullptr;
        if (current->next != nullptr)
            current->next->prev = nullptr;
        current->next = nullptr;
        current->prev = nullptr;
        current->parent = nullptr;
        // With its links cleared and no children left, current's own destructor has nothing to
        // unlink or descend into, so the delete does not recurse.
        delete current;
        current = up;
    }
}

void UsfNode::setName(const char* text)
{
    // The old name is freed before text is read, so text must not point into this node's own name.
    delete[] name;
    name = nullptr;
    if (text == nullptr || text[0] == 0)
        return;
    size_t length = std::strlen(text);
    name = new char[length + 1];
    std::memcpy(name, text, length + 1);
    if (fileSafeNames)
        usfMakeFileSafeName(name);
}

int32_t UsfNode::copyName(char* buffer, int32_t max) const
{
    if (buffer == nullptr)
        return 0;
    int32_t length = 0;
    if (name != nullptr && max > 0) {
        size_t full = std::strlen(name);
        length = full < size_t(max) ? int32_t(full) : max;
        std::memcpy(buffer, name, size_t(length));
    }
    // The zero is written even when max is 0 or less, so the buffer needs at least one byte. With
    // the name "Piano" and max 3 it receives "Pia" and the result is 3.
    buffer[length] = 0;
    return length;
}

bool UsfNode::nameEquals(const char* text) const
{
    if (name == nullptr || text == nullptr)
        return false;
    return std::strcmp(name, text) == 0;
}

void UsfNode::appendChild(UsfNode* child)
{
    child->parent = this;
    child->next = nullptr;
    if (firstChild == nullptr) {
        child->prev = nullptr;
        firstChild = child;
        lastChild = child;
        return;
    }
    // A remembered last child that raw links have since moved is not trusted.
    UsfNode* last = lastChild;
    if (last == nullptr || last->next != nullptr || last->parent != this)
        last = usfChainEnd(firstChild);
    last->next = child;
    child->prev = last;
    lastChild = child;
}

void UsfNode::insertFirstChild(UsfNode* child)
{
    child->parent = this;
    child->prev = nullptr;
    child->next = firstChild;
    if (firstChild != nullptr)
        firstChild->prev = child;
    else
        lastChild = child;
    firstChild = child;
}

void UsfNode::insertAfter(UsfNode* node)
{
    node->parent = parent;
    node->prev = this;
    node->next = next;
    // A top-level node has no parent to update here, so the tree root's lastChild goes stale.
    // UsfTree::append notices this by the remembered node's next link and walks instead.
    if (next != nullptr)
        next->prev = node;
    else if (parent != nullptr && parent->lastChild == this)
        parent->lastChild = node;
    next = node;
}

void UsfNode::unlink()
{
    if (prev != nullptr)
        prev->next = next;
    else if (parent != nullptr && parent->firstChild == this)
        parent->firstChild = next;
    if (next != nullptr) {
        next->prev = prev;
    } else if (parent != nullptr) {
        if (parent->lastChild == this)
            parent->lastChild = prev;
    } else if (prev != nullptr) {
        // The last top-level node of a tree: the chain's head is the tree's
        // root, which remembers its last node.
        uint64_t steps = 0;
        // Walks back to the head, so the cost grows with the length of the list. Deleting from the
        // front, as UsfTree::clear does, reaches this branch only for the last node.
        UsfNode* head = prev;
        while (head->prev != nullptr) {
            head = head->prev;
            ++steps;
        }
        usfTailSearchSteps.fetch_add(steps, std::memory_order_relaxed);
        if (head->lastChild == this)
            head->lastChild = prev;
    }
    next = nullptr;
    prev = nullptr;
}

UsfNode* UsfNode::findChild(const char* text) const
{
    for (UsfNode* child = firstChild; child != nullptr; child = child->next) {
        if (child->nameEquals(text))
            return child;
    }
    return nullptr;
}

UsfNode* UsfNode::getChild(int32_t index) const
{
    if (index < 0)
        return nullptr;
    UsfNode* child = firstChild;
    while (child != nullptr && index-- > 0)
        child = child->next;
    return child;
}

int32_t UsfNode::getChildCount() const
{
    int32_t count = 0;
    for (UsfNode* child = firstChild; child != nullptr; child = child->next)
        ++count;
    return count;
}

int32_t UsfNode::getIndex() const
{
    int32_t index = 0;
    // The second top-level node passes the first one and the root, counting 2, and the correction
    // below makes that 1.
    for (UsfNode* node = prev; node != nullptr; node = node->prev)
        ++index;
    // A top-level node's chain begins at its tree's nameless root, which is
    // not a sibling.
    if (parent == nullptr && index > 0)
        --index;
    return index;
}

UsfNode* UsfNode::nextLeaf(UsfNode* previous) const
{
    UsfNode* current = previous;
    if (current == nullptr) {
        current = const_cast<UsfNode*>(this);
    } else {
        // Climbs until some node on the way has a next sibling; arriving at this node means the
        // subtree is used up. A childless node is its own single leaf: null returns it, and the
        // next call ends here.
        while (true) {
            if (current == this)
                return nullptr;
            if (current->next != nullptr) {
                current = current->next;
                break;
            }
            current = current->parent;
            if (current == nullptr)
                return nullptr;
        }
    }
    while (current->firstChild != nullptr)
        current = current->firstChild;
    return current;
}

uint64_t UsfNode::tailSearchSteps()
{
    return usfTailSearchSteps.load(std::memory_order_relaxed);
}

UsfTree::~UsfTree()
{
    clear();
}

void UsfTree::append(UsfNode* node)
{
    UsfNode* last = root.lastChild;
    // The remembered node counts only while it still ends the chain and has no parent. In a new
    // tree it is null, and the walk from the root ends at the root itself.
    if (last == nullptr || last->getNext() != nullptr || last->getParent() != nullptr)
        last = usfChainEnd(&root);
    node->setParent(nullptr);
    node->setNext(nullptr);
    node->setPrev(last);
    last->setNext(node);
    root.lastChild = node;
}

UsfNode* UsfTree::at(int32_t index) const
{
    if (index < 0)
        return nullptr;
    UsfNode* node = root.getNext();
    while (node != nullptr && index-- > 0)
        node = node->getNext();
    return node;
}

int32_t UsfTree::count() const
{
    int32_t n = 0;
    for (UsfNode* node = root.getNext(); node != nullptr; node = node->getNext())
        ++n;
    return n;
}

void UsfTree::clear()
{
    // Deleting a top-level node unlinks it, which moves the next one up.
    while (root.getNext() != nullptr)
        delete root.getNext();
}
