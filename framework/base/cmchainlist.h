#pragma once
#include "framework/base/cmcontainer.h"
#include "framework/base/cmlistwalk.h"

#include <cstdint>
#include <type_traits>

// What the untyped linked lists share over their chain, head to tail: the
// walk, positions, insertions and the container's removals. A plain list
// (Stored = CmObject) keeps nodes with `next` and `element` and searches by
// the elements' isEqual; an intrusive list (Stored = its link class) chains
// the links themselves, and its container searches are hooks that find
// nothing (its own are hasEqual, findEqual and countEqual).
// A list gives stepBack, linkBefore and linkAfter (after null into an empty list; both
// retain by the mode) and iteratorNode (the node the iterator stands on, or
// null). A plain list also gives unlink (frees the node, releases nothing),
// removeElement and releaseAll; an intrusive one removeLink and walk.
// The members that reach into a node are defined outside the class, so that
// a list whose nodes are private to its unit makes them there alone.
// Whether a chain list of this stored kind chains its links themselves. Out
// of the class: clang 14 does not find a class member named in the
// constraint of a member defined outside the class. It also instantiates
// every member in an explicit instantiation, whatever its constraint, so the
// bodies of the members of one kind compile for the other too.
template <class Stored>
inline constexpr bool cmChainIntrusive = !std::is_same_v<Stored, CmObject>;

template <class List, class Node, class Iterator, class Stored = CmObject>
class CmChainList : public CmContainer
{
    static constexpr bool kIntrusive = cmChainIntrusive<Stored>;

public:
    // Only the stored kind enters: into an intrusive list, its links.
    bool add(CmObject* element) override { return append(asStored(element)); }
    // A plain list removes by address the first node holding the very object;
    // an intrusive one unlinks the link only where contains finds it.
    bool remove(CmObject* element) override;
    bool removeCurrent(CmIterator& iterator) override { return removeStored(asStored(iterator.current())); }
    // The element at the position, removed by address from the head (so the
    // first node holding it goes).
    bool removeAt(int32_t position) override { return removeStored(asStored(at(position))); }
    // An intrusive list leaves the links untouched under mode 0.
    void removeAll() override;
    CmObject* at(int32_t position) const override;
    // A plain list asks each stored element's isEqual with the object.
    CmObject* lookup(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    int32_t countOf(const CmObject* object) const override;
    CmIterator* newIterator() const override;

    bool append(Stored* element);
    bool prepend(Stored* element);
    // Before / after the first element equal to the reference object.
    bool insertBefore(const CmObject* reference, Stored* element) requires(!cmChainIntrusive<Stored>)
    {
        return linkBeside(element ? nodeEqual(reference) : nullptr, element, true);
    }
    bool insertAfter(const CmObject* reference, Stored* element) requires(!cmChainIntrusive<Stored>)
    {
        return linkBeside(element ? nodeEqual(reference) : nullptr, element, false);
    }
    // Before / after the node the iterator stands on.
    bool insertBefore(const CmIterator& iterator, Stored* element)
    {
        return linkBeside(head && element ? self().iteratorNode(iterator) : nullptr, element, true);
    }
    bool insertAfter(const CmIterator& iterator, Stored* element)
    {
        return linkBeside(head && element ? self().iteratorNode(iterator) : nullptr, element, false);
    }
    // Stores the new element as given (no retain): it takes over the caller's
    // reference whatever the mode.
    bool replaceAt(int32_t position, Stored* element) requires(!cmChainIntrusive<Stored>);

    // These hand the list's reference (none under mode 0) to the caller.
    CmObject* removeFirst() requires(!cmChainIntrusive<Stored>) { return take(head); }
    CmObject* removeLast() requires(!cmChainIntrusive<Stored>) { return take(tail); }

    // A link equal to the given one, which is then unlinked.
    bool removeEqual(Stored* link) requires cmChainIntrusive<Stored>
    {
        if constexpr (kIntrusive)
            return link && hasEqual(link) && self().removeLink(link);
        else
            return false;
    }
    bool hasEqual(const CmObject* object) const requires cmChainIntrusive<Stored> { return nodeEqual(object) != nullptr; }
    Stored* findEqual(const CmObject* object) const requires cmChainIntrusive<Stored>
    {
        if constexpr (kIntrusive)
            return nodeEqual(object);
        else
            return nullptr;
    }
    int32_t countEqual(const CmObject* object) const requires cmChainIntrusive<Stored>;

    int32_t getIndex(const CmObject* object) const;
    // Position of the first node holding the iterator's current element.
    int32_t getIndex(const CmIterator& iterator) const;

protected:
    CmChainList() = default;
    CmChainList(const CmChainList&)
        : CmContainer()
    {
    }

    // The searches: an intrusive list says how it steps.
    auto chain() const
    {
        if constexpr (kIntrusive)
            return self().walk();
        else
            return CmListWalk<Node> { head };
    }
    // The first node whose element's isEqual with the object answers true.
    Node* nodeEqual(const CmObject* object) const;
    Node* nodeHolding(const CmObject* element) const;
    Node* nodeAt(int32_t position) const;
    // The walk's step through `next`; an intrusive list steps as it likes.
    Node* stepForward(const Node* node) const
        requires(!cmChainIntrusive<Stored>);
    // Beside a node of the list; false when either is missing.
    bool linkBeside(Node* at, Stored* element, bool before);

    Node* head = nullptr;
    Node* tail = nullptr;

private:
    static Stored* asStored(CmObject* object)
    {
        if constexpr (kIntrusive)
            return cmCast<Stored>(object);
        else
            return object;
    }
    static Stored* elementOf(Node* node)
    {
        if constexpr (kIntrusive)
            return node;
        else
            return node->element;
    }
    bool removeStored(Stored* element);
    // Unlinks the node of a plain list, handing its element over; null for
    // no node.
    CmObject* take(Node* node);
    // Empties the list before any release, then releases the links by the
    // mode: under mode 0 their owners may have freed them.
    void releaseLinks() requires cmChainIntrusive<Stored>;

    List& self() { return static_cast<List&>(*this); }
    const List& self() const { return static_cast<const List&>(*this); }
};

#define CM_CHAIN_LIST_MEMBER template <class List, class Node, class Iterator, class Stored>

CM_CHAIN_LIST_MEMBER
bool CmChainList<List, Node, Iterator, Stored>::remove(CmObject* element)
{
    if constexpr (kIntrusive) {
        Stored* link = asStored(element);
        return link && head && contains(link) && self().removeLink(link);
    } else {
        return self().removeElement(element);
    }
}

CM_CHAIN_LIST_MEMBER
bool CmChainList<List, Node, Iterator, Stored>::removeStored(Stored* element)
{
    if constexpr (kIntrusive)
        return self().removeLink(element);
    else
        return self().removeElement(element);
}

CM_CHAIN_LIST_MEMBER
void CmChainList<List, Node, Iterator, Stored>::removeAll()
{
    if constexpr (kIntrusive)
        releaseLinks();
    else
        self().releaseAll();
}

CM_CHAIN_LIST_MEMBER
void CmChainList<List, Node, Iterator, Stored>::releaseLinks() requires cmChainIntrusive<Stored>
{
    if constexpr (kIntrusive) {
        Node* l = head;
        const Node* last = tail;
        head = tail = nullptr;
        size = 0;
        if (ownership != kTakesOver && ownership != kRetains) return;
        while (l) {
            Node* following = l == last ? nullptr : l->getNext();
            releaseElement(l);
            l = following;
        }
    }
}

CM_CHAIN_LIST_MEMBER
CmObject* CmChainList<List, Node, Iterator, Stored>::at(int32_t position) const
{
    Node* n = nodeAt(position);
    return n ? elementOf(n) : nullptr;
}

CM_CHAIN_LIST_MEMBER
CmObject* CmChainList<List, Node, Iterator, Stored>::lookup(const CmObject* object) const
{
    if constexpr (kIntrusive) {
        return nullptr;
    } else {
        Node* n = nodeEqual(object);
        return n ? n->element : nullptr;
    }
}

CM_CHAIN_LIST_MEMBER
bool CmChainList<List, Node, Iterator, Stored>::contains(const CmObject* object) const
{
    if constexpr (kIntrusive)
        return false;
    else
        return lookup(object) != nullptr;
}

CM_CHAIN_LIST_MEMBER
int32_t CmChainList<List, Node, Iterator, Stored>::countOf(const CmObject* object) const
{
    if constexpr (kIntrusive)
        return 0;
    else
        return chain().countEqual(object);
}

CM_CHAIN_LIST_MEMBER
CmIterator* CmChainList<List, Node, Iterator, Stored>::newIterator() const
{
    return new Iterator(self());
}

CM_CHAIN_LIST_MEMBER
bool CmChainList<List, Node, Iterator, Stored>::append(Stored* element)
{
    if (!element) return false;
    self().linkAfter(tail, element);
    return true;
}

CM_CHAIN_LIST_MEMBER
bool CmChainList<List, Node, Iterator, Stored>::prepend(Stored* element)
{
    return head ? linkBeside(head, element, true) : append(element);
}

CM_CHAIN_LIST_MEMBER
Node* CmChainList<List, Node, Iterator, Stored>::nodeEqual(const CmObject* object) const
{
    return chain().findEqual(object);
}

CM_CHAIN_LIST_MEMBER
Node* CmChainList<List, Node, Iterator, Stored>::nodeHolding(const CmObject* element) const
{
    return chain().findPointer(element);
}

CM_CHAIN_LIST_MEMBER
Node* CmChainList<List, Node, Iterator, Stored>::nodeAt(int32_t position) const
{
    return chain().at(position, size);
}

CM_CHAIN_LIST_MEMBER
Node* CmChainList<List, Node, Iterator, Stored>::stepForward(const Node* node) const
    requires(!cmChainIntrusive<Stored>)
{
    if constexpr (kIntrusive)
        return nullptr;
    else
        return node->next;
}

CM_CHAIN_LIST_MEMBER
bool CmChainList<List, Node, Iterator, Stored>::linkBeside(Node* at, Stored* element, bool before)
{
    if (!at || !element) return false;
    if (before)
        self().linkBefore(at, element);
    else
        self().linkAfter(at, element);
    return true;
}

CM_CHAIN_LIST_MEMBER
bool CmChainList<List, Node, Iterator, Stored>::replaceAt(int32_t position, Stored* element) requires(!cmChainIntrusive<Stored>)
{
    if constexpr (kIntrusive) {
        return false;
    } else {
        Node* n = nodeAt(position);
        if (!n || !element) return false;
        CmObject* old = n->element;
        n->element = element;
        releaseElement(old);
        return true;
    }
}

CM_CHAIN_LIST_MEMBER
CmObject* CmChainList<List, Node, Iterator, Stored>::take(Node* node)
{
    if constexpr (kIntrusive) {
        return nullptr;
    } else {
        if (!node) return nullptr;
        CmObject* e = node->element;
        self().unlink(node);
        return e;
    }
}

CM_CHAIN_LIST_MEMBER
int32_t CmChainList<List, Node, Iterator, Stored>::countEqual(const CmObject* object) const requires cmChainIntrusive<Stored>
{
    return chain().countEqual(object);
}

CM_CHAIN_LIST_MEMBER
int32_t CmChainList<List, Node, Iterator, Stored>::getIndex(const CmObject* object) const
{
    return chain().indexOfEqual(object);
}

CM_CHAIN_LIST_MEMBER
int32_t CmChainList<List, Node, Iterator, Stored>::getIndex(const CmIterator& iterator) const
{
    return chain().indexOfPointer(iterator.current());
}

#undef CM_CHAIN_LIST_MEMBER
