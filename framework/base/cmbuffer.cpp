#include "framework/base/cmbuffer.h"

#include "framework/base/cmarray.h"
#include "framework/core/flock.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"

#include <cstdint>

CM_IMPLEMENT_CLASS(CmBuffer, CmObject)

namespace {

// Bytes allocated at a time while a stored buffer is read.
constexpr uint32_t kBufferReadChunk = 65536;

uint32_t nonNegative(int32_t n)
{
    return n > 0 ? uint32_t(n) : 0;
}

// Holds the pool's lock for one scope.
class PoolLock
{
public:
    explicit PoolLock(FLock& lock)
        : lock(lock)
    {
        lock.lock();
    }
    ~PoolLock() { lock.unlock(); }
    PoolLock(const PoolLock&) = delete;
    PoolLock& operator=(const PoolLock&) = delete;

private:
    FLock& lock;
};

} // namespace

CmBuffer::CmBuffer(int32_t n)
    : FTypes::Buffer(nonNegative(n))
{
}

CmBuffer::CmBuffer(int32_t n, char fill)
    : FTypes::Buffer(nonNegative(n), uint8_t(fill))
{
}

CmBuffer::CmBuffer(const void* bytes, int32_t count)
    : FTypes::Buffer(bytes, bytes ? nonNegative(count) : 0)
{
}

CmBuffer::CmBuffer(const CmBuffer& other)
    : FTypes::Buffer(other)
    , CmObject()
{
}

CmBuffer::~CmBuffer() = default;

bool CmBuffer::isEqual(const CmObject* object) const
{
    const auto* other = cmCast<CmBuffer>(object);
    return other && FTypes::Buffer::operator==(*other);
}

bool CmBuffer::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    return stream && store(*stream);
}

bool CmBuffer::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    return stream && load(*stream);
}

bool CmBuffer::store(FStreamer& stream) const
{
    bool ok = stream.writeInt32u(size);
    ok = stream.writeInt32u(fillPosition) && ok;
    if (size > 0)
        ok = ok && stream.writeRaw(data, size) == int64_t(size);
    return ok;
}

bool CmBuffer::load(FStreamer& stream)
{
    uint32_t n = 0;
    uint32_t position = 0;
    if (!stream.readInt32u(n) || !stream.readInt32u(position) || position > n)
        return false;
    // Grown as the bytes arrive, so a damaged size costs no more memory than
    // the stream really holds.
    FTypes::Buffer read;
    uint32_t got = 0;
    while (got < n) {
        if (got == read.getSize()) {
            uint64_t step = got < kBufferReadChunk ? kBufferReadChunk : got;
            uint64_t wanted = uint64_t(got) + step;
            read.setSize(uint32_t(wanted < n ? wanted : n));
            if (read.getSize() <= got)
                return false;
        }
        uint32_t want = read.getSize() - got;
        int64_t moved = stream.readRaw(read.getData() + got, want);
        if (moved != int64_t(want))
            return false;
        got += want;
    }
    read.setFillSize(position);
    take(read);
    return true;
}

CmBufferPool::CmBufferPool()
    : buffers(new CmArray(0, 10))
    , lock(new FLock("FLock"))
{
}

CmBufferPool::~CmBufferPool()
{
    {
        PoolLock hold(*lock);
        buffers->ownership = CmContainer::kTakesOver;
        buffers->removeAll();
    }
    buffers->release();
    delete lock;
}

int32_t CmBufferPool::getCount() const
{
    PoolLock hold(*lock);
    return buffers->getCount();
}

CmBuffer* CmBufferPool::removeFitting(uint32_t n)
{
    for (int32_t i = 0; i < buffers->getCount(); ++i) {
        auto* b = static_cast<CmBuffer*>(buffers->at(i));
        if (b->getSize() >= n) {
            buffers->removeAt(i);
            return b;
        }
    }
    return nullptr;
}

void CmBufferPool::acquireInto(CmBuffer& buffer, uint32_t n)
{
    if (n == 0)
        return;
    if (buffer.getSize() == 0) {
        CmBuffer* pooled = nullptr;
        {
            PoolLock hold(*lock);
            pooled = removeFitting(n);
        }
        if (pooled) {
            buffer.take(*pooled);
            pooled->decRef();
            return;
        }
    }
    buffer.grow(n);
}

void CmBufferPool::releaseFrom(CmBuffer& buffer)
{
    if (buffer.getSize() == 0)
        return;
    auto* keeper = new CmBuffer;
    keeper->take(buffer);
    bool kept;
    {
        PoolLock hold(*lock);
        kept = buffers->add(keeper);
    }
    if (!kept)
        keeper->decRef();
}

CmBuffer* CmBufferPool::takeBuffer(uint32_t n)
{
    if (n != 0) {
        PoolLock hold(*lock);
        if (CmBuffer* pooled = removeFitting(n))
            return pooled;
    }
    auto* fresh = new CmBuffer;
    fresh->setSize(n);
    return fresh;
}

void CmBufferPool::putBuffer(CmBuffer* buffer)
{
    if (!buffer)
        return;
    bool kept = false;
    if (buffer->getSize() > 0) {
        PoolLock hold(*lock);
        kept = buffers->add(buffer);
    }
    if (!kept)
        buffer->decRef();
}

void CmBufferPool::trim(int32_t n)
{
    if (n < 0)
        return;
    PoolLock hold(*lock);
    buffers->ownership = CmContainer::kTakesOver;
    while (buffers->getCount() > n)
        buffers->removeAt(buffers->getCount() - 1);
    buffers->ownership = CmContainer::kNotOwned;
}
