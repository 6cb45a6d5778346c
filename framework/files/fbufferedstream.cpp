#include "framework/files/fbufferedstream.h"

#include "framework/base/cmbuffer.h"
#include "framework/core/iprogresshook.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(FBufferedStream, FStream)
CM_IMPLEMENT_CLASS(FBlockStreamReader, FStream)

FBufferedStream::FBufferedStream(FStream* inner, int32_t blockSize, bool writeBack, CmBufferPool* pool)
    : block(new CmBuffer)
    , writeBack(writeBack)
    , pool(pool)
{
    if (blockSize > 0) {
        if (pool)
            pool->acquireInto(*block, uint32_t(blockSize));
        else
            block->setSize(uint32_t(blockSize));
    }
    setStream(inner);
}

FBufferedStream::FBufferedStream(const FBufferedStream& other)
    : FStream(other)
    , block(new CmBuffer)
    , writeBack(other.writeBack)
{
    block->setSize(other.blockSize());
    setStream(other.inner);
    seek(other.position, kSeekSet);
}

FBufferedStream::~FBufferedStream()
{
    setStream(nullptr);
    if (pool)
        pool->releaseFrom(*block);
    block->release();
}

uint32_t FBufferedStream::blockSize() const
{
    return block->getSize();
}

int32_t FBufferedStream::getBlockSize() const
{
    return int32_t(blockSize());
}

bool FBufferedStream::hasBuffer() const
{
    return blockSize() > 0;
}

int64_t FBufferedStream::blockIndexOf(int64_t pos) const
{
    uint32_t size = blockSize();
    if (size == 0)
        return 0;
    return pos < 0 ? -1 : pos / size;
}

void FBufferedStream::dropBlock()
{
    block->setFillSize(0);
}

bool FBufferedStream::loadBlock()
{
    if (!inner || !hasBuffer() || blockIndex < 0)
        return false;
    inner->seek(blockIndex * int64_t(blockSize()), kSeekSet);
    int64_t count = inner->readRaw(block->getData(), blockSize());
    block->setFillSize(count > 0 ? uint32_t(count) : 0);
    return count > 0;
}

void FBufferedStream::setStream(FStream* newInner)
{
    // Pending written data reaches the stream it was written for.
    flush();
    if (inner)
        inner->release();
    inner = newInner;
    if (inner) {
        inner->addRef();
        byteSwap = inner->getByteSwap();
        position = inner->tell();
    } else {
        position = 0;
    }
    blockIndex = blockIndexOf(position);
    dropBlock();
    dirty = false;
    dirtyStart = 0;
}

int64_t FBufferedStream::seek(int64_t pos, int32_t mode)
{
    switch (mode) {
    case kSeekSet:
        position = pos;
        break;
    case kSeekCurrent:
        position += pos;
        break;
    case kSeekEnd:
        return position;
    default:
        break;
    }
    if (progressHook)
        progressHook->setValue(int32_t(position));
    int64_t index = blockIndexOf(position);
    if (index != blockIndex) {
        if (writeBack)
            flush();
        else
            dropBlock();
        blockIndex = index;
    }
    return position;
}

void FBufferedStream::flush()
{
    if (!writeBack || !dirty)
        return;
    uint32_t fill = block->getFillSize();
    if (inner && dirtyStart < fill) {
        inner->seek(blockIndex * int64_t(blockSize()) + dirtyStart, kSeekSet);
        inner->writeRaw(block->getData() + dirtyStart, fill - dirtyStart);
    }
    dirty = false;
    dirtyStart = 0;
    dropBlock();
    if (inner)
        inner->seek(position, kSeekSet);
}

int64_t FBufferedStream::readRaw(void* buffer, int64_t n)
{
    if (progressHook && progressHook->isCanceled())
        return -1;
    if (!inner || !buffer)
        return 0;
    if (n > int64_t(blockSize()) || writeBack) {
        if (writeBack)
            flush();
        inner->seek(position, kSeekSet);
        int64_t count = inner->readRaw(buffer, n);
        seek(inner->tell(), kSeekSet);
        return count;
    }
    if (n <= 0 || position < 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t copied = 0;
    while (copied < n) {
        if (block->getFillSize() == 0)
            loadBlock();
        uint32_t offset = uint32_t(position % blockSize());
        uint32_t fill = block->getFillSize();
        if (offset >= fill)
            break;
        int64_t count = std::min(int64_t(fill - offset), n - copied);
        memcpy(out + copied, block->getData() + offset, size_t(count));
        copied += count;
        seek(count, kSeekCurrent);
    }
    return copied;
}

int64_t FBufferedStream::writeRaw(const void* buffer, int64_t n)
{
    if (progressHook && progressHook->isCanceled())
        return -1;
    if (!inner || !buffer)
        return 0;
    if (n > int64_t(blockSize())) {
        // The cached block must not outlive or overwrite what passes by it.
        if (writeBack)
            flush();
        else
            dropBlock();
        inner->seek(position, kSeekSet);
        int64_t count = inner->writeRaw(buffer, n);
        seek(inner->tell(), kSeekSet);
        return count;
    }
    if (n <= 0 || position < 0)
        return 0;
    auto* in = static_cast<const uint8_t*>(buffer);
    int64_t left = n;
    while (left > 0) {
        uint32_t offset = uint32_t(position % blockSize());
        uint32_t count = uint32_t(std::min(int64_t(blockSize() - offset), left));
        if (writeBack) {
            // Only one unbroken range is collected: a write that would leave a
            // gap sends the range collected so far back first.
            if (dirty && (offset > block->getFillSize() || offset + count < dirtyStart))
                flush();
        } else {
            // The cache stays a true copy: it is loaded before it is changed
            // and a gap behind its valid bytes reads as zeros.
            if (block->getFillSize() == 0)
                loadBlock();
            uint32_t fill = block->getFillSize();
            if (offset > fill)
                memset(block->getData() + fill, 0, offset - fill);
        }
        if (!dirty || offset < dirtyStart)
            dirtyStart = offset;
        memcpy(block->getData() + offset, in, count);
        dirty = true;
        if (offset + count > block->getFillSize())
            block->setFillSize(offset + count);
        in += count;
        left -= count;
        seek(count, kSeekCurrent);
    }
    return n;
}

FBlockStreamReader::FBlockStreamReader(FStream* inner, int32_t blockSize)
    : inner(inner)
    , buffer(new CmBuffer)
{
    if (inner) {
        inner->addRef();
        position = inner->tell();
    }
    if (blockSize > 0)
        buffer->setSize(uint32_t(blockSize));
}

FBlockStreamReader::FBlockStreamReader(const FBlockStreamReader& other)
    : FStream(other)
    , inner(other.inner)
    , buffer(new CmBuffer(*other.buffer))
    , position(other.position)
    , consumed(other.consumed)
    , remaining(other.remaining)
{
    if (inner)
        inner->addRef();
}

FBlockStreamReader::~FBlockStreamReader()
{
    if (inner)
        inner->release();
    buffer->release();
}

int64_t FBlockStreamReader::readRaw(void* data, int64_t count)
{
    if (!data || count <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(data);
    uint32_t n = uint32_t(count);
    uint32_t blockSize = buffer->getSize();
    int64_t delivered = 0;
    if (remaining > 0) {
        uint32_t c = std::min(n, remaining);
        memcpy(out, buffer->getData() + consumed, c);
        consumed += c;
        remaining -= c;
        n -= c;
        delivered += c;
    }
    // Bytes that go straight to the caller pass the buffer by: from here on
    // it holds nothing just behind the position, so a backward seek must not
    // be served from it.
    if (inner && n > 0 && (blockSize == 0 || n >= blockSize))
        consumed = 0;
    if (inner && blockSize == 0 && n > 0) {
        int64_t r = inner->readRaw(out + delivered, n);
        if (r > 0)
            delivered += r;
        n = 0;
    }
    while (inner && blockSize > 0 && n >= blockSize) {
        int64_t r = inner->readRaw(out + delivered, blockSize);
        if (r <= 0) {
            n = 0;
            break;
        }
        delivered += r;
        n -= uint32_t(r);
    }
    while (inner && n > 0) {
        int64_t r = inner->readRaw(buffer->getData(), blockSize);
        if (r <= 0)
            break;
        uint32_t c = std::min(n, uint32_t(r));
        memcpy(out + delivered, buffer->getData(), c);
        consumed = c;
        remaining = uint32_t(r) - c;
        delivered += c;
        n -= c;
    }
    position += delivered;
    return delivered;
}

int64_t FBlockStreamReader::seek(int64_t pos, int32_t mode)
{
    int64_t d;
    if (mode == kSeekSet)
        d = pos - position;
    else if (mode == kSeekCurrent)
        d = pos;
    else
        return -1;
    if ((d >= 0 && d <= int64_t(remaining)) || (d < 0 && -d <= int64_t(consumed))) {
        consumed = uint32_t(int64_t(consumed) + d);
        remaining = uint32_t(int64_t(remaining) - d);
        position += d;
        return position;
    }
    int64_t target = position + d;
    if (inner)
        inner->seek(target, kSeekSet);
    // Nothing buffered belongs to the new position, behind it or ahead.
    remaining = 0;
    consumed = 0;
    position = target;
    return position;
}

void FBlockStreamReader::flush()
{
    remaining = 0;
    consumed = 0;
    if (inner) {
        inner->flush();
        position = inner->tell();
    }
}
