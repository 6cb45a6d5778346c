#pragma once
#include "framework/base/cmtchainlist.h"

#include <cstdint>

template <class T> class CmTDLinkedListIterator;

template <class T>
struct CmTDLinkedListNode
{
    CmTDLinkedListNode* next;
    T value;
    CmTDLinkedListNode* prev;
};

// Doubly linked list of values, one heap node per element; steps back in
// constant time. One thread at a time.
template <class T>
class CmTDLinkedList : public CmTChainList<T, CmTDLinkedListNode<T>>
{
public:
    using Node = CmTDLinkedListNode<T>;

    CmTDLinkedList() = default;
    CmTDLinkedList(const CmTDLinkedList&) = delete;
    CmTDLinkedList& operator=(const CmTDLinkedList&) = delete;

    CmTDLinkedList* newInstance() const override { return new CmTDLinkedList(); }
    bool add(const T& value) override;
    bool removeAt(int32_t position) override;
    CmTIterator<T>* newIterator() const override;

    bool prepend(const T& value);
    // On an empty list these answer a copy of the null element.
    T removeFirst();
    T removeLast();

private:
    template <class, class, class> friend class CmTChainIterator;

    Node* nodeBefore(const Node* node) const { return node->prev; }
    void unlink(Node* node);

    using CmTChainList<T, Node>::head;
    using CmTChainList<T, Node>::tail;
};

template <class T>
class CmTDLinkedListIterator : public CmTChainIterator<T, CmTDLinkedList<T>, CmTDLinkedListNode<T>>
{
public:
    using CmTChainIterator<T, CmTDLinkedList<T>, CmTDLinkedListNode<T>>::CmTChainIterator;
};

template <class T>
bool CmTDLinkedList<T>::add(const T& value)
{
    cmChainAppend(head, tail, new Node{nullptr, value, tail});
    ++this->size;
    return true;
}

template <class T>
bool CmTDLinkedList<T>::prepend(const T& value)
{
    Node* node = new Node{head, value, nullptr};
    if (head)
        head->prev = node;
    else
        tail = node;
    head = node;
    ++this->size;
    return true;
}

template <class T>
T CmTDLinkedList<T>::removeFirst()
{
    if (!head)
        return *this->nullElement;
    T value = head->value;
    unlink(head);
    return value;
}

template <class T>
T CmTDLinkedList<T>::removeLast()
{
    if (!tail)
        return *this->nullElement;
    T value = tail->value;
    unlink(tail);
    return value;
}

template <class T>
void CmTDLinkedList<T>::unlink(Node* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        tail = node->prev;
    delete node;
    --this->size;
}

template <class T>
bool CmTDLinkedList<T>::removeAt(int32_t position)
{
    if (position < 0 || position >= this->size || !head)
        return false;
    Node* node = nullptr;
    if (position == 0)
        node = head;
    else if (position == this->size - 1)
        node = tail;
    else {
        node = this->walk().at(position, this->size);
        if (!node)
            return false;
    }
    unlink(node);
    return true;
}

template <class T>
CmTIterator<T>* CmTDLinkedList<T>::newIterator() const
{
    return new CmTDLinkedListIterator<T>(const_cast<CmTDLinkedList*>(this));
}
