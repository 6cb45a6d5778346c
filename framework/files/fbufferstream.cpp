#include "framework/files/fbufferstream.h"

#include "framework/base/cmbuffer.h"

#include <cstring>

CM_IMPLEMENT_CLASS(FBufferStream, FStream)

int64_t FBufferStream::tell()
{
    return buffer ? buffer->getFillSize() : 0;
}

int64_t FBufferStream::seek(int64_t pos, int32_t mode)
{
    if (!buffer)
        return 0;
    int64_t target;
    switch (mode) {
    case kSeekSet:
    case kSeekCurrent:
        target = mode == kSeekSet ? pos : int64_t(buffer->getFillSize()) + pos;
        if (target < 0 || target > int64_t(UINT32_MAX))
            break;
        if (target > int64_t(buffer->getSize()))
            buffer->setSize(uint32_t(target));
        buffer->setFillSize(uint32_t(target));
        break;
    case kSeekEnd:
        target = int64_t(buffer->getSize()) - pos;
        if (target >= 0 && target <= int64_t(buffer->getSize()))
            buffer->setFillSize(uint32_t(target));
        break;
    default:
        break;
    }
    return buffer->getFillSize();
}

int64_t FBufferStream::readRaw(void* data, int64_t n)
{
    if (!buffer || !data || n <= 0)
        return 0;
    uint32_t fill = buffer->getFillSize();
    uint32_t size = buffer->getSize();
    int64_t available = fill < size ? int64_t(size - fill) : 0;
    if (available == 0) {
        buffer->setFillSize(0);
        return 0;
    }
    int64_t count = n < available ? n : available;
    memcpy(data, buffer->getData() + fill, size_t(count));
    buffer->setFillSize(fill + uint32_t(count));
    return count;
}

int64_t FBufferStream::writeRaw(const void* data, int64_t n)
{
    if (!buffer || !data || n <= 0 || n > int64_t(UINT32_MAX))
        return 0;
    return buffer->put(data, uint32_t(n)) ? n : 0;
}

void FBufferStream::rewind()
{
    if (buffer)
        buffer->setFillSize(0);
}
