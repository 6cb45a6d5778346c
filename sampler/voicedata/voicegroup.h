#pragma once
#include <atomic>
#include <cstdint>

// What a group asks of a member when it must make room; the engine's voices
// are members.
class IVoiceGroupMember
{
public:
    // How loud the member sounds now, and its key.
    virtual double getGroupLevel() const = 0;
    virtual int32_t getGroupKey() const = 0;
    // True: the member fades out and keeps sounding until it ends. False: free it now.
    virtual bool fadeOut() = 0;

protected:
    ~IVoiceGroupMember() = default;
};

struct VoiceGroupEntry
{
    IVoiceGroupMember* voice = nullptr;
    VoiceGroupEntry* next = nullptr;
    VoiceGroupEntry* previous = nullptr;
    bool marked = false; // chosen for stealing
};

// The instrument-wide storage of voice-group entries: 511 usable entries
// handed out in constant time. Render thread, except the settings.
class VoiceGroupPool
{
public:
    static constexpr int32_t kStorage = 514;
    static constexpr int32_t kUsable = 511;

    VoiceGroupPool();
    VoiceGroupPool(const VoiceGroupPool&) = delete;
    VoiceGroupPool& operator=(const VoiceGroupPool&) = delete;

    // All groups must be empty.
    void resetFreeList();
    VoiceGroupEntry* takeEntry();
    void giveEntry(VoiceGroupEntry* entry);

    // The key-split mode's settings of all groups: written on the main
    // thread, read by the render thread at a voice start.
    int16_t getSplitKey() const { return splitKey.load(std::memory_order_relaxed); }
    int16_t getKeepCount() const { return keepCount.load(std::memory_order_relaxed); }
    void setSplitKey(int16_t key) { splitKey.store(key, std::memory_order_relaxed); }
    void setKeepCount(int16_t count) { keepCount.store(count, std::memory_order_relaxed); }

private:
    std::atomic<int16_t> splitKey { 60 };
    std::atomic<int16_t> keepCount { 3 };
    VoiceGroupEntry nodes[kStorage];
    VoiceGroupEntry* freeList = nullptr;
};

// The voices of one group of a program, newest first, and the limit on them.
class VoiceGroup
{
public:
    enum : int32_t { kFirstInFirstOut = 0, kLowestAmplitude = 1, kKeySplit = 2 };

    VoiceGroup(VoiceGroupPool* pool, int32_t limit);
    VoiceGroup(const VoiceGroup&) = delete;
    VoiceGroup& operator=(const VoiceGroup&) = delete;
    ~VoiceGroup() { clear(); }

    // Puts a starting voice in the group and, above the limit, makes one
    // member fade out. Null when the pool is used up (the voice then plays
    // outside any group).
    VoiceGroupEntry* add(IVoiceGroupMember* voice);
    // Links an entry taken from the pool as the newest member.
    void linkNewest(VoiceGroupEntry* entry);
    void remove(VoiceGroupEntry* entry);
    void clear();

    int32_t getLimit() const { return limit; }
    void setLimit(int32_t l) { limit = l; }
    int32_t getMode() const { return mode; }
    void setMode(int32_t m) { mode = m; }
    int32_t getCount() const { return count; }
    VoiceGroupEntry* getNewest() const { return newest; }
    VoiceGroupEntry* getOldest() const { return oldest; }
    VoiceGroupPool* getPool() const { return pool; }

private:
    VoiceGroupPool* pool;
    VoiceGroupEntry* newest = nullptr;
    VoiceGroupEntry* oldest = nullptr;
    int32_t limit;
    int32_t count = 0;
    int32_t mode = kFirstInFirstOut;
};
