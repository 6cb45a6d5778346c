/*
 * Hands out sample memory through one counted path. The typed functions check the size, call
 * allocate() and raise their own counter, and the matching free function lowers it again. A
 * failure leaves two marks: one that takeOutOfMemory() clears and one that stays for the life of
 * the process.
 */
#include "sampler/files/vstsamplememory.h"

#include "platform/sys/memory.h"

#include <atomic>
#include <cstdlib>

namespace {
// Constant-initialised, so it exists before any static constructor runs.
constinit VstSampleMemory vstSampleMemoryInstance;
} // namespace

// A const at namespace scope would be private to this file; the extern declaration in the header
// makes it visible to the others.
VstSampleMemory* const gSampleMemory = &vstSampleMemoryInstance;

void VstSampleMemory::setAllocator(Allocator a)
{
    allocator.store(a);
}

void* VstSampleMemory::allocate(size_t bytes)
{
    Allocator a = allocator.load();
    void* block = a ? a(bytes) : malloc(bytes);
    if (!block) {
        outOfMemory.store(true);
        ranOut.store(true, std::memory_order_relaxed);
    }
    return block;
}

float* VstSampleMemory::allocateFloats(int64_t count)
{
    if (count <= 0)
        return nullptr;
    // The whole 64-bit count is asked for; one that does not fit the address
    // space fails like any other request.
    if (uint64_t(count) > SIZE_MAX / sizeof(float)) {
        // The second mark, ranOut, is left alone here, since the system was never asked.
        outOfMemory.store(true);
        return nullptr;
    }
    auto* array = static_cast<float*>(allocate(size_t(count) * sizeof(float)));
    if (array)
        floatArrays.fetch_add(1, std::memory_order_relaxed);
    return array;
}

// Must be paired with allocateFloats: a block given back through another free function would upset
// two counters.
void VstSampleMemory::freeFloats(float* array)
{
    floatArrays.fetch_sub(1, std::memory_order_relaxed);
    free(array);
}

void* VstSampleMemory::allocateBytes(int64_t size)
{
    if (size < 0 || uint64_t(size) > SIZE_MAX) {
        outOfMemory.store(true);
        return nullptr;
    }
    // malloc(0) may answer null: ask for one byte so that null means failure.
    void* block = allocate(size == 0 ? 1 : size_t(size));
    if (block)
        byteBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void VstSampleMemory::freeBytes(void* block)
{
    byteBlocks.fetch_sub(1, std::memory_order_relaxed);
    free(block);
}

void* VstSampleMemory::allocateObject(size_t size)
{
    void* block = allocate(size == 0 ? 1 : size);
    if (block)
        objects.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void VstSampleMemory::freeObject(void* block)
{
    objects.fetch_sub(1, std::memory_order_relaxed);
    free(block);
}

bool VstSampleMemory::takeOutOfMemory()
{
    // Reads and clears in one step, so a failure on another thread in between is not lost.
    return outOfMemory.exchange(false);
}

int64_t VstSampleMemory::physicalMemorySize()
{
    static std::atomic<int64_t> known { 0 };
    int64_t bytes = known.load(std::memory_order_relaxed);
    // An unknown size of 0 is not kept as an answer: the next call asks again.
    if (bytes <= 0) {
        bytes = platform::sys::physicalMemoryBytes();
        known.store(bytes, std::memory_order_relaxed);
    }
    return bytes;
}

void VstSampleMemory::releaseFreePages()
{
    platform::sys::releaseFreeHeapPages();
}
