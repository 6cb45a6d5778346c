#pragma once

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
