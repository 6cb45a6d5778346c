/*
 * Tests how page requests become jobs, how these lock and unlock pages in the cache, and how
 * cached pages are read. The fixture writes a wave file, opens it on a zone through the shared
 * manager and closes it at the end. Some tests hold the write side of gLockToStopExecution, which
 * keeps the executers still, and take the jobs from the scheduler themselves; others let the
 * executers run and poll the cache for the result. The allocation test relies on a thread-local
 * flag that both the sampler's allocator and the replaced operator new look at.
 */
#include "sampler/files/vstsamplememory.h"
#include "sampler/streaming/sampleaudiostream.h"
#include "sampler/streaming/tests/streamtestsupport.h"
#include "sampler/streaming/tests/streamzone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace {

using PjManager = SampleAudioFileNewDs::Manager;

// Counts the allocations of the thread that has counting on.
thread_local bool tPjCounting = false;
std::atomic<int32_t> gPjAllocations { 0 };

// Calls malloc directly and not operator new, which counts too: one allocation must not be counted
// twice.
void* pjCountingAllocator(size_t bytes)
{
    if (tPjCounting) gPjAllocations.fetch_add(1);
    return std::malloc(bytes);
}

struct PjJobRun
{
    int32_t first, count;
    uint32_t order;
};

// Takes every queued job of class key 0 in the order executers would.
std::vector<PjJobRun> pjDrain(synthcommon::Scheduler::JobSchedulerImp* s)
{
    std::vector<PjJobRun> runs;
    // pickJob hands over a reference with the job, so each one is released once its values are
    // copied; null means that nothing is left in the class.
    while (synthcommon::IJob* j = s->pickJob(0, 1)) {
        auto* job = static_cast<SampleAudioFileNewDs::Job*>(j);
        runs.push_back({ job->firstPage, job->count, 0 });
        j->release();
    }
    return runs;
}

struct PageJobsFixture : ::testing::Test
{
    void open(int32_t frames, int32_t channels = 1)
    {
        path = streamTestWave(folder, "pages.wav", frames, uint16_t(channels));
        // The zone's end is its last frame, not the one after it.
        zone.end = frames - 1;
        zone.channels = channels;
        zone.file = PjManager::instance().openFile(path.c_str(), &zone);
        ASSERT_NE(zone.file, nullptr);
    }
    // The file is closed in the destructor's body, while the zone it was opened for and the folder
    // it lies in still exist; members go only afterwards.
    ~PageJobsFixture() override
    {
        if (zone.file) PjManager::instance().closeFile(zone.file);
    }
    FilesTempFolder folder;
    std::string path;
    StreamTestZone zone;
};

using PageJobs = PageJobsFixture;

} // namespace

TEST(PageKeys, EqualKeysCompareAndHashAlikeAndOrderByFileThenPage)
{
    SampleAudioFileNewDs::Key a { 3, 10 }, b { 3, 10 }, c { 3, 11 }, d { 4, 0 };
    EXPECT_EQ(a.compare(&b), 0);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(a.hash(), 3u * 137u + 10u);
    EXPECT_EQ(a.compare(&c), 1); // the other is larger
    EXPECT_EQ(c.compare(&a), -1);
    // The file number decides before the page: { 4, 0 } is larger than { 3, 11 } although its page
    // is smaller.
    EXPECT_EQ(c.compare(&d), 1);
    SampleAudioFileNewDs::Key e { 0, 0 };
    EXPECT_TRUE(e.assign(&d));
    EXPECT_EQ(e.compare(&d), 0);
}

TEST_F(PageJobs, RequestForAHundredPagesBecomesFourJobsForwardAndBackward)
{
    // The test wave is mono with 16-bit samples, so a frame takes two bytes.
    const int32_t fpp = PjManager::instance().getPageSizeInBytes() / 2;
    open(fpp * 101);
    ASSERT_GE(zone.file->getPageCount(), 101);
    auto* sched = PjManager::instance().getScheduler();
    auto* jobs = sched->getJobScheduler();
    // With the write lock held no executer can take a job before pjDrain does, so the number and
    // order of the jobs are exact.
    synthcommon::Scheduler::gLockToStopExecution().lockWrite();
    SampleAudioFileNewDs::StreamingScheduler::Request r;
    r.file = zone.file;
    r.priorityClass = 0;
    r.flags = SampleAudioFileNewDs::kJobCacheOnly;
    struct Case { int32_t first, last; };
    for (const Case& c : { Case { 0, 100 }, Case { 100, 0 } }) {
        r.first = c.first;
        r.last = c.last;
        // A lower first page gives a higher order: page 0 gives 0xFFFFFFFF, page 100 gives
        // 0xFFFFFF9B.
        r.order = 0xFFFFFFFFu - uint32_t(c.first);
        sched->process(r);
        std::vector<PjJobRun> runs = pjDrain(jobs);
        // Jobs begin at multiples of 32, so either direction gives the starts 0, 32, 64 and 96. A
        // backward request changes only the order in which they are served: firstPage is still the
        // lowest page of its job.
        ASSERT_EQ(runs.size(), 4u);
        if (c.first < c.last) {
            // Highest order first: the first pages.
            EXPECT_EQ(runs[0].first, 0);
            EXPECT_EQ(runs[1].first, 32);
            EXPECT_EQ(runs[2].first, 64);
            EXPECT_EQ(runs[3].first, 96);
            EXPECT_EQ(runs[3].count, 4);
        } else {
            // A backward request serves its last pages first.
            EXPECT_EQ(runs[0].first, 96);
            EXPECT_EQ(runs[0].count, 4);
            EXPECT_EQ(runs[3].first, 0);
        }
    }
    synthcommon::Scheduler::gLockToStopExecution().unlockWrite();
}

TEST_F(PageJobs, TwoUnlockJobsMergeWhileLockJobsStayApart)
{
    open(40000);
    auto* jobs = PjManager::instance().getScheduler()->getJobScheduler();
    synthcommon::Scheduler::gLockToStopExecution().lockWrite();
    for (int32_t f : { SampleAudioFileNewDs::kJobUnlock, SampleAudioFileNewDs::kJobUnlock,
             SampleAudioFileNewDs::kJobLock, SampleAudioFileNewDs::kJobLock }) {
        SampleAudioFileNewDs::Job* j = zone.file->newJob(0, f, 2);
        jobs->addJob(j, { 0, 5 });
        j->release();
    }
    int32_t unlocks = 0, locks = 0, deltaSum = 0;
    while (synthcommon::IJob* j = jobs->pickJob(0, 1)) {
        auto* job = static_cast<SampleAudioFileNewDs::Job*>(j);
        if (job->useDelta < 0) ++unlocks;
        else ++locks;
        // Merging must add the deltas up. With -1 for an unlock and +1 for a lock, the merged job
        // carries -2 and the two lock jobs +1 each, which makes 0; a merge that lost a delta would
        // leave 1.
        deltaSum += job->useDelta;
        j->release();
    }
    synthcommon::Scheduler::gLockToStopExecution().unlockWrite();
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(locks, 2);
    EXPECT_EQ(deltaSum, 0);
    // The page count itself is one past the last page, for which no job is made.
    EXPECT_EQ(zone.file->newJob(zone.file->getPageCount(), 4, 1), nullptr);
}

TEST_F(PageJobs, PreloadLocksTheFirstPagesAndReleasingUnlocksThem)
{
    // 48 kHz mono 16-bit: at 0.7 s, 0.7 × 48000 / (fpp + 1) + 1 pages are locked.
    const int32_t fpp = PjManager::instance().getPageSizeInBytes() / 2;
    open(fpp * 12);
    zone.file->setPlayRange(false, true);
    // With pages of 32768 bytes, for example, fpp is 16384 and 33600 / 16385 + 1 is about 3.05, so
    // pages 0 to 2 are locked.
    const int32_t want = int32_t(0.7 * 48000 / (fpp + 1) + 1);
    for (int32_t p = 0; p < zone.file->getPageCount(); ++p)
        EXPECT_EQ(zone.file->isPageLocked(p), p < want) << p;
    auto* cache = PjManager::instance().getCache();
    // The file reports its pages as locked at once, but the cache counts them only when the jobs
    // have run, so this polls for up to two seconds.
    for (int i = 0; i < 400 && cache->getLockedPages() < uint32_t(want); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(cache->getLockedPages(), uint32_t(want));
    // Moving the start forward unlocks the first pages.
    zone.start = fpp * 4;
    // The zone only holds the new start; the locks move when setPlayRange is called again.
    zone.file->setPlayRange(false, false);
    EXPECT_FALSE(zone.file->isPageLocked(0));
    EXPECT_TRUE(zone.file->isPageLocked(4));
    zone.file->unlockAllPages();
    for (int i = 0; i < 400 && cache->getLockedPages() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The count is that of the whole cache, so this also needs every file of earlier tests to have
    // let its pages go.
    EXPECT_EQ(cache->getLockedPages(), 0u);
}

TEST_F(PageJobs, ThreadsRequestingAtOnceLoseNoRequestAndStayConsistent)
{
    open(200000);
    std::vector<std::thread> threads;
    std::atomic<int32_t> refused { 0 };
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t, &refused] {
            for (int i = 0; i < 3000; ++i) {
                // The threads walk the pages in steps of three from different starts, so they keep
                // asking for the same pages at the same time, and equal requests meet in the
                // queue.
                int32_t p = (i * 3 + t) % zone.file->getPageCount();
                if (!zone.file->requestPage(2, 0xFFFFFFFFu - uint32_t(p), p, SampleAudioFileNewDs::kJobCacheOnly))
                    refused.fetch_add(1);
            }
        });
    for (auto& th : threads)
        th.join();
    // Every page comes in: whatever was queued reaches the executer.
    bool all = false;
    for (int i = 0; i < 1000 && !all; ++i) {
        all = true;
        // Stops at the first page that is missing; the next round begins again at page 0, as a
        // page seen earlier may have left the cache since.
        for (int32_t p = 0; p < zone.file->getPageCount() && all; ++p) {
            synthcommon::IKey* k = zone.file->makePageKey(uint32_t(p));
            all = PjManager::instance().getCache()->contains(k);
            k->release();
        }
        if (!all) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(all);
    // A full ring refuses without blocking; the rest got through.
    EXPECT_LT(refused.load(), 12000);
}

TEST_F(PageJobs, ASecondVolumeGetsAnExecuterOfItsOwn)
{
    PjManager& m = PjManager::instance();
    open(1000);
    auto* jobs = m.getScheduler()->getJobScheduler();
    const int32_t before = jobs->getExecuterCount();
    m.setVolumeResolver([](const char* path, std::string& volume) {
        volume = std::strstr(path, "second") ? "B-volume" : "A-volume";
        return true;
    });
    EXPECT_EQ(m.getDiskIdOf("/first/x.wav"), m.getDiskIdOf("/first/y.wav"));
    int32_t a = m.getDiskIdOf("/first/x.wav");
    int32_t b = m.getDiskIdOf("/second/x.wav");
    EXPECT_NE(a, b);
    // One more executer is required only if the second volume got an id other than 0. The bound is
    // a minimum, since the first path may have brought in an executer as well.
    EXPECT_GE(jobs->getExecuterCount(), before + (b != 0 ? 1 : 0));
    m.setVolumeResolver(nullptr);
}

TEST_F(PageJobs, CachedPageCopiesIntoAFloatBuffer)
{
    open(40000);
    zone.file->setPlayRange(true, true);
    // Reading from the cache does not load anything, so all pages have to be in before the read.
    for (int i = 0; i < 400 && PjManager::instance().getCache()->getLockedPages() < uint32_t(zone.file->getPageCount()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<float> buf(300);
    // Reads 300 frames from frame 10 of page 0, so the buffer ends with frame 309.
    EXPECT_EQ(zone.file->readFramesFromCache(0, buf.data(), 300, 10), 300);
    EXPECT_EQ(buf[0], float(streamTestValue(10)) / 32768.0f);
    EXPECT_EQ(buf[299], float(streamTestValue(309)) / 32768.0f);
    EXPECT_EQ(zone.file->readFramesFromCache(zone.file->getPageCount(), buf.data(), 300, 0), 0);
    zone.file->unlockAllPages();
}

TEST_F(PageJobs, RenderPathAllocatesNothing)
{
    open(100000, 2);
    zone.file->setPlayRange(true, true);
    for (int i = 0; i < 400 && PjManager::instance().getCache()->getLockedPages() < uint32_t(zone.file->getPageCount()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto* s = SampleAudioStream::createStream();
    ASSERT_TRUE(s->open(&zone));
    std::vector<float> block(256 * 2);
    // The stream and the block are made before counting starts, and the flag goes up last and down
    // first, so that only the reads lie between.
    gSampleMemory->setAllocator(pjCountingAllocator);
    gPjAllocations.store(0);
    tPjCounting = true;
    // The last read begins at 89856 and ends before frame 90112, well short of the file's 100000
    // frames, so the end of the zone plays no part.
    for (int32_t pos = 0; pos < 90000; pos += 256)
        s->read(block.data(), pos, 256);
    tPjCounting = false;
    gSampleMemory->setAllocator(nullptr);
    EXPECT_EQ(gPjAllocations.load(), 0);
    s->release();
    zone.file->unlockAllPages();
}

// Counting operator new: replaced, in every plain form, for this test program only.
static void* pjNew(size_t bytes) noexcept
{
    if (tPjCounting) gPjAllocations.fetch_add(1);
    // malloc may answer a size of 0 with null, which the callers would take for a failure;
    // operator new has to give a valid pointer even then.
    return std::malloc(bytes ? bytes : 1);
}

void* operator new(size_t bytes)
{
    if (void* p = pjNew(bytes)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t bytes)
{
    if (void* p = pjNew(bytes)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return pjNew(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return pjNew(bytes); }
// GCC pairs the std::free below with the operator new it inlines elsewhere
// and takes them for a mismatch; both are this program's malloc and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
