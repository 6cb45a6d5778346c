#include "platform/thread/thread.h"

#include "platform/thread/condition.h"
#include "platform/thread/mutex.h"

#include <atomic>
#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace platform::thread {

namespace {

// Where a thread lands when real-time scheduling is refused: the default nice.
constexpr int32_t kFallbackNice = 0;

} // namespace

ThreadId ThreadId::current()
{
    ThreadId id;
    id.handle = pthread_self();
    id.valid = true;
    return id;
}

bool ThreadId::operator==(const ThreadId& other) const
{
    if (!valid || !other.valid)
        return false;
    return pthread_equal(handle, other.handle) != 0;
}

// The gate the new thread waits at until it is resumed. Owned by both sides;
// the last to let go frees it, so neither depends on the other's lifetime.
struct Thread::Start
{
    Mutex mutex;
    ConditionVariable changed;
    bool ready = false;
    bool go = false;
    bool abandoned = false;
    pid_t tid = 0;
    Entry entry = nullptr;
    void* arg = nullptr;
    std::atomic<int32_t> refs { 2 };

    void release()
    {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
};

void* Thread::main(void* p)
{
    Start* s = static_cast<Start*>(p);
    // A cancel while still at the gate would leave its mutex taken.
    int cancelState = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancelState);
    Entry entry = nullptr;
    void* arg = nullptr;
    {
        ScopedLock hold(s->mutex);
        s->tid = gettid();
        s->ready = true;
        s->changed.broadcast();
        while (!s->go)
            s->changed.wait(s->mutex);
        if (!s->abandoned) {
            entry = s->entry;
            arg = s->arg;
        }
    }
    s->release();
    pthread_setcancelstate(cancelState, nullptr);
    if (!entry)
        return nullptr;
    try {
        return reinterpret_cast<void*>(entry(arg));
    } catch (...) {
        // A cancel unwinds the entry's frames without AddressSanitizer seeing
        // it; their poisoned red zones would outlive the thread.
#if defined(__SANITIZE_ADDRESS__)
        __asan_handle_no_return();
#endif
        throw;
    }
}

Thread::~Thread()
{
    if (state == State::Suspended) {
        ScopedLock hold(start->mutex);
        start->abandoned = true;
        start->go = true;
        start->changed.broadcast();
    }
    if (start)
        start->release();
    if (state == State::Suspended || state == State::Running)
        pthread_detach(handle);
}

bool Thread::startSuspended(Entry entry, void* arg)
{
    if (state != State::None)
        return false;
    Start* s = new Start;
    s->entry = entry;
    s->arg = arg;
    if (pthread_create(&handle, nullptr, &Thread::main, s) != 0) {
        delete s;
        return false;
    }
    start = s;
    state = State::Suspended;
    // The thread's own id is needed for its nice value.
    ScopedLock hold(s->mutex);
    while (!s->ready)
        s->changed.wait(s->mutex);
    tid = s->tid;
    return true;
}

void Thread::resume()
{
    if (state != State::Suspended)
        return;
    // The entry may delete this object as soon as it runs, so everything of
    // it is settled before the thread goes.
    Start* s = start;
    start = nullptr;
    state = State::Running;
    {
        ScopedLock hold(s->mutex);
        s->go = true;
        s->changed.broadcast();
    }
    s->release();
}

void Thread::adoptCurrent()
{
    if (state != State::None)
        return;
    handle = pthread_self();
    tid = gettid();
    state = State::Adopted;
}

bool Thread::join()
{
    switch (state) {
    case State::None:
    case State::Joined:
        return true;
    case State::Adopted:
        return false;
    case State::Suspended:
        resume();
        [[fallthrough]];
    case State::Running:
        if (pthread_join(handle, nullptr) != 0)
            return false;
        state = State::Joined;
        return true;
    }
    return false;
}

void Thread::cancel()
{
    if (state == State::Suspended || state == State::Running)
        pthread_cancel(handle);
}

ThreadId Thread::id() const
{
    ThreadId t;
    if (live()) {
        t.handle = handle;
        t.valid = true;
    }
    return t;
}

bool Thread::readScheduling(Scheduling& out) const
{
    if (!live())
        return false;
    int policy = 0;
    sched_param param {};
    if (pthread_getschedparam(handle, &policy, &param) != 0)
        return false;
    if (policy == SCHED_RR) {
        out = { Policy::RoundRobin, param.sched_priority };
        return true;
    }
    if (policy != SCHED_OTHER)
        return false;
    // On Linux the nice value belongs to each thread, addressed by its id.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, id_t(tid));
    if (nice == -1 && errno != 0)
        return false;
    out = { Policy::TimeSharing, nice };
    return true;
}

bool Thread::setTimeSharing(int32_t nice, bool alreadyTimeShared)
{
    if (!alreadyTimeShared) {
        sched_param param {};
        if (pthread_setschedparam(handle, SCHED_OTHER, &param) != 0)
            return false;
    }
    return setpriority(PRIO_PROCESS, id_t(tid), nice) == 0;
}

ScheduleResult Thread::applyScheduling(const Scheduling& wanted)
{
    if (!live())
        return ScheduleResult::Failed;
    Scheduling now;
    bool known = readScheduling(now);
    if (known && now == wanted)
        return ScheduleResult::Unchanged;
    bool timeShared = known && now.policy == Policy::TimeSharing;
    if (wanted.policy == Policy::RoundRobin) {
        sched_param param {};
        param.sched_priority = wanted.level;
        if (pthread_setschedparam(handle, SCHED_RR, &param) == 0)
            return ScheduleResult::Applied;
        if (!(timeShared && now.level == kFallbackNice))
            setTimeSharing(kFallbackNice, timeShared);
        return ScheduleResult::FellBack;
    }
    return setTimeSharing(wanted.level, timeShared) ? ScheduleResult::Applied : ScheduleResult::FellBack;
}

} // namespace platform::thread
