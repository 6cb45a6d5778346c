#pragma once
#include "sampler/streaming/jobscheduler.h"

#include <atomic>
#include <chrono>
#include <thread>

// Holds the streaming threads' jobs back for a while from its making, on a
// thread of its own: a page asked for meanwhile is read once that is over.
class StreamingHeldBack
{
public:
    explicit StreamingHeldBack(std::chrono::milliseconds span)
        : holder([this, span] {
            synthcommon::Scheduler::gLockToStopExecution().lockWrite();
            holding = true;
            std::this_thread::sleep_for(span);
            synthcommon::Scheduler::gLockToStopExecution().unlockWrite();
        })
    {
        while (!holding)
            std::this_thread::yield();
    }
    ~StreamingHeldBack() { join(); }
    StreamingHeldBack(const StreamingHeldBack&) = delete;
    StreamingHeldBack& operator=(const StreamingHeldBack&) = delete;

    void join()
    {
        if (holder.joinable())
            holder.join();
    }

private:
    std::atomic<bool> holding { false };
    std::thread holder;
};
