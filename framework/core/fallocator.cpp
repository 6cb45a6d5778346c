#include "framework/core/fallocator.h"

#include "framework/base/cmtarray.h"
#include "framework/core/fhostclasses.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kListGrowth = 10;
constexpr int32_t kPieceHeader = 8;
constexpr int32_t kPieceAlign = 8;

// The first word of a free block or object links to the next.
void* nextOf(void* p)
{
    void* n;
    memcpy(&n, p, sizeof n);
    return n;
}

void setNext(void* p, void* n)
{
    memcpy(p, &n, sizeof n);
}

// A piece header: payload size (0: untouched space up to the block's end),
// in-use flag, three reserved bytes.
struct Piece
{
    uint8_t* at;

    uint32_t size() const
    {
        uint32_t s;
        memcpy(&s, at, 4);
        return s;
    }
    void setSize(uint32_t s) { memcpy(at, &s, 4); }
    bool inUse() const { return at[4] != 0; }
    void setInUse(bool b) { at[4] = b ? 1 : 0; }
    uint8_t* payload() const { return at + kPieceHeader; }
};

FUnknown* memoryAllocatorFactory()
{
    return &FMemoryAllocatorImp::instance();
}

void registerMemoryAllocator()
{
    FHostClasses::registerClass(IMemoryAllocator::iid, &memoryAllocatorFactory);
}

FStartupRegistration gMemoryAllocatorRegistration(&registerMemoryAllocator);

FAllocator gTheAllocator;
FSharedAllocator gTheSharedAllocator;
FLockedAllocator gTheLockedAllocator;

} // namespace

CM_IMPLEMENT_CLASS(FAllocator, CmObject)
CM_IMPLEMENT_CLASS(FSharedAllocator, FAllocator)
CM_IMPLEMENT_CLASS(FLockedAllocator, FAllocator)

FAllocator* gAllocator = &gTheAllocator;
FSharedAllocator* gSharedAllocator = &gTheSharedAllocator;
FLockedAllocator* gLockedAllocator = &gTheLockedAllocator;

void* FAllocator::allocate(size_t size)
{
    return malloc(size);
}

void* FAllocator::reallocate(void* block, size_t size)
{
    return realloc(block, size);
}

bool FAllocator::free(void* block)
{
    ::free(block);
    return true;
}

FMemoryAllocatorImp& FMemoryAllocatorImp::instance()
{
    static FMemoryAllocatorImp theInstance;
    return theInstance;
}

int32_t FMemoryAllocatorImp::queryInterface(const FUID& id, void** obj)
{
    if (id == FUnknown::iid || id == IMemoryAllocator::iid) {
        *obj = static_cast<IMemoryAllocator*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

void* FMemoryAllocatorImp::allocate(size_t size)
{
    return malloc(size);
}

void* FMemoryAllocatorImp::reallocate(void* block, size_t size)
{
    return realloc(block, size);
}

void FMemoryAllocatorImp::free(void* block)
{
    if (block)
        ::free(block);
}

FBlockCache::FBlockCache(int32_t maxCount, int32_t blockSize)
    : maxCount(maxCount)
    // Each cached block holds the link to the next one.
    , blockSize(blockSize < int32_t(sizeof(void*)) ? int32_t(sizeof(void*)) : blockSize)
{
}

FBlockCache::~FBlockCache()
{
    void* p = freeList.load();
    while (p) {
        void* n = nextOf(p);
        ::free(p);
        p = n;
    }
}

void* FBlockCache::get()
{
    if (freeList.load()) {
        FGuard hold(lock);
        void* p = freeList.load();
        if (p) {
            freeList.store(nextOf(p));
            cachedCount.fetch_sub(1);
            return p;
        }
    }
    return malloc(size_t(blockSize));
}

void FBlockCache::put(void* block)
{
    if (!block)
        return;
    {
        FGuard hold(lock);
        if (cachedCount.load() < maxCount) {
            setNext(block, freeList.load());
            freeList.store(block);
            cachedCount.fetch_add(1);
            return;
        }
    }
    ::free(block);
}

FFixedPool::FFixedPool(int32_t objectsPerChunk, int32_t objectSize)
    : objectsPerChunk(objectsPerChunk < 1 ? 1 : objectsPerChunk)
    // Each free object holds the link to the next one.
    , objectSize(objectSize < int32_t(sizeof(void*)) ? int32_t(sizeof(void*)) : objectSize)
    , chunks(new CmTArray<void*>(0, kListGrowth))
{
}

FFixedPool::~FFixedPool()
{
    for (int32_t i = 0; i < chunks->getCount(); ++i)
        ::free(chunks->at(i));
    delete chunks;
}

void* FFixedPool::newChunk()
{
    uint8_t* chunk = static_cast<uint8_t*>(malloc(size_t(objectsPerChunk) * size_t(objectSize)));
    if (!chunk)
        return nullptr;
    if (!chunks->add(chunk)) {
        ::free(chunk);
        return nullptr;
    }
    for (int32_t i = 0; i < objectsPerChunk; ++i)
        setNext(chunk + size_t(i) * size_t(objectSize),
                i + 1 < objectsPerChunk ? chunk + size_t(i + 1) * size_t(objectSize) : nullptr);
    return chunk;
}

void* FFixedPool::allocate()
{
    FGuard hold(lock);
    if (!freeList)
        freeList = newChunk();
    void* p = freeList;
    if (p)
        freeList = nextOf(p);
    return p;
}

void FFixedPool::free(void* object)
{
    if (!object)
        return;
    FGuard hold(lock);
    setNext(object, freeList);
    freeList = object;
}

void* FFixedPool::grow()
{
    // Under the lock: the chunk list is shared with allocate on other threads.
    FGuard hold(lock);
    return newChunk();
}

int32_t FFixedPool::getChunkCount()
{
    FGuard hold(lock);
    return chunks->getCount();
}

FObjectBlock::FObjectBlock(uint16_t objectSize)
    : index(new uint16_t[kObjectCount]())
    , data(new uint8_t[size_t(kObjectCount) * objectSize])
    , objectSize(objectSize)
{
}

FObjectBlock::~FObjectBlock()
{
    delete[] index;
    delete[] data;
}

FObjectBlockPool::FObjectBlockPool(int32_t objectSize)
    : blocks(new CmTArray<FObjectBlock*>(0, kListGrowth))
    , objectSize(objectSize)
{
    blocks->add(new FObjectBlock(uint16_t(objectSize)));
}

FObjectBlockPool::~FObjectBlockPool()
{
    for (int32_t i = 0; i < blocks->getCount(); ++i)
        delete blocks->at(i);
    delete blocks;
}

int32_t FObjectBlockPool::getBlockCount()
{
    FGuard hold(lock);
    return blocks->getCount();
}

FBlockAllocator::FBlockAllocator(int32_t blockLength)
    : blocks(new CmTArray<Block>(0, kListGrowth))
    , blockLength(blockLength > kPieceHeader ? blockLength : kPieceHeader * 2)
{
}

FBlockAllocator::~FBlockAllocator()
{
    for (int32_t i = 0; i < blocks->getCount(); ++i)
        ::free(blocks->at(i).memory);
    delete blocks;
}

void* FBlockAllocator::allocate(int32_t size)
{
    if (size < 0 || size > INT32_MAX / 4)
        return nullptr;
    // A size of 0 would read as untouched space, and an odd size would leave
    // the next header and payload misaligned.
    const int64_t n = size == 0 ? kPieceAlign : (int64_t(size) + kPieceAlign - 1) / kPieceAlign * kPieceAlign;
    FGuard hold(lock);
    for (int32_t b = 0; b < blocks->getCount(); ++b) {
        Block& block = blocks->at(b);
        uint8_t* p = block.memory;
        int64_t remaining = block.size;
        Piece remembered { nullptr };
        while (remaining >= n + kPieceHeader) {
            Piece piece { p };
            const int64_t s = piece.size();
            if (s == 0) {
                piece.setSize(uint32_t(n));
                piece.setInUse(true);
                return piece.payload();
            }
            if (piece.inUse()) {
                remembered.at = nullptr;
            } else if (s >= n) {
                // Split only when the rest can hold a piece of its own: a rest
                // of size 0 would read as untouched space to the block's end.
                if (2 * n < s && s - n - kPieceHeader > 0) {
                    Piece rest { piece.payload() + n };
                    rest.setSize(uint32_t(s - n - kPieceHeader));
                    rest.setInUse(false);
                    piece.setSize(uint32_t(n));
                }
                piece.setInUse(true);
                return piece.payload();
            } else if (remembered.at && int64_t(remembered.size()) + s + kPieceHeader >= n) {
                remembered.setSize(uint32_t(remembered.size() + s + kPieceHeader));
                remembered.setInUse(true);
                return remembered.payload();
            } else {
                remembered = piece;
            }
            p += s + kPieceHeader;
            remaining -= s + kPieceHeader;
        }
    }
    while (n + kPieceHeader > blockLength || n > blockLength / 2) {
        if (blockLength > INT32_MAX / 2)
            return nullptr;
        blockLength *= 2;
    }
    uint8_t* memory = static_cast<uint8_t*>(calloc(1, size_t(blockLength)));
    if (!memory)
        return nullptr;
    if (!blocks->add(Block { blockLength, memory })) {
        ::free(memory);
        return nullptr;
    }
    Piece piece { memory };
    piece.setSize(uint32_t(n));
    piece.setInUse(true);
    return piece.payload();
}

void FBlockAllocator::free(void* payload)
{
    if (!payload)
        return;
    FGuard hold(lock);
    Piece { static_cast<uint8_t*>(payload) - kPieceHeader }.setInUse(false);
}

int32_t FBlockAllocator::getBlockLength()
{
    FGuard hold(lock);
    return blockLength;
}

int32_t FBlockAllocator::getBlockCount()
{
    FGuard hold(lock);
    return blocks->getCount();
}
