#pragma once
#include <atomic>
#include <cstdint>
#include <new>

template <class T> class CmTLockFreeQueue;

// Fixed ring of values. It is empty when both indices are equal and full when
// the slot after writeIndex is readIndex, so a ring of capacity N holds N - 1
// values and one without a buffer holds none. The indices are atomic so that
// the queue built on it can hand values between two threads.
template <class T>
class CmTRingBuffer
{
public:
    // A capacity that cannot be allocated (or is not above 0) leaves the ring
    // without a buffer.
    explicit CmTRingBuffer(int32_t capacity) : buffer(nullptr), capacity(0), writeIndex(0), readIndex(0), ownsBuffer(true)
    {
        if (capacity > 0) {
            buffer = new (std::nothrow) T[capacity]();
            if (buffer)
                this->capacity = capacity;
        }
    }

    CmTRingBuffer(const CmTRingBuffer&) = delete;
    CmTRingBuffer& operator=(const CmTRingBuffer&) = delete;

    virtual ~CmTRingBuffer()
    {
        if (!ownsBuffer)
            return;
        delete[] buffer;
        buffer = nullptr;
        capacity = 0;
        writeIndex.store(0, std::memory_order_relaxed);
        readIndex.store(0, std::memory_order_relaxed);
    }

    int32_t getCapacity() const { return capacity; }
    int32_t successor(int32_t index) const { return index + 1 < capacity ? index + 1 : 0; }
    bool isEmpty() const { return readIndex.load(std::memory_order_acquire) == writeIndex.load(std::memory_order_acquire); }
    bool isFull() const
    {
        return successor(writeIndex.load(std::memory_order_acquire)) == readIndex.load(std::memory_order_acquire);
    }

private:
    friend class CmTLockFreeQueue<T>;

    T* buffer;
    int32_t capacity;
    std::atomic<int32_t> writeIndex;
    std::atomic<int32_t> readIndex;
    bool ownsBuffer;
};
