#pragma once
#include "framework/core/fcondition.h"
#include "framework/core/flock.h"
#include "framework/core/flockfreequeue.h"
#include "framework/core/fthread.h"

#include <atomic>
#include <cstdint>

class CmObject;

// A job for a worker thread. run executes on the worker; cancel may be called
// from another thread while run is in progress.
class FWorkClass
{
public:
    virtual void run(void* argument) = 0;
    // The item disposes of itself.
    virtual void release() = 0;
    // An item that can stop early sets a flag that its run tests.
    virtual void cancel() {}

protected:
    ~FWorkClass() = default;
};

class IWorkerThread
{
public:
    virtual bool addJob(FWorkClass* item, void* argument) = 0;
    virtual void terminate() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;

protected:
    ~IWorkerThread() = default;
};

// Runs queued jobs one after another, first in first out, on its own thread,
// which starts with the first job. Ended (and deleted) only by terminate.
// Jobs may be added, paused, resumed and interrupted from any thread.
class FWorkerThread : public FThread, public IWorkerThread
{
public:
    FWorkerThread(const char* name, int32_t priorityType = 2);

    // Both answer true; the first job starts the thread.
    bool addJob(FWorkClass* item, void* argument) override;
    virtual bool addJobFirst(FWorkClass* item, void* argument);
    // Cancels the current job and every queued one (queued ones are released
    // unrun), waits for the current run to return, then deletes the worker.
    void terminate() override;
    // The current job goes on; the worker waits after it until resumed.
    void pause() override;
    void resume() override;
    // Cancels the current job; when its run has returned it is released with
    // drop, otherwise queued again at the head.
    void interruptCurrent(bool drop);

    int32_t run() override;

    bool isPaused() const { return paused.load(); }
    int32_t countQueued() { return queue.getCount(); }

protected:
    ~FWorkerThread() override;

private:
    struct Job;

    bool add(FWorkClass* item, void* argument, bool first);

    FCondition workCondition;
    FCondition pauseGate;
    FLockedList queue; // its lock also guards current
    std::atomic<bool> notStarted { true };
    std::atomic<bool> stopping { false };
    std::atomic<bool> paused { false };
    int32_t priorityType;
    Job* current = nullptr;
    bool requeueCurrent = false;
};

// Jobs optionally tagged with an object (one queued job per object); the job
// of an object can be moved to the front. Any thread.
class FPreferWorkerThread : public FThread, public IWorkerThread
{
public:
    explicit FPreferWorkerThread(const char* name);

    bool addJob(FWorkClass* item, void* argument) override { return addJobFor(item, nullptr, argument); }
    // False when the tag already has a queued job. The worker holds a
    // reference on the tag until its job is done or dropped.
    bool addJobFor(FWorkClass* item, CmObject* tag, void* argument);
    // True when the tag's job runs now or was moved to the front; false when
    // it has none.
    bool prefer(CmObject* tag);
    void terminate() override;
    // Drops every queued job (cancelled and released unrun) and cancels the
    // current one; the thread keeps running.
    virtual void cancelAll();
    // Cancels the current job and waits after it until resumed.
    void pause() override;
    void resume() override;

    int32_t run() override;

    int32_t countQueued();

protected:
    ~FPreferWorkerThread() override;

private:
    struct Job;

    void dropQueue();

    FCondition workCondition;
    FLockedList queue; // of Job; its lock also guards current and currentTag
    std::atomic<bool> notStarted { true };
    std::atomic<bool> stopping { false };
    std::atomic<bool> paused { false };
    Job* current = nullptr;
};
