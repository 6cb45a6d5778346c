/*
 * Feeds one thread from a locked list of jobs. Adding a job starts the thread once and wakes it;
 * the loop pops a job, runs it outside the lock, then releases it or puts it back at the head. The
 * queue's lock guards the move from queue to current, while stop and pause are atomic flags that
 * the loop checks between jobs. Terminate must be the last call, since it deletes the object.
 */
#include "framework/core/fworker.h"

#include "framework/core/fworkershared.h"

struct FWorkerThread::Job
{
    FWorkClass* item;
    void* argument;
};

FWorkerThread::FWorkerThread(const char* name, int32_t priorityType)
    : priorityType(priorityType)
{
    this->name = name;
    setPriority(priorityType);
}

FWorkerThread::~FWorkerThread() = default;

bool FWorkerThread::add(FWorkClass* item, void* argument, bool first)
{
    worker::Hold hold(queue);
    Job* job = new Job { item, argument };
    if (first)
        queue.prepend(job);
    else
        queue.append(job);
    // Started under the queue lock, so terminate on another thread sees the
    // system thread it has to join.
    if (notStarted.exchange(false)) {
        setPriority(priorityType);
        start("Worker Thread");
    }
    workCondition.broadcast();
    return true;
}

bool FWorkerThread::addJob(FWorkClass* item, void* argument)
{
    return add(item, argument, false);
}

bool FWorkerThread::addJobFirst(FWorkClass* item, void* argument)
{
    return add(item, argument, true);
}

void FWorkerThread::pause()
{
    if (!paused.load()) {
        // The reset comes before the flag, so a worker that sees the pause finds the gate already
        // reset.
        pauseGate.reset();
        paused.store(true);
    }
}

void FWorkerThread::resume()
{
    if (paused.exchange(false))
        pauseGate.broadcast();
}

void FWorkerThread::interruptCurrent(bool drop)
{
    worker::Hold hold(queue);
    if (!current)
        return;
    current->item->cancel();
    // The item's run may still be going on: it is released or queued again
    // only when that run has returned, never under its feet.
    requeueCurrent = !drop;
}

int32_t FWorkerThread::run()
{
    for (;;) {
        if (stopping.load())
            return 0;
        Job* job;
        {
            worker::Hold hold(queue);
            job = static_cast<Job*>(queue.popFirst());
            // Set under the same lock as the pop, so interruptCurrent and terminate find a job
            // either in the queue or here, never in neither.
            current = job;
        }
        if (!job) {
            if (!stopping.load())
                workCondition.wait();
            continue;
        }
        job->item->run(job->argument);
        {
            worker::Hold hold(queue);
            // Null when terminate gave up waiting and released the job itself.
            if (current) {
                // Read under the lock: if stopping is still false, terminate has yet to drain the
                // queue and will find the job put back here.
                if (requeueCurrent && !stopping.load()) {
                    queue.prepend(current);
                } else {
                    current->item->release();
                    delete current;
                }
                current = nullptr;
                requeueCurrent = false;
            }
        }
        if (paused.load() && !stopping.load())
            pauseGate.wait();
    }
}

void FWorkerThread::terminate()
{
    stopping.store(true);
    paused.store(false);
    {
        worker::Hold hold(queue);
        // The current job stays current: the worker releases it when its run returns.
        if (current)
            current->item->cancel();
        while (Job* job = static_cast<Job*>(queue.popFirst())) {
            job->item->cancel();
            job->item->release();
            delete job;
        }
    }
    workCondition.broadcast();
    pauseGate.broadcast();
    if (!join(worker::kJoinMs)) {
        {
            worker::Hold hold(queue);
            if (current) {
                current->item->release();
                delete current;
                current = nullptr;
            }
        }
        cancel();
    }
    // The worker must have come from new, and the caller's pointer is dead afterwards.
    delete this;
}
