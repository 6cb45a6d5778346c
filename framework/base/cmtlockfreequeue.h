#pragma once
#include "framework/base/cmtringbuffer.h"

#include <atomic>
#include <cstdint>

// Queue for one producer thread and one consumer thread, without locks and
// without allocation after construction.
// Threads: push from the producer only; peek and pop from the consumer only.
template <class T>
class CmTLockFreeQueue
{
public:
    explicit CmTLockFreeQueue(int32_t capacity) : ring(capacity) {}

    // False when the ring is full; the value is then not stored.
    bool push(const T& value)
    {
        const int32_t w = ring.writeIndex.load(std::memory_order_relaxed);
        const int32_t next = ring.successor(w);
        if (next == ring.readIndex.load(std::memory_order_acquire))
            return false;
        ring.buffer[w] = value;
        ring.writeIndex.store(next, std::memory_order_release);
        return true;
    }

    // The oldest value, left in the queue; a value-initialised T (a null
    // pointer) when the queue is empty.
    T peek() const
    {
        const int32_t r = ring.readIndex.load(std::memory_order_relaxed);
        if (r == ring.writeIndex.load(std::memory_order_acquire))
            return T();
        return ring.buffer[r];
    }

    // Takes the oldest value; a value-initialised T (a null pointer) when the
    // queue is empty, which cannot be told from a stored null.
    T pop()
    {
        const int32_t r = ring.readIndex.load(std::memory_order_relaxed);
        if (r == ring.writeIndex.load(std::memory_order_acquire))
            return T();
        T value = ring.buffer[r];
        ring.readIndex.store(ring.successor(r), std::memory_order_release);
        return value;
    }

protected:
    CmTRingBuffer<T> ring;
};
