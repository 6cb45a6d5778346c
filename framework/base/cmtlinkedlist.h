#pragma once
#include "framework/base/cmtchainlist.h"

#include <cstdint>

template <class T> class CmTLinkedListIterator;

template <class T>
struct CmTLinkedListNode
{
    CmTLinkedListNode* next;
    T value;
};

// Singly linked list of values, one heap node per element, so a reference to
// an element stays valid until that element is removed. One thread at a time.
template <class T>
class CmTLinkedList : public CmTChainList<T, CmTLinkedListNode<T>>
{
public:
    using Node = CmTLinkedListNode<T>;

    CmTLinkedList() = default;
    CmTLinkedList(const CmTLinkedList& other) : CmTChainList<T, Node>(other) { appendAll(other); }

    CmTLinkedList* newInstance() const override { return new CmTLinkedList(); }
    bool add(const T& value) override { return append(value); }
    bool removeAt(int32_t position) override;
    CmTIterator<T>* newIterator() const override;

    bool append(const T& value);
    // On an empty list these answer a copy of the null element.
    T removeFirst();
    T removeLast();
    void appendAll(const CmTContainer<T>& other);

protected:
    using CmTChainList<T, Node>::head;
    using CmTChainList<T, Node>::tail;

private:
    template <class, class, class> friend class CmTChainIterator;

    // By walking from the head, so stepping back is linear.
    Node* nodeBefore(const Node* node) const { return node == head ? nullptr : this->walk().before(node); }
};

template <class T>
class CmTLinkedListIterator : public CmTChainIterator<T, CmTLinkedList<T>, CmTLinkedListNode<T>>
{
public:
    using CmTChainIterator<T, CmTLinkedList<T>, CmTLinkedListNode<T>>::CmTChainIterator;
};

// A linked list used at its head. Its newInstance makes a plain list.
template <class T>
class CmTStack : public CmTLinkedList<T>
{
public:
    CmTStack() = default;
    CmTStack(const CmTStack&) = default;

    void push(const T& value)
    {
        auto* node = new typename CmTLinkedList<T>::Node{this->head, value};
        if (!this->head)
            this->tail = node;
        this->head = node;
        ++this->size;
    }

    // On an empty stack answers a copy of the null element.
    T pop() { return this->removeFirst(); }
};

template <class T>
bool CmTLinkedList<T>::append(const T& value)
{
    cmChainAppend(head, tail, new Node{nullptr, value});
    ++this->size;
    return true;
}

template <class T>
T CmTLinkedList<T>::removeFirst()
{
    if (!head)
        return *this->nullElement;
    Node* node = head;
    T value = node->value;
    head = node->next;
    if (!head)
        tail = nullptr;
    delete node;
    --this->size;
    return value;
}

template <class T>
T CmTLinkedList<T>::removeLast()
{
    if (!tail)
        return *this->nullElement;
    if (tail == head)
        return removeFirst();
    Node* before = this->walk().before(tail);
    T value = tail->value;
    delete tail;
    tail = before;
    tail->next = nullptr;
    --this->size;
    return value;
}

template <class T>
void CmTLinkedList<T>::appendAll(const CmTContainer<T>& other)
{
    cmTAppendAll(*this, other);
}

template <class T>
bool CmTLinkedList<T>::removeAt(int32_t position)
{
    if (position < 0 || position >= this->size || !head)
        return false;
    if (position == 0) {
        removeFirst();
        return true;
    }
    if (position == this->size - 1) {
        removeLast();
        return true;
    }
    Node* before = this->walk().at(position - 1, this->size);
    if (!before || !before->next)
        return false;
    Node* node = before->next;
    before->next = node->next;
    if (tail == node)
        tail = before;
    delete node;
    --this->size;
    return true;
}

template <class T>
CmTIterator<T>* CmTLinkedList<T>::newIterator() const
{
    return new CmTLinkedListIterator<T>(const_cast<CmTLinkedList*>(this));
}
