#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesbuffer.h"

#include <cstdint>

class CmArray;
class FLock;
class FStreamer;

// A reference-counted byte buffer, so byte data can live in containers,
// attribute lists and archives. One thread at a time.
class CmBuffer : public FTypes::Buffer, public CmObject
{
    CM_DECLARE_CLASS(CmBuffer, CmObject)
public:
    CmBuffer() = default;
    // Negative sizes count as 0.
    explicit CmBuffer(int32_t size);
    CmBuffer(int32_t size, char fill);
    CmBuffer(const void* bytes, int32_t count);
    CmBuffer(const CmBuffer& other);
    ~CmBuffer() override;

    // Another CmBuffer of the same size and bytes.
    bool isEqual(const CmObject* object) const override;

    // 32-bit size, 32-bit write position, then the bytes. A load fails,
    // leaving the buffer as it was, when the bytes are not all there or the
    // write position lies beyond them.
    bool store(FArchive& archive) const override;
    bool load(FArchive& archive) override;
    bool store(FStreamer& stream) const;
    bool load(FStreamer& stream);
};

// A pool of spare byte blocks, so streams and archives reuse buffer memory.
// Any thread: every operation takes the pool's lock.
class CmBufferPool
{
public:
    CmBufferPool();
    // Releases every pooled buffer.
    ~CmBufferPool();
    CmBufferPool(const CmBufferPool&) = delete;
    CmBufferPool& operator=(const CmBufferPool&) = delete;

    // Gives an empty buffer the block of the first pooled buffer of n bytes or
    // more; otherwise grows the buffer to n bytes.
    void acquireInto(CmBuffer& buffer, uint32_t n);
    // Moves the buffer's block into the pool, leaving the buffer empty.
    void releaseFrom(CmBuffer& buffer);
    // The first pooled buffer of n bytes or more, or a new one of n bytes;
    // the caller owns it.
    CmBuffer* takeBuffer(uint32_t n);
    // Pools a buffer that holds memory (taking over the caller's reference);
    // releases an empty one.
    void putBuffer(CmBuffer* buffer);
    // Releases buffers from the end until at most n remain.
    void trim(int32_t n);

    int32_t getCount() const;

private:
    // Removes and answers the first buffer of n bytes or more; null when none.
    CmBuffer* removeFitting(uint32_t n);

    // The spare buffers in the order they came back (mode 0), and the
    // recursive lock that guards them.
    CmArray* buffers;
    FLock* lock;
};
