#pragma once
#include "framework/base/cmtdlinkedlist.h"
#include "framework/base/cmtlockfreequeue.h"
#include "framework/core/flock.h"

#include <cstdint>

// Pointers from one producer thread to one consumer thread through a fixed
// ring, without a lock. A ring of capacity N holds N - 1 pointers.
// Threads: push from the producer only; drain and destruction from the consumer.
class FLockFreeQueue : public CmTLockFreeQueue<void*>
{
public:
    using Callback = void (*)(void* entry);

    FLockFreeQueue(int32_t capacity, Callback callback);
    // Hands what is still queued to the callback first.
    virtual ~FLockFreeQueue();
    FLockFreeQueue(const FLockFreeQueue&) = delete;
    FLockFreeQueue& operator=(const FLockFreeQueue&) = delete;

    // Gives each queued pointer to the callback in order. -1 when the queue
    // ran empty; 0 when a null entry ended the drain (the null is consumed).
    int32_t drain();

private:
    Callback callback;
};

// A doubly linked list of pointers under a lock; it never owns what it holds.
// Every operation takes the lock for its whole run; lock and unlock group
// several operations into one. Any thread.
class FLockedList
{
public:
    FLockedList();
    ~FLockedList();
    FLockedList(const FLockedList&) = delete;
    FLockedList& operator=(const FLockedList&) = delete;

    void append(void* p);
    void prepend(void* p);
    // Null when the list is empty.
    void* popFirst();
    void* popLast();
    bool isEmpty();
    int32_t getCount();
    // Removes the first occurrence; false when there is none.
    bool remove(void* p);
    // The pointer at a position, null outside the list.
    void* at(int32_t position);

    // The lock is recursive: the operations above may run while it is held.
    void lock();
    void unlock();

private:
    CmTDLinkedList<void*> list;
    FLock listLock;
};
