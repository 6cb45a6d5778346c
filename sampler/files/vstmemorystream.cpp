/*
 * Serves reads and writes out of one block of memory: size ends the content, capacity ends the
 * block, and position may stand past both. Writes and setSize ask reserve for room, which swaps an
 * owned block for a larger one, so a pointer into the old block ends with that growth. Once failed
 * is set, reads and writes answer 0.
 */
#include "sampler/files/vstmemorystream.h"

#include "sampler/files/vstsamplememory.h"

#include <algorithm>
#include <cstring>
#include <new>

VstMemoryStream::VstMemoryStream(int64_t reserveBytes)
{
    if (reserveBytes > 0)
        reserve(reserveBytes);
}

// The whole block counts as content from the start. A null block or a size of 0 or less gives an
// empty stream that cannot grow.
VstMemoryStream::VstMemoryStream(void* block, int64_t blockSize)
    : data(static_cast<uint8_t*>(block))
    , capacity(block && blockSize > 0 ? blockSize : 0)
    , owns(false)
    , size(capacity)
{
}

VstMemoryStream::VstMemoryStream(const void* block, int64_t blockSize)
    : VstMemoryStream(const_cast<void*>(block), blockSize)
{
    // The delegation casts const away; this flag is what keeps write and setSize off the block.
    readOnly = true;
}

const uint8_t* VstMemoryStream::takeBytes(VstFileStream& stream, int64_t count, std::unique_ptr<uint8_t[]>& spare)
{
    static const uint8_t none = 0;
    if (count < 0)
        return nullptr;
    // Null means failure, so an empty request gets the address of a static byte instead.
    if (count == 0)
        return &none;
    if (auto* memory = cmCast<VstMemoryStream>(&stream))
        if (const uint8_t* at = memory->takeInPlace(count))
            return at;
    // Not cleared first: the read fills it.
    spare.reset(new (std::nothrow) uint8_t[size_t(count)]);
    if (!spare || stream.read(spare.get(), count) != count)
        return nullptr;
    return spare.get();
}

VstMemoryStream::~VstMemoryStream()
{
    if (owns && data)
        gSampleMemory->freeBytes(data);
}

bool VstMemoryStream::reserve(int64_t n)
{
    if (failed)
        return false;
    if (n <= capacity)
        return true;
    if (!owns)
        return false;
    // Doubling keeps many small writes linear; the first step is the growth.
    int64_t newCapacity = std::max(capacity, growth);
    // With a growth of 16384 and an empty block, n = 40000 steps through 16384 and 32768 to 65536.
    // Where the next step would overflow, exactly n is taken.
    while (newCapacity < n) {
        int64_t step = std::max(growth, newCapacity);
        if (newCapacity > INT64_MAX - step) {
            newCapacity = n;
            break;
        }
        newCapacity += step;
    }
    auto* block = static_cast<uint8_t*>(gSampleMemory->allocateBytes(newCapacity));
    if (!block) {
        if (data)
            gSampleMemory->freeBytes(data);
        data = nullptr;
        failed = true;
        capacity = size = position = 0;
        return false;
    }
    if (data) {
        memcpy(block, data, size_t(size));
        gSampleMemory->freeBytes(data);
    }
    memset(block + size, 0, size_t(newCapacity - size));
    data = block;
    capacity = newCapacity;
    return true;
}

int64_t VstMemoryStream::seek(int64_t offset, int32_t whence)
{
    int64_t target;
    switch (whence) {
    case 0:
        target = offset;
        break;
    case 1:
        target = position + offset;
        break;
    case 2:
        // From the end, a positive offset stops at the end: with size 100, -10 gives 90 and +10
        // gives 100. The other origins may pass it.
        target = offset <= 0 ? size + offset : size;
        break;
    default:
        return position;
    }
    if (target < 0)
        return -1;
    position = target;
    return position;
}

bool VstMemoryStream::setSize(int64_t n)
{
    if (failed || n < 0 || readOnly)
        return false;
    if (n > size) {
        if (!reserve(n))
            return false;
        // reserve clears new blocks only; bytes left over from an earlier cut must be cleared
        // here.
        memset(data + size, 0, size_t(n - size));
    }
    size = n;
    return true;
}

int64_t VstMemoryStream::read(void* out, int64_t count)
{
    if (failed || !data || count <= 0 || size == 0)
        return 0;
    // A position past the content is pulled back to its end, so a following write appends instead
    // of leaving a gap.
    if (position >= size) {
        position = size;
        return 0;
    }
    int64_t n = std::min(count, size - position);
    memcpy(out, data + position, size_t(n));
    position += n;
    return n;
}

int32_t VstMemoryStream::readLine(char* buffer, int32_t max)
{
    if (!buffer || max <= 0 || position < 0)
        return VstFileStream::readLine(buffer, max);
    int32_t n = 0;
    if (max > 1 && !failed && data && size > 0) {
        // As byte by byte: the ending byte is taken, the end of the block stops.
        int64_t used = 0;
        const int64_t left = std::max<int64_t>(size - position, 0);
        // With max 4, "abcdef" gives "abc" and the next call goes on at "d". "ab\r\n" gives "ab",
        // then an empty line for the "\n".
        while (n < max - 1 && used < left) {
            const char c = char(data[position + used++]);
            if (c == 0 || c == '\n' || c == '\r')
                break;
            buffer[n++] = c;
        }
        position = std::min(position + used, size);
    }
    buffer[n] = 0;
    return n;
}

int64_t VstMemoryStream::write(const void* in, int64_t count)
{
    if (failed || readOnly || count < 0)
        return 0;
    if (count == 0)
        return 0;
    if (position > INT64_MAX - count)
        return 0;
    int64_t end = position + count;
    if (owns) {
        if (!reserve(end))
            return 0;
    } else if (end > capacity) {
        // A caller's block never grows: the excess is refused.
        end = capacity;
        // In a block of 100 bytes, 20 bytes written at 90 are cut to 10, and 10 is the answer.
        count = std::max<int64_t>(0, end - position);
        if (count == 0)
            return 0;
    }
    // A position at or past a caller's capacity has already left with 0, so this fill stays inside
    // the block.
    if (position > size)
        memset(data + size, 0, size_t(position - size));
    // A null source still claims the space: position and size move on over whatever bytes lie
    // there.
    if (in)
        memcpy(data + position, in, size_t(count));
    position += count;
    size = std::max(size, position);
    return count;
}
