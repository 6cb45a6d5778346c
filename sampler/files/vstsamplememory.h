#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// The process-wide allocator of sample memory (sample data, read buffers,
// memory-stream blocks). It counts its live allocations per kind and records
// a failed allocation, which loaders take afterwards to stop loading. A failed
// allocation of any kind answers null; callers check. Safe from any thread
// (main and streaming threads allocate); never used on the render thread.
class VstSampleMemory
{
public:
    // The allocator below the counting; tests inject failures through it.
    using Allocator = void* (*)(size_t bytes);

    constexpr VstSampleMemory() = default;
    VstSampleMemory(const VstSampleMemory&) = delete;
    VstSampleMemory& operator=(const VstSampleMemory&) = delete;

    // count floats; null for a count of 0 or less (not counted) and on failure.
    float* allocateFloats(int64_t count);
    // Null is allowed and only uncounts.
    void freeFloats(float* array);
    void* allocateBytes(int64_t size);
    void freeBytes(void* block);
    void* allocateObject(size_t size);
    void freeObject(void* block);

    // Whether an allocation failed since the last call; clears the flag.
    bool takeOutOfMemory();
    // Whether the system ever refused a block in this process; loaders
    // taking the flag above do not clear it.
    bool hasRunOut() const { return ranOut.load(std::memory_order_relaxed); }

    // The machine's physical memory in bytes (0 when unknown). Asked of the
    // system once: every program change asks again.
    static int64_t physicalMemorySize();
    // After a load freed much at once: the free pages of the heap go back
    // to the system, so that what a smaller bank or program replaced is not
    // held until reused. Main thread; slow.
    static void releaseFreePages();

    int32_t getFloatArrays() const { return floatArrays.load(std::memory_order_relaxed); }
    int32_t getByteBlocks() const { return byteBlocks.load(std::memory_order_relaxed); }
    int32_t getObjects() const { return objects.load(std::memory_order_relaxed); }

    // Null restores malloc. Blocks are always released with free.
    void setAllocator(Allocator allocator);

private:
    void* allocate(size_t bytes);

    std::atomic<int32_t> floatArrays { 0 };
    std::atomic<int32_t> byteBlocks { 0 };
    std::atomic<int32_t> objects { 0 };
    std::atomic<bool> outOfMemory { false };
    std::atomic<bool> ranOut { false };
    std::atomic<Allocator> allocator { nullptr };
};

// The allocator object; exists from static initialisation on.
extern VstSampleMemory* const gSampleMemory;
