#include "framework/core/fdefaults.h"
#include "platform/sys/clock.h"
#include "sampler/files/vstpath.h"
#include "sampler/streaming/sampleaudiostream.h"
#include "sampler/streaming/tests/streamtestsupport.h"
#include "sampler/streaming/tests/streamingheldback.h"
#include "sampler/streaming/tests/streamzone.h"
#include "synthcommon/cache/icache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using DsManager = SampleAudioFileNewDs::Manager;

const SampleAudioStream::SamplePageWait kOffline { 0, true };

// Waits until every page of the file is in the cache.
bool streamWaitForPages(SampleAudioFileNewDs* file, int32_t first, int32_t last)
{
    for (int i = 0; i < 1000; ++i) {
        bool all = true;
        for (int32_t p = first; p <= last && all; ++p) {
            synthcommon::IKey* k = file->makePageKey(uint32_t(p));
            all = DsManager::instance().getCache()->contains(k);
            k->release();
        }
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Opens a streamed file on a zone and caches every page.
struct StreamFixture : ::testing::Test
{
    void openOn(const std::string& path, int32_t frames, int32_t channels = 1)
    {
        zone.channels = channels;
        zone.end = frames - 1;
        zone.file = DsManager::instance().openFile(path.c_str(), &zone);
        ASSERT_NE(zone.file, nullptr);
        zone.file->setPlayRange(true, true); // keep the whole range: every page locked
        ASSERT_TRUE(streamWaitForPages(zone.file, 0, zone.file->getPageCount() - 1));
    }
    ~StreamFixture() override
    {
        if (zone.file) {
            zone.file->unlockAllPages();
            DsManager::instance().closeFile(zone.file);
        }
    }
    // The file's pages may leave the cache from now on (page 0 is in it).
    void unlockPages()
    {
        zone.file->unlockAllPages();
        ASSERT_TRUE(streamWaitForPages(zone.file, 0, 0));
        for (int i = 0; i < 200 && DsManager::instance().getCache()->getLockedPages() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void dropPage(int32_t page)
    {
        synthcommon::IKey* k = zone.file->makePageKey(uint32_t(page));
        DsManager::instance().getCache()->remove(k);
        k->release();
    }
    bool isCached(int32_t page)
    {
        synthcommon::IKey* k = zone.file->makePageKey(uint32_t(page));
        const bool in = DsManager::instance().getCache()->contains(k);
        k->release();
        return in;
    }
    std::vector<float> expected(const std::string& path, int32_t frames, int32_t channels = 1)
    {
        VstPath p(path.c_str());
        auto* f = new AudioFile(&p, 1);
        std::vector<float> out(size_t(frames) * channels);
        f->seekFrame(0);
        f->readFloat(frames, out.data());
        f->release();
        return out;
    }
    FilesTempFolder folder;
    StreamTestZone zone;
};

using StreamingTest = StreamFixture;

} // namespace

TEST(StreamingManager, LimitsAndPageSizeAreClampedOntoTheirTables)
{
    DsManager& m = DsManager::instance();
    struct Case { uint32_t total, cache, wantTotal, wantCache; };
    const Case cases[] = { { 100, 95, 100, 90 }, { 5000, 200, 4096, 200 }, { 50, 5, 100, 10 },
        { 4096, 3686, 4096, 3686 }, { 4096, 3685, 4096, 3685 }, { 4096, 4097, 4096, 3686 },
        { 4096, 5000, 4096, 3686 }, { 5000, 5000, 4096, 3686 } };
    ASSERT_GE(m.getPhysicalMemoryMb(), 5000u) << "the rows above 4 GB need a cache of 5000 MB to stay below memory";
    for (const Case& c : cases) {
        uint32_t t = c.total, k = c.cache;
        m.clampLimits(t, k);
        EXPECT_EQ(t, c.wantTotal);
        EXPECT_EQ(k, c.wantCache);
    }
    m.stop(); // stopping writes the settings of the running engine
    auto* group = new FDefaults("DiskStreaming");
    group->setInt("PageSizeInByte", 20000);
    m.setSettings(group);
    uint32_t total = 200, cacheMb = 50;
    m.restart(total, cacheMb, 2);
    EXPECT_TRUE(m.isRunning());
    EXPECT_EQ(m.getPageSizeInBytes(), 24576);
    EXPECT_EQ(m.getCacheSizeMb(), 50u);
    EXPECT_EQ(m.getTotalMemoryMb(), 200u);
    m.stop();
    int32_t stored = 0;
    EXPECT_TRUE(group->getInt("MaxCacheSizeInMb", stored));
    EXPECT_EQ(stored, 50);
    m.setSettings(nullptr);
    group->release();
    EXPECT_FALSE(m.isRunning());
}

TEST(StreamingManager, AStoredCacheOfFourGigabytesAndMoreIsClampedBeforeTheRestart)
{
    DsManager& m = DsManager::instance();
    m.stop();
    auto* group = new FDefaults("DiskStreaming");
    group->setInt("MaxTotalMemoryInMb", 4096);
    group->setInt("MaxCacheSizeInMb", 5000);
    group->setInt("PageSizeInByte", 32768);
    m.setSettings(group);
    uint32_t total = 4096, cacheMb = 100;
    m.restart(total, cacheMb, 2);
    EXPECT_EQ(total, 4096u);
    EXPECT_EQ(cacheMb, 3686u);
    EXPECT_EQ(m.getCacheSizeMb(), 3686u);
    EXPECT_EQ(m.getTotalMemoryMb(), 4096u);
    EXPECT_EQ(m.getCache()->getTotalPages() - m.getCache()->getCachePages(), m.mbToPages(4096 - 3686));

    uint32_t newTotal = 4096, newCache = 4097;
    m.setMemoryLimits(newTotal, newCache);
    EXPECT_EQ(newCache, 3686u);
    EXPECT_EQ(m.getCacheSizeMb(), 3686u);
    EXPECT_EQ(m.mbToPages(4096), 131072u);
    EXPECT_EQ(m.mbToPages(0xFFFFFFFFu), 0xFFFFFFFFu) << "saturates";
    m.stop();
    m.setSettings(nullptr);
    group->release();
}

TEST(StreamingManager, DropoutsCountOnlyOutsideTheLoadingState)
{
    DsManager& m = DsManager::instance();
    m.takeDropoutFlag();
    m.reportDropout();
    EXPECT_TRUE(m.takeDropoutFlag());
    EXPECT_FALSE(m.takeDropoutFlag());
    {
        auto hold = m.holdExecution();
        EXPECT_TRUE(m.isLoading());
        m.reportDropout();
        EXPECT_FALSE(m.takeDropoutFlag());
    }
    EXPECT_TRUE(m.isLoading()); // ends only through the queue display, two seconds on
}

TEST_F(StreamingTest, WarmCacheStreamsExactlyTheFramesOfTheFile)
{
    const int32_t frames = 70000;
    std::string path = streamTestWave(folder, "plain.wav", frames, 2);
    openOn(path, frames, 2);
    std::vector<float> want = expected(path, frames, 2);
    auto* s = SampleAudioStream::createStream();
    ASSERT_TRUE(s->open(&zone));
    std::vector<float> got;
    std::vector<float> block(512 * 2);
    int32_t pos = 0;
    // Stop before the end fade.
    while (pos + 512 < frames - 200) {
        ASSERT_TRUE(s->read(block.data(), pos, 512));
        got.insert(got.end(), block.begin(), block.end());
        pos += 512;
    }
    ASSERT_EQ(got.size(), size_t(pos) * 2);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "value " << i;
    s->release();
}

// A reader of frames held where they lie may load a row of them from the
// last one it uses: every cached page, the file's short last one too, has
// the slack a stream vouches for behind its frames, zeros.
TEST_F(StreamingTest, CachedPagesHaveTheReadersSlackBehindTheirFrames)
{
    const int32_t frames = 40000;
    openOn(streamTestWave(folder, "pages.wav", frames), frames);
    const int32_t pages = zone.file->getPageCount();
    ASSERT_GT(pages, 1);
    int32_t total = 0;
    for (int32_t page = 0; page < pages; ++page) {
        SampleAudioFileNewDs::HeldPage held;
        int32_t got = 0;
        const uint8_t* bytes = zone.file->holdPage(page, got, held);
        ASSERT_NE(bytes, nullptr) << "page " << page;
        total += got;
        const size_t end = size_t(got) * size_t(zone.file->getFrameSize());
        constexpr size_t kSlack = sizeof(float) * SampleAudioStream::ISampleAudioStream::kSlackValues;
        for (size_t k = 0; k < kSlack; ++k)
            EXPECT_EQ(bytes[end + k], 0) << "page " << page << ", byte " << k << " past its frames";
        held.letGo();
    }
    EXPECT_EQ(total, frames);
}

TEST_F(StreamingTest, EndFadeHasSixtyFourFramesThenSilenceAndTheStreamFinishes)
{
    const int32_t frames = 20000;
    std::string path = streamTestWave(folder, "fade.wav", frames);
    openOn(path, frames);
    std::vector<float> want = expected(path, frames);
    const int32_t e = frames - 1;
    struct Case { int32_t back; int32_t plain; int32_t fading; float firstGain; };
    const Case cases[] = { { 100, 36, 64, 1.0f }, { 20, 0, 20, 20.0f / 64.0f } };
    for (const Case& c : cases) {
        auto* s = SampleAudioStream::createStream();
        ASSERT_TRUE(s->open(&zone));
        std::vector<float> block(512, 9.0f);
        const int32_t p = e - c.back;
        ASSERT_TRUE(s->read(block.data(), p, 512));
        for (int32_t i = 0; i < c.plain; ++i)
            ASSERT_EQ(block[size_t(i)], want[size_t(p + i)]) << i;
        for (int32_t i = 0; i < c.fading; ++i) {
            float gain = c.firstGain - float(i) / 64.0f;
            ASSERT_NEAR(block[size_t(c.plain + i)], want[size_t(p + c.plain + i)] * gain, 1e-6f) << i;
        }
        EXPECT_NEAR(c.firstGain - float(c.fading - 1) / 64.0f, 1.0f / 64.0f, 1e-6f);
        for (int32_t i = c.plain + c.fading; i < 512; ++i)
            ASSERT_EQ(block[size_t(i)], 0.0f) << i;
        EXPECT_FALSE(s->read(block.data(), p + 512, 512));
        EXPECT_TRUE(s->isFinished());
        s->release();
    }
}

TEST_F(StreamingTest, CrossfadedLoopPlaysOnPastTheJump)
{
    const int32_t frames = 20000;
    std::string path = streamTestWave(folder, "loop.wav", frames);
    openOn(path, frames);
    std::vector<float> want = expected(path, frames);
    SampleLoopDescription d { 1000, 5000, 0.25, 1000, 1 };
    ASSERT_TRUE(zone.file->setLoop(&d, 0));
    SampleAudioLoop* loop = zone.file->getLoop(0);
    ASSERT_TRUE(loop->isActive());
    auto* s = SampleAudioStream::createStream();
    ASSERT_TRUE(s->open(&zone));
    std::vector<float> out(8000);
    for (int32_t pos = 0; pos < 8000; pos += 250)
        ASSERT_TRUE(s->read(out.data() + pos, pos, 250));
    for (int32_t i = 0; i < 4500; ++i)
        ASSERT_EQ(out[size_t(i)], want[size_t(i)]) << i;
    for (int32_t i = 4500; i < 5500; ++i)
        ASSERT_EQ(out[size_t(i)], loop->fadeBuffer[i - 4500]) << i;
    // After the region playback continues at 1500 without a seam.
    for (int32_t i = 5500; i < 8000; ++i)
        ASSERT_EQ(out[size_t(i)], want[size_t(i - 4000)]) << i;
    EXPECT_EQ(static_cast<SampleAudioStream::SampleAudioStreamNewDs*>(s)->getLoopOffset(), 4000);
    EXPECT_EQ(s->getLoopTune(), 0.25);
    s->release();
}

// Reads of every length from one frame to over a window, starting anywhere:
// inside the window, across its edge, into and through the crossfade and over
// the jump, several passes round the loop. Each frame is the file's or the
// fade's, and the tune is the loop's from the loop start on. Loops longer than
// the window, and short ones (with a fade and without) whose passes a read
// makes several times over, across an aligned window's edge.
TEST_F(StreamingTest, ReadsOfAnyLengthFollowTheLoopFrameForFrame)
{
    const int32_t frames = 20000;
    std::string path = streamTestWave(folder, "anylength.wav", frames);
    std::vector<float> want = expected(path, frames);
    struct Case {
        SampleLoopDescription loop;
        int32_t fadeStart, fadeEnd;
        // Whether a read from before the loop start into the loop tells the
        // tune where it began (one plain read), not where it ended.
        bool tuneOfStart;
    };
    const Case cases[] = {
        { { 1000, 5000, 0.25, 1000, 1 }, 4500, 5500, true },
        { { 1000, 1048, 0.25, 16, 1 }, 1040, 1056, false },
        { { 1000, 1040, 0.25, 0, 1 }, 1040, 1040, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop.start << " to " << c.loop.end << ", fade " << c.loop.fade);
        if (zone.file) {
            zone.file->unlockAllPages();
            DsManager::instance().closeFile(zone.file);
        }
        openOn(path, frames);
        SampleLoopDescription d = c.loop;
        ASSERT_TRUE(zone.file->setLoop(&d, 0));
        SampleAudioLoop* loop = zone.file->getLoop(0);
        ASSERT_TRUE(loop->isActive());
        ASSERT_EQ(loop->fadeRegionStart, c.fadeStart);
        ASSERT_EQ(loop->fadeRegionEnd, c.fadeEnd);
        auto* s = SampleAudioStream::createStream();
        ASSERT_TRUE(s->open(&zone));
        std::vector<float> block(400);
        uint32_t seed = 12345;
        int32_t reads = 0;
        for (int32_t pos = 0; pos < 18000; ++reads) {
            seed = seed * 1664525u + 1013904223u;
            const int32_t n = 1 + int32_t((seed >> 8) % 300);
            ASSERT_TRUE(s->read(block.data(), pos, n)) << pos;
            for (int32_t i = 0; i < n; ++i) {
                int32_t p = pos + i;
                while (p >= loop->fadeRegionEnd)
                    p -= loop->loopLength;
                const float w = p >= loop->fadeRegionStart ? loop->fadeBuffer[p - loop->fadeRegionStart] : want[size_t(p)];
                ASSERT_EQ(block[size_t(i)], w) << "read at " << pos << " frame " << i;
            }
            if (c.tuneOfStart || pos >= 1000 || pos + n <= 1000) {
                EXPECT_EQ(s->getLoopTune(), pos < 1000 ? 0.0 : 0.25) << pos;
            }
            pos += n;
        }
        EXPECT_GT(reads, 100);
        s->release();
    }
}

TEST_F(StreamingTest, MissingPageGivesSilenceAndADropout)
{
    const int32_t frames = 70000;
    std::string path = streamTestWave(folder, "gap.wav", frames);
    openOn(path, frames);
    std::vector<float> want = expected(path, frames);
    DsManager& m = DsManager::instance();
    // Page 1 leaves the cache.
    unlockPages();
    dropPage(1);
    // Out of any loading state left by earlier tests: two seconds later, with
    // the queues quiet, it ends.
    platform::sys::TestClock later(platform::sys::systemClock().nowNanos() + 3000000000LL);
    platform::sys::Clock* before = platform::sys::setCurrentClock(&later);
    int32_t scale = 0;
    // Peaks of earlier work are taken first; then the queues are quiet.
    for (int i = 0; i < 3; ++i)
        m.getQueueLoad(scale, nullptr, 0);
    platform::sys::setCurrentClock(before);
    ASSERT_FALSE(m.isLoading());
    m.takeDropoutFlag();
    // No job runs meanwhile, so the stream's prefetch cannot bring the page back.
    synthcommon::Scheduler::gLockToStopExecution().lockWrite();
    auto* s = SampleAudioStream::createStream();
    ASSERT_TRUE(s->open(&zone));
    const int32_t fpp = zone.file->getFramesPerPage();
    std::vector<float> block(512, 9.0f);
    const int32_t p = fpp - 100;
    EXPECT_TRUE(s->read(block.data(), p, 512));
    synthcommon::Scheduler::gLockToStopExecution().unlockWrite();
    for (int32_t i = 0; i < 100; ++i)
        ASSERT_EQ(block[size_t(i)], want[size_t(p + i)]) << i;
    for (int32_t i = 100; i < 512; ++i)
        ASSERT_EQ(block[size_t(i)], 0.0f) << i;
    EXPECT_TRUE(m.takeDropoutFlag());
    s->release();
}

TEST_F(StreamingTest, AStreamThatMayWaitReadsAPageHeldBackAsIfItHadBeenCached)
{
    const int32_t frames = 70000;
    std::string path = streamTestWave(folder, "late.wav", frames);
    openOn(path, frames);
    std::vector<float> want = expected(path, frames);
    unlockPages();
    dropPage(1);
    // The page's job is held back a while after the read begins.
    StreamingHeldBack holder(std::chrono::milliseconds(150));
    auto* s = SampleAudioStream::createStream();
    ASSERT_TRUE(s->open(&zone));
    s->waitForPages(&kOffline);
    const int32_t fpp = zone.file->getFramesPerPage();
    std::vector<float> block(512, 9.0f);
    const int32_t p = fpp - 100;
    const bool read = s->read(block.data(), p, 512);
    holder.join();
    EXPECT_TRUE(read);
    for (int32_t i = 0; i < 512; ++i)
        ASSERT_EQ(block[size_t(i)], want[size_t(p + i)]) << i;
    s->release();
}

// A render ahead of the clock asks for a missing page and waits for the
// streaming threads to read it, as long as it is ahead and no longer: a
// page held back for less comes as if it had been cached, one held back for
// longer is silence and a dropout once the time is up. The jobs are held
// elsewhere, so the page comes from the streaming threads once they may run.
TEST_F(StreamingTest, AStreamAheadOfTheClockWaitsForAPageUntilItsTimeIsUp)
{
    struct Case
    {
        int32_t allowanceMs;
        int32_t holdMs;
        bool comes;
    };
    for (const Case c : { Case { 5000, 150, true }, Case { 20, 2000, false } }) {
        SCOPED_TRACE(testing::Message() << c.allowanceMs << " ms allowed, the page held back " << c.holdMs << " ms");
        const int32_t frames = 70000;
        std::string path = streamTestWave(folder, "ahead.wav", frames);
        openOn(path, frames);
        std::vector<float> want = expected(path, frames);
        DsManager& m = DsManager::instance();
        unlockPages();
        dropPage(1);
        m.takeDropoutFlag();
        std::atomic<bool> holding { false }, held { true };
        std::thread holder([&] {
            synthcommon::Scheduler::gLockToStopExecution().lockWrite();
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(c.holdMs));
            held = false;
            synthcommon::Scheduler::gLockToStopExecution().unlockWrite();
        });
        while (!holding)
            std::this_thread::yield();
        auto* s = SampleAudioStream::createStream();
        ASSERT_TRUE(s->open(&zone));
        SampleAudioStream::SamplePageWait wait;
        const auto start = std::chrono::steady_clock::now();
        wait.until = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         (start + std::chrono::milliseconds(c.allowanceMs)).time_since_epoch())
                         .count();
        s->waitForPages(&wait);
        const int32_t fpp = zone.file->getFramesPerPage();
        std::vector<float> block(512, 9.0f);
        const int32_t p = fpp - 100;
        EXPECT_TRUE(s->read(block.data(), p, 512));
        const bool stillHeld = held;
        const auto waited = std::chrono::steady_clock::now() - start;
        holder.join();
        EXPECT_NE(m.takeDropoutFlag(), c.comes);
        for (int32_t i = 0; i < 512; ++i)
            ASSERT_EQ(block[size_t(i)], c.comes || i < 100 ? want[size_t(p + i)] : 0.0f) << i;
        if (!c.comes) {
            // The time was up long before the page was let go.
            EXPECT_TRUE(stillHeld);
            EXPECT_GE(waited, std::chrono::milliseconds(c.allowanceMs));
        }
        s->release();
        zone.file->unlockAllPages();
        DsManager::instance().closeFile(zone.file);
        zone.file = nullptr;
    }
}

// Offline, the render thread does the streaming work itself rather than wait
// for the streaming threads. Here they are held by this very thread, so only
// work done on it can bring the pages in; another thread's hold is the test above.
TEST_F(StreamingTest, AnOfflineReadAndItsWaitingRequestsAreDoneOnTheRenderThread)
{
    const int32_t frames = 70000;
    std::string path = streamTestWave(folder, "here.wav", frames);
    openOn(path, frames);
    std::vector<float> want = expected(path, frames);
    DsManager& m = DsManager::instance();
    unlockPages();
    const int32_t last = zone.file->getPageCount() - 1;
    ASSERT_GE(last, 3);
    for (int32_t p = 1; p <= last; ++p)
        dropPage(p);
    m.takeDropoutFlag();
    synthcommon::Scheduler::gLockToStopExecution().lockWrite();

    auto* s = SampleAudioStream::createStream();
    ASSERT_TRUE(s->open(&zone));
    s->waitForPages(&kOffline);
    const int32_t fpp = zone.file->getFramesPerPage();
    std::vector<float> block(512, 9.0f);
    const int32_t p = fpp - 100;
    const bool read = s->read(block.data(), p, 512);
    const bool dropout = m.takeDropoutFlag();

    dropPage(last);
    ASSERT_FALSE(isCached(last));
    ASSERT_TRUE(zone.file->requestPage(0, 0, last, SampleAudioFileNewDs::kJobCacheOnly));
    const bool ran = m.runWaitingWorkHere();
    const bool lastCached = isCached(last);
    synthcommon::Scheduler::gLockToStopExecution().unlockWrite();

    EXPECT_TRUE(read);
    EXPECT_FALSE(dropout);
    for (int32_t i = 0; i < 512; ++i)
        ASSERT_EQ(block[size_t(i)], want[size_t(p + i)]) << i;
    EXPECT_TRUE(ran);
    EXPECT_TRUE(lastCached);
    s->release();
}

TEST_F(StreamingTest, WhileOfflineBlocksComeAWakeStillHasTheRequestThreadTakeTheRequests)
{
    // The request thread leaves the ring to an offline render's thread; a
    // page wanted from another thread (a wake) must still be read.
    const int32_t frames = 70000;
    std::string path = streamTestWave(folder, "woken.wav", frames);
    openOn(path, frames);
    DsManager& m = DsManager::instance();
    SampleAudioFileNewDs::StreamingScheduler* scheduler = m.getScheduler();
    ASSERT_NE(scheduler, nullptr);
    unlockPages();
    const int32_t last = zone.file->getPageCount() - 1;
    dropPage(last);
    ASSERT_FALSE(isCached(last));
    const auto blocksFor = [&](std::chrono::milliseconds span, const auto& done) {
        const auto until = std::chrono::steady_clock::now() + span;
        while (!done() && std::chrono::steady_clock::now() < until) {
            scheduler->noteOfflineBlock();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    blocksFor(std::chrono::milliseconds(30), [] { return false; });
    ASSERT_TRUE(zone.file->requestPage(0, 0, last, SampleAudioFileNewDs::kJobCacheOnly));
    scheduler->wake();
    blocksFor(std::chrono::seconds(5), [&] { return isCached(last); });
    EXPECT_TRUE(isCached(last));
}

namespace {

// Plays the stream for total frames in blocks, releasing the note at releaseAt.
std::vector<float> streamPlay(SampleAudioStream::ISampleAudioStream* s, int32_t total, int32_t releaseAt = -1)
{
    std::vector<float> out(static_cast<size_t>(total));
    for (int32_t pos = 0; pos < total; pos += 250) {
        if (pos == releaseAt) s->startRelease();
        s->read(out.data() + pos, pos, std::min(250, total - pos));
    }
    return out;
}

} // namespace

TEST_F(StreamingTest, LoopsRepeatOnceOrLeadIntoTheReleaseLoopAfterNoteOff)
{
    const int32_t frames = 20000;
    std::string path = streamTestWave(folder, "loops.wav", frames);
    openOn(path, frames);
    std::vector<float> want = expected(path, frames);
    struct Segment { int32_t from, to, fileFrom; };
    struct Case
    {
        SampleLoopDescription sustain, release;
        int32_t releaseAt;
        std::vector<Segment> segments;
    };
    const Case cases[] = {
        // Once through the loop again, then on past its end.
        { { 1000, 5000, 0, 0, 2 }, { 0, 0, 0, 0, 0 }, -1, { { 0, 5000, 0 }, { 5000, 9000, 1000 }, { 9000, 12000, 5000 } } },
        // Note-off in the second pass: on to the loop end, then the release loop.
        { { 1000, 5000, 0, 0, 1 }, { 6000, 8000, 0, 0, 1 }, 7000,
            { { 0, 5000, 0 }, { 5000, 9000, 1000 }, { 9000, 12000, 5000 }, { 12000, 14000, 6000 } } },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(zone.file->setLoop(&c.sustain, 0));
        ASSERT_TRUE(zone.file->setLoop(&c.release, 1));
        auto* s = SampleAudioStream::createStream();
        ASSERT_TRUE(s->open(&zone));
        std::vector<float> out = streamPlay(s, c.segments.back().to, c.releaseAt);
        for (const Segment& g : c.segments)
            for (int32_t i = g.from; i < g.to; ++i)
                ASSERT_EQ(out[size_t(i)], want[size_t(g.fileFrom + i - g.from)]) << "frame " << i << " mode "
                                                                                  << c.sustain.mode;
        s->release();
    }
}

TEST_F(StreamingTest, BackwardZoneStartsAtThePlayEndAndReadsDown)
{
    const int32_t frames = 20000;
    std::string path = streamTestWave(folder, "back.wav", frames);
    openOn(path, frames);
    std::vector<float> want = expected(path, frames);
    SampleLoopDescription reverse { 0, 0, 0, 0, 4 };
    ASSERT_TRUE(zone.file->setLoop(&reverse, 0));
    ASSERT_TRUE(zone.file->isBackward());
    auto* s = SampleAudioStream::createStream();
    ASSERT_TRUE(s->open(&zone));
    std::vector<float> out = streamPlay(s, 3000);
    const int32_t q = zone.file->getPlayStart() + zone.file->getPlayEnd() - 1;
    for (int32_t i = 0; i < 3000; ++i)
        ASSERT_EQ(out[size_t(i)], want[size_t(q - i)]) << i;
    s->release();
}

// A stream vouches for the 16-bit grid only where it delivers the file's
// frames (or silence): not through a loop's crossfade, nor the end fade, nor
// from a file of wider samples; and what it vouches for lies on the grid.
TEST_F(StreamingTest, OnlyPlainReadsOfNarrowSamplesAreOnTheGrid)
{
    auto onGrid = [](const std::vector<float>& v, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const double s = double(v[i]) * 32768.0;
            if (s != std::floor(s) || std::fabs(s) > 32768.0)
                return false;
        }
        return true;
    };
    const int32_t frames = 20000;
    std::string path = streamTestWave(folder, "grid.wav", frames);
    openOn(path, frames);
    SampleLoopDescription d { 1000, 5000, 0.0, 1000, 1 };
    ASSERT_TRUE(zone.file->setLoop(&d, 0));
    auto* s = SampleAudioStream::createStream();
    EXPECT_FALSE(s->lastReadOnGrid());
    ASSERT_TRUE(s->open(&zone));
    std::vector<float> block(250);
    int32_t vouched = 0;
    for (int32_t pos = 0; pos < 8000; pos += 250) {
        ASSERT_TRUE(s->read(block.data(), pos, 250));
        // The crossfade region plays 4500..5500.
        const bool crossfaded = pos + 250 > 4500 && pos < 5500;
        EXPECT_EQ(s->lastReadOnGrid(), !crossfaded) << pos;
        if (s->lastReadOnGrid()) {
            ASSERT_TRUE(onGrid(block, block.size())) << pos;
            ++vouched;
        }
    }
    EXPECT_GT(vouched, 20);
    s->release();

    // The end fade of a plain zone.
    zone.file->unlockAllPages();
    DsManager::instance().closeFile(zone.file);
    zone.file = nullptr;
    openOn(path, frames);
    s = SampleAudioStream::createStream();
    ASSERT_TRUE(s->open(&zone));
    ASSERT_TRUE(s->read(block.data(), 1000, 250));
    EXPECT_TRUE(s->lastReadOnGrid());
    s->read(block.data(), frames - 100, 250);
    EXPECT_FALSE(s->lastReadOnGrid());
    s->release();

    // 24-bit samples.
    zone.file->unlockAllPages();
    DsManager::instance().closeFile(zone.file);
    zone.file = nullptr;
    std::vector<unsigned char> data;
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t v = int32_t(streamTestValue(i)) * 256;
        for (int32_t k = 0; k < 3; ++k)
            data.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    }
    const std::string wide = folder.file("wide.wav");
    filesWriteBytes(wide, audioWave(1, 1, 48000, 24, data));
    openOn(wide, frames);
    s = SampleAudioStream::createStream();
    ASSERT_TRUE(s->open(&zone));
    ASSERT_TRUE(s->read(block.data(), 1000, 250));
    EXPECT_FALSE(s->lastReadOnGrid());
    s->release();
}

// Pages of every sample format a file may hold convert to the floats the
// file's own reader makes of them, little- and big-endian, integer and float.
TEST_F(StreamingTest, EverySampleFormatStreamsAsTheFileReadsIt)
{
    struct Case
    {
        const char* name;
        bool aiff;
        int32_t bits;
        bool isFloat;
    };
    static constexpr Case kCases[] = { { "u8.wav", false, 8, false }, { "s16.wav", false, 16, false },
        { "s24.wav", false, 24, false }, { "s32.wav", false, 32, false }, { "f32.wav", false, 32, true },
        { "s8.aif", true, 8, false }, { "s16.aif", true, 16, false }, { "s24.aif", true, 24, false },
        { "s32.aif", true, 32, false }, { "f32.aif", true, 32, true } };
    const int32_t frames = 600;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Stereo values every format and a float hold exactly; WAVE's 8 bits
        // are unsigned.
        std::vector<unsigned char> data;
        const int32_t bytes = c.bits / 8;
        for (int32_t i = 0; i < frames * 2; ++i) {
            const int32_t v = i * 7919 % 255 - 127;
            uint32_t u = uint32_t(v) << (c.bits - 8);
            if (c.isFloat) {
                const float f = float(v) / 128.0f;
                std::memcpy(&u, &f, 4);
            } else if (c.bits == 8 && !c.aiff) {
                u = uint32_t(v + 128);
            }
            for (int32_t k = 0; k < bytes; ++k)
                data.push_back(uint8_t(u >> (8 * (c.aiff ? bytes - 1 - k : k))));
        }
        const std::string path = folder.file(c.name);
        if (!c.aiff) {
            filesWriteBytes(path, audioWave(c.isFloat ? 3 : 1, 2, 48000, uint16_t(c.bits), data));
        } else if (!c.isFloat) {
            filesWriteBytes(path, audioAiff(2, frames, uint16_t(c.bits), data));
        } else {
            AudioBytes comm, ssnd, form;
            comm.tag("COMM").be32(24).be16(2).be32(frames).be16(32);
            comm.bytes({ 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 }).tag("fl32").bytes({ 0, 0 });
            ssnd.tag("SSND").be32(uint32_t(8 + data.size())).be32(0).be32(0);
            ssnd.b.insert(ssnd.b.end(), data.begin(), data.end());
            form.tag("FORM").be32(uint32_t(4 + comm.b.size() + ssnd.b.size())).tag("AIFC");
            form.b.insert(form.b.end(), comm.b.begin(), comm.b.end());
            form.b.insert(form.b.end(), ssnd.b.begin(), ssnd.b.end());
            filesWriteBytes(path, form.b);
        }
        openOn(path, frames, 2);
        ASSERT_EQ(zone.file->getFrameSize(), 2 * bytes);
        const std::vector<float> want = expected(path, frames, 2);
        auto* s = SampleAudioStream::createStream();
        ASSERT_TRUE(s->open(&zone));
        std::vector<float> got(500 * 2);
        ASSERT_TRUE(s->read(got.data(), 0, 500));
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << "value " << i;
        s->release();
        zone.file->unlockAllPages();
        DsManager::instance().closeFile(zone.file);
        zone.file = nullptr;
    }
}

namespace {

// A voice's window: `kept` frames carried from the end of the last window,
// then 128 frames read after them. Copying: the frames are read into the
// voice's own buffer, as a stream without reads in place has it.
struct StreamVoiceWindow
{
    StreamVoiceWindow(SampleAudioStream::ISampleAudioStream* s, int32_t keep, bool inPlace, bool twice = false)
        : stream(s)
        , kept(keep)
        , tryInPlace(inPlace)
        , takeNext(twice)
        , own(size_t(128 + keep), 0.0f)
        , frames(own.data())
    {
    }
    // The first window: 128 + kept frames from start.
    void start(int32_t start)
    {
        stream->read(own.data(), start, 128 + kept);
        frames = own.data();
        position = start + kept;
    }
    void advance()
    {
        position += 128;
        std::memmove(own.data(), frames + 128, sizeof(float) * size_t(kept));
        if (next) {
            frames = next;
            next = nullptr;
            ++inPlaceReads;
            return;
        }
        if (tryInPlace) {
            if (const float* at = stream->readInPlace(position, 128, kept)) {
                frames = at;
                if (takeNext && stream->takeNextInPlace(128))
                    next = at + 128;
                ++inPlaceReads;
                return;
            }
        }
        stream->read(own.data() + kept, position, 128);
        frames = own.data();
    }
    SampleAudioStream::ISampleAudioStream* stream;
    int32_t kept;
    bool tryInPlace;
    bool takeNext;
    const float* next = nullptr;
    std::vector<float> own;
    const float* frames;
    int32_t position = 0;
    int32_t inPlaceReads = 0;
};

} // namespace

// Windows read in place are the frames a copying read gives, the frames kept
// from the window before included, for every phase of the reads against the
// loop's crossfade and jump, after a release, and up to the end fade of a
// plain zone; the loop tune and the grid follow the copying read too, also
// where the stream gives two windows at a time.
TEST_F(StreamingTest, WindowsReadInPlaceHoldWhatCopiedWindowsHold)
{
    const int32_t frames = 20000;
    std::string path = streamTestWave(folder, "inplace.wav", frames);
    openOn(path, frames);
    struct Case
    {
        bool loop;
        int32_t releaseAfter; // windows; -1 never
        int32_t windows;
    };
    static constexpr Case kCases[] = {{true, -1, 80}, {true, 45, 150}, {false, -1, 160}};
    for (const Case& c : kCases) {
        SampleLoopDescription d { 1000, 5000, 0.25, 1000, 1 };
        SampleLoopDescription none {};
        ASSERT_TRUE(zone.file->setLoop(c.loop ? &d : &none, 0));
        for (int32_t kept : {0, 1, 3}) {
            int32_t inPlace = 0;
            int32_t taken = 0;
            int32_t windows = 0;
            // Every phase of the 128-frame reads against the jump at 5500.
            for (int32_t start = 0; start < 128; start += c.loop ? 1 : 31) {
                SCOPED_TRACE(testing::Message() << "loop " << c.loop << " release " << c.releaseAfter << " kept "
                                                << kept << " start " << start);
                auto* a = SampleAudioStream::createStream();
                auto* b = SampleAudioStream::createStream();
                auto* t = SampleAudioStream::createStream();
                ASSERT_TRUE(a->open(&zone));
                ASSERT_TRUE(b->open(&zone));
                ASSERT_TRUE(t->open(&zone));
                StreamVoiceWindow copied(a, kept, false);
                StreamVoiceWindow read(b, kept, true);
                // Two windows at a time where the stream gives them.
                StreamVoiceWindow twice(t, kept, true, true);
                copied.start(start);
                read.start(start);
                twice.start(start);
                for (int32_t w = 0; w < c.windows && !a->isFinished(); ++w, ++windows) {
                    if (w == c.releaseAfter) {
                        a->startRelease();
                        b->startRelease();
                        t->startRelease();
                    }
                    copied.advance();
                    read.advance();
                    twice.advance();
                    ASSERT_EQ(std::memcmp(copied.frames, read.frames, sizeof(float) * size_t(128 + kept)), 0)
                        << "window " << w;
                    ASSERT_EQ(std::memcmp(copied.frames, twice.frames, sizeof(float) * size_t(128 + kept)), 0)
                        << "window " << w;
                    for (auto* s : {b, t}) {
                        ASSERT_EQ(a->getLoopTune(), s->getLoopTune()) << "window " << w;
                        ASSERT_EQ(a->lastReadOnGrid(), s->lastReadOnGrid()) << "window " << w;
                        ASSERT_EQ(a->isFinished(), s->isFinished()) << "window " << w;
                    }
                }
                inPlace += read.inPlaceReads;
                taken += twice.inPlaceReads;
                a->release();
                b->release();
                t->release();
            }
            // Most windows are read in place: all but those at the crossfade,
            // the jump and the end.
            EXPECT_GT(inPlace, windows * 3 / 4) << "loop " << c.loop << " kept " << kept;
            EXPECT_GT(taken, windows * 3 / 4) << "loop " << c.loop << " kept " << kept;
        }
    }
}

// A stream's window refilled by a direct frame read between two reads in
// place no longer holds the stretch the first one checked: the second reads
// its own frames again, not whatever the window now holds at that offset.
TEST_F(StreamingTest, AReadInPlaceAfterADirectFrameReadGivesItsOwnFrames)
{
    const int32_t frames = 20000;
    std::string path = streamTestWave(folder, "refilled.wav", frames);
    openOn(path, frames);
    const std::vector<float> file = expected(path, frames);
    auto* s = static_cast<SampleAudioStream::SampleAudioStreamNewDs*>(SampleAudioStream::createStream());
    ASSERT_TRUE(s->open(&zone));
    std::vector<float> first(131);
    ASSERT_TRUE(s->read(first.data(), 0, 131));
    // A fill of the window from frame 128 that also holds the next read.
    const float* at = s->readInPlace(131, 128, 3);
    ASSERT_NE(at, nullptr);
    std::vector<float> elsewhere(64);
    ASSERT_EQ(s->readFrames(elsewhere.data(), 9000, 64), 64);
    EXPECT_EQ(std::memcmp(elsewhere.data(), file.data() + 9000, sizeof(float) * 64), 0);
    at = s->readInPlace(259, 128, 3);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(std::memcmp(at, file.data() + 256, sizeof(float) * 131), 0);
    s->release();
}

// A stop lets the cache go with the pages locked in it: it queues no unlock
// for each page, which the streaming threads would only work through on the
// way out, and the restart locks the file's pages again.
TEST_F(StreamingTest, AStopQueuesNoUnlocksAndTheRestartLocksThePagesAgain)
{
    const int32_t frames = 70000;
    std::string path = streamTestWave(folder, "stopped.wav", frames);
    openOn(path, frames);
    DsManager& m = DsManager::instance();
    const auto pages = uint32_t(zone.file->getPageCount());
    const uint32_t locked = m.getCache()->getLockedPages();
    ASSERT_GE(locked, 2u);
    // Until the work of opening the file (and of the tests before) is done:
    // a look at the queues takes their peaks since the last.
    int32_t scale = 1;
    m.getQueueLoad(scale, nullptr, 0);
    for (int i = 0; i < 400; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (m.getQueueLoad(scale, nullptr, 0) == 0 && !m.getScheduler()->hasWaitingRequests())
            break;
    }
    uint32_t total = m.getTotalMemoryMb();
    uint32_t cacheMb = m.getCacheSizeMb();
    const int32_t row = m.getPageSizeIndex();

    m.stop();
    EXPECT_EQ(m.getQueueLoad(scale, nullptr, 0), 0);

    m.restart(total, cacheMb, row);
    ASSERT_TRUE(m.isRunning());
    ASSERT_TRUE(streamWaitForPages(zone.file, 0, int32_t(pages) - 1));
    for (int i = 0; i < 200 && m.getCache()->getLockedPages() != locked; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(m.getCache()->getLockedPages(), locked);
}

// A page size changed while a stream plays restarts the cache with pages of
// the new size: the stream's next fills find their frames in the new pages,
// not at the offset the old page size gave, to larger pages and to smaller.
TEST_F(StreamingTest, ReadsInPlaceAfterAPageSizeChangeFindTheirFramesInTheNewPages)
{
    DsManager& m = DsManager::instance();
    struct RestorePageSize
    {
        ~RestorePageSize() { DsManager::instance().setPageSizeIndex(row); }
        int32_t row;
    } restore { m.getPageSizeIndex() };
    const int32_t frames = 70000;
    std::string path = streamTestWave(folder, "pagesize.wav", frames);
    openOn(path, frames);
    const std::vector<float> file = expected(path, frames);
    struct Case { int32_t from, to; };
    static constexpr Case kCases[] = { { 0, 2 }, { 2, 0 } }; // 8192 and 16384 frames a page
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "rows " << c.from << " to " << c.to);
        ASSERT_EQ(m.setPageSizeIndex(c.from), 0);
        ASSERT_TRUE(streamWaitForPages(zone.file, 0, zone.file->getPageCount() - 1));
        auto* s = SampleAudioStream::createStream();
        ASSERT_TRUE(s->open(&zone));
        StreamVoiceWindow voice(s, 3, true);
        voice.start(0);
        // Into the second page of the smaller size, inside the first of the larger.
        while (voice.position < 9000)
            voice.advance();
        ASSERT_EQ(m.setPageSizeIndex(c.to), 0);
        ASSERT_TRUE(streamWaitForPages(zone.file, 0, zone.file->getPageCount() - 1));
        const int32_t inPlace = voice.inPlaceReads;
        for (int32_t w = 0; w < 100; ++w) {
            voice.advance();
            ASSERT_EQ(std::memcmp(voice.frames, file.data() + voice.position - 3, sizeof(float) * 131), 0)
                << "window at " << voice.position;
        }
        EXPECT_GT(voice.inPlaceReads, inPlace + 90);
        s->release();
    }
}

namespace {

// A voice's windows as StreamVoiceWindow reads them in place, two at a time,
// but every few windows it asks for the frames of the next `run` windows
// where they lie (holdPlain) and reads those windows there, converting the
// 16-bit values itself, until it lets the page go at the end of the run.
struct StreamPlainVoice : StreamVoiceWindow
{
    StreamPlainVoice(SampleAudioStream::ISampleAudioStream* s, int32_t keep, int32_t windowsHeld)
        : StreamVoiceWindow(s, keep, true, true)
        , run(windowsHeld)
        , held(size_t(128 + keep))
        , room(size_t(SampleAudioStream::SampleAudioStreamNewDs::kPlainFrames))
    {
    }
    void advance()
    {
        heldNow = false;
        if (!plain && ++sinceRun >= 3 && run > 0) {
            sinceRun = 0;
            // The window read now and `run` more.
            first = position - kept;
            if ((plain = stream->holdPlain(first, kept + 128 * (run + 1), room.data()))) {
                left = run;
                next = nullptr;
                ++runs;
                heldNow = true;
            }
        }
        if (plain) {
            position += 128;
            for (size_t i = 0; i < held.size(); ++i)
                held[i] = float(plain[position - kept - first + int32_t(i)]) * (1.0f / 32768.0f);
            frames = held.data();
            ++heldWindows;
            if (--left == 0) {
                // The run ends with this window: copied, as a voice keeps it
                // once the page is let go, and the stream as the reads in
                // place of the run would leave it.
                std::memcpy(own.data(), frames, sizeof(float) * own.size());
                frames = own.data();
                stream->releasePlain(position + 128, 128);
                plain = nullptr;
            }
            return;
        }
        StreamVoiceWindow::advance();
    }
    int32_t run;
    std::vector<float> held;
    std::vector<int16_t> room; // where the stream copies frames that do not lie in one page
    const int16_t* plain = nullptr;
    int32_t first = 0;
    int32_t left = 0;
    int32_t sinceRun = 0;
    int32_t runs = 0;
    int32_t heldWindows = 0;
    bool heldNow = false; // the last advance began a run
};

} // namespace

// Windows read where the file's 16-bit frames lie are the frames a copying
// read gives, for runs of every length that start at every phase against
// the loop's crossfade and jump, its tune, a release, a page's end and the
// end of a plain zone; where a run would pass a change of the loop tune or
// the crossfade the stream refuses it, and runs pass a page's end and the
// jump of a loop without a crossfade, released too: on into the release
// loop, or past the loop's end where there is none. After a run the reads
// in place go on with the frames, tune and grid of the copying read.
TEST_F(StreamingTest, WindowsReadWhereTheFramesLieHoldWhatCopiedWindowsHold)
{
    const int32_t frames = 40000;
    std::string path = streamTestWave(folder, "plain.wav", frames);
    openOn(path, frames);
    struct Case
    {
        bool loop;
        double tune;
        int32_t releaseAfter; // windows; -1 never
        int32_t windows;
        int32_t fade;
        int32_t mode;      // 2: the loop plays once
        bool releaseLoop;  // the release loop is the loop itself
    };
    static constexpr Case kCases[] = {{true, 0.25, -1, 120, 1000, 1, false}, {true, 0.0, -1, 120, 1000, 1, false},
        {true, 0.25, 45, 200, 1000, 1, false}, {false, 0.0, -1, 300, 1000, 1, false},
        {true, 0.25, -1, 160, 0, 1, false}, {true, 0.0, 100, 200, 0, 1, false}, {true, 0.0, -1, 200, 0, 2, false},
        {true, 0.0, 25, 120, 0, 1, false}, {true, 0.25, 25, 200, 0, 1, true}};
    const int32_t pageFrames = zone.file->getFramesPerPage();
    for (const Case& c : kCases) {
        SampleLoopDescription d {1000, 5000, c.tune, c.fade, c.mode};
        SampleLoopDescription none {};
        ASSERT_TRUE(zone.file->setLoop(c.loop ? &d : &none, 0));
        ASSERT_TRUE(zone.file->setLoop(c.releaseLoop ? &d : &none, 1));
        // The loop holds about thirty windows before its crossfade.
        for (int32_t run : {1, 2, 7, c.loop ? 20 : 40}) {
            int32_t runs = 0;
            int32_t windows = 0;
            int32_t inPlace = 0;
            int32_t pageEnds = 0; // runs past a page's end
            int32_t jumps = 0;    // runs past the loop's crossfade or jump
            int32_t releasedEnds = 0; // released runs past the loop's end
            for (int32_t start = 0; start < 128; start += 23) {
                SCOPED_TRACE(testing::Message() << "loop " << c.loop << " tune " << c.tune << " release "
                                                << c.releaseAfter << " fade " << c.fade << " mode " << c.mode
                                                << " run " << run << " start " << start);
                auto* a = SampleAudioStream::createStream();
                auto* b = SampleAudioStream::createStream();
                ASSERT_TRUE(a->open(&zone));
                ASSERT_TRUE(b->open(&zone));
                StreamVoiceWindow copied(a, 3, false);
                StreamPlainVoice voice(b, 3, run);
                copied.start(start);
                voice.start(start);
                bool released = false;
                for (int32_t w = 0; w < c.windows && !a->isFinished(); ++w, ++windows) {
                    // A reader holds frames past a loop's jump for one block,
                    // and a release comes between blocks.
                    if (c.releaseAfter >= 0 && !released && w >= c.releaseAfter && (c.fade > 0 || !voice.plain)) {
                        a->startRelease();
                        b->startRelease();
                        released = true;
                    }
                    const int32_t offset = static_cast<SampleAudioStream::SampleAudioStreamNewDs*>(b)->getLoopOffset();
                    copied.advance();
                    voice.advance();
                    ASSERT_EQ(copied.position, voice.position);
                    ASSERT_EQ(std::memcmp(copied.frames, voice.frames, sizeof(float) * 131), 0) << "window " << w;
                    if (voice.heldNow) {
                        const int32_t f = voice.first - offset;
                        const int32_t reach = 3 + 128 * (run + 1);
                        if (f % pageFrames + reach > pageFrames)
                            ++pageEnds;
                        if (c.loop && !released && f + reach > 5000 - c.fade / 2)
                            ++jumps;
                        if (c.loop && released && f < 5000 && f + reach > 5000)
                            ++releasedEnds;
                    }
                    if (voice.plain)
                        continue;
                    ASSERT_EQ(a->getLoopTune(), b->getLoopTune()) << "window " << w;
                    ASSERT_EQ(a->lastReadOnGrid(), b->lastReadOnGrid()) << "window " << w;
                    ASSERT_EQ(a->isFinished(), b->isFinished()) << "window " << w;
                }
                runs += voice.runs;
                inPlace += voice.inPlaceReads + voice.heldWindows;
                a->release();
                b->release();
            }
            EXPECT_GT(runs, 10) << "loop " << c.loop << " run " << run;
            // Runs that fit the gathered frames go on past a page's end (the
            // file without a loop) or the jump (the loop without a crossfade).
            if (run <= 7 && !c.loop) {
                EXPECT_GT(pageEnds, 0) << "run " << run;
            }
            // (Held, where the release does not come before the loop's end.)
            if (run <= 7 && c.loop && c.fade == 0 && (c.releaseAfter < 0 || 128 * c.releaseAfter > 5000)) {
                EXPECT_GT(jumps, 0) << "tune " << c.tune << " run " << run;
            }
            if (c.fade > 0) {
                EXPECT_EQ(jumps, 0) << "tune " << c.tune << " run " << run;
            }
            if (run <= 7 && c.releaseAfter >= 0 && c.fade == 0) {
                EXPECT_GT(releasedEnds, 0) << "tune " << c.tune << " run " << run;
            }
            // Between the runs the reads in place go on.
            EXPECT_GT(inPlace, windows * 3 / 4) << "loop " << c.loop << " run " << run;
        }
    }
}

// A window that came through a copying read (a voice's first, or the one a
// loop's jump passes) is handed out where its frames lie at once, with the
// next one, and holds what the copying reads give, the frames before a jump
// it holds from the pass before; a hold leaves the reads as they were.
// Frames from the crossfade or past a change of the loop tune are refused,
// as ever.
TEST_F(StreamingTest, AWindowACopyingReadGaveIsHeldWhereItsFramesLie)
{
    const int32_t frames = 40000;
    std::string path = streamTestWave(folder, "copiedheld.wav", frames);
    openOn(path, frames);
    struct Case
    {
        bool loop;
        double tune;
        int32_t fade;
        int32_t releaseAfter; // windows; -1 never
        int32_t held;         // the least share of windows held, percent
    };
    // The crossfade takes a quarter of the loop, and the windows on either
    // side of it.
    static constexpr Case kCases[] = {
        {false, 0.0, 0, -1, 75}, {true, 0.0, 0, -1, 75}, {true, 0.25, 0, 60, 75}, {true, 0.25, 1000, -1, 60}};
    std::vector<int16_t> room(size_t { SampleAudioStream::SampleAudioStreamNewDs::kPlainFrames });
    for (const Case& c : kCases) {
        SampleLoopDescription d {1000, 5000, c.tune, c.fade, 1};
        SampleLoopDescription none {};
        ASSERT_TRUE(zone.file->setLoop(c.loop ? &d : &none, 0));
        ASSERT_TRUE(zone.file->setLoop(&none, 1));
        int32_t windows = 0;
        int32_t holds = 0;
        int32_t pastJumps = 0; // holds of windows a jump lies in
        for (int32_t start = 0; start < 128; start += 23) {
            SCOPED_TRACE(testing::Message() << "loop " << c.loop << " tune " << c.tune << " fade " << c.fade
                                            << " start " << start);
            auto* a = SampleAudioStream::createStream();
            auto* b = SampleAudioStream::createStream();
            ASSERT_TRUE(a->open(&zone));
            ASSERT_TRUE(b->open(&zone));
            StreamVoiceWindow copied(a, 3, false);
            StreamVoiceWindow voice(b, 3, false);
            copied.start(start);
            voice.start(start);
            auto offset = [b] { return static_cast<SampleAudioStream::SampleAudioStreamNewDs*>(b)->getLoopOffset(); };
            int32_t offsetBefore = offset();
            for (int32_t w = 0; w < 150 && !a->isFinished(); ++w, ++windows) {
                if (w == c.releaseAfter) {
                    a->startRelease();
                    b->startRelease();
                }
                // This window and the next, held.
                const int16_t* held = b->holdPlain(voice.position - 3, 3 + 256, room.data());
                copied.advance();
                if (held) {
                    ++holds;
                    pastJumps += offset() != offsetBefore;
                    for (int32_t i = 0; i < 131; ++i)
                        ASSERT_EQ(float(held[128 + i]) * (1.0f / 32768.0f), copied.frames[i])
                            << "window " << w << " frame " << i;
                    b->letGoPlain();
                }
                offsetBefore = offset();
                voice.advance();
                ASSERT_EQ(std::memcmp(copied.frames, voice.frames, sizeof(float) * 131), 0) << "window " << w;
                ASSERT_EQ(a->getLoopTune(), b->getLoopTune()) << "window " << w;
                ASSERT_EQ(a->lastReadOnGrid(), b->lastReadOnGrid()) << "window " << w;
            }
            a->release();
            b->release();
        }
        // All but the windows that reach the crossfade, a change of the tune,
        // the stretch after a jump that kept frames cross, or the end.
        EXPECT_GT(holds, windows * c.held / 100) << "loop " << c.loop << " tune " << c.tune << " fade " << c.fade;
        if (c.loop && c.fade == 0) {
            EXPECT_GT(pastJumps, 0) << "tune " << c.tune;
        } else {
            EXPECT_EQ(pastJumps, 0) << "loop " << c.loop << " fade " << c.fade;
        }
    }
}

// A voice reading in place across a loop's jump reads one window through a
// copying read there: the one after it, whose kept frames lie past the
// jump, is read in place again.
TEST_F(StreamingTest, ReadsInPlaceGoOnRightAfterALoopsJump)
{
    const int32_t frames = 20000;
    std::string path = streamTestWave(folder, "afterjump.wav", frames);
    openOn(path, frames);
    SampleLoopDescription d {1000, 5000, 0.0, 0, 1};
    ASSERT_TRUE(zone.file->setLoop(&d, 0));
    int32_t copies = 0;
    int32_t jumps = 0;
    for (int32_t start = 0; start < 128; ++start) {
        SCOPED_TRACE(testing::Message() << "start " << start);
        auto* a = SampleAudioStream::createStream();
        auto* b = SampleAudioStream::createStream();
        ASSERT_TRUE(a->open(&zone));
        ASSERT_TRUE(b->open(&zone));
        StreamVoiceWindow copied(a, 3, false);
        StreamVoiceWindow voice(b, 3, true);
        copied.start(start);
        voice.start(start);
        for (int32_t w = 0; w < 100; ++w) {
            const int32_t before = voice.inPlaceReads;
            const int32_t offset = static_cast<SampleAudioStream::SampleAudioStreamNewDs*>(b)->getLoopOffset();
            copied.advance();
            voice.advance();
            ASSERT_EQ(std::memcmp(copied.frames, voice.frames, sizeof(float) * 131), 0) << "window " << w;
            copies += voice.inPlaceReads == before;
            jumps += static_cast<SampleAudioStream::SampleAudioStreamNewDs*>(b)->getLoopOffset() != offset;
        }
        a->release();
        b->release();
    }
    ASSERT_GT(jumps, 128 * 2);
    // One copy a jump, and a second at the few phases where fewer than the
    // three kept frames lie past it.
    EXPECT_LE(copies, jumps + jumps / 10);
}

// A loop that lies in the window whole is read across its jump in place from
// its second pass on: the same frames, tune, grid and loop offset as copying
// reads, for every phase and every count of kept frames, and after a release
// the frames past the loop's end, which the window gave up for the jump's.
// Loops shorter than a read are passed several times a read, in place too.
TEST_F(StreamingTest, ReadsAcrossAShortLoopsJumpAreInPlaceAndHoldWhatCopiedReadsHold)
{
    const int32_t frames = 20000;
    std::string path = streamTestWave(folder, "shortloop.wav", frames);
    openOn(path, frames);
    std::vector<int16_t> room(size_t { SampleAudioStream::SampleAudioStreamNewDs::kPlainFrames });
    for (int32_t length : {500, 131, 100, 40, 7, 2, 1}) {
        SampleLoopDescription d {1000, double(1000 + length), 0.25, 0, 1};
        ASSERT_TRUE(zone.file->setLoop(&d, 0));
        for (int32_t kept : {0, 1, 3}) {
            int32_t copies = 0;
            int32_t jumps = 0;
            int32_t holds = 0;
            for (int32_t start = 0; start < 128; ++start) {
                SCOPED_TRACE(testing::Message() << "length " << length << " kept " << kept << " start " << start);
                auto* a = SampleAudioStream::createStream();
                auto* b = SampleAudioStream::createStream();
                auto* t = SampleAudioStream::createStream();
                ASSERT_TRUE(a->open(&zone));
                ASSERT_TRUE(b->open(&zone));
                ASSERT_TRUE(t->open(&zone));
                StreamVoiceWindow copied(a, kept, false);
                StreamVoiceWindow voice(b, kept, true);
                // Two windows at a time where the stream gives them.
                StreamVoiceWindow twice(t, kept, true, true);
                copied.start(start);
                voice.start(start);
                twice.start(start);
                auto* plain = static_cast<SampleAudioStream::SampleAudioStreamNewDs*>(a);
                auto* held = static_cast<SampleAudioStream::SampleAudioStreamNewDs*>(b);
                auto* two = static_cast<SampleAudioStream::SampleAudioStreamNewDs*>(t);
                for (int32_t w = 0; w < 90 && !a->isFinished(); ++w) {
                    if (w == 60) {
                        a->startRelease();
                        b->startRelease();
                        t->startRelease();
                    }
                    const int32_t before = voice.inPlaceReads;
                    const int32_t offset = held->getLoopOffset();
                    // This window and the next where they lie, as the
                    // reads across the jumps left the stream for that.
                    const int16_t* plainFrames =
                        w < 59 ? b->holdPlain(voice.position - kept, kept + 256, room.data()) : nullptr;
                    copied.advance();
                    if (plainFrames) {
                        ++holds;
                        for (int32_t i = 0; i < 128 + kept; ++i)
                            ASSERT_EQ(float(plainFrames[128 + i]) * (1.0f / 32768.0f), copied.frames[i])
                                << "window " << w << " frame " << i;
                        b->letGoPlain();
                    }
                    voice.advance();
                    twice.advance();
                    ASSERT_EQ(std::memcmp(copied.frames, voice.frames, sizeof(float) * size_t(128 + kept)), 0)
                        << "window " << w;
                    ASSERT_EQ(std::memcmp(copied.frames, twice.frames, sizeof(float) * size_t(128 + kept)), 0)
                        << "window " << w;
                    for (auto* s : {b, t}) {
                        ASSERT_EQ(a->getLoopTune(), s->getLoopTune()) << "window " << w;
                        ASSERT_EQ(a->lastReadOnGrid(), s->lastReadOnGrid()) << "window " << w;
                    }
                    if (!twice.next) {
                        ASSERT_EQ(plain->getLoopOffset(), held->getLoopOffset()) << "window " << w;
                        ASSERT_EQ(plain->getLoopOffset(), two->getLoopOffset()) << "window " << w;
                    }
                    // The held passes after the first two, their jumps
                    // included, and after the first reads in the loop.
                    if (w < 60 && held->getLoopOffset() >= std::max(2 * length, 4 * 128)) {
                        copies += voice.inPlaceReads == before;
                        jumps += held->getLoopOffset() != offset;
                    }
                }
                a->release();
                b->release();
                t->release();
            }
            ASSERT_GT(jumps, 128 * 8);
            EXPECT_GT(holds, 0) << "length " << length << " kept " << kept;
            // Only at the phases where fewer than the kept frames lie past a
            // jump: of a loop shorter than the kept frames, every read.
            EXPECT_LE(copies, kept == 0 ? 0 : jumps * kept / std::min(length, 128) + 128)
                << "length " << length << " kept " << kept;
        }
    }
}

// Zones of one sample read it through one open file: the second zone's file
// takes the first one's stream and format without opening the sample again,
// reads of the two never run at once, and the stream stays open for the
// other when either zone goes.
TEST(StreamingManager, ZonesOfOneSampleShareItsOpenFile)
{
    FilesTempFolder folder;
    const int32_t frames = 70000;
    const std::string path = streamTestWave(folder, "shared.wav", frames);
    StreamTestZone first, second;
    first.end = second.end = frames - 1;
    first.file = DsManager::instance().openFile(path.c_str(), &first);
    ASSERT_NE(first.file, nullptr);
    second.file = DsManager::instance().openFile(path.c_str(), &second);
    ASSERT_NE(second.file, nullptr);
    ASSERT_NE(first.file, second.file);
    EXPECT_EQ(second.file->getFileNumber(), first.file->getFileNumber());
    ASSERT_NE(first.file->getHandler(), nullptr);
    ASSERT_NE(second.file->getHandler(), nullptr);
    EXPECT_EQ(second.file->getHandler()->getStream(), first.file->getHandler()->getStream());
    EXPECT_EQ(second.file->getFrames(), int64_t(frames));
    EXPECT_EQ(second.file->getDataStart(), first.file->getDataStart());

    // Each page as the file holds it, read by both files on two threads.
    const int32_t pages = first.file->getPageCount();
    const int32_t pageBytes = first.file->getFramesPerPage() * first.file->getFrameSize();
    auto pageIsRight = [&](SampleAudioFileNewDs* file, int32_t page) {
        std::vector<int16_t> got(size_t(pageBytes / 2));
        const int64_t n = file->readPageBytes(page, got.data(), pageBytes);
        const int64_t firstFrame = int64_t(page) * file->getFramesPerPage();
        if (n != std::min<int64_t>(file->getFramesPerPage(), frames - firstFrame))
            return false;
        for (int64_t i = 0; i < n; ++i)
            if (got[size_t(i)] != streamTestValue(firstFrame + i))
                return false;
        return true;
    };
    std::atomic<int32_t> wrong { 0 };
    auto reader = [&](SampleAudioFileNewDs* file, int32_t offset) {
        for (int32_t round = 0; round < 20; ++round)
            for (int32_t p = 0; p < pages; ++p)
                if (!pageIsRight(file, (p + offset) % pages))
                    wrong.fetch_add(1);
    };
    std::thread a(reader, first.file, 0);
    std::thread b(reader, second.file, pages / 2);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);

    // The first zone goes; the second still reads the sample.
    first.file->unlockAllPages();
    DsManager::instance().closeFile(first.file);
    for (int32_t p = 0; p < pages; ++p)
        EXPECT_TRUE(pageIsRight(second.file, p)) << p;
    second.file->unlockAllPages();
    DsManager::instance().closeFile(second.file);
}

// A file moved away or replaced while a zone holds it open is not shared by
// the next zone of its path: that zone misses it (and so searches for it) or
// reads the new file, as an open of its own would.
TEST(StreamingManager, AZoneSharesNoFileItsPathNoLongerNames)
{
    FilesTempFolder folder;
    const int32_t frames = 7000;
    const std::string path = streamTestWave(folder, "moved.wav", frames);
    StreamTestZone held, afterMove, afterReplace;
    held.end = afterMove.end = afterReplace.end = frames - 1;
    held.file = DsManager::instance().openFile(path.c_str(), &held);
    ASSERT_NE(held.file, nullptr);
    ASSERT_NE(held.file->getHandler(), nullptr);

    std::filesystem::rename(path, path + ".away");
    afterMove.file = DsManager::instance().openFile(path.c_str(), &afterMove);
    const bool missed = !afterMove.file || !(afterMove.file->getState() & AudioFile::kStateOpen);
    EXPECT_TRUE(missed) << "a path that names no file reads nothing";
    if (afterMove.file)
        DsManager::instance().closeFile(afterMove.file);

    streamTestWave(folder, "moved.wav", frames / 2);
    afterReplace.file = DsManager::instance().openFile(path.c_str(), &afterReplace);
    ASSERT_NE(afterReplace.file, nullptr);
    ASSERT_NE(afterReplace.file->getHandler(), nullptr);
    EXPECT_NE(afterReplace.file->getHandler()->getStream(), held.file->getHandler()->getStream());
    EXPECT_EQ(afterReplace.file->getFrames(), int64_t(frames / 2));

    held.file->unlockAllPages();
    DsManager::instance().closeFile(held.file);
    afterReplace.file->unlockAllPages();
    DsManager::instance().closeFile(afterReplace.file);
}
