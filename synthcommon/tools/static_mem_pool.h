#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace synthcommon {

// The base of every pool; recycle may give spare memory back to the system.
class mem_pool_base
{
public:
    virtual ~mem_pool_base() = default;
    virtual void recycle() = 0;
};

// A free list of fixed-size blocks. Allocation and release are lock-free once
// the list is warm; only system allocations take the pools' mutex. The list
// head packs a 32-bit block index with a 32-bit tag, so a head popped and
// pushed back between a read and a compare-and-swap is noticed. Blocks are
// never given back to the system while the pool lives. Any thread.
//
// The first preallocation is one mapped reserve whose blocks count as free
// from the start but are handed out in address order only when the free list
// is empty: a pool warmed with thousands of blocks touches only the pages of
// those it has lent at once, and takes no lock or system call for them.
class FixedBlockPool : public mem_pool_base
{
public:
    explicit FixedBlockPool(size_t blockSize);
    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;
    ~FixedBlockPool() override;

    // Null when the system has no memory, also after one recycle of every pool.
    void* allocate();
    // A null block is a fatal error.
    void deallocate(void* block);
    // Puts count new system blocks on the free list; false when memory ran out.
    bool preallocate(uint32_t count);
    void recycle() override { }

    // The free list and the reserve's blocks not yet handed out.
    uint32_t getFreeCount() const
    {
        const uint32_t reserved = reserveCount.load(std::memory_order_acquire);
        const uint32_t taken = reserveTaken.load(std::memory_order_relaxed);
        return freeCount.load(std::memory_order_relaxed) + (taken < reserved ? reserved - taken : 0);
    }
    // Blocks taken from the system so far.
    uint32_t getSystemBlocks() const { return blockCount.load(std::memory_order_acquire); }
    size_t getBlockSize() const { return blockSize; }

    // Registers the pool in the process-wide set, which deletes it at exit.
    static void registerPool(mem_pool_base* pool);

private:
    struct Header;
    static constexpr uint32_t kChunkBits = 12;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr uint32_t kMaxChunks = 4096;

    Header* headerOf(uint32_t index) const;
    // The first preallocation's mapping; false when it cannot be had.
    // Under the pools' mutex.
    bool makeReserve(uint32_t count);
    // The reserve's next block, null when it has none left. Lock-free.
    Header* takeReserved();
    Header* newBlock(); // under the pools' mutex
    // Up to count blocks from one system allocation, put on the free list;
    // the number made, 0 when the system has none. Under the pools' mutex.
    uint32_t newBlocks(uint32_t count);
    // Records the block under the next index; false when the table is full.
    bool enter(Header* h);
    void push(Header* h);
    Header* pop();

    std::atomic<uint32_t> freeCount { 0 };
    std::atomic<uint64_t> head { 0 }; // low word: index + 1 (0 empty), high word: tag
    size_t blockSize;
    std::atomic<uint32_t> blockCount { 0 };
    std::atomic<Header**> chunks[kMaxChunks] = {};
    // The reserve: blocks reserveBase .. reserveBase + reserveCount - 1 at
    // reserve + (index - reserveBase) * reserveStride, of which reserveTaken
    // were handed out. Set once, before reserveCount is published.
    char* reserve = nullptr;
    size_t reserveBytes = 0;
    size_t reserveStride = 0;
    uint32_t reserveBase = 0;
    std::atomic<uint32_t> reserveCount { 0 };
    std::atomic<uint32_t> reserveTaken { 0 };
    // The system allocations of newBlocks, freed with the pool.
    std::vector<void*> runs;
};

// The pool of one type: created at first use (module load for the key
// types), destroyed with the pool set at exit. Asking for it after that
// throws "dead reference detected".
template <class T, int Id = -1>
class static_mem_pool
{
public:
    static FixedBlockPool& instance()
    {
        static FixedBlockPool* pool = create();
        if (destroyed().load(std::memory_order_acquire)) throw std::runtime_error("dead reference detected");
        return *pool;
    }
    static void* allocate() { return instance().allocate(); }
    static void deallocate(void* block) { instance().deallocate(block); }
    static bool preallocate(uint32_t count) { return instance().preallocate(count); }

private:
    class Owned : public FixedBlockPool
    {
    public:
        Owned()
            : FixedBlockPool(sizeof(T))
        {
        }
        ~Owned() override { destroyed().store(true, std::memory_order_release); }
    };
    static std::atomic<bool>& destroyed()
    {
        static std::atomic<bool> flag { false };
        return flag;
    }
    static FixedBlockPool* create()
    {
        if (destroyed().load(std::memory_order_acquire)) throw std::runtime_error("dead reference detected");
        auto* pool = new Owned;
        FixedBlockPool::registerPool(pool);
        return pool;
    }
};

} // namespace synthcommon
