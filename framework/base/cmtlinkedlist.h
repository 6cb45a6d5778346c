#pragma once
#include "framework/base/cmlistwalk.h"
#include "framework/base/cmtcontainer.h"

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
class CmTLinkedList : public CmTContainer<T>
{
public:
    using Node = CmTLinkedListNode<T>;

    CmTLinkedList() : head(nullptr), tail(nullptr) {}
    CmTLinkedList(const CmTLinkedList& other) : CmTContainer<T>(), head(nullptr), tail(nullptr) { appendAll(other); }
    ~CmTLinkedList() override { removeAll(); }

    CmTLinkedList* newInstance() const override { return new CmTLinkedList(); }
    bool add(const T& value) override { return append(value); }
    bool remove(const T& value) override;
    // Removes the first element equal to the iterator's current one, which
    // need not be the iterator's own; the iterator is left as it was.
    bool removeCurrent(CmTIterator<T>& iterator) override { return remove(iterator.current()); }
    bool removeAt(int32_t position) override;
    void removeAll() override;
    T& at(int32_t position) override;
    T* lookup(const T& value) override;
    bool contains(const T& value) const override;
    int32_t countOf(const T& value) const override;
    CmTIterator<T>* newIterator() const override;

    bool append(const T& value);
    // On an empty list these answer a copy of the null element.
    T removeFirst();
    T removeLast();
    void appendAll(const CmTContainer<T>& other);

protected:
    Node* head;
    Node* tail;

private:
    friend class CmTLinkedListIterator<T>;

    CmListWalk<Node> walk() const { return { head }; }
};

// Steps back by walking from the head, so previous is linear.
// Must not outlive the list.
template <class T>
class CmTLinkedListIterator : public CmTIterator<T>
{
public:
    explicit CmTLinkedListIterator(CmTLinkedList<T>* list) : list(list), node(list->head) {}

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
        node = node == list->head ? nullptr : list->walk().before(node);
        return value;
    }

    T& current() override { return node ? node->value : *list->nullElement; }
    void first() override { node = list->head; }
    void last() override { node = list->tail; }

private:
    CmTLinkedList<T>* list;
    typename CmTLinkedList<T>::Node* node;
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
    Node* before = walk().before(tail);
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
bool CmTLinkedList<T>::remove(const T& value)
{
    int32_t position = walk().indexOfValue(value);
    return position >= 0 && removeAt(position);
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
    Node* before = walk().at(position - 1, this->size);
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
void CmTLinkedList<T>::removeAll()
{
    cmChainDelete(head);
    tail = nullptr;
    this->size = 0;
}

template <class T>
T& CmTLinkedList<T>::at(int32_t position)
{
    Node* n = walk().at(position, this->size);
    return n ? n->value : *this->nullElement;
}

template <class T>
T* CmTLinkedList<T>::lookup(const T& value)
{
    Node* n = walk().findValue(value);
    return n ? &n->value : this->nullElement;
}

template <class T>
bool CmTLinkedList<T>::contains(const T& value) const
{
    return walk().findValue(value) != nullptr;
}

template <class T>
int32_t CmTLinkedList<T>::countOf(const T& value) const
{
    return walk().countValue(value);
}

template <class T>
CmTIterator<T>* CmTLinkedList<T>::newIterator() const
{
    return new CmTLinkedListIterator<T>(const_cast<CmTLinkedList*>(this));
}
