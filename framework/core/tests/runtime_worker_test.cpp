/*
 * Checks how FWorkerThread and FPreferWorkerThread order, cancel, drop and release the jobs queued
 * on them. A test hands heap-allocated jobs to a worker, and the jobs write what happens to them
 * into a Log shared between the worker's thread and the test's. Gates hold a job inside its run or
 * its release, so that the test can queue, pause or cancel while the worker is known to be busy.
 * The usual order is to add a blocking job, wait for its "run" entry, act, let it go, wait for a
 * "release" entry and then terminate. The Log, Gate and Tag objects live on the test's stack and
 * must outlive the jobs that use them.
 */
#include "framework/base/cmobject.h"
#include "framework/core/fworker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What the jobs did, in order; tests wait for an entry instead of sleeping.
class Log
{
public:
    // The entry is stored before the notify and under the same mutex, so a waiter that wakes will
    // find it.
    void add(const std::string& e)
    {
        std::lock_guard<std::mutex> hold(mutex);
        entries.push_back(e);
        changed.notify_all();
    }
    // The whole list is searched, so an entry written before the call ends the wait at once. There
    // is no time-out: an entry that does not come leaves the test hanging.
    void waitFor(const std::string& e)
    {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(hold, [&] { return std::find(entries.begin(), entries.end(), e) != entries.end(); });
    }
    // Returns a copy, so callers can go through the entries while jobs keep adding more.
    std::vector<std::string> get()
    {
        std::lock_guard<std::mutex> hold(mutex);
        return entries;
    }
    bool has(const std::string& e)
    {
        // get() takes the mutex itself; holding it here as well would deadlock, since std::mutex
        // is not recursive.
        auto v = get();
        return std::find(v.begin(), v.end(), e) != v.end();
    }
    // The entries that start with a prefix, in order.
    std::vector<std::string> only(const std::string& prefix)
    {
        std::vector<std::string> out;
        // Only a match at position 0 counts: "run " takes "run A" but not "release A".
        for (auto& e : get())
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> entries;
};

// Opens once; a waiting job also wakes when it is cancelled.
class Gate
{
public:
    void open()
    {
        std::lock_guard<std::mutex> hold(mutex);
        isOpen = true;
        changed.notify_all();
    }
    // The stop condition given to waitUntil lives outside this mutex. Taking the mutex here keeps
    // the notify from falling between a waiter's test of that condition and its going to sleep,
    // which would lose the wake-up.
    void wake()
    {
        std::lock_guard<std::mutex> hold(mutex);
        changed.notify_all();
    }
    template <class F>
    void waitUntil(F stop)
    {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(hold, [&] { return isOpen || stop(); });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool isOpen = false;
};

// A job that logs each call the worker makes on it. It must be created with new, because release
// deletes it, and the log and gates it is given must live until then.
class Job final : public FWorkClass
{
public:
    Job(const std::string& name, Log& log, Gate* gate = nullptr)
        : name(name)
        , log(log)
        , gate(gate)
    {
    }
    void run(void* argument) override
    {
        log.add("run " + name);
        ++runs;
        // The argument is the pointer passed along with the job when it was queued; here it counts
        // runs across jobs, and null means no counting.
        if (argument)
            *static_cast<int*>(argument) += 1;
        // A gated job waits for its gate or its cancel; only the first run waits.
        if (gate && runs == 1)
            gate->waitUntil([&] { return cancelled.load(); });
        log.add("end " + name);
    }
    // The entry is written before the optional wait and the delete, so seeing "release X" tells a
    // test that the release has begun, not that it has finished.
    void release() override
    {
        log.add("release " + name);
        // The stop condition is always false, so a cancel cannot end this wait; only opening the
        // gate does.
        if (releaseGate)
            releaseGate->waitUntil([] { return false; });
        delete this;
    }
    void cancel() override
    {
        log.add("cancel " + name);
        // The flag must be set before the gate is woken, or the waiting run would test it, find it
        // still false and go back to sleep.
        cancelled.store(true);
        if (gate)
            gate->wake();
    }

private:
    std::string name;
    Log& log;
    Gate* gate;

public:
    // Set by a test before the job is queued, to hold the worker inside release; null lets release
    // go straight through.
    Gate* releaseGate = nullptr;

private:
    int runs = 0;
    // Atomic because cancel may come from another thread while run is reading it. It is not
    // cleared again, but a second run does not wait on the gate and so does not look at it.
    std::atomic<bool> cancelled { false };
};

using Entries = std::vector<std::string>;

} // namespace

// The thread starts with the first job, so terminate must also work when there is no thread to
// end.
TEST(WorkerThread, WorkerWithoutJobsNeverStartsAThread)
{
    auto* worker = new FWorkerThread("idle", 2);
    EXPECT_FALSE(worker->isStarted());
    EXPECT_STREQ(worker->getName(), "idle");
    worker->terminate();
}

TEST(WorkerThread, JobAddedFirstWhileBusyRunsBeforeTheQueuedOnes)
{
    Log log;
    Gate busy;
    int counter = 0;
    auto* worker = new FWorkerThread("order", 2);
    worker->addJob(new Job("0", log, &busy), &counter);
    EXPECT_TRUE(worker->isStarted());
    // Job 0 must be off the queue before the others are added; otherwise C, added first, could run
    // ahead of it.
    log.waitFor("run 0");
    EXPECT_TRUE(worker->addJob(new Job("A", log), &counter));
    EXPECT_TRUE(worker->addJob(new Job("B", log), &counter));
    EXPECT_TRUE(worker->addJobFirst(new Job("C", log), &counter));
    busy.open();
    // B is last in line, so its release means that the queue is empty. Terminating earlier would
    // drop whatever was still waiting.
    log.waitFor("release B");
    worker->terminate();
    EXPECT_EQ(log.only("run "), (Entries { "run 0", "run C", "run A", "run B" }));
    EXPECT_EQ(log.only("release "), (Entries { "release 0", "release C", "release A", "release B" }));
    EXPECT_EQ(counter, 4);
}

TEST(WorkerThread, TerminateDropsQueuedJobsUnrunAndWaitsForTheCurrentOne)
{
    Log log;
    // This gate stays shut, so L can end only through the cancel that terminate sends.
    Gate never;
    auto* worker = new FWorkerThread("stop", 2);
    worker->addJob(new Job("L", log, &never), nullptr);
    log.waitFor("run L");
    worker->addJob(new Job("Q1", log), nullptr);
    worker->addJob(new Job("Q2", log), nullptr);
    worker->terminate();
    // The long job heard its cancel, returned, and was released by the worker;
    // the queued ones were cancelled and released without running.
    Entries entries = log.get();
    EXPECT_EQ(log.only("run "), Entries { "run L" });
    EXPECT_TRUE(log.has("end L"));
    EXPECT_TRUE(log.has("release L"));
    EXPECT_EQ(log.only("cancel "), (Entries { "cancel L", "cancel Q1", "cancel Q2" }));
    // Gives the position of an entry in the copied log, or the log's size if the entry is absent.
    auto at = [&](const std::string& e) { return std::find(entries.begin(), entries.end(), e) - entries.begin(); };
    EXPECT_LT(at("cancel Q1"), at("release Q1"));
    EXPECT_LT(at("end L"), at("release L"));
}

TEST(WorkerThread, PausedWorkerWaitsAfterItsJobUntilResumedOrTerminated)
{
    Log log;
    auto* worker = new FWorkerThread("pause", 2);
    // Pausing before the first job does not hold that job back: A still runs, and the worker stops
    // after it, which leaves B queued.
    worker->pause();
    EXPECT_TRUE(worker->isPaused());
    worker->addJob(new Job("A", log), nullptr);
    log.waitFor("release A");
    worker->addJob(new Job("B", log), nullptr);
    EXPECT_EQ(worker->countQueued(), 1);
    worker->resume();
    EXPECT_FALSE(worker->isPaused());
    log.waitFor("release B");

    worker->terminate();

    auto* paused = new FWorkerThread("paused", 2);
    paused->pause();
    paused->addJob(new Job("C", log), nullptr);
    log.waitFor("release C");
    paused->addJob(new Job("D", log), nullptr);
    // Terminating a paused worker wakes it and ends it; D never runs.
    paused->terminate();
    EXPECT_FALSE(log.has("run D"));
    EXPECT_TRUE(log.has("release D"));
}

TEST(WorkerThread, InterruptedJobRunsAgainOrIsDroppedOnceItsRunReturns)
{
    Log log;
    Gate never;
    auto* worker = new FWorkerThread("interrupt", 2);
    worker->addJob(new Job("R", log, &never), nullptr);
    log.waitFor("run R");
    // With false the job is cancelled and run again. The second run skips the gate because runs is
    // then 2, so R ends by itself and is released once.
    worker->interruptCurrent(false);
    log.waitFor("release R");
    EXPECT_EQ(log.only("run R"), (Entries { "run R", "run R" }));
    EXPECT_EQ(log.only("release R"), Entries { "release R" });

    worker->addJob(new Job("D", log, &never), nullptr);
    log.waitFor("run D");
    worker->interruptCurrent(true);
    log.waitFor("release D");
    EXPECT_EQ(log.only("run D"), Entries { "run D" });
    Entries entries = log.get();
    auto at = [&](const std::string& e) { return std::find(entries.begin(), entries.end(), e) - entries.begin(); };
    EXPECT_LT(at("end D"), at("release D"));
    worker->interruptCurrent(true); // nothing running: nothing happens
    worker->terminate();
}

namespace {

// Gives a job an object to be queued for; the reference count inherited from CmObject shows
// whether the worker still holds it.
class Tag : public CmObject
{
};

} // namespace

TEST(PreferWorkerThread, PreferredObjectsJobRunsNext)
{
    Log log;
    Gate busy;
    Tag busyTag, t1, t2, t3;
    auto* worker = new FPreferWorkerThread("prefer");
    // Nothing is queued for t1 yet, so there is nothing to move and the answer is false.
    EXPECT_FALSE(worker->prefer(&t1));
    worker->addJobFor(new Job("0", log, &busy), &busyTag, nullptr);
    log.waitFor("run 0");
    EXPECT_TRUE(worker->addJobFor(new Job("1", log), &t1, nullptr));
    EXPECT_TRUE(worker->addJobFor(new Job("2", log), &t2, nullptr));
    EXPECT_TRUE(worker->addJobFor(new Job("3", log), &t3, nullptr));
    // One queued job per object; the worker holds a reference on each tag.
    auto* refused = new Job("x", log);
    EXPECT_FALSE(worker->addJobFor(refused, &t2, nullptr));
    // A refused job still belongs to the caller, who has to release it.
    refused->release();
    // One reference is the test's own and one belongs to the queued job 2; the refused job added
    // none.
    EXPECT_EQ(t2.getRefCount(), 2);
    // Moves job 3 to the front, turning the queue 1, 2, 3 into 3, 1, 2 while job 0 is still
    // running.
    EXPECT_TRUE(worker->prefer(&t3));
    // The object being worked on: true, nothing moves.
    EXPECT_TRUE(worker->prefer(&busyTag));
    EXPECT_EQ(worker->countQueued(), 3);
    busy.open();
    log.waitFor("release 2");
    worker->terminate();
    EXPECT_EQ(log.only("run "), (Entries { "run 0", "run 3", "run 1", "run 2" }));
    EXPECT_EQ(t1.getRefCount(), 1);
    EXPECT_EQ(t2.getRefCount(), 1);
    EXPECT_EQ(t3.getRefCount(), 1);
    EXPECT_EQ(busyTag.getRefCount(), 1);
}

TEST(PreferWorkerThread, CancelAllDropsTheQueueAndTheThreadGoesOn)
{
    Log log;
    Gate never;
    Tag a, b;
    auto* worker = new FPreferWorkerThread("cancel");
    worker->addJob(new Job("L", log, &never), nullptr);
    log.waitFor("run L");
    worker->addJobFor(new Job("A", log), &a, nullptr);
    worker->addJobFor(new Job("B", log), &b, nullptr);
    // Reaches the running job as well: the gate of L is not opened, so its release shows that it
    // was cancelled.
    worker->cancelAll();
    log.waitFor("release L");
    EXPECT_EQ(a.getRefCount(), 1);
    EXPECT_EQ(b.getRefCount(), 1);
    EXPECT_FALSE(log.has("run A"));
    EXPECT_TRUE(log.has("release A"));
    // Still running: a new job is served.
    worker->addJobFor(new Job("N", log), &a, nullptr);
    log.waitFor("release N");
    worker->terminate();
    EXPECT_EQ(a.getRefCount(), 1);
}

TEST(PreferWorkerThread, PauseCancelsTheCurrentJobAndWaitsUntilResumed)
{
    Log log;
    Gate never;
    auto* worker = new FPreferWorkerThread("pause");
    worker->addJob(new Job("L", log, &never), nullptr);
    log.waitFor("run L");
    // L can return only if it is cancelled, so the wait below would hang if pause merely waited
    // for the job to end.
    worker->pause();
    log.waitFor("release L");
    worker->addJob(new Job("A", log), nullptr);
    EXPECT_EQ(worker->countQueued(), 1);
    worker->resume();
    log.waitFor("release A");
    worker->terminate();

    auto* idle = new FPreferWorkerThread("idle");
    EXPECT_FALSE(idle->isStarted());
    idle->terminate();
}

TEST(PreferWorkerThread, TerminateReleasesQueuedJobsAndTheirTags)
{
    Log log;
    Gate never;
    Tag a;
    auto* worker = new FPreferWorkerThread("stop");
    worker->addJob(new Job("L", log, &never), nullptr);
    log.waitFor("run L");
    worker->addJobFor(new Job("A", log), &a, nullptr);
    EXPECT_EQ(a.getRefCount(), 2);
    worker->terminate();
    EXPECT_EQ(a.getRefCount(), 1);
    EXPECT_TRUE(log.has("release L"));
    EXPECT_FALSE(log.has("run A"));
}

TEST(PreferWorkerThread, AJobBeingReleasedIsNoLongerCurrent)
{
    // Cancelling the current job from another thread must never reach an item
    // that the worker is already disposing of.
    Log log;
    Gate releasing;
    auto* worker = new FPreferWorkerThread("release");
    auto* job = new Job("R", log);
    job->releaseGate = &releasing;
    worker->addJob(job, nullptr);
    // From here until the gate opens the worker stays inside release, so pause and cancelAll run
    // while R is being disposed of.
    log.waitFor("release R");
    worker->pause();
    worker->cancelAll();
    // The gate has to open before terminate, which waits for the worker's thread and would
    // otherwise not return.
    releasing.open();
    worker->terminate();
    EXPECT_FALSE(log.has("cancel R"));
}
