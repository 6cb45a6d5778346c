#pragma once
#include "framework/base/cmlistwalk.h"
#include "framework/base/cmtcontainer.h"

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
class CmTDLinkedList : public CmTContainer<T>
{
public:
    using Node = CmTDLinkedListNode<T>;

    CmTDLinkedList() : head(nullptr), tail(nullptr) {}
    CmTDLinkedList(const CmTDLinkedList&) = delete;
    CmTDLinkedList& operator=(const CmTDLinkedList&) = delete;
    ~CmTDLinkedList() override { removeAll(); }

    CmTDLinkedList* newInstance() const override { return new CmTDLinkedList(); }
    bool add(const T& value) override;
    bool remove(const T& value) override;
    // Removes the first element equal to the iterator's current one; the
    // iterator is left as it was.
    bool removeCurrent(CmTIterator<T>& iterator) override { return remove(iterator.current()); }
    bool removeAt(int32_t position) override;
    void removeAll() override;
    T& at(int32_t position) override;
    T* lookup(const T& value) override;
    bool contains(const T& value) const override;
    int32_t countOf(const T& value) const override;
    CmTIterator<T>* newIterator() const override;

    bool prepend(const T& value);
    // On an empty list these answer a copy of the null element.
    T removeFirst();
    T removeLast();

private:
    friend class CmTDLinkedListIterator<T>;

    void unlink(Node* node);
    CmListWalk<Node> walk() const { return { head }; }

    Node* head;
    Node* tail;
};

// Must not outlive the list.
template <class T>
class CmTDLinkedListIterator : public CmTIterator<T>
{
public:
    explicit CmTDLinkedListIterator(CmTDLinkedList<T>* list) : list(list), node(list->head) {}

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
        node = node->prev;
        return value;
    }

    T& current() override { return node ? node->value : *list->nullElement; }
    void first() override { node = list->head; }
    void last() override { node = list->tail; }

private:
    CmTDLinkedList<T>* list;
    typename CmTDLinkedList<T>::Node* node;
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
bool CmTDLinkedList<T>::remove(const T& value)
{
    int32_t position = walk().indexOfValue(value);
    return position >= 0 && removeAt(position);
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
        node = walk().at(position, this->size);
        if (!node)
            return false;
    }
    unlink(node);
    return true;
}

template <class T>
void CmTDLinkedList<T>::removeAll()
{
    cmChainDelete(head);
    tail = nullptr;
    this->size = 0;
}

template <class T>
T& CmTDLinkedList<T>::at(int32_t position)
{
    Node* n = walk().at(position, this->size);
    return n ? n->value : *this->nullElement;
}

template <class T>
T* CmTDLinkedList<T>::lookup(const T& value)
{
    Node* n = walk().findValue(value);
    return n ? &n->value : this->nullElement;
}

template <class T>
bool CmTDLinkedList<T>::contains(const T& value) const
{
    return walk().findValue(value) != nullptr;
}

template <class T>
int32_t CmTDLinkedList<T>::countOf(const T& value) const
{
    return walk().countValue(value);
}

template <class T>
CmTIterator<T>* CmTDLinkedList<T>::newIterator() const
{
    return new CmTDLinkedListIterator<T>(const_cast<CmTDLinkedList*>(this));
}
