/*
 * Hands out fixed-size blocks and takes them back through a lock-free list that links blocks by
 * index instead of by address. An allocation tries the free list, then the mapped reserve, and
 * only then the heap, under one mutex shared by all pools. Indices resolve to headers by
 * arithmetic inside the reserve and through a table of chunks elsewhere. A block must have its
 * index resolvable before it is pushed, because any thread may pop it at once. Memory goes back to
 * the system only in the destructor, which treats single blocks, runs and the reserve differently.
 */
#include "synthcommon/tools/static_mem_pool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace synthcommon {

// Kept in front of every block: its index and the free-list link, which the
// user of the block never touches.
struct FixedBlockPool::Header
{
    uint32_t index;
    // Atomic because pop may read it while another thread that already took the block is pushing
    // it back.
    std::atomic<uint32_t> next; // index + 1 of the next free block, 0 at the end
    uint64_t inRun;             // 1 when freed with its run of blocks; keeps the user block 16-byte aligned
};

namespace {

constexpr size_t kRunBytes = 64 * 1024;

// Built on first use, so pools registered during static initialisation find it ready. Callers lock
// it before they first touch the pool set, so it is constructed earlier and destroyed later than
// the set.
std::mutex& memPoolSetMutex()
{
    static std::mutex m;
    return m;
}

// Deletes every registered pool at process exit.
struct MemPoolSet
{
    // Owns its pools: each must come from new and be registered only once, since the destructor
    // deletes every entry.
    std::vector<mem_pool_base*> pools;
    ~MemPoolSet()
    {
        for (mem_pool_base* p : pools)
            delete p;
    }
    // Runs with the pools' mutex held by allocate, so a recycle override must not lock that mutex
    // again.
    void recycleAll()
    {
        for (mem_pool_base* p : pools)
            p->recycle();
    }
};

MemPoolSet& memPoolSet()
{
    static MemPoolSet set;
    return set;
}

} // namespace

void FixedBlockPool::registerPool(mem_pool_base* pool)
{
    std::lock_guard<std::mutex> guard(memPoolSetMutex());
    memPoolSet().pools.push_back(pool);
}

FixedBlockPool::FixedBlockPool(size_t size)
    : blockSize(size < 4 ? 4 : size)
{
}

// Frees blocks still lent out as well, so no thread may be using the pool or its blocks any more.
FixedBlockPool::~FixedBlockPool()
{
    uint32_t n = blockCount.load(std::memory_order_acquire);
    const uint32_t reserved = reserveCount.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < n; ++i) {
        // The unsigned difference tests both ends at once: with base 10 and 5 reserved, index 12
        // gives 2 and is skipped, while index 3 wraps to a huge number. Without the skip, a
        // reserved block never handed out would read inRun as 0 and reach free, although it lies
        // inside the mapping.
        if (reserved && i - reserveBase < reserved)
            continue;
        if (Header* h = headerOf(i); !h->inRun)
            std::free(h);
    }
    for (void* run : runs)
        std::free(run);
    if (reserve)
        munmap(reserve, reserveBytes);
    for (auto& c : chunks)
        delete[] c.load(std::memory_order_acquire);
}

FixedBlockPool::Header* FixedBlockPool::headerOf(uint32_t index) const
{
    // The reserve's fields are read only once its count is seen.
    if (const uint32_t reserved = reserveCount.load(std::memory_order_acquire);
        reserved && index - reserveBase < reserved)
        return reinterpret_cast<Header*>(reserve + size_t(index - reserveBase) * reserveStride);
    // The high bits choose the chunk and the low 12 bits the slot: index 5000 is chunk 1, slot
    // 904.
    Header** chunk = chunks[index >> kChunkBits].load(std::memory_order_acquire);
    return chunk[index & (kChunkSize - 1)];
}

// Runs under the pools' mutex, so there is one writer and relaxed loads are enough here. The
// release stores are for headerOf, which reads the table without the lock. The table ends at 4096
// * 4096 = 16,777,216 blocks.
bool FixedBlockPool::enter(Header* h)
{
    const uint32_t index = blockCount.load(std::memory_order_relaxed);
    if (index >= kChunkSize * kMaxChunks) return false;
    Header** chunk = chunks[index >> kChunkBits].load(std::memory_order_relaxed);
    if (!chunk) {
        chunk = new (std::nothrow) Header*[kChunkSize]();
        if (!chunk) return false;
        chunks[index >> kChunkBits].store(chunk, std::memory_order_release);
    }
    h->index = index;
    h->next.store(0, std::memory_order_relaxed);
    chunk[index & (kChunkSize - 1)] = h;
    // Published after the table entry, so any index seen on the list resolves.
    blockCount.store(index + 1, std::memory_order_release);
    return true;
}

FixedBlockPool::Header* FixedBlockPool::newBlock()
{
    if (blockCount.load(std::memory_order_relaxed) >= kChunkSize * kMaxChunks) return nullptr;
    void* raw = std::calloc(1, sizeof(Header) + blockSize); // new blocks start zeroed
    if (!raw) return nullptr;
    auto* h = new (raw) Header;
    // Constructing the header gives this field no value, so it is set by hand; the destructor
    // relies on it to free the block singly.
    h->inRun = 0;
    if (!enter(h)) {
        std::free(raw);
        return nullptr;
    }
    return h;
}

uint32_t FixedBlockPool::newBlocks(uint32_t count)
{
    const uint32_t room = kChunkSize * kMaxChunks - blockCount.load(std::memory_order_relaxed);
    const size_t stride = (sizeof(Header) + blockSize + 15) & ~size_t(15);
    // Runs of at most 64 KB stay in the heap with the rest instead of being
    // mapped on their own.
    const uint32_t fit = uint32_t(std::max<size_t>(kRunBytes / stride, 1));
    // For 100-byte blocks the stride is 16 + 100 rounded up to 128, so a run holds 512 and a
    // request for 3000 takes six runs. A block larger than a run still gets a run of one.
    count = std::min({ count, room, fit });
    if (count == 0) return 0;
    void* raw = std::calloc(count, stride); // new blocks start zeroed
    if (!raw) return 0;
    try {
        // Recorded before any block is pushed: once a block is on the list the run can no longer
        // be freed, and the destructor needs its address.
        runs.push_back(raw);
    } catch (const std::bad_alloc&) {
        std::free(raw);
        return 0;
    }
    uint32_t made = 0;
    for (; made < count; ++made) {
        auto* h = new (static_cast<char*>(raw) + size_t(made) * stride) Header;
        h->inRun = 1;
        if (!enter(h)) break;
        push(h);
    }
    return made;
}

bool FixedBlockPool::makeReserve(uint32_t count)
{
    const uint32_t first = blockCount.load(std::memory_order_relaxed);
    // Comparing with the room left avoids the overflow that first + count could have.
    if (count == 0 || count > kChunkSize * kMaxChunks - first) return false;
    const size_t stride = (sizeof(Header) + blockSize + 15) & ~size_t(15);
    const size_t bytes = size_t(count) * stride;
    // Mapped, not taken from the heap: its pages stay untouched, and zero,
    // until a block on them is handed out.
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    reserve = static_cast<char*>(mapped);
    reserveBytes = bytes;
    reserveStride = stride;
    reserveBase = first;
    // Claims the whole index range without table entries, so later heap blocks are numbered after
    // it. The plain fields above must be written before reserveCount is released, since headerOf
    // reads them without a lock.
    blockCount.store(first + count, std::memory_order_release);
    reserveCount.store(count, std::memory_order_release);
    return true;
}

FixedBlockPool::Header* FixedBlockPool::takeReserved()
{
    const uint32_t reserved = reserveCount.load(std::memory_order_acquire);
    uint32_t taken = reserveTaken.load(std::memory_order_relaxed);
    do {
        if (taken >= reserved) return nullptr;
    } while (!reserveTaken.compare_exchange_weak(taken, taken + 1, std::memory_order_relaxed));
    auto* h = new (reserve + size_t(taken) * reserveStride) Header;
    h->index = reserveBase + taken;
    h->next.store(0, std::memory_order_relaxed);
    h->inRun = 1;
    return h;
}

void FixedBlockPool::push(Header* h)
{
    uint64_t old = head.load(std::memory_order_acquire);
    for (;;) {
        // With tag 3 and block 4 on top the head's low word is 5. Pushing block 9 stores 5 as its
        // link and makes the head tag 4, low word 10.
        h->next.store(uint32_t(old), std::memory_order_relaxed);
        uint64_t tag = (old >> 32) + 1;
        uint64_t desired = (tag << 32) | (h->index + 1);
        if (head.compare_exchange_weak(old, desired, std::memory_order_acq_rel, std::memory_order_acquire)) break;
    }
    freeCount.fetch_add(1, std::memory_order_relaxed);
}

FixedBlockPool::Header* FixedBlockPool::pop()
{
    uint64_t old = head.load(std::memory_order_acquire);
    for (;;) {
        uint32_t top = uint32_t(old);
        if (top == 0) return nullptr;
        Header* h = headerOf(top - 1);
        // The link may be stale if another thread took the block meanwhile, but the memory is
        // still there. Had the block been popped and pushed back, the tag would have moved from,
        // say, 7 to 9, so the exchange fails and the loop starts over.
        uint32_t next = h->next.load(std::memory_order_relaxed);
        uint64_t tag = (old >> 32) + 1;
        uint64_t desired = (tag << 32) | next;
        if (head.compare_exchange_weak(old, desired, std::memory_order_acq_rel, std::memory_order_acquire)) {
            freeCount.fetch_sub(1, std::memory_order_relaxed);
            return h;
        }
    }
}

// A reused block comes back with the bytes its last user left; only a block never lent before is
// zeroed.
void* FixedBlockPool::allocate()
{
    Header* h = pop();
    if (!h) h = takeReserved();
    if (!h) {
        std::lock_guard<std::mutex> guard(memPoolSetMutex());
        h = newBlock();
        if (!h) {
            // One pool's shortage asks every pool to give memory back, then tries once more. A
            // full block table also ends here, and then the result stays null.
            memPoolSet().recycleAll();
            h = newBlock();
        }
    }
    return h ? static_cast<void*>(h + 1) : nullptr;
}

void FixedBlockPool::deallocate(void* block)
{
    if (!block) {
        std::fputs("static_mem_pool: __ptr != NULL\n", stderr);
        std::abort();
    }
    // The header is taken to sit right before the block, so the block must have come from this
    // pool and must not already be on the list.
    push(static_cast<Header*>(block) - 1);
}

bool FixedBlockPool::preallocate(uint32_t count)
{
    // In one system allocation: a pool is warmed with thousands of blocks.
    std::lock_guard<std::mutex> guard(memPoolSetMutex());
    // Only one reserve is ever made. Later calls, or a mapping that fails, fall through to heap
    // runs, and a count of 0 ends as success with nothing made.
    if (!reserve && makeReserve(count)) return true;
    while (count > 0) {
        const uint32_t made = newBlocks(count);
        // Blocks made by earlier rounds stay on the free list even though the call reports
        // failure.
        if (made == 0) return false;
        count -= made;
    }
    return true;
}

} // namespace synthcommon
