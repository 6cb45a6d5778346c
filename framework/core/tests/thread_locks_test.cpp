#include "framework/core/flock.h"
#include "framework/core/frwlock.h"
#include "framework/core/fsemaphore.h"
#include "framework/core/tests/thread_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// How long a "must not happen yet" check looks; a wrong lock can slip through
// unnoticed, a right one never fails it.
constexpr int32_t kGlanceMs = 50;

template <typename Lock>
void expectRecursiveAndExclusive(Lock& lock)
{
    lock.lock();
    EXPECT_TRUE(lock.tryLock());
    bool other = true;
    std::thread([&] { other = lock.tryLock(); }).join();
    EXPECT_FALSE(other);
    lock.unlock();
    lock.unlock();
    std::thread([&] {
        other = lock.tryLock();
        if (other)
            lock.unlock();
    }).join();
    EXPECT_TRUE(other);
}

// A writer on another thread stays out of what this thread holds until
// `release` lets it go, then gets in.
template <typename Release>
void expectWriterHeldOutUntil(FRwLock& rw, Release release)
{
    FSemaphore writerIn(0);
    std::thread writer([&] {
        rw.lockWrite();
        writerIn.signal(1);
        rw.unlockWrite();
    });
    EXPECT_FALSE(writerIn.wait(kGlanceMs));
    release();
    EXPECT_TRUE(writerIn.wait(kGenerousMs));
    writer.join();
}

} // namespace

TEST(FLock, IsRecursiveForItsHolderAndExclusiveForOthers)
{
    FLock lock("FLock");
    expectRecursiveAndExclusive(lock);
    FRecursiveLock recursive("FRecursiveLock");
    expectRecursiveAndExclusive(recursive);
}

TEST(FRwLock, ReadersShareTheLock)
{
    FRwLock rw;
    FSemaphore otherIn(0);
    rw.lockRead();
    std::thread reader([&] {
        rw.lockRead();
        otherIn.signal(1);
        rw.unlockRead();
    });
    EXPECT_TRUE(otherIn.wait(kGenerousMs));
    rw.unlockRead();
    reader.join();
}

TEST(FRwLock, WriterKeepsReadersAndWritersOut)
{
    FRwLock rw;
    FSemaphore readerIn(0);
    FSemaphore writerIn(0);
    rw.lockWrite();
    std::thread reader([&] {
        rw.lockRead();
        readerIn.signal(1);
        rw.unlockRead();
    });
    std::thread writer([&] {
        rw.lockWrite();
        writerIn.signal(1);
        rw.unlockWrite();
    });
    EXPECT_FALSE(readerIn.wait(kGlanceMs));
    EXPECT_FALSE(writerIn.wait(0));
    rw.unlockWrite();
    EXPECT_TRUE(readerIn.wait(kGenerousMs));
    EXPECT_TRUE(writerIn.wait(kGenerousMs));
    reader.join();
    writer.join();
}

TEST(FRwLock, WriterWaitsUntilEveryReadLockIsGone)
{
    FRwLock rw;
    FSemaphore writerIn(0);
    rw.lockRead();
    rw.lockRead();
    std::thread writer([&] {
        rw.lockWrite();
        writerIn.signal(1);
        rw.unlockWrite();
    });
    EXPECT_FALSE(writerIn.wait(kGlanceMs));
    rw.unlockRead();
    EXPECT_FALSE(writerIn.wait(kGlanceMs));
    rw.unlockRead();
    EXPECT_TRUE(writerIn.wait(kGenerousMs));
    writer.join();
}

TEST(FRwLock, WriteHolderMayTakeWriteAndReadAgain)
{
    FRwLock rw;
    rw.lockWrite();
    rw.lockWrite();
    rw.lockRead();
    rw.unlockRead();
    rw.unlockWrite();
    // Still held once: another writer stays out.
    expectWriterHeldOutUntil(rw, [&] { rw.unlockWrite(); });
}

// A reader that must not sleep: it gets in beside readers and under its own
// write lock, never under another thread's, and what it gets keeps writers out.
TEST(FRwLock, TryLockReadFailsOnlyUnderAnotherThreadsWriteLock)
{
    FRwLock rw;
    auto tryFromOtherThread = [&] {
        bool got = false;
        std::thread t([&] {
            got = rw.tryLockRead();
            if (got)
                rw.unlockRead();
        });
        t.join();
        return got;
    };
    EXPECT_TRUE(tryFromOtherThread());
    rw.lockRead();
    EXPECT_TRUE(tryFromOtherThread());
    rw.unlockRead();
    rw.lockWrite();
    EXPECT_FALSE(tryFromOtherThread());
    ASSERT_TRUE(rw.tryLockRead());
    rw.unlockRead();
    rw.unlockWrite();

    ASSERT_TRUE(rw.tryLockRead());
    expectWriterHeldOutUntil(rw, [&] { rw.unlockRead(); });
}

// Writers keep two plain counters equal; readers must never see them apart.
// Under ThreadSanitizer any overlap is also reported as a race. Many readers
// blocked by one writer at a time also exercise their wake-up, which must not
// leave any of them asleep.
TEST(FRwLock, ManyReadersAndWritersStayConsistentAndAllFinish)
{
    FRwLock rw;
    int64_t a = 0;
    int64_t b = 0;
    std::atomic<int32_t> torn { 0 };
    constexpr int kReaders = 6;
    constexpr int kWriters = 3;
    constexpr int kRounds = 3000;
    std::vector<std::thread> threads;
    for (int r = 0; r < kReaders; ++r)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                rw.lockRead();
                if (a != b)
                    torn.fetch_add(1);
                rw.unlockRead();
            }
        });
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                rw.lockWrite();
                ++a;
                if (i % 2) {
                    rw.lockRead(); // the holder reads inside its write lock
                    rw.unlockRead();
                }
                ++b;
                rw.unlockWrite();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(a, int64_t(kWriters) * kRounds);
    EXPECT_EQ(b, a);
}

// Threads pile up behind a holder of the other kind, which then lets go once:
// every one of them must get in, even those that had not yet gone to sleep on
// the lock when the holder let go. Answers the episode that left some asleep.
int32_t pileUpBehind(bool blockerWrites)
{
    constexpr int kPile = 8;
    constexpr int kEpisodes = 2000;
    FRwLock rw;
    std::atomic<int32_t> episode { 0 };
    std::atomic<int32_t> done { 0 };
    std::atomic<bool> quit { false };
    std::vector<std::thread> pile;
    for (int r = 0; r < kPile; ++r)
        pile.emplace_back([&] {
            int32_t seen = 0;
            for (;;) {
                int32_t e;
                while ((e = episode.load()) == seen && !quit.load())
                    std::this_thread::yield();
                if (quit.load())
                    return;
                seen = e;
                if (blockerWrites) {
                    rw.lockRead();
                    rw.unlockRead();
                } else {
                    rw.lockWrite();
                    rw.unlockWrite();
                }
                done.fetch_add(1);
            }
        });
    int32_t stuck = 0;
    for (int e = 1; e <= kEpisodes && !stuck; ++e) {
        done.store(0);
        blockerWrites ? rw.lockWrite() : rw.lockRead();
        episode.store(e);
        std::this_thread::yield();
        blockerWrites ? rw.unlockWrite() : rw.unlockRead();
        auto t0 = std::chrono::steady_clock::now();
        while (done.load() < kPile) {
            if (std::chrono::steady_clock::now() - t0 > std::chrono::milliseconds(kGenerousMs)) {
                stuck = e;
                break;
            }
            std::this_thread::yield();
        }
    }
    quit.store(true);
    // Wakes any thread left asleep, so the test ends either way.
    rw.lockWrite();
    rw.unlockWrite();
    for (auto& t : pile)
        t.join();
    return stuck;
}

TEST(FRwLock, EveryReaderBlockedByAWriterGetsInAfterIt)
{
    EXPECT_EQ(pileUpBehind(true), 0) << "readers were left asleep";
}

TEST(FRwLock, EveryWriterBlockedByAReaderGetsInAfterIt)
{
    EXPECT_EQ(pileUpBehind(false), 0) << "writers were left asleep";
}
