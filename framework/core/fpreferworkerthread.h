#pragma once
#include "framework/core/fcondition.h"
#include "framework/core/flockfreequeue.h"
#include "framework/core/fthread.h"
#include "framework/core/iworkerthread.h"

#include <atomic>
#include <cstdint>

class CmObject;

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
