/*
 * Keeps a malloc'd byte block with a write position. Allocation happens in setSize, which the
 * constructors, puts, prepends and copyWithin call before checking data or size for success. data
 * is null exactly when size is 0, and the write position never passes size. A failed allocation
 * leaves the buffer empty, so the old bytes cannot be counted on afterwards.
 */
#include "framework/core/ftypesbuffer.h"

#include "framework/core/ftypesstring.h"

#include <cstdlib>
#include <cstring>

namespace FTypes {

Buffer::Buffer(uint32_t n)
{
    setSize(n);
}

Buffer::Buffer(uint32_t n, uint8_t fillByte)
{
    setSize(n);
    fill(fillByte);
}

Buffer::Buffer(const void* bytes, uint32_t n)
{
    setSize(n);
    if (data && bytes)
        memcpy(data, bytes, n);
}

Buffer::Buffer(const Buffer& other)
    : growth(other.growth)
{
    setSize(other.size);
    if (data && other.data)
        memcpy(data, other.data, size);
    fillPosition = other.fillPosition <= size ? other.fillPosition : size;
}

Buffer& Buffer::operator=(const Buffer& other)
{
    if (&other == this)
        return *this;
    setSize(other.size);
    if (data && other.data)
        memcpy(data, other.data, size);
    fillPosition = other.fillPosition <= size ? other.fillPosition : size;
    growth = other.growth;
    return *this;
}

Buffer::~Buffer()
{
    free();
}

// Moves the block over without copying; other ends empty, while both keep their own growth step.
void Buffer::take(Buffer& other)
{
    if (&other == this)
        return;
    free();
    data = other.data;
    size = other.size;
    fillPosition = other.fillPosition;
    other.data = nullptr;
    other.size = 0;
    other.fillPosition = 0;
}

// The caller owns the block from here and must release it with free(), as it comes from malloc.
void* Buffer::detach()
{
    void* d = data;
    data = nullptr;
    size = 0;
    fillPosition = 0;
    return d;
}

void Buffer::free()
{
    ::free(data);
    data = nullptr;
    size = 0;
    fillPosition = 0;
}

void Buffer::setSize(uint32_t n)
{
    if (n == size && (data || n == 0))
        return;
    if (n == 0) {
        free();
        return;
    }
    if (!data) {
        data = static_cast<uint8_t*>(malloc(n));
    } else {
        auto* grown = static_cast<uint8_t*>(realloc(data, n));
        // Where realloc fails, a fresh block is tried; if that fails too, the old bytes are freed
        // and data becomes null.
        if (!grown) {
            grown = static_cast<uint8_t*>(malloc(n));
            if (grown)
                memcpy(grown, data, size < n ? size : n);
            ::free(data);
        }
        data = grown;
    }
    size = data ? n : 0;
    if (fillPosition > size)
        fillPosition = size;
}

void Buffer::grow(uint32_t n)
{
    if (n > size)
        setSize(n);
}

void Buffer::setSizeFilled(uint32_t n, uint8_t byte, bool whole)
{
    // Read before setSize changes it: growing from 4 to 10 fills bytes 4 to 9 unless whole is set.
    uint32_t old = size;
    setSize(n);
    if (!data)
        return;
    if (whole)
        memset(data, byte, size);
    else if (size > old)
        memset(data + old, byte, size - old);
}

void Buffer::fill(uint8_t byte)
{
    if (data)
        memset(data, byte, size);
}

void Buffer::fillRest(uint8_t byte)
{
    if (data && fillPosition < size)
        memset(data + fillPosition, byte, size - fillPosition);
}

bool Buffer::setFillSize(uint32_t n)
{
    if (n > size)
        return false;
    fillPosition = n;
    return true;
}

bool Buffer::put(const void* bytes, uint32_t len)
{
    if (!bytes)
        return false;
    // Summed in 64 bits so the test cannot wrap. With size 10, position 8, len 5 and growth 4096,
    // 13 exceeds 10 and the block grows to 4111. bytes must not point into this buffer, since
    // growing may move it.
    if (uint64_t(fillPosition) + len > size) {
        uint64_t want = uint64_t(size) + len + growth;
        if (want > UINT32_MAX)
            return false;
        setSize(uint32_t(want));
        if (uint64_t(fillPosition) + len > size)
            return false;
    }
    if (len > 0)
        memcpy(data + fillPosition, bytes, len);
    fillPosition += len;
    return true;
}

bool Buffer::putChar(uint8_t byte)
{
    if (fillPosition == size)
        setSize(size + growth);
    if (fillPosition < size)
        data[fillPosition++] = byte;
    return true;
}

bool Buffer::putText(const char* text)
{
    if (!text)
        return false;
    return put(text, uint32_t(strlen(text)));
}

bool Buffer::putString(const String& s)
{
    // The terminator is stored too, so an empty string still puts one zero byte.
    return put(s.text(), uint32_t(s.length()) + 1);
}

bool Buffer::prependChar(uint8_t byte)
{
    uint32_t old = size;
    setSize(size + 1);
    if (size != old + 1)
        return false;
    memmove(data + 1, data, old);
    data[0] = byte;
    // The write position shifts with the bytes, so it still marks the same content.
    fillPosition++;
    return true;
}

bool Buffer::prependText(const char* text)
{
    uint32_t len = text ? uint32_t(strlen(text)) : 0;
    if (len == 0)
        return false;
    uint32_t old = size;
    setSize(size + len);
    if (size != old + len)
        return false;
    memmove(data + len, data, old);
    memcpy(data, text, len);
    fillPosition += len;
    return true;
}

bool Buffer::copyWithin(uint32_t from, uint32_t to, uint32_t len)
{
    // A target end past 32 bits would wrap and shrink the buffer instead.
    if (len == 0 || uint64_t(from) + len > size || uint64_t(to) + len > UINT32_MAX)
        return false;
    if (uint64_t(to) + len > size)
        setSize(to + len);
    if (uint64_t(to) + len > size)
        return false;
    // The ranges may overlap, which memmove allows; the write position stays as it was.
    memmove(data + to, data + from, len);
    return true;
}

uint8_t* Buffer::at(uint32_t index) const
{
    if (index < size)
        return data + index;
    // Initialised, so it lies in the thread-local data that the file holds:
    // a program whose only thread-local block is zero-filled can get its
    // read-only-after-relocation area placed outside what is loaded, and the
    // loader then refuses to start it.
    alignas(8) static thread_local uint8_t zero[8] = { 1 };
    // The initial 1 must be cleared before use, and clearing on each call also undoes a store by
    // an earlier caller.
    zero[0] = 0;
    return zero;
}

bool Buffer::operator==(const Buffer& other) const
{
    if (&other == this)
        return true;
    if (size != other.size)
        return false;
    // Size 0 is settled first because data is null then; position and growth play no part.
    return size == 0 || memcmp(data, other.data, size) == 0;
}

} // namespace FTypes
