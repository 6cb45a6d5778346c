#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/flock.h"
#include "framework/core/funknown.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

template <class T>
class CmTArray;

// Heap memory through named allocator objects. They rely on the C heap's own
// thread safety. One static instance of each exists; gAllocator is the default.
class FAllocator : public CmObject
{
    CM_DECLARE_CLASS(FAllocator, CmObject)
public:
    FAllocator() = default;
    virtual void* allocate(size_t size);
    virtual void* reallocate(void* block, size_t size);
    virtual bool free(void* block);
};

class FSharedAllocator : public FAllocator
{
    CM_DECLARE_CLASS(FSharedAllocator, FAllocator)
public:
    FSharedAllocator() = default;
};

class FLockedAllocator : public FAllocator
{
    CM_DECLARE_CLASS(FLockedAllocator, FAllocator)
public:
    FLockedAllocator() = default;
};

extern FAllocator* gAllocator;
extern FSharedAllocator* gSharedAllocator;
extern FLockedAllocator* gLockedAllocator;

// Memory for components, offered as a host class under its id.
class IMemoryAllocator : public FUnknown
{
public:
    virtual void* allocate(size_t size) = 0;
    virtual void* reallocate(void* block, size_t size) = 0;
    virtual void free(void* block) = 0;

    static constexpr FUID iid { 0x306627A6, 0x94D04879, 0x828E0215, 0x647EA9A3 };

protected:
    ~IMemoryAllocator() = default;
};

// The one static implementation; not counted. Any thread.
class FMemoryAllocatorImp : public IMemoryAllocator
{
public:
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return 1; }
    int32_t release() override { return 1; }

    void* allocate(size_t size) override;
    void* reallocate(void* block, size_t size) override;
    // Null does nothing.
    void free(void* block) override;

    static FMemoryAllocatorImp& instance();
};

// A bounded cache of equal blocks. Any thread.
class FBlockCache
{
public:
    FBlockCache(int32_t maxCount, int32_t blockSize);
    ~FBlockCache();
    FBlockCache(const FBlockCache&) = delete;
    FBlockCache& operator=(const FBlockCache&) = delete;

    // A cached block, else a new one of the block size.
    void* get();
    // Keeps the block while fewer than the maximum are cached, else frees it.
    void put(void* block);

    int32_t getCachedCount() const { return cachedCount.load(); }

private:
    int32_t maxCount;
    int32_t blockSize;
    std::atomic<int32_t> cachedCount { 0 };
    // Read without the lock as a hint, so atomic.
    std::atomic<void*> freeList { nullptr };
    FLock lock;
};

// Equal objects handed out from chunks; memory returns to the system only
// when the pool goes. Any thread.
class FFixedPool
{
public:
    FFixedPool(int32_t objectsPerChunk, int32_t objectSize);
    ~FFixedPool();
    FFixedPool(const FFixedPool&) = delete;
    FFixedPool& operator=(const FFixedPool&) = delete;

    void* allocate();
    void free(void* object);
    // A new chunk linked into a chain of free objects, not added to the pool's
    // free list; answers its first object.
    void* grow();

    int32_t getChunkCount();

private:
    void* newChunk();

    int32_t objectsPerChunk;
    int32_t objectSize;
    void* freeList = nullptr;
    CmTArray<void*>* chunks;
    FLock lock;
};

// 65535 objects of one size with an index area; how objects are chosen is
// left to its users.
class FObjectBlock
{
public:
    static constexpr int32_t kObjectCount = 65535;

    explicit FObjectBlock(uint16_t objectSize);
    ~FObjectBlock();
    FObjectBlock(const FObjectBlock&) = delete;
    FObjectBlock& operator=(const FObjectBlock&) = delete;

    uint16_t* index;
    uint8_t* data;
    uint16_t used = 0;
    uint16_t next = 0;
    uint16_t objectSize;
};

class FObjectBlockPool
{
public:
    explicit FObjectBlockPool(int32_t objectSize);
    ~FObjectBlockPool();
    FObjectBlockPool(const FObjectBlockPool&) = delete;
    FObjectBlockPool& operator=(const FObjectBlockPool&) = delete;

    int32_t getBlockCount();

private:
    FLock lock;
    CmTArray<FObjectBlock*>* blocks;
    int32_t objectSize;
};

// First-fit pieces of varying size inside large zero-filled blocks; a piece
// is an 8-byte header (size, in-use flag) and its payload. Freed pieces merge
// only when later requests pass over them. Any thread.
class FBlockAllocator
{
public:
    struct Block
    {
        int32_t size = 0;
        uint8_t* memory = nullptr;

        bool operator==(const Block& o) const { return memory == o.memory; }
    };

    explicit FBlockAllocator(int32_t blockLength);
    ~FBlockAllocator();
    FBlockAllocator(const FBlockAllocator&) = delete;
    FBlockAllocator& operator=(const FBlockAllocator&) = delete;

    // Null when no block can be made. Sizes are rounded up to 8 bytes, so every
    // payload stays aligned.
    void* allocate(int32_t size);
    void free(void* payload);

    int32_t getBlockLength();
    int32_t getBlockCount();

private:
    CmTArray<Block>* blocks;
    int32_t blockLength;
    FLock lock;
};
