#include "framework/core/flockfreequeue.h"

FLockFreeQueue::FLockFreeQueue(int32_t capacity, Callback callback)
    : CmTLockFreeQueue<void*>(capacity)
    , callback(callback)
{
}

FLockFreeQueue::~FLockFreeQueue()
{
    drain();
}

int32_t FLockFreeQueue::drain()
{
    for (;;) {
        // Only this side takes entries, so a queue that is not empty now still
        // holds its first entry at the pop, and a popped null is a real entry.
        if (ring.isEmpty())
            return -1;
        void* p = pop();
        if (!p)
            return 0;
        if (callback)
            callback(p);
    }
}

FLockedList::FLockedList()
    : listLock("FLock")
{
}

FLockedList::~FLockedList() = default;

void FLockedList::append(void* p)
{
    FGuard hold(listLock);
    list.add(p);
}

void FLockedList::prepend(void* p)
{
    FGuard hold(listLock);
    list.prepend(p);
}

void* FLockedList::popFirst()
{
    FGuard hold(listLock);
    return list.removeFirst();
}

void* FLockedList::popLast()
{
    FGuard hold(listLock);
    return list.removeLast();
}

bool FLockedList::isEmpty()
{
    FGuard hold(listLock);
    return list.isEmpty();
}

int32_t FLockedList::getCount()
{
    FGuard hold(listLock);
    return list.getCount();
}

bool FLockedList::remove(void* p)
{
    FGuard hold(listLock);
    return list.remove(p);
}

void* FLockedList::at(int32_t position)
{
    FGuard hold(listLock);
    return list.at(position);
}

void FLockedList::lock()
{
    listLock.lock();
}

void FLockedList::unlock()
{
    listLock.unlock();
}
