/*
 * Tests the job scheduler with jobs that only write their key into a shared log. Jobs are ordered
 * by class, then by order, and jobs of equal key merge. Tests of the queue alone never call start,
 * so they can pick jobs by hand; the others start executers and read the log after shutdown, when
 * no executer is left to write to it. One test blocks a thread inside addJob to show that the
 * queue's length can be read without the lock.
 */
#include "sampler/streaming/jobscheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class SchedTestKey : public FUnknownImplementation<synthcommon::IKey>
{
public:
    explicit SchedTestKey(int32_t v)
        : value(v)
    {
    }
    synthcommon::IKey* share() override
    {
        addRef();
        return this;
    }
    int32_t compare(synthcommon::IKey* other) override
    {
        // The result is 1 when the other key is the larger one, the reverse of the usual sign. The
        // cast holds because each scheduler here gets keys of this one type only.
        int32_t o = static_cast<SchedTestKey*>(other)->value;
        return o < value ? -1 : o > value ? 1 : 0;
    }
    uint32_t hash() override { return uint32_t(value); }
    const int32_t value;
};

struct SchedTestLog
{
    std::mutex m;
    std::vector<int32_t> order;
    void add(int32_t id)
    {
        std::lock_guard<std::mutex> g(m);
        order.push_back(id);
    }
    std::vector<int32_t> get()
    {
        // Returns a copy made under the lock, as executers on several threads may still be adding.
        std::lock_guard<std::mutex> g(m);
        return order;
    }
};

class SchedTestJob : public FUnknownImplementation<synthcommon::IJob>
{
public:
    SchedTestJob(int32_t k, SchedTestLog* l, int32_t d = 1)
        : key(k)
        , log(l)
        , delta(d)
    {
    }
    int32_t execute(int32_t, int32_t) override
    {
        log->add(key);
        return 1;
    }
    // Adds the deltas up, so a test can tell from the job it picks how many were merged into it.
    void merge(synthcommon::IJob* other) override { delta += static_cast<SchedTestJob*>(other)->delta; }
    synthcommon::IJob* share() override
    {
        addRef();
        return this;
    }
    // Makes a new key on every call, and its reference passes to the caller.
    synthcommon::IKey* getKey() override { return new SchedTestKey(key); }
    const int32_t key;
    SchedTestLog* log;
    int32_t delta;
};

// A job whose key is taken while the scheduler holds its lock (addJob asks
// for it there): it waits until released, holding the lock all that time.
class SchedHoldingJob : public SchedTestJob
{
public:
    SchedHoldingJob(int32_t k, SchedTestLog* l)
        : SchedTestJob(k, l)
    {
    }
    synthcommon::IKey* getKey() override
    {
        entered.store(true);
        // The time limit lets the thread go on even if released is never set, so a failing test
        // ends instead of hanging.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!released.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return SchedTestJob::getKey();
    }
    std::atomic<bool> entered { false };
    std::atomic<bool> released { false };
};

void schedAdd(synthcommon::Scheduler::JobSchedulerImp* s, int32_t key, SchedTestLog* log, int32_t cls, uint32_t order,
    int32_t delta = 1)
{
    auto* job = new SchedTestJob(key, log, delta);
    s->addJob(job, { cls, order });
    // Gives up the creator's reference; from here on the scheduler's own keeps the job alive.
    job->release();
}

} // namespace

TEST(JobScheduler, QueuedJobsRunByClassThenHighestOrder)
{
    SchedTestLog log;
    auto* s = new synthcommon::Scheduler::JobSchedulerImp;
    // Taken before start, so that the executer finds all four jobs queued; otherwise job 1 could
    // run before the others are added.
    synthcommon::Scheduler::gLockToStopExecution().lockWrite();
    s->start();
    schedAdd(s, 1, &log, 1, 100);
    schedAdd(s, 2, &log, 1, 200);
    schedAdd(s, 3, &log, 0, 5);
    schedAdd(s, 4, &log, 2, 900);
    EXPECT_EQ(s->takeQueuePeak(1), 2);
    EXPECT_EQ(s->takeQueuePeak(1), 0); // taken: a peak counts again from the next change
    synthcommon::Scheduler::gLockToStopExecution().unlockWrite();
    s->shutdown();
    // Job 3 leads with the lowest class despite its order of 5, 200 comes before 100 within class
    // 1, and job 4 is last although 900 is the highest order.
    EXPECT_EQ(log.get(), (std::vector<int32_t> { 3, 2, 1, 4 }));
    s->release();
}

TEST(JobScheduler, JobsOfEqualKeyMergeAndARemovedJobNeverRuns)
{
    SchedTestLog log;
    auto* s = new synthcommon::Scheduler::JobSchedulerImp;
    schedAdd(s, 7, &log, 0, 1, -1);
    auto* second = new SchedTestJob(7, &log, -1);
    s->addJob(second, { 0, 1 });
    second->release();
    schedAdd(s, 8, &log, 0, 1);
    // Three jobs were added, but the two with key 7 count as one.
    EXPECT_EQ(s->getQueuedJobs(), 2);
    auto* picked = static_cast<SchedTestJob*>(s->pickJob(0, 3));
    ASSERT_NE(picked, nullptr);
    // Of equal orders the one added last comes first.
    EXPECT_EQ(picked->key, 8);
    picked->release();
    picked = static_cast<SchedTestJob*>(s->pickJob(0, 3));
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->key, 7);
    EXPECT_EQ(picked->delta, -2);
    picked->release();

    schedAdd(s, 9, &log, 1, 1);
    // The job is found by comparing keys, so a separate key object of equal value is enough.
    SchedTestKey k9(9);
    s->removeJob(&k9);
    EXPECT_EQ(s->getQueuedJobs(), 0);
    EXPECT_EQ(s->pickJob(0, 3), nullptr);
    s->release();
}

TEST(JobScheduler, ShutdownReturnsAfterEveryQueuedJobRan)
{
    SchedTestLog log;
    auto* s = new synthcommon::Scheduler::JobSchedulerImp;
    s->start();
    s->addExecuter(1, true);
    EXPECT_EQ(s->getExecuterCount(), 2);
    // Even numbers go to the first disk and odd ones to the second, over three classes each: job 5
    // gets class kDiskStride + 2.
    for (int32_t i = 0; i < 500; ++i)
        schedAdd(s, i, &log, (i & 1) * synthcommon::Scheduler::kDiskStride + i % 3, uint32_t(i));
    s->shutdown();
    EXPECT_EQ(log.get().size(), 500u);
    EXPECT_EQ(s->getExecuterCount(), 0);
    s->release();
}

TEST(JobScheduler, ShutdownDropsJobsNoExecuterServes)
{
    SchedTestLog log;
    auto* s = new synthcommon::Scheduler::JobSchedulerImp;
    s->start();
    for (int32_t i = 0; i < 10; ++i)
        schedAdd(s, i, &log, 5 * synthcommon::Scheduler::kDiskStride, uint32_t(i));
    // The only executer serves another disk, so shutdown must neither wait for these jobs nor run
    // them.
    s->shutdown();
    EXPECT_EQ(s->getQueuedJobs(), 0);
    EXPECT_TRUE(log.get().empty());
    s->release();
}

// An offline render asks for the queue's length every block on its own
// thread: the answer must not wait for a thread that holds the lock.
TEST(JobScheduler, TheQueuedCountAnswersWhileAnotherThreadHoldsTheLock)
{
    SchedTestLog log;
    auto* s = new synthcommon::Scheduler::JobSchedulerImp;
    schedAdd(s, 1, &log, 0, 1);
    auto* holding = new SchedHoldingJob(2, &log);
    std::thread adder([&] { s->addJob(holding, { 0, 2 }); });
    // Once entered is set, the adding thread is inside addJob and holds the lock.
    while (!holding->entered.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asked on a thread of its own, so a count that blocks shows as a timeout and does not stop
    // the test.
    auto asked = std::async(std::launch::async, [&] { return s->getQueuedJobs(); });
    const bool answered = asked.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    // Let go before anything is checked: the join, and asked.get() if the count did block, can
    // return only after this.
    holding->released.store(true);
    adder.join();
    EXPECT_TRUE(answered) << "the count waited for the scheduler's lock";
    EXPECT_EQ(asked.get(), 1) << "the job being added is not counted before it is queued";
    EXPECT_EQ(s->getQueuedJobs(), 2);
    holding->release();
    s->release();
}
