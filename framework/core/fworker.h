#pragma once
#include "framework/core/fcondition.h"
#include "framework/core/flock.h"
#include "framework/core/flockfreequeue.h"
#include "framework/core/fpreferworkerthread.h"
#include "framework/core/fthread.h"
#include "framework/core/iworkerthread.h"

#include <atomic>
#include <cstdint>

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
