#pragma once
#include "framework/core/fcondition.h"
#include "framework/core/frwlock.h"
#include "framework/core/fthread.h"
#include "framework/core/funknown.h"
#include "synthcommon/cache/cacheinterfaces.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <vector>

namespace synthcommon {

// A unit of work for an executer thread. References are given back with release.
class IJob : public FUnknown
{
public:
    // Runs the job; keyBegin..keyEnd are the class keys the executer serves.
    // Answers the pages visited.
    virtual int32_t execute(int32_t keyBegin, int32_t keyEnd) = 0;
    // Takes over what a second request for the same job asks for.
    virtual void merge(IJob* other) = 0;
    virtual IJob* share() = 0;
    // The job's key, one reference for the caller.
    virtual IKey* getKey() = 0;

    static constexpr FUID iid { 0xF41D746A, 0xAE9840B9, 0x97B8A553, 0x4863AEB3 };

protected:
    virtual ~IJob() = default;
};

namespace Scheduler {

// Class key: disk id × 65536 + class (0 most urgent); of equal classes the
// higher order is served first.
struct Priority
{
    int32_t classKey = 0;
    uint32_t order = 0;
};

constexpr int32_t kClassesPerDisk = 3;
constexpr int32_t kDiskStride = 65536;

class IScheduler : public FUnknown
{
public:
    virtual void addJob(IJob* job, Priority priority) = 0;
    virtual void rescheduleJob(IKey* key, Priority priority) = 0;
    virtual void removeJob(IKey* key) = 0;
    virtual void start() = 0;
    virtual void shutdown() = 0;
    // Sum over all disks of the peak queue length of a class since the last call.
    virtual int32_t takeQueuePeak(int32_t priorityClass) = 0;

    static constexpr FUID iid { 0x75755D6F, 0x3B674CD0, 0x80D55DE0, 0x7A51D3F0 };

protected:
    virtual ~IScheduler() = default;
};

// While its write side is held (program and bank loading), no job runs;
// executers hold the read side for each job.
FRwLock& gLockToStopExecution();

class JobSchedulerImp;

// One thread per disk: runs the jobs of its class keys one at a time.
class JobExecuter : public FThread
{
public:
    JobExecuter(JobSchedulerImp* scheduler, int32_t rangeBegin, int32_t rangeEnd);
    int32_t run() override;
    // Sets the stop flag, wakes the thread and joins it.
    void stop();
    // Wakes the thread unless a wake-up is already pending.
    bool wake();
    bool serves(int32_t classKey) const { return classKey >= rangeBegin && classKey < rangeEnd; }
    int32_t getRangeBegin() const { return rangeBegin; }
    bool isRunning() const { return running.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> pending { 0 };
    FCondition wakeEvent;
    JobSchedulerImp* scheduler;
    int32_t rangeBegin;
    int32_t rangeEnd;
    std::atomic<bool> stopRequested { false };
    std::atomic<bool> running { false };
};

// Queues jobs by class key and order, merges jobs of equal key, and hands
// them to the executer of their disk. Any thread.
class JobSchedulerImp : public FUnknownImplementation<IScheduler>
{
public:
    // How long shutdown waits for queued jobs before it drops the rest.
    static constexpr int32_t kShutdownWaitMs = 30000;

    JobSchedulerImp() = default;

    void addJob(IJob* job, Priority priority) override;
    void rescheduleJob(IKey* key, Priority priority) override;
    void removeJob(IKey* key) override;
    void start() override;
    void shutdown() override;
    int32_t takeQueuePeak(int32_t priorityClass) override;

    void addExecuter(int32_t diskId, bool startNow);
    int32_t getExecuterCount();
    // The most urgent job of the class keys [begin, end), one reference for the caller; null when none.
    IJob* pickJob(int32_t begin, int32_t end);
    // The most urgent job of the lowest class key that has one.
    IJob* pickAnyJob();
    // Without the lock: an offline render's thread asks every block.
    int32_t getQueuedJobs();

protected:
    ~JobSchedulerImp() override;

private:
    struct Record
    {
        Priority priority;
        IKey* key;
        IJob* job;
    };
    struct KeyLess
    {
        bool operator()(IKey* a, IKey* b) const { return a->compare(b) > 0; }
    };
    using Queue = std::multimap<uint32_t, Record*>;

    void eraseRecord(Record* r);
    void updatePeaks();
    void addJobLocked(IJob* job, Priority priority);
    void startExecuter(JobExecuter* e);
    void dropAllJobs();

    std::map<int32_t, Queue> queues;
    std::recursive_mutex lock;
    std::vector<JobExecuter*> executers;
    std::list<Record*> jobs;
    // jobs.size(), written under the lock.
    std::atomic<int32_t> queuedJobs { 0 };
    std::map<IKey*, Record*, KeyLess> byKey;
    std::map<int32_t, int32_t> peaks;
    std::atomic<int32_t> runCount { 0 };
};

} // namespace Scheduler
} // namespace synthcommon
