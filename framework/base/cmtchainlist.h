#pragma once
#include "framework/base/cmlistwalk.h"
#include "framework/base/cmtcontainer.h"

#include <cstdint>

// What the typed linked lists share over their chain of nodes, head to tail
// through `next`: the lookups by value and position, and emptying. A list
// gives nodeBefore, the step back its iterator takes.
template <class T, class Node>
class CmTChainList : public CmTContainer<T>
{
public:
    ~CmTChainList() override { removeAll(); }

    bool remove(const T& value) override
    {
        int32_t position = walk().indexOfValue(value);
        return position >= 0 && this->removeAt(position);
    }
    // Removes the first element equal to the iterator's current one, which
    // need not be the iterator's own; the iterator is left as it was.
    bool removeCurrent(CmTIterator<T>& iterator) override { return remove(iterator.current()); }
    void removeAll() override
    {
        cmChainDelete(head);
        tail = nullptr;
        this->size = 0;
    }
    T& at(int32_t position) override
    {
        Node* n = walk().at(position, this->size);
        return n ? n->value : *this->nullElement;
    }
    T* lookup(const T& value) override
    {
        Node* n = walk().findValue(value);
        return n ? &n->value : this->nullElement;
    }
    bool contains(const T& value) const override { return walk().findValue(value) != nullptr; }
    int32_t countOf(const T& value) const override { return walk().countValue(value); }

protected:
    CmTChainList() = default;
    CmTChainList(const CmTChainList&) : CmTContainer<T>() {}

    CmListWalk<Node> walk() const { return { head }; }

    Node* head = nullptr;
    Node* tail = nullptr;

    template <class, class, class> friend class CmTChainIterator;
};

// Walks a typed linked list; steps back through the list's nodeBefore.
// Must not outlive the list.
template <class T, class List, class Node>
class CmTChainIterator : public CmTIterator<T>
{
public:
    explicit CmTChainIterator(List* list) : list(list), node(list->head) {}

    bool isDone() const override { return node == nullptr; }

    T& next() override
    {
        if (!node)
            return *list->nullElement;
        T& value = node->value;
        node = node->next;
        return value;
    }

    T& previous() override
    {
        if (!node)
            return *list->nullElement;
        T& value = node->value;
        node = list->nodeBefore(node);
        return value;
    }

    T& current() override { return node ? node->value : *list->nullElement; }
    void first() override { node = list->head; }
    void last() override { node = list->tail; }

private:
    List* list;
    Node* node;
};
