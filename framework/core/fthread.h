#pragma once
#include "framework/core/ftypesstring.h"

#include <cstdint>
#include <memory>

namespace platform::thread {
class Thread;
}

// The framework's thread. Subclasses override run, which executes on a system
// thread of its own; the thread starts suspended, takes the scheduling of its
// priority type (0..5, default 2) and then runs. Stopping is cooperative: the
// owner sets the subclass's stop flag, wakes the thread, joins it, cancels it
// only when the join failed, and deletes it.
// Driven by its owner thread only; nothing in it is locked.
class FThread
{
public:
    FThread();
    // Neither stops nor joins the system thread: owners stop it first.
    virtual ~FThread();
    FThread(const FThread&) = delete;
    FThread& operator=(const FThread&) = delete;

    // Stores the type; false when there is no system thread yet (start applies it).
    virtual bool setPriority(int32_t type);
    // The thread body; its result is the thread's exit value.
    virtual int32_t run();
    // The name text, "" when empty.
    virtual const char* getName();

    // Runs the thread once. The name is not used.
    void start(const char* name = nullptr);
    // Waits without limit, whatever the time-out; true at once for a thread
    // that was never started.
    bool join(int32_t timeoutMs);
    void cancel();

    bool isStarted() const { return started; }
    // Null until started.
    const platform::thread::Thread* getSystemThread() const { return systemThread.get(); }

    // Blocks the calling thread; negative means for ever.
    static void sleep(int32_t ms);

protected:
    FTypes::String name;

private:
    friend class FGUIThread;

    static intptr_t entry(void* self);

    int32_t priorityType;
    bool started = false;
    std::unique_ptr<platform::thread::Thread> systemThread;
};

// The record of the main thread, made by the application object on that
// thread: started, never run.
class FGUIThread : public FThread
{
public:
    FGUIThread();
};
