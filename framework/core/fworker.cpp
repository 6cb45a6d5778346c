#include "framework/core/fworker.h"

#include "framework/base/cmobject.h"

namespace {

constexpr int32_t kJoinMs = 1000;
constexpr int32_t kPreferPriorityType = 0;

class Hold
{
public:
    explicit Hold(FLockedList& l)
        : list(l)
    {
        list.lock();
    }
    ~Hold() { list.unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    FLockedList& list;
};

} // namespace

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
    Hold hold(queue);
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
    Hold hold(queue);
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
            Hold hold(queue);
            job = static_cast<Job*>(queue.popFirst());
            current = job;
        }
        if (!job) {
            if (!stopping.load())
                workCondition.wait();
            continue;
        }
        job->item->run(job->argument);
        {
            Hold hold(queue);
            if (current) {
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
        Hold hold(queue);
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
    if (!join(kJoinMs)) {
        {
            Hold hold(queue);
            if (current) {
                current->item->release();
                delete current;
                current = nullptr;
            }
        }
        cancel();
    }
    delete this;
}

// ---------------------------------------------------------------------------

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
    Hold hold(queue);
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
    if (!paused.load() && !current)
        workCondition.broadcast();
    return true;
}

bool FPreferWorkerThread::prefer(CmObject* tag)
{
    if (!tag)
        return false;
    Hold hold(queue);
    if (current && current->tag == tag)
        return true;
    for (int32_t i = 0; i < queue.getCount(); ++i) {
        Job* job = static_cast<Job*>(queue.at(i));
        if (job->tag == tag) {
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
        Hold hold(queue);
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
    Hold hold(queue);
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
            Hold hold(queue);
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
            Hold hold(queue);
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
    stopping.store(true);
    paused.store(false);
    dropQueue();
    workCondition.broadcast();
    if (isStarted() && !join(kJoinMs)) {
        {
            Hold hold(queue);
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
