/*
 * Checks the life of FThread objects: starting, priorities, stopping, cancelling, self-deletion
 * and the wrapper around the calling thread. Worker records how it is scheduled as soon as its run
 * begins, signals a semaphore and then waits, so a test can look at those records and change the
 * priority while the thread is alive. The system may refuse real-time scheduling or lower nice
 * values, so expected results go through reachable(), which works out what this machine allows. A
 * started Worker must be stopped and joined before it leaves its scope.
 */
#include "framework/core/fcondition.h"
#include "framework/core/fsemaphore.h"
#include "framework/core/fthread.h"
#include "platform/thread/thread.h"
#include "framework/core/tests/thread_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using platform::thread::Policy;
using platform::thread::Scheduling;

namespace {

// The attempt is made on a short-lived thread, so the calling thread keeps its own scheduling. The
// result is read only after the join, which makes a plain bool enough.
bool realTimePermitted(int priority)
{
    bool ok = false;
    std::thread probe([&] {
        sched_param p {};
        p.sched_priority = priority;
        ok = pthread_setschedparam(pthread_self(), SCHED_RR, &p) == 0;
    });
    probe.join();
    return ok;
}

// Whether a thread started now may take this nice value (lowering it needs
// RLIMIT_NICE or CAP_SYS_NICE).
bool niceReachable(int nice)
{
    bool ok = false;
    std::thread probe([&] { ok = setpriority(PRIO_PROCESS, id_t(gettid()), nice) == 0; });
    probe.join();
    return ok;
}

// What a new thread asking for `wanted` ends up with: real-time and lower nice
// values fall back silently where they are not permitted.
Scheduling reachable(Scheduling wanted)
{
    // A refused real-time request becomes time sharing at nice 0, and that in turn has to be
    // reachable. For example, round robin 35 without permission ends as nice 0, or as the nice
    // value of the calling thread if even that is refused.
    if (wanted.policy == Policy::RoundRobin) {
        if (realTimePermitted(wanted.level))
            return wanted;
        wanted = { Policy::TimeSharing, 0 };
    }
    if (niceReachable(wanted.level))
        return wanted;
    return { Policy::TimeSharing, getpriority(PRIO_PROCESS, id_t(gettid())) }; // inherited
}

// How the calling thread is scheduled, read from the system directly.
Scheduling ownScheduling()
{
    int policy = 0;
    sched_param p {};
    pthread_getschedparam(pthread_self(), &policy, &p);
    if (policy == SCHED_RR)
        return { Policy::RoundRobin, p.sched_priority };
    // The scheduling parameters do not carry the nice value, so it is read separately for this one
    // thread by its thread id.
    return { Policy::TimeSharing, getpriority(PRIO_PROCESS, id_t(gettid())) };
}

// The stopping protocol every subclass follows: a flag tested by run, a wake-up, a join.
class Worker : public FThread
{
public:
    Worker() { name = "Worker"; }

    int32_t run() override
    {
        runs.fetch_add(1);
        onThread = std::this_thread::get_id();
        seen = ownScheduling();
        // onThread and seen are plain fields. They are written before this signal, and a test may
        // read them only after waiting for it.
        started.signal(1);
        // The flag is tested again after each wake-up, so a wake-up without a stop request just
        // leads to another wait.
        while (!stop.load())
            wake.wait();
        return 0;
    }

    void stopAndJoin()
    {
        // The flag goes first: a thread woken before it was set would find it false and wait
        // again. A signal sent before the thread waits is held by the condition, so it is not
        // lost.
        stop.store(true);
        wake.signal();
        EXPECT_TRUE(join(1000));
    }

    std::atomic<bool> stop { false };
    std::atomic<int32_t> runs { 0 };
    FCondition wake;
    FSemaphore started { 0 };
    std::thread::id onThread;
    Scheduling seen;
};

} // namespace

TEST(FThread, JoinOfAThreadNeverStartedAnswersAtOnce)
{
    FThread t;
    EXPECT_FALSE(t.isStarted());
    EXPECT_EQ(t.getSystemThread(), nullptr);
    // With no thread to wait for, join counts as successful.
    EXPECT_TRUE(t.join(1000));
    EXPECT_STREQ(t.getName(), "");
}

TEST(FThread, RunsOnItsOwnThreadOnceAndStopsByFlagAndJoin)
{
    Worker w;
    EXPECT_STREQ(w.getName(), "Worker");
    w.start("ignored");
    w.start("again"); // a thread object runs once
    EXPECT_TRUE(w.isStarted());
    ASSERT_TRUE(w.started.wait(kGenerousMs));
    EXPECT_NE(w.onThread, std::this_thread::get_id());
    w.stopAndJoin();
    EXPECT_EQ(w.runs.load(), 1);
}

TEST(FThread, PriorityTypeIsInForceBeforeRunBegins)
{
    // Types 0 to 2 are time sharing with falling nice values, and 3 to 5 are round robin with
    // rising priorities.
    struct Row
    {
        int32_t type;
        Scheduling expected;
    };
    const Row rows[] = {
        { 0, { Policy::TimeSharing, 8 } },
        { 1, { Policy::TimeSharing, 2 } },
        { 2, { Policy::TimeSharing, 0 } },
        { 3, { Policy::RoundRobin, 35 } },
        { 4, { Policy::RoundRobin, 39 } },
        { 5, { Policy::RoundRobin, 48 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        Worker w;
        // The answer is false because nothing could be changed yet, but the type is remembered and
        // start applies it.
        EXPECT_FALSE(w.setPriority(row.type)); // no system thread yet: kept for start
        w.start(nullptr);
        ASSERT_TRUE(w.started.wait(kGenerousMs));
        // seen was taken inside run, so a match shows that the priority was set before run got
        // that far.
        EXPECT_EQ(w.seen, reachable(row.expected));
        w.stopAndJoin();
    }
}

TEST(FThread, TypeFourGivesARunningThreadRoundRobin39)
{
    // A running thread is asked directly here and setPriority must answer true, so the fallback of
    // reachable() does not help.
    if (!realTimePermitted(39))
        GTEST_SKIP() << "real-time scheduling is not permitted here";
    Worker w;
    w.start(nullptr);
    ASSERT_TRUE(w.started.wait(kGenerousMs));
    EXPECT_TRUE(w.setPriority(4));
    Scheduling s;
    ASSERT_TRUE(w.getSystemThread()->readScheduling(s));
    EXPECT_EQ(s, (Scheduling { Policy::RoundRobin, 39 }));
    EXPECT_TRUE(w.setPriority(4)); // already so: left alone
    w.stopAndJoin();
}

TEST(FThread, UnknownPriorityTypeIsRefused)
{
    Worker w;
    w.start(nullptr);
    ASSERT_TRUE(w.started.wait(kGenerousMs));
    EXPECT_FALSE(w.setPriority(6));
    EXPECT_FALSE(w.setPriority(-1));
    Scheduling s;
    ASSERT_TRUE(w.getSystemThread()->readScheduling(s));
    // A refused type leaves the thread as it was started, at nice 0 where that can be reached.
    EXPECT_EQ(s, reachable({ Policy::TimeSharing, 0 }));
    w.stopAndJoin();
}

TEST(FThread, SleepBlocksForItsLength)
{
    auto t0 = SteadyClock::now();
    FThread::sleep(60);
    EXPECT_GE(msSince(t0), 60);
}

namespace {

class Sleeper : public FThread
{
public:
    int32_t run() override
    {
        entered.signal(1);
        // A negative length sleeps without end, so the thread needs a cancel to finish.
        FThread::sleep(-1);
        return 0;
    }
    FSemaphore entered { 0 };
};

// Deletes itself at the end of its run, as one-shot notifier threads do.
class OneShot : public FThread
{
public:
    explicit OneShot(FSemaphore& d)
        : done(d)
    {
    }
    ~OneShot() override { done.signal(1); }
    int32_t run() override
    {
        // No member may be touched after this, so run returns a constant.
        delete this;
        return 0;
    }
    FSemaphore& done;
};

} // namespace

TEST(FThread, CancelEndsAThreadSleepingForEver)
{
    Sleeper s;
    s.start(nullptr);
    // Makes sure that the thread is already in its run when the cancel comes.
    ASSERT_TRUE(s.entered.wait(kGenerousMs));
    s.cancel();
    EXPECT_TRUE(s.join(1000));
}

TEST(FThread, ThreadMayDeleteItselfAtTheEndOfItsRun)
{
    FSemaphore done(0);
    (new OneShot(done))->start(nullptr);
    // The object deletes itself, so it cannot be joined; the semaphore signalled by its destructor
    // is the only sign that it ended.
    EXPECT_TRUE(done.wait(kGenerousMs));
}

TEST(FGUIThread, IsTheCallingThreadAndCountsAsStarted)
{
    FGUIThread gui;
    EXPECT_TRUE(gui.isStarted());
    ASSERT_NE(gui.getSystemThread(), nullptr);
    EXPECT_TRUE(gui.getSystemThread()->id() == platform::thread::ThreadId::current());
    // This acts on the thread that runs the tests, and threads it starts later inherit the result.
    EXPECT_TRUE(gui.setPriority(2)); // the system thread exists
    Scheduling after;
    ASSERT_TRUE(gui.getSystemThread()->readScheduling(after));
    EXPECT_EQ(after, reachable({ Policy::TimeSharing, 0 }));
}
