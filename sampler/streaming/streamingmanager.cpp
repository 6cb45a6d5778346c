/*
 * Streams sample files from disk into a page cache for playback. Page requests go into a lock-free
 * ring; the scheduler's thread takes them out, cuts them into jobs of limited size and queues
 * these by priority class and disk, while an offline render can run the same work on its own
 * thread. The manager owns the cache, the scheduler, the memory limits and the tables of open
 * files and disk ids, guarded by one recursive lock. The first openFile starts the cache and the
 * threads through restart, and stop saves the limits before tearing them down. Waiters for pages
 * follow a counter that moves as pages arrive.
 */
#include "framework/core/fdefaults.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fpath.h"
#include "framework/files/fresourcearchive.h"
#include "platform/sys/clock.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/loadfileinfo.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/vstsamplememory.h"
#include "sampler/streaming/sampleaudiofilenewds.h"
#include "synthcommon/cache/cachers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

using DsMgrFile = SampleAudioFileNewDs;

// The request thread and its scheduler

class DsMgrFile::StreamingScheduler::Thread : public FThread
{
public:
    explicit Thread(StreamingScheduler* o)
        : owner(o)
    {
    }
    int32_t run() override { return owner->run(); }

private:
    // Not owned. The scheduler joins this thread in stop(), which its destructor calls first, so
    // the pointer outlives run().
    StreamingScheduler* owner;
};

DsMgrFile::StreamingScheduler::StreamingScheduler()
    : ring(new Slot[kRingSize])
    , jobScheduler(new synthcommon::Scheduler::JobSchedulerImp)
{
}

// Requests still in the ring after stop() each hold a file reference from push, so they are taken
// out and released here before the job scheduler goes.
DsMgrFile::StreamingScheduler::~StreamingScheduler()
{
    stop();
    Request r;
    while (take(r))
        if (r.file) r.file->release();
    jobScheduler->release();
}

// Adds a request from any thread without a lock. A slot's state goes 0 free, 1 written, 2
// published, 3 taken and back to 0. False means the ring is full and nothing was stored, so the
// caller may try again.
bool DsMgrFile::StreamingScheduler::push(const Request& request)
{
    // While stopped, the request is dropped but reported as accepted, so that callers do not keep
    // retrying.
    if (!accepting.load(std::memory_order_acquire)) return true;
    uint32_t reserve = writeReserve.load(std::memory_order_acquire);
    for (;;) {
        // The counters run freely and wrap; the unsigned difference stays right across the wrap:
        // reserve 5 and release 0xFFFFFFFD give 8 slots in use. The ring counts as full 8 slots
        // early.
        if (reserve - readRelease.load(std::memory_order_acquire) >= kRingSize - 8) return false;
        if (writeReserve.compare_exchange_weak(reserve, reserve + 1, std::memory_order_acq_rel)) break;
    }
    // The mask keeps the low bits of the counter, so kRingSize has to be a power of two.
    Slot& slot = ring[reserve & (kRingSize - 1)];
    slot.request = request;
    // The reference must exist before the state becomes 1: from then on another pusher may publish
    // the slot, and a reader may take the request and release the file.
    if (request.file) request.file->addRef();
    slot.state.store(1, std::memory_order_release);
    // Publish every written slot in order, from the commit counter on.
    for (;;) {
        uint32_t commit = writeCommit.load(std::memory_order_acquire);
        if (commit == writeReserve.load(std::memory_order_acquire)) break;
        uint32_t one = 1;
        // Stops at a slot that is reserved but not yet written; its own pusher will carry on from
        // there. If slot 5 is written before slot 4, the pusher of 5 stops at 4, and the pusher of
        // 4 then publishes both.
        if (!ring[commit & (kRingSize - 1)].state.compare_exchange_strong(one, 2, std::memory_order_acq_rel)) break;
        writeCommit.compare_exchange_strong(commit, commit + 1, std::memory_order_acq_rel);
    }
    return true;
}

// Takes the oldest published request; more than one thread may call it at once. The file reference
// made by push passes to the caller, who has to release it.
bool DsMgrFile::StreamingScheduler::take(Request& out)
{
    bool got = false;
    uint32_t read = readReserve.load(std::memory_order_acquire);
    // A failed exchange reloads read, so the loop tries the next slot or ends once it has caught
    // up with the commit counter.
    while (read != writeCommit.load(std::memory_order_acquire)) {
        if (readReserve.compare_exchange_weak(read, read + 1, std::memory_order_acq_rel)) {
            Slot& slot = ring[read & (kRingSize - 1)];
            out = slot.request;
            slot.request = Request();
            slot.state.store(3, std::memory_order_release);
            got = true;
            break;
        }
    }
    // Frees taken slots in ring order, the mirror of publishing in push. A slot taken but not yet
    // marked 3 holds up the ones after it until some later pass, and push counts them as in use
    // until then.
    for (;;) {
        uint32_t release = readRelease.load(std::memory_order_acquire);
        if (release == readReserve.load(std::memory_order_acquire)) break;
        uint32_t three = 3;
        if (!ring[release & (kRingSize - 1)].state.compare_exchange_strong(three, 0, std::memory_order_acq_rel)) break;
        readRelease.compare_exchange_strong(release, release + 1, std::memory_order_acq_rel);
    }
    return got;
}

namespace {

// A request's jobs of at most `most` pages, its first pages first, each
// given to `take` with its place among them; none where the file makes none.
template <typename Take>
void dsEachJob(const DsMgrFile::StreamingScheduler::Request& r, int32_t most, Take take)
{
    // The range is half open whichever way it runs: first 20 and last 4 cover pages 4 to 19.
    const int32_t lo = std::min(r.first, r.last);
    const int32_t hi = std::max(r.first, r.last);
    int32_t k = 0;
    // The place k advances even when the file makes no job for a piece, so the order process
    // derives from it still matches the page position.
    for (int32_t p = lo; p < hi; p += most, ++k)
        if (DsMgrFile::Job* job = r.file->newJob(p, r.flags, std::min(hi - p, most))) {
            take(job, k);
            job->release();
        }
}

// Runs `work` under the jobs' execution lock for reading, as an executer runs
// a job; false, without running it, while a load on another thread holds it.
template <typename Work>
bool dsRunAsExecuter(Work work)
{
    FRwLock& jobs = synthcommon::Scheduler::gLockToStopExecution();
    if (!jobs.tryLockRead()) return false;
    work();
    jobs.unlockRead();
    return true;
}

} // namespace

// Queues a request's jobs under a key that joins priority class and disk, so each disk's work
// stays apart from the others'. The caller keeps its file reference and releases it afterwards.
void DsMgrFile::StreamingScheduler::process(const Request& r)
{
    if (!r.file) return;
    const int32_t classKey = r.priorityClass + r.file->getDiskId() * synthcommon::Scheduler::kDiskStride;
    // A forward request serves its first pages first, a backward one its last.
    uint32_t order = r.order;
    int32_t step = -kMaxJobPages;
    if (r.last < r.first) {
        // Lowers the start by the range's length, then climbs with the page. With kMaxJobPages at
        // 8, a request from 20 back to 4 gives the job at page 4 order - 16 and the one at 12
        // order - 8; a forward request gives order, order - 8 and so on.
        order -= uint32_t(r.first - r.last);
        step = kMaxJobPages;
    }
    dsEachJob(r, kMaxJobPages, [&](Job* job, int32_t k) {
        jobScheduler->addJob(job, { classKey, order + uint32_t(step) * uint32_t(k) });
    });
}

// Returns the sum of what the jobs' execute calls report, which readPagesHere takes as success
// when it is above zero.
int32_t DsMgrFile::StreamingScheduler::runHere(const Request& r)
{
    // Run at once rather than queued: queuing would wake an executer only to
    // race it for the jobs.
    int32_t visited = 0;
    if (r.file) dsEachJob(r, kMaxJobPages, [&](Job* job, int32_t) { visited += job->execute(0, 0); });
    return visited;
}

// Empties the ring first, running those requests directly, then runs the jobs that had already
// been queued for the executers. The references that came with each request and each picked job
// are released here.
void DsMgrFile::StreamingScheduler::runWaitingWorkHere()
{
    Request r;
    while (take(r)) {
        if (!r.file) continue;
        runHere(r);
        r.file->release();
    }
    while (synthcommon::IJob* job = jobScheduler->pickAnyJob()) {
        job->execute(0, 0);
        job->release();
    }
}

int32_t DsMgrFile::StreamingScheduler::run()
{
    // While an offline render's blocks come, its thread takes the requests
    // at each block's start: polling here too would only race it for them
    // and wake an executer on its core. A wake has them taken at once, and
    // so do the polls once the blocks stop coming.
    constexpr int32_t kOfflinePollMs = 10;
    // A counter that differs from the last look means blocks are still coming. Then the thread
    // sleeps up to 10 ms instead of taking requests, unless the last wait ended in a wake.
    uint32_t seenBlocks = offlineBlocks.load(std::memory_order_relaxed);
    bool woken = false;
    for (;;) {
        const uint32_t blocks = offlineBlocks.load(std::memory_order_relaxed);
        if (!woken && blocks != seenBlocks) {
            seenBlocks = blocks;
            if (stopRequested.load(std::memory_order_acquire)) break;
            woken = wakeEvent.timedWait(kOfflinePollMs);
            continue;
        }
        Request r;
        if (!take(r)) {
            // Looked at only when the ring is empty, so on this path the waiting requests are
            // still processed before the thread ends.
            if (stopRequested.load(std::memory_order_acquire)) break;
            woken = wakeEvent.timedWait(1);
            continue;
        }
        process(r);
        if (r.file) r.file->release();
    }
    return 0;
}

// Can be called again after stop, or while already running. The stop flag is cleared before the
// thread is made, or it could leave at once, and requests are accepted only when everything is up.
void DsMgrFile::StreamingScheduler::start()
{
    if (!jobsStarted) jobScheduler->start();
    jobsStarted = true;
    stopRequested.store(false);
    if (!thread) {
        thread = std::make_unique<Thread>(this);
        thread->setPriority(1);
        thread->start("BriselDS: StreamingScheduler");
    }
    accepting.store(true);
}

// The order matters: refuse new requests, end the request thread, then shut down the job
// scheduler, since process still adds jobs to it until the thread has been joined.
void DsMgrFile::StreamingScheduler::stop()
{
    accepting.store(false);
    if (thread) {
        stopRequested.store(true);
        wakeEvent.signal();
        if (!thread->join(-1)) thread->cancel();
        thread.reset();
    }
    if (jobsStarted) jobScheduler->shutdown();
    jobsStarted = false;
}

// Sums the queue peaks of three classes and keeps a display scale that follows them. The scale
// handed out is the one from before this call: with 500 stored and a sum of 620, the caller gets
// 500 and the next call 720. An idle queue resets it to 500.
int32_t DsMgrFile::StreamingScheduler::takeQueueLoad(int32_t& scale, int32_t* levels, int32_t count)
{
    int32_t old = loadScale.load();
    int32_t sum = 0;
    for (int32_t c = 0; c < 3; ++c) {
        int32_t v = jobScheduler->takeQueuePeak(c);
        if (levels && c < count) levels[c] = v;
        sum += v;
    }
    scale = old;
    if (old < sum) loadScale.store(sum + 100);
    else if (sum == 0) loadScale.store(500);
    return sum;
}

// The manager

namespace {

std::atomic<int32_t> gDsOverloadKinds { 0 };
// Raised before use, so file numbers start at 1, and a path closed and opened again gets a new
// number.
std::atomic<int32_t> gDsLastFileNumber { 0 };
// Not atomic: it is touched only with the manager's lock held.
int32_t gDsNextDiskId = 0;
std::atomic<int32_t> gDsExecutionHolders { 0 };

// The native path of the file that holds an archive URL's entry: the mounted
// archive's own file. False for other paths and for archives not mounted.
bool dsArchiveFileOf(const char* path, std::string& file)
{
    if (!path || std::strncmp(path, "archive://", 10) != 0) return false;
    ArchiveLocation location;
    VstUrl url(path);
    // Held while the entry is read: an unmount on another thread waits.
    FVstFileSystem::lockArchives();
    bool found = FVstFileSystem::parseArchiveUrl(location, url) && location.entry && location.entry->archive;
    auto* own = found ? cmCast<FNPath>(location.entry->archive->getPath()) : nullptr;
    // Copied while the archives are locked; after the unlock the pointer is only compared with
    // null, not followed.
    if (own) file = own->getNativePath().text();
    FVstFileSystem::unlockArchives();
    return own && !file.empty();
}

// The volume of a path: its name from the file system; without one, the
// device that holds it. An archive URL that comes here belongs to no mounted archive.
bool dsVolumeOfPath(const char* path, std::string& volume)
{
    if (!path || std::strncmp(path, "archive://", 10) == 0) return false;
    if (gFileSystem) {
        FPath p(path, FPath::kFile);
        FTypes::String name;
        if (gFileSystem->getVolumeName(&p, name)) {
            volume = name.text();
            return true;
        }
    }
    struct stat st;
    if (!VstLoadFileInfo::look(path, st, true)) return false;
    char text[64];
    // The prefix marks the name as a device number, for volumes the file system gives no name.
    std::snprintf(text, sizeof text, "dev:%llu", static_cast<unsigned long long>(st.st_dev));
    volume = text;
    return true;
}

} // namespace

DsMgrFile::Manager& DsMgrFile::Manager::instance()
{
    // What the manager's destruction at exit still uses is made before it,
    // so it is destroyed after it.
    static const bool madeFirst = [] {
        synthcommon::Scheduler::gLockToStopExecution();
        platform::sys::currentClock();
        platform::sys::systemClock();
        return true;
    }();
    (void)madeFirst;
    static Manager manager;
    return manager;
}

DsMgrFile::Manager::Manager()
    : warmLock("SampleAudioFileNewDs::Manager::warmLock")
    , volumeResolver(dsVolumeOfPath)
{
    // One megabyte kept aside, which handleOverload frees when memory runs out so that the failed
    // allocation can be tried again.
    reserve = std::malloc(1048576);
    reserveHeld.store(reserve != nullptr);
    Key::preallocate(10000);
    ownSettings = new FDefaults("DiskStreaming");
    settings = ownSettings;
}

DsMgrFile::Manager::~Manager()
{
    // Has to come first: stop() writes the limits through the settings and needs both the
    // scheduler and the cache alive.
    stop();
    scheduler.reset();
    std::free(reserve);
    if (ownSettings) ownSettings->release();
}

// Null restores the built-in resolver. Disk ids already given out stay as they are until restart
// clears the table.
void DsMgrFile::Manager::setVolumeResolver(VolumeResolver resolver)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    volumeResolver = resolver ? resolver : dsVolumeOfPath;
}

int32_t DsMgrFile::Manager::getOverloadKinds() { return gDsOverloadKinds.load(); }

// Null goes back to the manager's own group. No reference is taken, so a group passed in has to
// stay alive while it is set, including for the writes in stop().
void DsMgrFile::Manager::setSettings(FDefaults* group)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    settings = group ? group : ownSettings;
}

int32_t DsMgrFile::Manager::readSetting(const char* key, int32_t fallback)
{
    int32_t v = fallback;
    if (settings && settings->getInt(key, v)) return v;
    return fallback;
}

void DsMgrFile::Manager::writeSetting(const char* key, int32_t value)
{
    if (settings) settings->setInt(key, value);
}

// Records the kind as a bit and tells the caller whether a retry makes sense. Kind 2, which
// openFile reports for a failed allocation, gets one retry paid for by the reserve; the exchange
// lets a single thread free it.
bool DsMgrFile::Manager::handleOverload(int32_t kind)
{
    gDsOverloadKinds.fetch_or(kind);
    overloadCount.fetch_add(1);
    if (kind == 2) {
        // The reserve goes once; the caller may retry after that too.
        if (reserveHeld.exchange(false)) {
            std::free(reserve);
            reserve = nullptr;
            return true;
        }
        return false;
    }
    return true;
}

int32_t DsMgrFile::Manager::getOpenFileCount()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return int32_t(openFiles.size());
}

void DsMgrFile::Manager::notePagesCached()
{
    // A read-modify-write, so it pairs with the waiter's count before its
    // look at the cache: either the waiter sees the page or it is counted
    // here. (A fence would do on the processor, but the race checker cannot
    // follow fences.)
    if (pageWaiters.fetch_add(0, std::memory_order_seq_cst) == 0) return;
    {
        // Counting under the lock closes the gap between a waiter's test of the count and its
        // sleep; without it the notify could fall in between and be lost.
        std::lock_guard<std::mutex> hold(arrivalLock);
        cachedCount.fetch_add(1, std::memory_order_release);
    }
    arrival.notify_all();
    // A token a waiter does not take ends a later wait early: it looks again.
    if (const int32_t n = lockFreeWaiters.load(std::memory_order_seq_cst); n > 0)
        lockFreeArrival.release(n);
}

// Waits on a semaphore, so it does not touch arrivalLock. It can return early on a leftover token
// or at the timeout, and gives no result, so the caller has to look at the cache again.
void DsMgrFile::Manager::waitForCachedWithoutLock(uint64_t seen, int64_t micros)
{
    if (getCachedCount() == seen)
        (void)lockFreeArrival.try_acquire_for(std::chrono::microseconds(micros));
}

// Pass in the count read before looking at the cache. A page counted since then makes the wait end
// at once, and wakeups without a new page are slept through until the time is up.
void DsMgrFile::Manager::waitForCached(uint64_t seen, int64_t micros)
{
    std::unique_lock<std::mutex> hold(arrivalLock);
    arrival.wait_for(hold, std::chrono::microseconds(micros), [&] { return getCachedCount() != seen; });
}

// Reads pages on the calling thread. False covers a manager that is not running, a load holding
// the execution lock, and jobs that report nothing. The request takes no reference, so the
// caller's file must live through the call.
bool DsMgrFile::Manager::readPagesHere(SampleAudioFileNewDs* file, int32_t first, int32_t last)
{
    if (!file || !scheduler || !isRunning()) return false;
    StreamingScheduler::Request r;
    r.file = file;
    r.first = first;
    r.last = last;
    bool cached = false;
    return dsRunAsExecuter([&] { cached = scheduler->runHere(r) > 0; }) && cached;
}

// True means the execution lock was obtained, even if no work was waiting.
bool DsMgrFile::Manager::runWaitingWorkHere()
{
    return scheduler && isRunning() && dsRunAsExecuter([&] { scheduler->runWaitingWorkHere(); });
}

bool DsMgrFile::Manager::isRunning()
{
    return getCache() && scheduler && !restarting.load();
}

// Rounds down and caps at the 32-bit maximum. With 64 KB pages, 100 MB are 1600 pages.
uint32_t DsMgrFile::Manager::mbToPages(uint32_t mb) const
{
    // In 64 bits: 4096 MB and more would wrap in 32.
    const uint64_t pages = (uint64_t(mb) << 20) / uint64_t(getPageSizeInBytes());
    return pages > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(pages);
}

// Rounds to the nearest megabyte: 1608 pages of 64 KB are 100.5 MB and give 101.
uint32_t DsMgrFile::Manager::pagesToMb(uint64_t pages) const
{
    double mb = double(pages) * getPageSizeInBytes() / 1048576.0 + 0.5;
    return mb >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(mb);
}

uint32_t DsMgrFile::Manager::getPhysicalMemoryMb()
{
    // Zero stands for not yet known, so a failed query is tried again next time; clampLimits skips
    // its physical limit while it is zero.
    if (!physicalMb) physicalMb = uint32_t(std::min<int64_t>(VstSampleMemory::physicalMemorySize() >> 20, 0xFFFFFFFF));
    return physicalMb;
}

void DsMgrFile::Manager::clampLimits(uint32_t& total, uint32_t& cacheMb)
{
    if (total > kMaxTotalMb) total = kMaxTotalMb;
    if (total < kMinTotalMb) total = kMinTotalMb;
    uint32_t physical = getPhysicalMemoryMb();
    if (physical && cacheMb > physical) cacheMb = physical;
    if (cacheMb < kMinCacheMb) cacheMb = kMinCacheMb;
    double l = 0.9 * total;
    uint32_t limit = l <= 0 ? 0 : l >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(l);
    // Applied last, so it wins over the cache minimum, and a tenth of the total stays for locked
    // pages. A total of 1000 with a cache of 950 becomes 900 and leaves 100.
    if (mbToPages(cacheMb) >= mbToPages(limit)) cacheMb = limit;
}

uint32_t DsMgrFile::Manager::getTotalMemoryMb()
{
    auto* c = getCache();
    return c ? pagesToMb(c->getTotalPages()) : 0;
}

uint32_t DsMgrFile::Manager::getCacheSizeMb()
{
    auto* c = getCache();
    return c ? pagesToMb(c->getCachePages()) : 0;
}

uint32_t DsMgrFile::Manager::getLockedMemoryMb()
{
    auto* c = getCache();
    return c ? pagesToMb(c->getLockedPages()) : 0;
}

uint32_t DsMgrFile::Manager::getFreePages()
{
    auto* c = getCache();
    if (!c) return 0;
    uint32_t all = c->getCachePages() + c->getLockedPages();
    uint32_t used = c->getUsedPages();
    // Usage above the two limits counts as no free pages instead of wrapping below zero.
    return all > used ? all - used : 0;
}

// Brings cache, scheduler and disk ids up from the settings. The arguments are only fallbacks for
// values not stored, and both come back clamped to what is really used.
void DsMgrFile::Manager::restart(uint32_t& total, uint32_t& cacheMb, int32_t row)
{
    stop();
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (row < 0 || row > 4) row = 2;
    total = uint32_t(readSetting("MaxTotalMemoryInMb", int32_t(total)));
    cacheMb = uint32_t(readSetting("MaxCacheSizeInMb", int32_t(cacheMb)));
    clampLimits(total, cacheMb);
    int32_t bytes = readSetting("PageSizeInByte", kPageSizes[row]);
    // Takes the first size that is at least the stored one, which relies on kPageSizes rising; a
    // value above the first four falls to the last row.
    int32_t index = 4;
    for (int32_t r = 0; r < 4; ++r)
        if (kPageSizes[r] >= bytes) {
            index = r;
            break;
        }
    pageSizeIndex.store(index);
    if (!converterLoaded) {
        SampleAudioFile::loadConverter();
        converterLoaded = true;
    }
    // The subtraction cannot wrap, because clampLimits has kept the cache below the total.
    auto* c = new synthcommon::Cache::CacheRS(mbToPages(cacheMb), mbToPages(total - cacheMb));
    c->setOverloadHandler(this);
    // Raised before the pointer is stored, so a thread that loads the new cache with acquire order
    // also sees the new generation.
    cacheGeneration.fetch_add(1, std::memory_order_acq_rel);
    cache.store(c, std::memory_order_release);
    if (!scheduler) scheduler = std::make_unique<StreamingScheduler>();
    scheduler->start();
    // Ids are numbered anew from 0, so every open file gets a fresh one from its recorded path.
    // This needs the scheduler in place, since diskIdLocked adds executers to it.
    diskIds.clear();
    gDsNextDiskId = 0;
    for (auto& [number, record] : openFiles) {
        if (record.files.empty()) continue;
        int32_t id = diskIdLocked(record.path.c_str());
        for (SampleAudioFileNewDs* f : record.files) {
            f->setDiskId(id);
            f->updatePreload(false);
        }
    }
}

void DsMgrFile::Manager::stop()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto* c = getCache();
    if (!scheduler || !c) return;
    // The sizes are read back from the live cache, so they must be saved before it goes. A
    // following restart picks them up again.
    writeSetting("MaxCacheSizeInMb", int32_t(getCacheSizeMb()));
    writeSetting("MaxTotalMemoryInMb", int32_t(getTotalMemoryMb()));
    writeSetting("PageSizeInByte", getPageSizeInBytes());
    // The cache and its locks go below: an unlock request for every locked
    // page would only keep the streaming threads busy on the way out.
    for (auto& [number, record] : openFiles)
        for (SampleAudioFileNewDs* f : record.files)
            f->forgetLockedPages();
    scheduler->stop();
    c->setOverloadHandler(nullptr);
    // Cleared before the reference is dropped, so that getCache no longer hands out a cache on its
    // way out.
    cache.store(nullptr, std::memory_order_release);
    c->release();
    if (converterLoaded) {
        SampleAudioFile::unloadConverter();
        converterLoaded = false;
    }
}

int32_t DsMgrFile::Manager::setPageSizeIndex(int32_t row)
{
    if (row < 0 || row > 4) return 0;
    std::lock_guard<std::recursive_mutex> guard(lock);
    restarting.store(true);
    uint32_t total = getTotalMemoryMb();
    uint32_t cacheMb = getCacheSizeMb();
    stop();
    pageSizeIndex.store(row);
    // Must follow stop(), which writes the old page size under the same key, and precede restart,
    // which reads it back.
    writeSetting("PageSizeInByte", kPageSizes[row]);
    restart(total, cacheMb, row);
    restarting.store(false);
    return 0;
}

// Resizes the live cache without a restart; without a cache only the clamped values are returned.
// While it runs, isRunning is false, so reads on callers' threads are refused.
void DsMgrFile::Manager::setMemoryLimits(uint32_t& total, uint32_t& cacheMb)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    clampLimits(total, cacheMb);
    auto* c = getCache();
    if (!c) return;
    restarting.store(true);
    c->setCachePages(mbToPages(cacheMb));
    // Uses the size the cache really took, not the one asked for, and gives the rest of the total
    // to locked pages.
    uint32_t cachePart = getCacheSizeMb();
    c->setLockCapacity(mbToPages(total > cachePart ? total - cachePart : 0));
    restarting.store(false);
}

// Call with the manager's lock held. A path whose volume cannot be found shares the id of the
// table's first entry, or gets 0 when the table is empty.
int32_t DsMgrFile::Manager::diskIdLocked(const char* path)
{
    std::string name = "###not defined id###";
    bool found = false;
    if (!diskIds.empty()) {
        name = diskIds.begin()->first;
        found = true;
    }
    std::string volume;
    // An entry of a content archive lives on the disk of the archive's file.
    std::string archiveFile;
    if (dsArchiveFileOf(path, archiveFile)) path = archiveFile.c_str();
    if (volumeResolver && volumeResolver(path, volume)) {
        name = volume;
        found = true;
    }
    if (!found) return 0;
    auto it = diskIds.find(name);
    if (it != diskIds.end()) return it->second;
    if (diskIds.empty()) gDsNextDiskId = 0;
    int32_t id = gDsNextDiskId++;
    diskIds[name] = id;
    // The first volume gets id 0 and no executer is added for it here; a second volume gets id 1
    // and an executer of its own.
    if (id != 0 && scheduler) scheduler->getJobScheduler()->addExecuter(id, true);
    return id;
}

int32_t DsMgrFile::Manager::getDiskIdOf(const char* path)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return diskIdLocked(path);
}

SampleAudioFileNewDs* DsMgrFile::Manager::openFile(const char* path, ISampleAudioStreamSource* zone)
{
    if (!path) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Only the first open starts streaming. If stop() is called while files are open, later opens
    // leave it stopped until restart is called or the count is back at zero.
    if (openCount++ == 0 && !isRunning()) {
        uint32_t total = kMaxTotalMb, cacheMb = 100;
        restart(total, cacheMb, 2);
    }
    auto num = fileNumbers.find(path);
    int32_t number = num != fileNumbers.end() ? num->second : (fileNumbers[path] = ++gDsLastFileNumber);
    OpenRecord& record = openFiles[number];
    if (record.path.empty()) record.path = path;
    ++record.count;
    // Zones of one sample share its open file: the file is opened and its
    // header read once however many zones play it. Only while the path still
    // names that file: one moved, removed or replaced is opened anew (and so
    // missed and searched for), as it was before it was shared.
    struct stat now {};
    const bool there = VstLoadFileInfo::look(path, now, true);
    SampleAudioFileNewDs* sibling = nullptr;
    for (SampleAudioFileNewDs* f : record.files)
        if (there && (f->getState() & AudioFile::kStateOpen) && f->getHandler() && f->getHandler()->getStream()
            && f->isFile(uint64_t(now.st_dev), uint64_t(now.st_ino))) {
            sibling = f;
            break;
        }
    const int32_t disk = sibling ? sibling->getDiskId() : diskIdLocked(path);
    VstPath vp(path);
    SampleAudioFileNewDs* file = nullptr;
    for (;;) {
        try {
            file = sibling ? new SampleAudioFileNewDs(*sibling, zone) : new SampleAudioFileNewDs(&vp, number, disk, zone);
            break;
        } catch (const std::bad_alloc&) {
            // The first failure frees the reserve and tries again; once that is spent, file stays
            // null and the counts and tables are put back below.
            if (!handleOverload(2)) break;
        }
    }
    if (!file) {
        if (--record.count == 0) {
            openFiles.erase(number);
            fileNumbers.erase(path);
        }
        --openCount;
        return nullptr;
    }
    // The identity is what isFile compares when another zone opens this path, so it is set only if
    // the file was found.
    if (!sibling && there)
        file->setFileIdentity(uint64_t(now.st_dev), uint64_t(now.st_ino));
    file->openForStreaming();
    record.files.push_back(file);
    return file;
}

void DsMgrFile::Manager::closeFile(SampleAudioFileNewDs*& file)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!file) return;
    auto it = openFiles.find(file->getFileNumber());
    if (it != openFiles.end()) {
        auto& files = it->second.files;
        files.erase(std::remove(files.begin(), files.end(), file), files.end());
        if (--it->second.count <= 0) {
            // The path lives in the record, so the number is erased before the record is.
            fileNumbers.erase(it->second.path);
            openFiles.erase(it);
        }
    }
    SampleAudioFileNewDs* f = file;
    file = nullptr;
    f->release();
    if (openCount > 0) --openCount;
}

int32_t DsMgrFile::Manager::getQueueLoad(int32_t& scale, int32_t* levels, int32_t count)
{
    if (!scheduler) return 0;
    int32_t sum = scheduler->takeQueueLoad(scale, levels, count);
    // A load started by ExecutionHold counts as over once the queues are nearly empty and more
    // than two seconds have passed since it began. Until a call finds that, dropouts stay
    // unreported.
    if (loadingState.load() == 1 && sum < 10
        && platform::sys::currentClock().nowNanos() - loadingStart.load() > 2000000000LL)
        loadingState.store(0);
    return sum;
}

DsMgrFile::Manager::ExecutionHold::ExecutionHold()
{
    // Holds may overlap: the first takes the execution lock and the last gives it back. The
    // loading state stays at 1 after that, and getQueueLoad clears it.
    if (gDsExecutionHolders.fetch_add(1) == 0) synthcommon::Scheduler::gLockToStopExecution().lockWrite();
    Manager& m = Manager::instance();
    int32_t zero = 0;
    if (m.loadingState.compare_exchange_strong(zero, 1)) m.loadingStart.store(platform::sys::currentClock().nowNanos());
}

DsMgrFile::Manager::ExecutionHold::~ExecutionHold()
{
    if (gDsExecutionHolders.fetch_sub(1) == 1) synthcommon::Scheduler::gLockToStopExecution().unlockWrite();
}

// Only the outermost load resets the warm page total and allows warming again; nested ones add to
// the same total.
void DsMgrFile::Manager::beginLoad()
{
    if (loadNesting.fetch_add(1) == 0) {
        warmLock.lockWrite();
        warmTotal = 0;
        warmLock.unlockWrite();
        warmEnabled.store(true);
    }
}

void DsMgrFile::Manager::endLoad() { loadNesting.fetch_sub(1); }

// Turns warming off once a load has asked for more pages than the cache holds, until the next
// outermost beginLoad. With 1600 cache pages, adding 1000 and then 700 makes 1700 and turns it
// off.
void DsMgrFile::Manager::addWarmPages(uint32_t n)
{
    warmLock.lockWrite();
    warmTotal += n;
    warmLock.unlockWrite();
    warmLock.lockRead();
    auto* c = getCache();
    if (c && c->getCachePages() < warmTotal) warmEnabled.store(false);
    warmLock.unlockRead();
}

// Takes no lock and does not wait. Dropouts during a load are ignored.
void DsMgrFile::Manager::reportDropout()
{
    if (loadingState.load(std::memory_order_relaxed) == 0) dropout.store(true, std::memory_order_relaxed);
}

// Reading clears the flag, so a dropout is reported once. During a load the flag is left untouched
// and can still be reported later.
bool DsMgrFile::Manager::takeDropoutFlag()
{
    if (loadingState.load() != 0) return false;
    return dropout.exchange(false);
}
