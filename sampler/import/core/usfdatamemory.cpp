/*
 * Serves reads from its own copy of the bytes given at construction.
 */
#include "sampler/import/core/usfdatamemory.h"

#include <algorithm>
#include <cstring>

UsfDataMemory::UsfDataMemory(const void* data, size_t length)
    : bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length)
{
}

bool UsfDataMemory::Read(void* buffer, int64_t n)
{
    // A request longer than what remains fails whole, leaving the buffer and position unchanged.
    if (n < 0 || devicePosition < 0 || devicePosition > GetSize() || n > GetSize() - devicePosition)
        return false;
    if (n > 0)
        std::memcpy(buffer, bytes.data() + devicePosition, static_cast<size_t>(n));
    devicePosition += n;
    return true;
}
