/*
 * Keeps a stream's content in one block of memory, which is either the stream's own malloc block
 * or a view of a caller's memory. Writes go through writeRaw, which calls setSize when the block
 * is too small; size is the content, capacity the block behind it. The flag ownMemory decides
 * whether the block may be freed or reallocated, and failed makes later writes return 0. Copying,
 * loading from an archive and growing all build on these two methods, so the zero fill and the
 * failure handling live there.
 */
#include "framework/files/fmemorystream.h"

#include "framework/core/fhostclasses.h"
#include "framework/files/farchive.h"
#include "framework/xml/fattributes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

CM_IMPLEMENT_CLASS(FMemoryStream, FStream)

namespace {

// Components ask for a memory stream by its interface id.
FUnknown* newMemoryStream()
{
    // The cast picks the IMemoryStream base of the object, whose address may differ from that of
    // the FStream base.
    return static_cast<IMemoryStream*>(new FMemoryStream);
}

void registerMemoryStreamHostClass()
{
    FHostClasses::registerClass(IMemoryStream::iid, &newMemoryStream);
}

FStartupRegistration memoryStreamHostClass(&registerMemoryStreamHostClass);

} // namespace

FMemoryStream::FMemoryStream() = default;

// A non-null block becomes a view, written in place within its n bytes and not freed here. Null
// gives an empty stream that owns what it allocates later, whatever n says.
FMemoryStream::FMemoryStream(void* data, int32_t n)
    : data(static_cast<char*>(data))
    , capacity(data && n > 0 ? n : 0)
    , size(data && n > 0 ? n : 0)
    , ownMemory(data == nullptr)
{
}

FMemoryStream::FMemoryStream(const FMemoryStream& other)
    : FStream(other)
    , IMemoryStream()
{
    // The copy gets its own block even when other is a view, and its position ends behind the
    // content.
    if (other.data && other.size > 0)
        writeRaw(other.data, other.size);
}

FMemoryStream& FMemoryStream::operator=(const FMemoryStream& other)
{
    if (this == &other)
        return *this;
    if (ownMemory)
        free(data);
    data = nullptr;
    capacity = 0;
    size = 0;
    position = 0;
    ownMemory = true;
    failed = false;
    byteSwap = other.byteSwap;
    if (other.data && other.size > 0)
        writeRaw(other.data, other.size);
    return *this;
}

FMemoryStream::~FMemoryStream()
{
    if (ownMemory)
        free(data);
}

int32_t FMemoryStream::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IMemoryStream::iid) {
        addRef();
        *obj = static_cast<IMemoryStream*>(this);
        return kResultOk;
    }
    return FStream::queryInterface(iid, obj);
}

// Set and current are not limited, so the position may become negative or lie beyond the end;
// reads and writes deal with that. From the end it stops at the end: with size 100, an offset of
// -10 gives 90 and 10 gives 100.
int64_t FMemoryStream::seek(int64_t pos, int32_t mode)
{
    switch (mode) {
    case kSeekSet:
        position = pos;
        break;
    case kSeekCurrent:
        position += pos;
        break;
    case kSeekEnd:
        position = std::min(size + pos, size);
        break;
    default:
        break;
    }
    return position;
}

int64_t FMemoryStream::readRaw(void* buffer, int64_t n)
{
    if (!data || position < 0 || !buffer || n <= 0)
        return 0;
    if (position >= size) {
        // A position beyond the end is pulled back, so a write after this read appends without a
        // gap.
        position = size;
        return 0;
    }
    int64_t count = std::min(n, size - position);
    memcpy(buffer, data + position, size_t(count));
    position += count;
    return count;
}

int64_t FMemoryStream::writeRaw(const void* buffer, int64_t n)
{
    // The last test keeps position + n from overflowing. The method writes all n bytes or none.
    if (failed || position < 0 || !buffer || n <= 0 || n > INT64_MAX - position)
        return 0;
    int64_t end = position + n;
    if (end > size) {
        int64_t oldSize = size;
        if (end <= capacity) {
            size = end;
            // A gap behind the old end reads as zeros, never as stale memory.
            if (position > oldSize)
                memset(data + oldSize, 0, size_t(position - oldSize));
        } else {
            setSize(end);
        }
        // setSize returns nothing, so its failure shows only here; without this test memcpy would
        // run past the block.
        if (failed || size < end)
            return 0;
    }
    memcpy(data + position, buffer, size_t(n));
    position += n;
    return n;
}

void FMemoryStream::setSize(int64_t n)
{
    if (n <= 0) {
        if (ownMemory)
            free(data);
        data = nullptr;
        capacity = 0;
        size = 0;
        position = 0;
        return;
    }
    int64_t wanted = std::max(capacity, n);
    // Rounds up to whole steps, so many small writes cause few reallocations. Were the step 1000,
    // a capacity of 1000 and n = 1500 would give 2000. Since wanted is at least the old capacity,
    // a smaller n does not shrink the block.
    int64_t newCapacity = (wanted + kGrowStep - 1) / kGrowStep * kGrowStep;
    if (newCapacity == capacity) {
        if (n > size && ownMemory)
            memset(data + size, 0, size_t(n - size));
        size = n;
        return;
    }
    if (data && !ownMemory) {
        // A view cannot grow.
        failed = true;
        return;
    }
    char* block = static_cast<char*>(realloc(data, size_t(newCapacity)));
    // A failed realloc leaves the old block valid, so its content can still be copied into a fresh
    // one.
    if (!block && data) {
        block = static_cast<char*>(malloc(size_t(newCapacity)));
        if (block) {
            memcpy(block, data, size_t(std::min(capacity, newCapacity)));
            free(data);
        }
    }
    if (!block) {
        // With no block to be had, the old content is given up too and the stream becomes empty.
        free(data);
        data = nullptr;
        capacity = 0;
        size = 0;
        position = 0;
        failed = true;
        return;
    }
    // Needed after setSize(0) on a view, which leaves data null but ownMemory false; the new block
    // is the stream's own and must be freed.
    ownMemory = true;
    data = block;
    capacity = newCapacity;
    // Bytes that join the content start as zeros.
    if (n > size)
        memset(data + size, 0, size_t(n - size));
    size = n;
}

bool FMemoryStream::compact()
{
    if (data && !ownMemory)
        return false;
    if (capacity == size)
        return true;
    // Freed explicitly, because realloc with size 0 behaves differently between C libraries.
    if (size == 0) {
        free(data);
        data = nullptr;
    } else if (char* block = static_cast<char*>(realloc(data, size_t(size)))) {
        data = block;
    } else {
        return true; // the old, larger block stays
    }
    capacity = size;
    return true;
}

// Cuts the content at the position and never lengthens it. For a view the size is cut, yet the
// answer is false because compact cannot shrink foreign memory.
bool FMemoryStream::truncate()
{
    if (position >= 0 && position < size)
        size = position;
    return compact();
}

// Moves the block without copying, together with position, byte order and ownership.
void FMemoryStream::take(FMemoryStream& other)
{
    if (&other == this)
        return;
    if (ownMemory)
        free(data);
    data = other.data;
    capacity = other.capacity;
    size = other.size;
    ownMemory = other.ownMemory;
    position = other.position;
    byteSwap = other.byteSwap;
    other.data = nullptr;
    other.capacity = 0;
    other.size = 0;
    // Left empty and owning, other can be written again, and its destructor frees only null.
    other.ownMemory = true;
    other.position = 0;
}

bool FMemoryStream::copyTo(FStream* destination)
{
    // The copy starts at the beginning wherever the position was, and the position stays at 0
    // afterwards, even on failure.
    position = 0;
    if (!destination)
        return false;
    if (!data || size == 0)
        return true;
    return destination->writeRaw(data, size) == size;
}

bool FMemoryStream::store(FArchive& archive) const
{
    FStream* s = archive.getStream();
    if (!s)
        return false;
    int32_t length = data ? int32_t(size) : 0;
    bool ok = s->writeInt32(length);
    if (!data || size == 0)
        return ok;
    return s->writeRaw(data, size) == size;
}

bool FMemoryStream::load(FArchive& archive)
{
    FStream* s = archive.getStream();
    int32_t length = 0;
    if (!s || !s->readInt32(length))
        return false;
    if (length == 0)
        return true;
    // Outside input: a negative length is no size.
    if (length < 0)
        return false;
    // Grow with what actually arrives, so a length beyond the archive's end
    // does not reserve it all first.
    setSize(0);
    char block[kCopyBlockSize];
    // Emptying the stream also set the position to 0, so the blocks join up from the start. The
    // last chunk is what remains; on a short read the blocks that did arrive stay in the stream.
    for (int32_t left = length; left > 0;) {
        int32_t chunk = std::min(left, kCopyBlockSize);
        if (s->readRaw(block, chunk) != chunk || writeRaw(block, chunk) != chunk) {
            rewind();
            return false;
        }
        left -= chunk;
    }
    rewind();
    return true;
}

bool FMemoryStream::storeAttributes(FAttributes& list) const
{
    // The attribute refers to the content without copying it: the list is
    // written out while this stream still holds it.
    return list.setBinary("Data", data, data ? int32_t(size) : 0, false);
}

bool FMemoryStream::loadAttributes(FAttributes& list)
{
    return loadFromAttributes("Data", list);
}

bool FMemoryStream::loadFromAttributes(const char* name, FAttributes& list)
{
    uint32_t n = list.getBinarySize(name);
    // Sized first, because getBinary writes straight into data.
    setSize(int64_t(n));
    if (n == 0)
        return true;
    if (size != int64_t(n))
        return false;
    rewind();
    return list.getBinary(name, data, n);
}
