#include "framework/core/fthread.h"

#include "platform/sys/clock.h"
#include "platform/thread/thread.h"

using platform::thread::Policy;
using platform::thread::Scheduling;

namespace {

constexpr int32_t kDefaultPriorityType = 2;

// Priority types 0..2 are time-shared priorities 15, 27 and 31 (the default),
// which a Linux thread cannot be given: they become nice values, half a step
// per priority below 31. Types 3..5 are round-robin priorities 35, 39 and 48.
constexpr Scheduling kPriorityTypes[] = {
    { Policy::TimeSharing, (31 - 15) / 2 },
    { Policy::TimeSharing, (31 - 27) / 2 },
    { Policy::TimeSharing, 0 },
    { Policy::RoundRobin, 35 },
    { Policy::RoundRobin, 39 },
    { Policy::RoundRobin, 48 },
};
constexpr int32_t kPriorityTypeCount = int32_t(sizeof(kPriorityTypes) / sizeof(kPriorityTypes[0]));

} // namespace

FThread::FThread()
    : priorityType(kDefaultPriorityType)
{
}

FThread::~FThread() = default;

bool FThread::setPriority(int32_t type)
{
    if (type < 0 || type >= kPriorityTypeCount)
        return false;
    priorityType = type;
    if (!systemThread)
        return false;
    // Refused real-time scheduling falls back silently.
    systemThread->applyScheduling(kPriorityTypes[type]);
    return true;
}

int32_t FThread::run()
{
    return 0;
}

const char* FThread::getName()
{
    return name.text();
}

intptr_t FThread::entry(void* self)
{
    return static_cast<FThread*>(self)->run();
}

void FThread::start(const char*)
{
    if (systemThread)
        return;
    started = true;
    auto t = std::make_unique<platform::thread::Thread>();
    if (!t->startSuspended(&FThread::entry, this))
        return;
    systemThread = std::move(t);
    setPriority(priorityType);
    // run may delete this object: nothing of it is touched after the resume.
    systemThread->resume();
}

bool FThread::join(int32_t)
{
    if (!systemThread)
        return true;
    return systemThread->join();
}

void FThread::cancel()
{
    if (systemThread)
        systemThread->cancel();
}

void FThread::sleep(int32_t ms)
{
    platform::sys::sleepMillis(ms);
}

FGUIThread::FGUIThread()
{
    started = true;
    systemThread = std::make_unique<platform::thread::Thread>();
    systemThread->adoptCurrent();
}
