#include "sampler/streaming/jobscheduler.h"

#include <cstdio>

namespace synthcommon::Scheduler {

FRwLock& gLockToStopExecution()
{
    static FRwLock lock("JobSchedulerImp::gLockToStopExecution");
    return lock;
}

JobExecuter::JobExecuter(JobSchedulerImp* s, int32_t begin, int32_t end)
    : scheduler(s)
    , rangeBegin(begin)
    , rangeEnd(end)
{
}

int32_t JobExecuter::run()
{
    running.store(true, std::memory_order_release);
    while (!stopRequested.load(std::memory_order_acquire)) {
        gLockToStopExecution().lockRead();
        IJob* job = scheduler->pickJob(rangeBegin, rangeEnd);
        if (job) {
            job->execute(rangeBegin, rangeEnd);
            gLockToStopExecution().unlockRead();
            job->release();
            continue;
        }
        gLockToStopExecution().unlockRead();
        int32_t one = 1;
        if (pending.compare_exchange_strong(one, 0, std::memory_order_acq_rel)) continue;
        // The event keeps a signal given before the wait, so no wake-up is lost.
        wakeEvent.wait();
    }
    running.store(false, std::memory_order_release);
    return 0;
}

bool JobExecuter::wake()
{
    int32_t zero = 0;
    if (!pending.compare_exchange_strong(zero, 1, std::memory_order_acq_rel)) return false;
    wakeEvent.signal();
    return true;
}

void JobExecuter::stop()
{
    stopRequested.store(true, std::memory_order_release);
    wakeEvent.signal();
    if (!join(-1)) cancel();
}

JobSchedulerImp::~JobSchedulerImp()
{
    for (JobExecuter* e : executers) {
        e->stop();
        delete e;
    }
    executers.clear();
    dropAllJobs();
}

void JobSchedulerImp::dropAllJobs()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (Record* r : jobs) {
        r->key->release();
        r->job->release();
        delete r;
    }
    jobs.clear();
    queuedJobs.store(0);
    byKey.clear();
    for (auto& q : queues)
        q.second.clear();
}

void JobSchedulerImp::addJob(IJob* job, Priority priority)
{
    if (!job) return;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        addJobLocked(job, priority);
        updatePeaks();
    }
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (JobExecuter* e : executers)
        if (e->serves(priority.classKey) && e->wake()) break;
}

void JobSchedulerImp::addJobLocked(IJob* job, Priority priority)
{
    IKey* key = job->getKey();
    if (!key) return;
    auto found = byKey.find(key);
    if (found == byKey.end()) {
        auto* r = new Record { priority, key, job->share() };
        jobs.push_front(r);
        queuedJobs.store(int32_t(jobs.size()));
        // upper_bound: after the entries of equal order.
        Queue& q = queues[priority.classKey];
        q.insert(q.upper_bound(priority.order), { priority.order, r });
        byKey.emplace(key, r);
        return;
    }
    Record* r = found->second;
    r->job->merge(job);
    if (r->priority.classKey != priority.classKey || r->priority.order != priority.order)
        rescheduleJob(key, priority);
    key->release();
}

void JobSchedulerImp::rescheduleJob(IKey* key, Priority priority)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto found = byKey.find(key);
    if (found == byKey.end()) return;
    IJob* job = found->second->job->share();
    removeJob(key);
    addJobLocked(job, priority);
    job->release();
}

void JobSchedulerImp::eraseRecord(Record* r)
{
    auto q = queues.find(r->priority.classKey);
    if (q != queues.end()) {
        auto range = q->second.equal_range(r->priority.order);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == r) {
                q->second.erase(it);
                break;
            }
    }
    byKey.erase(r->key);
    jobs.remove(r);
    queuedJobs.store(int32_t(jobs.size()));
}

void JobSchedulerImp::removeJob(IKey* key)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto found = byKey.find(key);
    if (found == byKey.end()) return;
    Record* r = found->second;
    eraseRecord(r);
    r->key->release();
    r->job->release();
    delete r;
}

IJob* JobSchedulerImp::pickAnyJob()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (auto& q : queues)
        if (!q.second.empty())
            return pickJob(q.first, q.first + 1);
    return nullptr;
}

IJob* JobSchedulerImp::pickJob(int32_t begin, int32_t end)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    IJob* picked = nullptr;
    for (int32_t k = begin; k < end && !picked; ++k) {
        auto q = queues.find(k);
        if (q == queues.end() || q->second.empty()) continue;
        Record* r = std::prev(q->second.end())->second;
        eraseRecord(r);
        picked = r->job;
        r->key->release();
        delete r;
    }
    updatePeaks();
    return picked;
}

void JobSchedulerImp::updatePeaks()
{
    for (auto& q : queues) {
        int32_t& peak = peaks[q.first];
        int32_t n = int32_t(q.second.size());
        if (n > peak) peak = n;
    }
}

int32_t JobSchedulerImp::takeQueuePeak(int32_t priorityClass)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    int32_t sum = 0;
    for (int32_t d = 0;; ++d) {
        int32_t key = d * kDiskStride + priorityClass;
        if (queues.find(key) == queues.end()) break;
        sum += peaks[key];
        peaks[key] = 0;
    }
    return sum;
}

int32_t JobSchedulerImp::getQueuedJobs()
{
    return queuedJobs.load();
}

void JobSchedulerImp::startExecuter(JobExecuter* e)
{
    char name[64];
    std::snprintf(name, sizeof name, "BriselDS: JobExecuter %d", int(e->getRangeBegin()));
    e->setPriority(1);
    e->start(name);
}

void JobSchedulerImp::start()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (runCount.fetch_add(1) != 0) return;
    executers.push_back(new JobExecuter(this, 0, kClassesPerDisk));
    for (JobExecuter* e : executers)
        if (!e->isStarted()) startExecuter(e);
}

void JobSchedulerImp::addExecuter(int32_t diskId, bool startNow)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto* e = new JobExecuter(this, diskId * kDiskStride, diskId * kDiskStride + kClassesPerDisk);
    executers.push_back(e);
    if (startNow) startExecuter(e);
}

int32_t JobSchedulerImp::getExecuterCount()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return int32_t(executers.size());
}

void JobSchedulerImp::shutdown()
{
    if (runCount.fetch_sub(1) != 1) return;
    // The executers finish the queued jobs; jobs no executer serves, or still
    // queued after the wait, are dropped so that shutting down always ends.
    for (int32_t waited = 0;; waited += 10) {
        {
            std::lock_guard<std::recursive_mutex> guard(lock);
            if (jobs.empty()) break;
            bool served = false;
            for (Record* r : jobs)
                for (JobExecuter* e : executers)
                    if (e->isStarted() && e->serves(r->priority.classKey)) served = true;
            if (!served) break;
        }
        if (waited >= kShutdownWaitMs) break;
        FThread::sleep(10);
    }
    std::vector<JobExecuter*> stopping;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        stopping.swap(executers);
    }
    for (JobExecuter* e : stopping) {
        e->stop();
        delete e;
    }
    dropAllJobs();
}

} // namespace synthcommon::Scheduler
