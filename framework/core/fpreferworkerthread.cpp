/*
 * Runs queued jobs one after another on a single thread that starts with the first job. addJobFor
 * and prefer arrange the queue, run moves a job into the current slot, executes it and disposes of
 * it, and pause, cancelAll and terminate cancel the current job from outside. The thread sleeps on
 * workCondition when idle or paused. terminate deletes the object, so it has to be the last call.
 */
#include "framework/core/fpreferworkerthread.h"

#include "framework/base/cmobject.h"
#include "framework/core/fworkershared.h"

namespace {

constexpr int32_t kPreferPriorityType = 0;

} // namespace

// Owns the item reference that the caller of addJobFor handed over; argument is merely passed on
// to the item's run.
struct FPreferWorkerThread::Job
{
    FWorkClass* item;
    void* argument;
    CmObject* tag;
};

FPreferWorkerThread::FPreferWorkerThread(const char* name)
{
    this->name = name;
}

FPreferWorkerThread::~FPreferWorkerThread() = default;

bool FPreferWorkerThread::addJobFor(FWorkClass* item, CmObject* tag, void* argument)
{
    worker::Hold hold(queue);
    // Only waiting jobs are compared, so a tag whose job is already running can be queued once
    // more. On refusal the item's reference stays with the caller.
    if (tag) {
        for (int32_t i = 0; i < queue.getCount(); ++i)
            if (static_cast<Job*>(queue.at(i))->tag == tag)
                return false;
        tag->incRef();
    }
    queue.append(new Job { item, argument, tag });
    if (notStarted.exchange(false)) {
        setPriority(kPreferPriorityType);
        start("ForArbeiter");
    }
    // No signal is needed while a job runs, as the worker looks at the queue again before it
    // sleeps for lack of work. During a pause the job waits for resume.
    if (!paused.load() && !current)
        workCondition.broadcast();
    return true;
}

bool FPreferWorkerThread::prefer(CmObject* tag)
{
    if (!tag)
        return false;
    worker::Hold hold(queue);
    if (current && current->tag == tag)
        return true;
    for (int32_t i = 0; i < queue.getCount(); ++i) {
        Job* job = static_cast<Job*>(queue.at(i));
        if (job->tag == tag) {
            // With A, B, C queued, preferring C gives C, A, B; a job already in front stays put.
            if (i > 0) {
                queue.remove(job);
                queue.prepend(job);
            }
            return true;
        }
    }
    return false;
}

int32_t FPreferWorkerThread::countQueued()
{
    return queue.getCount();
}

void FPreferWorkerThread::pause()
{
    {
        // While the lock is held the worker cannot clear the slot, so the job stays valid between
        // the test and the cancel.
        worker::Hold hold(queue);
        if (current)
            current->item->cancel();
    }
    paused.store(true);
}

void FPreferWorkerThread::resume()
{
    if (paused.exchange(false))
        workCondition.broadcast();
}

void FPreferWorkerThread::dropQueue()
{
    worker::Hold hold(queue);
    // The current job stays current: the worker releases it, and the
    // reference on its tag, when its run returns.
    if (current)
        current->item->cancel();
    while (Job* job = static_cast<Job*>(queue.popFirst())) {
        job->item->cancel();
        job->item->release();
        if (job->tag)
            job->tag->decRef();
        delete job;
    }
}

void FPreferWorkerThread::cancelAll()
{
    // Ends a pause as well, so a worker sleeping in one goes back to taking jobs.
    paused.store(false);
    dropQueue();
    workCondition.broadcast();
}

int32_t FPreferWorkerThread::run()
{
    for (;;) {
        if (stopping.load())
            return 0;
        if (paused.load()) {
            workCondition.wait();
            workCondition.reset();
        }
        Job* job;
        {
            // Popping and filling the slot happen under one hold, so other threads see the job
            // either as queued or as current, not as neither.
            worker::Hold hold(queue);
            job = static_cast<Job*>(queue.popFirst());
            current = job;
        }
        if (!job) {
            if (!stopping.load()) {
                workCondition.wait();
                workCondition.reset();
            }
            continue;
        }
        job->item->run(job->argument);
        {
            // Off the current slot before the item goes: pause, cancelAll and
            // terminate cancel the current job from other threads.
            worker::Hold hold(queue);
            current = nullptr;
        }
        job->item->release();
        if (job->tag)
            job->tag->decRef();
        delete job;
        if (paused.load() && !stopping.load()) {
            workCondition.wait();
            workCondition.reset();
        }
    }
}

void FPreferWorkerThread::terminate()
{
    // Set before the broadcast, so that the woken worker finds it and leaves its loop.
    stopping.store(true);
    paused.store(false);
    dropQueue();
    workCondition.broadcast();
    if (isStarted() && !join(worker::kJoinMs)) {
        {
            worker::Hold hold(queue);
            if (current) {
                current->item->release();
                if (current->tag)
                    current->tag->decRef();
                delete current;
                current = nullptr;
            }
        }
        cancel();
    }
    delete this;
}
