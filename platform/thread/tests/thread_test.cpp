/*
 * Tests mutexes, deadlines, condition variables, semaphores and threads with real threads and real
 * time. Conditions that must come about get a generous limit, and lower bounds on elapsed time
 * show that a timed wait did not end early. The thread cases build on one order: start suspended,
 * set scheduling, resume, join, with cancel for a body that never returns. What scheduling may do
 * depends on the rights of the process, so one case probes them first and another gives them up in
 * a child process.
 */
#include "platform/thread/condition.h"
#include "platform/thread/mutex.h"
#include "platform/thread/semaphore.h"
#include "platform/thread/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform::thread;

namespace {

// Long enough that a "must happen" wait never fails on a loaded machine.
constexpr int64_t kGenerousMs = 10000;

using SteadyClock = std::chrono::steady_clock;

int64_t msSince(SteadyClock::time_point t)
{
    // The cast cuts off fractions, so 49.9 ms counts as 49 and a lower bound of 50 asks for 50
    // full milliseconds.
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t).count();
}

// Spins (yielding) until pred holds or the generous limit passes.
template <typename Pred>
bool eventually(Pred pred)
{
    auto t0 = SteadyClock::now();
    while (!pred()) {
        if (msSince(t0) > kGenerousMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Whether this process may use SCHED_RR at the given priority, tried on a
// scratch thread.
bool realTimePermitted(int priority)
{
    bool ok = false;
    // The policy is changed on the probe thread itself and ends with it, so the test's own thread
    // keeps its scheduling. The join below also makes the write to ok visible here.
    std::thread probe([&] {
        sched_param p {};
        p.sched_priority = priority;
        ok = pthread_setschedparam(pthread_self(), SCHED_RR, &p) == 0;
    });
    probe.join();
    return ok;
}

int ownNice()
{
    // On Linux a nice value belongs to a thread, so the thread id is asked for, not the process
    // id.
    return getpriority(PRIO_PROCESS, id_t(gettid()));
}

// A nice value above the one new threads inherit, which needs no rights.
int higherNice()
{
    int base = ownNice();
    // 19 is the highest nice value: a base of 10 gives 13, a base of 17 gives 19. At 19 there is
    // nothing higher, which is why callers skip then.
    return base + 3 <= 19 ? base + 3 : 19;
}

} // namespace

TEST(Mutex, RecursiveMutexIsReenteredByItsHolderOnly)
{
    Mutex m(Mutex::Kind::Recursive);
    m.lock();
    EXPECT_TRUE(m.tryLock());
    // Starts as true so that only a refused tryLock in the other thread can make the check below
    // pass.
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = m.tryLock(); }).join();
    EXPECT_FALSE(otherGotIt);
    // The holder took the mutex twice, so it takes two unlocks before another thread can have it.
    m.unlock();
    m.unlock();
    std::thread([&] {
        otherGotIt = m.tryLock();
        if (otherGotIt)
            m.unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(Mutex, PlainMutexRefusesItsOwnHolder)
{
    Mutex m;
    m.lock();
    // tryLock answers at once here, where lock would block the thread on itself for ever.
    EXPECT_FALSE(m.tryLock());
    m.unlock();
    EXPECT_TRUE(m.tryLock());
    m.unlock();
}

TEST(Mutex, ExcludesConcurrentWriters)
{
    Mutex m;
    int64_t counter = 0; // deliberately plain: the mutex alone protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                ScopedLock hold(m);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    // Four threads add 20000 each; one lost update would leave the sum below 80000.
    EXPECT_EQ(counter, 80000);
}

TEST(Deadline, SplitsMillisecondsIntoSecondsAndNanoseconds)
{
    timespec before {};
    clock_gettime(CLOCK_MONOTONIC, &before);
    Deadline d = Deadline::after(1500);
    // The nanosecond difference may be negative, and the sum still comes out right: from 10.7 s to
    // 12.2 s it is 2 s minus 500000000 ns, so 1500 ms. The upper bound leaves 100 ms for the time
    // between the two clock readings.
    int64_t ns = (int64_t(d.time().tv_sec) - before.tv_sec) * 1000000000 + (d.time().tv_nsec - before.tv_nsec);
    EXPECT_GE(ns, 1500 * int64_t(1000000));
    EXPECT_LT(ns, 1600 * int64_t(1000000));
    EXPECT_LT(d.time().tv_nsec, 1000000000);
    // Holds without any delay, since hasPassed counts a time equal to the deadline as passed.
    EXPECT_TRUE(Deadline::after(0).hasPassed());
    EXPECT_FALSE(Deadline::after(kGenerousMs).hasPassed());
}

TEST(ConditionVariable, TimedWaitEndsAtTheDeadline)
{
    Mutex m;
    ConditionVariable cv;
    ScopedLock hold(m);
    auto t0 = SteadyClock::now();
    Deadline d = Deadline::after(50);
    bool woken = true;
    // Spurious wake-ups are allowed; only the deadline ends the loop.
    while (woken)
        woken = cv.waitUntil(m, d);
    EXPECT_GE(msSince(t0), 50);
    EXPECT_TRUE(d.hasPassed());
}

TEST(ConditionVariable, SignalWakesAWaiter)
{
    Mutex m;
    ConditionVariable cv;
    bool flag = false;
    bool sawFlag = false;
    std::thread waiter([&] {
        ScopedLock hold(m);
        Deadline d = Deadline::after(kGenerousMs);
        // The flag is tested before the first wait: if the signal came before this thread took the
        // mutex, it woke nobody, and waiting for it would last until the deadline.
        while (!flag && cv.waitUntil(m, d)) {
        }
        sawFlag = flag;
    });
    {
        ScopedLock hold(m);
        flag = true;
        cv.signal();
    }
    waiter.join();
    EXPECT_TRUE(sawFlag);
}

TEST(Semaphore, NegativeInitialCountIsRefused)
{
    EXPECT_EQ(Semaphore::create(-1), nullptr);
    EXPECT_NE(Semaphore::create(0), nullptr);
}

TEST(Semaphore, CountsSignalsAndTimesOutWhenEmpty)
{
    auto s = Semaphore::create(2);
    // The count is looked at before any wait, so a zero time-out still takes what is there: two
    // succeed, the third finds 0.
    EXPECT_TRUE(s->waitFor(0));
    EXPECT_TRUE(s->waitFor(0));
    EXPECT_FALSE(s->waitFor(0));
    auto t0 = SteadyClock::now();
    EXPECT_FALSE(s->waitFor(50));
    EXPECT_GE(msSince(t0), 50);
    s->signal(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(s->waitFor(0));
    EXPECT_FALSE(s->waitFor(0));
}

TEST(Semaphore, SignalReleasesAsManyWaitersAsItAdds)
{
    auto s = Semaphore::create(0);
    std::atomic<int32_t> released { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            s->wait();
            ++released;
        });
    // A thread counts as waiting from enter on, perhaps before it sleeps. That is enough, because
    // a signal stays in the count until someone takes it.
    ASSERT_TRUE(eventually([&] { return s->waiting() == 3; }));
    s->signal(2);
    ASSERT_TRUE(eventually([&] { return released == 2; }));
    // A thread adds to released after its wait has returned, so by now two have left waiters and
    // the third has no count to take.
    EXPECT_EQ(s->waiting(), 1);
    s->signal(1);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(released, 3);
    EXPECT_FALSE(s->waitFor(0));
}

TEST(Semaphore, SignalAllReleasesExactlyTheCurrentWaiters)
{
    auto s = Semaphore::create(0);
    std::atomic<int32_t> released { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            s->wait();
            ++released;
        });
    // All three must be registered before signalAll; a later one would join the next round, sleep
    // on, and hang the join below.
    ASSERT_TRUE(eventually([&] { return s->waiting() == 3; }));
    s->signalAll();
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(released, 3);
    // The count is untouched, and nobody waiting means nothing happens.
    EXPECT_FALSE(s->waitFor(0));
    // With no waiters the round does not advance, so the next wait must time out as before.
    s->signalAll();
    EXPECT_FALSE(s->waitFor(0));
}

TEST(Semaphore, SignalAndWaitIsReleasedByALaterSignalAll)
{
    auto turnstile = Semaphore::create(0);
    auto gate = Semaphore::create(0);
    std::atomic<bool> through { false };
    std::thread party([&] {
        Semaphore::signalAndWait(*turnstile, *gate);
        through = true;
    });
    // Once the signal is seen the party counts as waiting on the gate, even if
    // it has not gone to sleep yet.
    turnstile->wait();
    // No polling is needed: the party entered the gate before it signalled the turnstile, so the
    // wait above already proves it is registered.
    EXPECT_EQ(gate->waiting(), 1);
    gate->signalAll();
    party.join();
    EXPECT_TRUE(through);
}

namespace {

intptr_t recordNice(void* arg)
{
    *static_cast<int*>(arg) = getpriority(PRIO_PROCESS, id_t(gettid()));
    return 7;
}

intptr_t sleepForever(void*)
{
    // pause returns after a signal handler has run, hence the loop. It is also a cancellation
    // point, where a pending cancel can take effect.
    for (;;)
        pause();
    return 0;
}

intptr_t setFlag(void* arg)
{
    static_cast<std::atomic<bool>*>(arg)->store(true);
    return 0;
}

} // namespace

TEST(Thread, SchedulingSetWhileSuspendedHoldsFromTheFirstInstruction)
{
    // At 19 higherNice would give the value the thread already has, and there would be no change
    // to apply.
    if (ownNice() == 19)
        GTEST_SKIP() << "already at the lowest priority";
    int wanted = higherNice();
    // Outside the range of nice values, -100 shows up if the thread never wrote its own.
    int nice = -100;
    Thread t;
    ASSERT_TRUE(t.startSuspended(&recordNice, &nice));
    EXPECT_EQ(t.applyScheduling({ Policy::TimeSharing, wanted }), ScheduleResult::Applied);
    t.resume();
    EXPECT_TRUE(t.join());
    EXPECT_EQ(nice, wanted);
}

TEST(Thread, JoinAnswersOnceTheThreadHasEnded)
{
    std::atomic<bool> ran { false };
    Thread t;
    EXPECT_TRUE(t.join()); // nothing was started
    ASSERT_TRUE(t.startSuspended(&setFlag, &ran));
    EXPECT_TRUE(t.exists());
    t.resume();
    EXPECT_TRUE(t.join());
    EXPECT_TRUE(ran);
    // Joining again after the end still answers true, while a new start on the same object is
    // refused.
    EXPECT_TRUE(t.join());
    EXPECT_FALSE(t.startSuspended(&setFlag, &ran)); // a thread object runs once
}

TEST(Thread, JoiningASuspendedThreadLetsItRun)
{
    std::atomic<bool> ran { false };
    Thread t;
    ASSERT_TRUE(t.startSuspended(&setFlag, &ran));
    // There is no resume before this, so a join that merely waited would never return.
    EXPECT_TRUE(t.join());
    EXPECT_TRUE(ran);
}

TEST(Thread, CancelEndsAThreadBlockedForEver)
{
    Thread t;
    ASSERT_TRUE(t.startSuspended(&sleepForever, nullptr));
    t.resume();
    // The cancel may arrive before the thread has reached pause; the join has to succeed in either
    // order.
    t.cancel();
    EXPECT_TRUE(t.join());
}

TEST(Thread, AdoptedThreadIsTheCallerAndIsNotJoined)
{
    Thread main;
    EXPECT_FALSE(main.exists());
    main.adoptCurrent();
    EXPECT_TRUE(main.exists());
    EXPECT_TRUE(main.id() == ThreadId::current());
    EXPECT_FALSE(main.join());
    Scheduling s;
    EXPECT_TRUE(main.readScheduling(s));
}

TEST(Thread, IdsTellThreadsApart)
{
    EXPECT_TRUE(ThreadId::current() == ThreadId::current());
    // Default ids name no thread and are expected to differ even from each other.
    EXPECT_FALSE(ThreadId() == ThreadId());
    ThreadId other;
    std::thread([&] { other = ThreadId::current(); }).join();
    EXPECT_FALSE(other == ThreadId::current());
}

TEST(Thread, SchedulingIsChangedOnlyWhenItDiffers)
{
    if (ownNice() == 19)
        GTEST_SKIP() << "already at the lowest priority";
    int wanted = higherNice();
    Thread t;
    ASSERT_TRUE(t.startSuspended(&sleepForever, nullptr));
    Scheduling now;
    ASSERT_TRUE(t.readScheduling(now));
    // Asking for exactly what was just read must come back as Unchanged, not as a second Applied.
    EXPECT_EQ(t.applyScheduling(now), ScheduleResult::Unchanged);
    EXPECT_EQ(t.applyScheduling({ Policy::TimeSharing, wanted }), ScheduleResult::Applied);
    ASSERT_TRUE(t.readScheduling(now));
    EXPECT_EQ(now, (Scheduling { Policy::TimeSharing, wanted }));
    EXPECT_EQ(t.applyScheduling({ Policy::TimeSharing, wanted }), ScheduleResult::Unchanged);
    t.resume();
    t.cancel();
    EXPECT_TRUE(t.join());
    // Once joined there is no thread left to schedule, so both setting and reading must fail.
    EXPECT_EQ(t.applyScheduling({ Policy::TimeSharing, 0 }), ScheduleResult::Failed);
    EXPECT_FALSE(t.readScheduling(now));
}

TEST(Thread, RoundRobinWhenPermittedElseStaysTimeShared)
{
    // The system is asked first, so the test knows which outcome to expect and checks something
    // useful with or without the right.
    bool permitted = realTimePermitted(39);
    Thread t;
    ASSERT_TRUE(t.startSuspended(&sleepForever, nullptr));
    ScheduleResult r = t.applyScheduling({ Policy::RoundRobin, 39 });
    Scheduling now;
    ASSERT_TRUE(t.readScheduling(now));
    if (permitted) {
        EXPECT_EQ(r, ScheduleResult::Applied);
        EXPECT_EQ(now, (Scheduling { Policy::RoundRobin, 39 }));
        // And back to time sharing at the inherited nice value.
        EXPECT_EQ(t.applyScheduling({ Policy::TimeSharing, ownNice() }), ScheduleResult::Applied);
        ASSERT_TRUE(t.readScheduling(now));
        EXPECT_EQ(now, (Scheduling { Policy::TimeSharing, ownNice() }));
    } else {
        EXPECT_EQ(r, ScheduleResult::FellBack);
        EXPECT_EQ(now.policy, Policy::TimeSharing);
    }
    t.resume();
    t.cancel();
    EXPECT_TRUE(t.join());
}

namespace {

// Runs in a child process: takes away real-time and nice-lowering rights, then
// answers 0 when both requests fall back silently.
[[noreturn]] void fallBackWithoutRights()
{
    // A limit of 0 rules out real-time priorities and lowering a nice value, but not raising it.
    // Root passes over both limits, so it also has to change its user. Each exit code marks the
    // step that failed.
    rlimit none { 0, 0 };
    setrlimit(RLIMIT_RTPRIO, &none);
    setrlimit(RLIMIT_NICE, &none);
    if (geteuid() == 0 && setuid(65534) != 0) // root keeps CAP_SYS_NICE otherwise
        _exit(3);
    if (realTimePermitted(39))
        _exit(4);
    Thread t;
    if (!t.startSuspended(&sleepForever, nullptr))
        _exit(5);
    Scheduling now;
    if (t.applyScheduling({ Policy::RoundRobin, 39 }) != ScheduleResult::FellBack || !t.readScheduling(now)
        || now.policy != Policy::TimeSharing)
        _exit(6);
    int base = ownNice();
    // The steps below go up by 4, and 15 + 4 is the highest value, 19.
    if (base > 15)
        _exit(0); // no room to go up and back down
    if (t.applyScheduling({ Policy::TimeSharing, base + 4 }) != ScheduleResult::Applied)
        _exit(7);
    // Going from base + 4 to base + 1 lowers the nice value, which now needs a right the process
    // lacks, so base + 4 must remain.
    if (t.applyScheduling({ Policy::TimeSharing, base + 1 }) != ScheduleResult::FellBack || !t.readScheduling(now)
        || now != Scheduling { Policy::TimeSharing, base + 4 })
        _exit(8);
    // _exit leaves at once, without running the destructor of t, whose thread is still suspended.
    _exit(0);
}

} // namespace

TEST(ThreadDeathTest, WithoutRightsSchedulingFallsBackSilently)
{
    // In this style the child starts the test program afresh instead of going on from a fork of a
    // process that may have threads. The rights are given up in the child alone, so later tests
    // keep theirs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fallBackWithoutRights(), testing::ExitedWithCode(0), "");
}
