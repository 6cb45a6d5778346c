#pragma once
#include "framework/core/fcondition.h"
#include "framework/core/frwlock.h"
#include "framework/core/fthread.h"
#include "sampler/files/audiofile.h"
#include "sampler/streaming/sampleaudiofile.h"
#include "sampler/streaming/jobscheduler.h"
#include "sampler/streaming/sampleaudioloop.h"
#include "synthcommon/cache/icache.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

class FDefaults;
class IntFloatConverter;
class ISampleAudioStreamSource;

// A sample file cut into pages of the manager's page size. Pages sit in the
// page cache under {file number, page}; the file locks the pages its zone
// needs at once (the preload), requests more, and turns requests into jobs.
// Preload operations run on the loader or main thread; the render thread
// reads pages and asks for pages ahead only through non-blocking calls.
class SampleAudioFileNewDs : public SampleAudioFile
{
public:
    enum : int32_t { kFlagWholeRange = 1, kFlagBackward = 2 };
    enum : int32_t { kJobUnlock = 1, kJobLock = 2, kJobCacheOnly = 4 };

    struct KeyData
    {
        uint32_t fileNumber;
        uint32_t page;
    };
    class Key;
    class SourceData;
    class DestData;
    class Job;
    class Manager;
    class StreamingScheduler;

    SampleAudioFileNewDs(const VstPath* path, int32_t fileNumber, int32_t diskId, ISampleAudioStreamSource* zone);
    // Another zone's view of an open file of the same path: its own play
    // range, loops and locks, reading the sibling's stream (one read at a
    // time across both), so the file is not opened again.
    SampleAudioFileNewDs(const SampleAudioFileNewDs& sibling, ISampleAudioStreamSource* zone);

    // The last release unlocks the file's pages first; the unlock requests
    // hold references of their own, and the file closes and goes once they are done.
    int32_t decRef() override;

    inline synthcommon::Cache::ICache* getCache();
    void setPlayRange(bool keepWholeRange, bool force);
    bool setLoop(const SampleLoopDescription* description, int32_t index);
    void openForStreaming() override;
    void closeForStreaming() override;
    int32_t getFileNumber() const { return fileNumber; }
    int32_t getDiskId() const { return diskId.load(std::memory_order_relaxed); }
    void setDiskId(int32_t id) { diskId.store(id, std::memory_order_relaxed); }
    // The file on disk this one reads (device and inode when it was opened):
    // a zone shares it only while its path still names that file.
    void setFileIdentity(uint64_t device, uint64_t inode) { identity[0] = device; identity[1] = inode; }
    bool isFile(uint64_t device, uint64_t inode) const { return identity[0] == device && identity[1] == inode; }
    // A page key from the key pool, one reference; null when the pool is out of memory.
    synthcommon::IKey* makePageKey(uint32_t page);
    SourceData* newSourceData();
    DestData* newDestData(float* buffer, int32_t capacity, int32_t destOffset);
    int32_t getPageSizeInBytes() const;
    int32_t getPageCount() const { return pageCount; }
    int32_t getFramesPerPage() const { return framesPerPage; }
    // Null for a first page at or beyond the page count.
    Job* newJob(int32_t firstPage, int32_t flags, int32_t count);
    bool requestPage(int32_t priorityClass, uint32_t order, int32_t page, int32_t flags);
    // [first, last); last below first is the backward range [last, first).
    // Never blocks: false when the request queue is full.
    bool requestPages(int32_t priorityClass, uint32_t order, int32_t first, int32_t last, int32_t flags);
    // Frames the destination took; 0 when the page is not cached. Inline: the
    // render thread calls it for every window it fills.
    inline int32_t readPageFromCache(int32_t page, synthcommon::IData* destination);
    // A cached page's bytes as the file holds them and its frames, kept until
    // held.letGo(); null when the page is not cached. The entry stays
    // remembered after letGo, so that holding the same page again (the next
    // block of a voice) takes no lookup.
    struct HeldPage
    {
        synthcommon::Cache::ICache* cache = nullptr;
        void* entry = nullptr;
        void* last = nullptr;
        int32_t lastPage = -1;
        uint32_t lastGeneration = 0;
        void letGo()
        {
            if (cache) cache->letGo(entry);
            cache = nullptr;
            entry = nullptr;
        }
        // letGo, and another file's page next.
        void forget()
        {
            letGo();
            last = nullptr;
            lastPage = -1;
        }
    };
    const uint8_t* holdPage(int32_t page, int32_t& frames, HeldPage& held);
    // Copies a cached page into buffer from frame offset of the page; the
    // frames held (at most capacity / channels), 0 when not cached.
    int32_t readFramesFromCache(int32_t page, float* buffer, int32_t capacity, int32_t offset);
    void updatePreload(bool onlyIfChanged);
    void unlockAllPages();
    // The pages count as unlocked without a request each: for a cache that
    // is going away with its locks.
    void forgetLockedPages();
    // Whether every page held for the preload has been read into the cache;
    // false while another thread moves the preload. Only tries the lock.
    bool arePreloadPagesCached();
    void unlockPagesOutside(int32_t first, int32_t last);
    void lockPages(int32_t first, int32_t last);
    void lockPreloadPages(int32_t first, int32_t last);
    void requestFollowingPages(int32_t a, int32_t b);
    bool isInMiddleKeyRange() const;

    int32_t pageOf(int64_t frame) const;
    int32_t getPlayStart() const { return playStart; }
    int32_t getPlayEnd() const { return playEnd; }
    int32_t getPreloadPages() const { return preloadPages; }
    bool isBackward() const { return flags & kFlagBackward; }
    SampleAudioLoop* getLoop(int32_t index) const { return index == 0 || index == 1 ? loops[index] : nullptr; }
    bool isPageLocked(int32_t page) const;
    float getHighestSpeed() const;

    // Reads one page for a job; on the executer of the file's disk only.
    int64_t readPageBytes(int32_t page, void* buffer, int64_t bytes);
    // The bytes of the frames the open file has from the page on, at most a
    // page's; one frame's when it has none.
    int64_t pageBytesOf(int32_t page);

    CM_DECLARE_IDENTITY(SampleAudioFileNewDs, AudioFile)

protected:
    ~SampleAudioFileNewDs() override;

private:
    void updateGeometry();
    // Repeats a preload request until the request thread takes it.
    void requestUntilAccepted(int32_t priorityClass, int32_t first, int32_t last, int32_t flags);
    double preloadSeconds() const;

    Manager& manager;
    int32_t fileNumber;
    std::atomic<int32_t> diskId;
    std::atomic<int32_t> playStart { 0 }; // read by the render and streaming threads
    std::atomic<int32_t> playEnd { 0 }; // read by the render and streaming threads
    int32_t preloadMinimum = 0;
    std::atomic<int32_t> preloadPages { 1 }; // read by the render and streaming threads
    std::atomic<int32_t> pageCount { 0 }; // read by the render and streaming threads
    // The pages held for the preload. A zone's edit moves them on whatever
    // thread it is made (a host's parameter call), another thread asks
    // whether they are cached (a resume): every use holds the lock.
    std::vector<bool> lockBits;
    mutable std::recursive_mutex lockBitsLock;
    std::atomic<int32_t> framesPerPage { 1 }; // read by the render and streaming threads
    std::atomic<int32_t> flags { 0 }; // read by the render and streaming threads
    SampleAudioLoop* loops[2] = {};
    ISampleAudioStreamSource* zone;
    int32_t readAhead = 0;
    // One page read at a time, whichever executer runs the job; shared by
    // the files that read one stream.
    std::shared_ptr<std::mutex> readLock;
    uint64_t identity[2] = {};
};

// The page key: {file number, page}, from its own fixed-block pool.
class SampleAudioFileNewDs::Key : public FUnknownImplementation<synthcommon::IKey>
{
public:
    Key(uint32_t fileNumber, uint32_t page)
        : data { fileNumber, page }
    {
    }
    synthcommon::IKey* share() override
    {
        addRef();
        return this;
    }
    int32_t compare(synthcommon::IKey* other) override;
    uint32_t hash() override { return data.fileNumber * 137u + data.page; }
    bool assign(synthcommon::IKey* other);

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);
    static void preallocate(uint32_t count);

    KeyData data;
};

// The raw bytes of one page read from disk; lives in the cache.
class SampleAudioFileNewDs::SourceData : public FUnknownImplementation<synthcommon::IData>
{
public:
    explicit SourceData(SampleAudioFileNewDs* file);
    ~SourceData() override;
    synthcommon::IData* share() override
    {
        addRef();
        return this;
    }
    bool receive(synthcommon::IData*) override { return false; }
    int32_t read(int32_t page);

    uint8_t* buffer = nullptr;
    int32_t framesRead = 0;
    SampleAudioFileNewDs* file;
};

// Converts a cached page into float frames behind what a buffer holds.
class SampleAudioFileNewDs::DestData : public FUnknownImplementation<synthcommon::IData>
{
public:
    DestData() = default;
    // Takes the file's channels and sample format now: a file reads its
    // header once, so they hold as long as it lives.
    void init(SampleAudioFileNewDs* file, float* buffer, int32_t capacity, int32_t pageOffset);
    synthcommon::IData* share() override
    {
        addRef();
        return this;
    }
    bool receive(synthcommon::IData* source) override;

    float* buffer = nullptr;
    SampleAudioFileNewDs* file = nullptr;
    int32_t capacity = 0;
    int32_t capacityFrames = 0;
    int32_t pageOffset = 0;
    int32_t destOffset = 0;
    int32_t framesCopied = 0;
    // Whether the file's frames are 16-bit little-endian values.
    bool readsS16() const { return reader == Reader::s16; }

private:
    enum class Reader : uint8_t { none, s8, u8, s16, s16Swapped, s24le, s24be, s32, s32be, f32, f32be };

    int32_t channels = 0;
    int32_t frameSize = 0;
    Reader reader = Reader::none;
};

// Reads a run of pages of one file into the cache and changes their use counts.
class SampleAudioFileNewDs::Job : public FUnknownImplementation<synthcommon::IJob>
{
public:
    Job(SampleAudioFileNewDs* file, int32_t firstPage, int32_t flags, int32_t count);
    ~Job() override;
    int32_t execute(int32_t keyBegin, int32_t keyEnd) override;
    void merge(synthcommon::IJob* other) override;
    synthcommon::IJob* share() override
    {
        addRef();
        return this;
    }
    synthcommon::IKey* getKey() override;

    SampleAudioFileNewDs* file;
    int32_t firstPage;
    int32_t count;
    int32_t flags;
    int32_t useDelta;
    uint8_t sequence;
};

// Takes page requests from a lock-free ring that any thread may write without
// blocking, cuts them into jobs of at most 32 pages and queues them.
class SampleAudioFileNewDs::StreamingScheduler
{
public:
    static constexpr uint32_t kRingSize = 8192;
    static constexpr int32_t kMaxJobPages = 32;

    struct Request
    {
        SampleAudioFileNewDs* file = nullptr;
        int32_t first = 0;
        int32_t last = 0;
        int32_t priorityClass = 0;
        uint32_t order = 0;
        int32_t flags = kJobCacheOnly;
    };

    StreamingScheduler();
    ~StreamingScheduler();
    StreamingScheduler(const StreamingScheduler&) = delete;
    StreamingScheduler& operator=(const StreamingScheduler&) = delete;

    void start();
    void stop();
    // Never blocks; false when the ring is full. True without queuing while stopped.
    bool push(const Request& request);
    // Has the request thread look at the ring now rather than at its next
    // poll. Not for the render thread of live play.
    void wake() { wakeEvent.signal(); }
    // Published requests the request thread has not taken yet.
    bool hasWaitingRequests() const
    {
        return readReserve.load(std::memory_order_acquire) != writeCommit.load(std::memory_order_acquire);
    }
    int32_t takeQueueLoad(int32_t& scale, int32_t* levels, int32_t count);
    int32_t getExecuterCount() { return jobScheduler->getExecuterCount(); }
    synthcommon::Scheduler::JobSchedulerImp* getJobScheduler() { return jobScheduler; }
    // The request thread's loop.
    int32_t run();
    // Turns one request into jobs (the request thread's work, also for tests).
    void process(const Request& request);
    // An offline render's wait for the streaming work: the waiting requests
    // and queued jobs are done on the calling thread, which holds the jobs'
    // execution lock for reading.
    void runWaitingWorkHere();
    // One request's jobs run on the calling thread; the pages visited.
    int32_t runHere(const Request& request);
    // An offline render's block began: its thread takes the waiting requests
    // itself, so the request thread leaves them while such blocks come.
    void noteOfflineBlock() { offlineBlocks.fetch_add(1, std::memory_order_relaxed); }

private:
    struct Slot
    {
        Request request;
        std::atomic<uint32_t> state { 0 }; // 0 free, 1 written, 2 published, 3 taken
    };
    bool take(Request& out);
    class Thread;

    std::unique_ptr<Thread> thread;

    std::unique_ptr<Slot[]> ring;
    std::atomic<uint32_t> writeReserve { 0 };
    std::atomic<uint32_t> writeCommit { 0 };
    std::atomic<uint32_t> readReserve { 0 };
    std::atomic<uint32_t> readRelease { 0 };
    synthcommon::Scheduler::JobSchedulerImp* jobScheduler;
    std::atomic<int32_t> loadScale { 1 };
    std::atomic<bool> stopRequested { false };
    std::atomic<bool> accepting { true };
    std::atomic<uint32_t> offlineBlocks { 0 };
    bool jobsStarted = false;
    FCondition wakeEvent;
};

// The one object that runs disk streaming: cache, request thread, settings of
// group "DiskStreaming", open files with their numbers and disk ids, and the
// status flags the editor polls.
class SampleAudioFileNewDs::Manager : public synthcommon::ResourceOverloadHandler
{
public:
    static constexpr int32_t kPageSizes[5] = { 16384, 24576, 32768, 65536, 131072 };
    static constexpr int32_t kReadAhead[5] = { 8, 5, 4, 2, 1 };
    static constexpr uint32_t kMaxTotalMb = 4096;
    static constexpr uint32_t kMinTotalMb = 100;
    static constexpr uint32_t kMinCacheMb = 10;

    // Gives the volume name of a path; false when it cannot be told.
    using VolumeResolver = bool (*)(const char* path, std::string& volume);

    static Manager& instance();

    Manager();
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    bool handleOverload(int32_t kind) override;
    bool isRunning();
    void restart(uint32_t& totalMb, uint32_t& cacheMb, int32_t row);
    void stop();
    int32_t setPageSizeIndex(int32_t row);
    int32_t getPageSizeIndex() const { return pageSizeIndex.load(std::memory_order_relaxed); }
    int32_t getPageSizeInBytes() const { return kPageSizes[getPageSizeIndex()]; }
    int32_t getPageSizeCount() const { return 5; }
    void setMemoryLimits(uint32_t& totalMb, uint32_t& cacheMb);
    void clampLimits(uint32_t& totalMb, uint32_t& cacheMb);
    uint32_t getTotalMemoryMb();
    uint32_t getCacheSizeMb();
    uint32_t getLockedMemoryMb();
    uint32_t getFreePages();
    uint32_t getPhysicalMemoryMb();
    uint32_t mbToPages(uint32_t mb) const;
    uint32_t pagesToMb(uint64_t pages) const;

    SampleAudioFileNewDs* openFile(const char* path, ISampleAudioStreamSource* zone);
    void closeFile(SampleAudioFileNewDs*& file);
    StreamingScheduler* getScheduler() { return scheduler.get(); }
    synthcommon::Cache::ICache* getCache() { return cache.load(std::memory_order_acquire); }
    // Counts the caches made: an entry remembered from an earlier one is not
    // to be touched.
    uint32_t getCacheGeneration() const { return cacheGeneration.load(std::memory_order_acquire); }
    int32_t getQueueLoad(int32_t& scale, int32_t* levels, int32_t count);

    void beginLoad();
    void endLoad();
    // Holds the execution lock and enters the loading state while it lives.
    class ExecutionHold
    {
    public:
        ExecutionHold();
        ~ExecutionHold();
        ExecutionHold(const ExecutionHold&) = delete;
        ExecutionHold& operator=(const ExecutionHold&) = delete;
    };
    std::unique_ptr<ExecutionHold> holdExecution() { return std::make_unique<ExecutionHold>(); }
    bool isLoading() const { return loadingState.load() != 0; }

    // An offline render waiting for a page it asked for sleeps until a job
    // cached pages (or `micros` passed). The count is read before the cache
    // is looked at, so a page cached in between ends the wait at once.
    uint64_t getCachedCount() const { return cachedCount.load(std::memory_order_acquire); }
    void waitForCached(uint64_t seen, int64_t micros);
    // An offline render reads a page it would wait for itself, as a job
    // would: on one core the way through the streaming threads and back costs
    // several thread switches a page. False when the jobs are held (a load on
    // another thread) or the page could not be cached.
    bool readPageHere(SampleAudioFileNewDs* file, int32_t page) { return readPagesHere(file, page, page + 1); }
    // Pages [first, last) (a backward range when last < first), as a request would read them.
    bool readPagesHere(SampleAudioFileNewDs* file, int32_t first, int32_t last);
    // The same for all the streaming work waiting now; false when the jobs
    // are held. The streaming threads may take part of it meanwhile.
    bool runWaitingWorkHere();
    void beginPageWait() { pageWaiters.fetch_add(1, std::memory_order_seq_cst); }
    void endPageWait() { pageWaiters.fetch_sub(1, std::memory_order_seq_cst); }
    // A render ahead of the clock waits the same way, but takes no lock: it
    // sleeps on a semaphore that each job caching pages releases once for
    // every such waiter.
    void beginPageWaitWithoutLock()
    {
        lockFreeWaiters.fetch_add(1, std::memory_order_seq_cst);
        beginPageWait();
    }
    void endPageWaitWithoutLock()
    {
        endPageWait();
        // The last waiter takes what the others left: a later wait would
        // otherwise end at once for each.
        if (lockFreeWaiters.fetch_sub(1, std::memory_order_seq_cst) == 1)
            while (lockFreeArrival.try_acquire()) {
            }
    }
    void waitForCachedWithoutLock(uint64_t seen, int64_t micros);
    // The streaming threads, after a job cached pages: wakes the waiting
    // renders, if any (live play has none).
    void notePagesCached();

    // Render thread: a page was missing.
    void reportDropout();
    bool takeDropoutFlag();
    void notePageRead() { pagesRead.fetch_add(1, std::memory_order_relaxed); }
    bool takePagesReadFlag() { return pagesRead.exchange(0) != 0; }
    bool isWarmEnabled() const { return warmEnabled.load(std::memory_order_relaxed); }
    void addWarmPages(uint32_t n);

    // The settings group; the manager keeps its own until one is given.
    void setSettings(FDefaults* group);
    // Null restores the file system's volume names.
    void setVolumeResolver(VolumeResolver resolver);
    int32_t getOverloadCount() const { return overloadCount.load(); }
    static int32_t getOverloadKinds();
    // Whether an allocation failed for good (the reserve is gone).
    bool allocationFailed() const { return !reserveHeld.load(); }
    int32_t getDiskIdOf(const char* path);
    // Streamed audio files open at the moment (for the statistics).
    int32_t getOpenFileCount();

private:
    struct OpenRecord
    {
        int32_t count = 0;
        std::string path;
        std::vector<SampleAudioFileNewDs*> files;
    };
    int32_t diskIdLocked(const char* path);
    int32_t readSetting(const char* key, int32_t fallback);
    void writeSetting(const char* key, int32_t value);

    std::atomic<int32_t> pageWaiters { 0 };
    std::atomic<uint64_t> cachedCount { 0 };
    std::mutex arrivalLock;
    std::condition_variable arrival;
    std::atomic<int32_t> lockFreeWaiters { 0 };
    std::counting_semaphore<> lockFreeArrival { 0 };
    std::atomic<int32_t> loadingState { 0 };
    std::atomic<int64_t> loadingStart { 0 };
    std::map<std::string, int32_t> fileNumbers;
    std::map<std::string, int32_t> diskIds;
    std::map<int32_t, OpenRecord> openFiles;
    std::unique_ptr<StreamingScheduler> scheduler;
    std::atomic<synthcommon::Cache::ICache*> cache { nullptr };
    std::atomic<uint32_t> cacheGeneration { 0 };
    std::recursive_mutex lock;
    uint64_t openCount = 0;
    std::atomic<int32_t> pageSizeIndex { 2 };
    std::atomic<int32_t> pagesRead { 0 };
    std::atomic<bool> dropout { false };
    std::atomic<bool> restarting { false };
    std::atomic<int32_t> overloadCount { 0 };
    std::atomic<int32_t> loadNesting { 0 };
    uint32_t warmTotal = 0;
    FRwLock warmLock;
    std::atomic<bool> warmEnabled { true };
    void* reserve = nullptr;
    std::atomic<bool> reserveHeld { false };
    bool converterLoaded = false;
    FDefaults* settings = nullptr;
    FDefaults* ownSettings = nullptr;
    VolumeResolver volumeResolver;
    uint32_t physicalMb = 0;
};

inline synthcommon::Cache::ICache* SampleAudioFileNewDs::getCache() { return manager.getCache(); }

inline int32_t SampleAudioFileNewDs::readPageFromCache(int32_t page, synthcommon::IData* destination)
{
    synthcommon::Cache::ICache* cache = getCache();
    if (!cache || page < 0 || page >= pageCount) return 0;
    // A key on the stack: the render thread must not take a pool block it
    // cannot be sure is warm.
    Key key { uint32_t(fileNumber), uint32_t(page) };
    if (!cache->lookup(&key, destination)) return 0;
    return static_cast<DestData*>(destination)->framesCopied;
}
